// The about box of Stock Manager answered by the dialog watcher: a standing
// answer, then an asynchronous click on About, and no second request.

#include "DemoAbout.h"
#include "DemoTestForm.h"
#include "DialogWatcher.h"
#include "TestSupport.h"

#include <QTimer>

namespace {

// Shows the form and opens the log section before each test, so btnAbout can be clicked.
class DemoDialogs : public DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        Form->show();
        // About sits in the log section.
        CallExpecting(rmPost, QStringLiteral("/click?name=btnLog"), 200);
    }

    // Checks the status without stopping the test, reporting the URL and answer text on a
    // mismatch, and returns the JSON for further checks.
    TJson CallExpecting(TDorvikMethod AMethod, const QString& AUrl, int AExpectedStatus) {
        const TAgentAnswer A = Call(AMethod, AUrl);
        EXPECT_EQ(A.Status, AExpectedStatus) << qPrintable(AUrl) << " " << qPrintable(A.Text);
        return A.Json;
    }
};

TEST_F(DemoDialogs, TheAboutBoxIsAnsweredWithoutASecondRequest) {
    CallExpecting(rmPost, QStringLiteral("/dialogs?answer=ok&name=AboutForm"), 200);
    // With async=1 the agent answers 202 with queued true and performs the click afterwards.
    const TJson Queued = CallExpecting(rmPost, QStringLiteral("/click?name=btnAbout&async=1"), 202);
    EXPECT_EQ(Queued["data"]["queued"], true);

    // ServeUntil keeps events and requests flowing until the watcher has logged the About box.
    ASSERT_TRUE(TestSupport::ServeUntil(
        [&] { return CallExpecting(rmGet, QStringLiteral("/dialogs"), 200)["data"]["count"] == 1; }));
    // AboutForm goes back to null once the box has closed.
    EXPECT_TRUE(TestSupport::ServeUntil([] { return AboutForm == nullptr; })) << "the box has closed";

    const TJson Log = CallExpecting(rmGet, QStringLiteral("/dialogs"), 200)["data"];
    EXPECT_EQ(Log["filter"], "AboutForm");
    EXPECT_EQ(Log["watching"], true);
    const TJson& Entry = Log["caught"][0];
    EXPECT_EQ(Entry["formClass"], "TAboutForm");
    EXPECT_EQ(Entry["caption"], "About Stock Manager");
    EXPECT_EQ(Entry["answer"], "ok");
    EXPECT_TRUE(Entry["text"].get<std::string>().starts_with("Stock Manager Demo, built on "));
    EXPECT_TRUE(Entry["text"].get<std::string>().ends_with("without anybody here touching the mouse."));
}

TEST_F(DemoDialogs, TheDefaultFilterLeavesTheAboutBoxAlone) {
    // The default filter names only QMessageBox, so a TAboutForm does not match, and the times=1
    // answer stays unspent.
    EXPECT_EQ(Form->Agent->DialogFormFilter(), QStringLiteral("QMessageBox"));
    CallExpecting(rmPost, QStringLiteral("/dialogs?answer=ok&times=1"), 200);
    CallExpecting(rmPost, QStringLiteral("/click?name=btnAbout&async=1"), 202);
    // Looked at from inside the box's own loop, a few ticks later, then
    // closed the way a client would close it.
    int CountWhileOpen = -1;
    bool WasOpen = false;
    // The timer fires inside the box's modal loop. It records whether the box is visible and what
    // the log holds, then clicks btnClose over the endpoint as a client would.
    QTimer::singleShot(3 * TDorvikDialogWatcher::TickMs, Form.get(), [&] {
        WasOpen = AboutForm != nullptr && AboutForm->isVisible();
        CountWhileOpen = CallExpecting(rmGet, QStringLiteral("/dialogs"), 200)["data"]["count"].get<int>();
        CallExpecting(rmPost, QStringLiteral("/click?name=btnClose"), 200);
    });
    // -1 stays until the timer has run, so waiting for both conditions makes sure the checks below
    // see its values.
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return CountWhileOpen != -1 && AboutForm == nullptr; }));
    EXPECT_TRUE(WasOpen);
    EXPECT_EQ(CountWhileOpen, 0);
    // remaining is still 1, which shows the answer was not used on the About box.
    EXPECT_EQ(CallExpecting(rmGet, QStringLiteral("/dialogs"), 200)["data"]["remaining"], 1);
}

} // namespace
