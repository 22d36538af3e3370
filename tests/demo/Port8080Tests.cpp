// The main form on the ports the program uses: the start lines name them.

#include "DemoTestForm.h"
#include "DorvikAgent.h"
#include "TestSupport.h"

#include <QLabel>

namespace {

// Returns default-constructed options; the test expects these to put the agent on 8080 and the web
// client on 8081.
class DemoOnFixedPorts : public DemoFormTest {
protected:
    TMainFormOptions Options() const override { return {}; }
};

} // namespace

TEST_F(DemoOnFixedPorts, StartLinesAndAgentLabelNameTheDocumentedPorts) {
    const QStringList Lines = LogLines();
    // The first five log lines are checked in order after Unstamped; the agent's own start line
    // comes last, after the three lines naming the ports and the token.
    ASSERT_GE(Lines.size(), 5);
    EXPECT_EQ(Unstamped(Lines[0]), QStringLiteral("Application started."));
    EXPECT_EQ(Unstamped(Lines[1]), QStringLiteral("REST interface on port 8080."));
    EXPECT_EQ(Unstamped(Lines[2]), QStringLiteral("Web client: http://127.0.0.1:8081/"));
    EXPECT_EQ(Unstamped(Lines[3]),
              QStringLiteral("MCP for an AI client: http://127.0.0.1:8080/mcp, token \"kelp\""));
    EXPECT_EQ(Unstamped(Lines[4]),
              QStringLiteral(
                  "REST: REST service started: http://127.0.0.1:8080, MCP at http://127.0.0.1:8080/mcp"));
    EXPECT_EQ(Form->lblAgent->text(), QStringLiteral("REST + MCP live on port 8080"));
    ASSERT_EQ(Form->Agent->ListeningPort(), 8080);
    TestSupport::THttpAnswer Ping;
    // The request runs inside RunWhileServing, and the token named in the start line must be
    // accepted.
    TestSupport::RunWhileServing([&] { Ping = TestSupport::Get(8080, "/ping?token=kelp"); });
    EXPECT_EQ(Ping.Status, 200);
}
