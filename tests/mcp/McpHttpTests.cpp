// /mcp through the HTTP front over loopback.

#include "DorvikAgent.h"
#include "Enumerators.h"
#include "Json.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::THttpAnswer;

namespace {

// Runs the real HTTP front on a port the system picks, under base path /tools with a bearer token,
// so requests must carry both to reach the MCP endpoint.
class McpHttp : public ::testing::Test {
protected:
    TDorvikAgent Agent;
    int Port = 0;

    void SetUp() override {
        Agent.SetPort(0);
        Agent.SetBasePath(QStringLiteral("/tools"));
        Agent.SetAuthToken(QStringLiteral("t0ken"));
        Agent.SetActive(true);
        // Read after activation, when the chosen port is known.
        Port = Agent.ListeningPort();
    }

    // Sends one raw POST with the token and JSON content type. Extra headers must each end in
    // CRLF. Connection: close lets the reply end the exchange.
    THttpAnswer Post(const std::string& ATarget, const std::string& ABody, const std::string& AHeaders = {}) {
        THttpAnswer Answer;
        TestSupport::RunWhileServing([&] {
            Answer = TestSupport::SendRaw("127.0.0.1", Port,
                                          "POST " + ATarget +
                                              " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer "
                                              "t0ken\r\nContent-Type: application/json\r\nContent-Length: " +
                                              std::to_string(ABody.size()) + "\r\n" + AHeaders +
                                              "Connection: close\r\n\r\n" + ABody);
        });
        return Answer;
    }
};

// A per-request tools/list whose version and empty client capabilities sit in params._meta, which
// the HTTP path checks against the headers.
const std::string PerRequestList =
    R"({"jsonrpc":"2.0","id":"r1","method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})";

} // namespace

TEST_F(McpHttp, PerRequestMessageWithItsHeaders) {
    // The endpoint name matches regardless of case, and the headers repeat the body's version and
    // method.
    const THttpAnswer A =
        Post("/tools/MCP", PerRequestList, "MCP-Protocol-Version: 2026-07-28\r\nMcp-Method: tools/list\r\n");
    EXPECT_EQ(A.Status, 200) << A.Body;
    EXPECT_EQ(A.Header("content-type"), "application/json; charset=utf-8");
    TJson Answer = TJson::parse(A.Body);
    EXPECT_EQ(Answer["id"], "r1");
    EXPECT_EQ(Answer["result"]["resultType"], "complete");
}

TEST_F(McpHttp, MissingHeadersAreAMismatchOverHttp) {
    // Over HTTP the header checks are on, so leaving the headers out is a -32020 mismatch rather
    // than a pass.
    const THttpAnswer A = Post("/tools/mcp", PerRequestList);
    EXPECT_EQ(A.Status, 400);
    EXPECT_EQ(TJson::parse(A.Body)["error"]["code"], -32020);
}

TEST_F(McpHttp, NotificationAndMethods) {
    // A notification gets 202 with an empty body; GET is then refused with 405 and the allowed
    // methods.
    const THttpAnswer Note = Post("/tools/mcp", R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(Note.Status, 202);
    EXPECT_TRUE(Note.Body.empty());
    THttpAnswer Get;
    TestSupport::RunWhileServing([&] {
        Get = TestSupport::SendRaw(
            "127.0.0.1", Port,
            "GET /tools/mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer t0ken\r\n"
            "Connection: close\r\n\r\n");
    });
    EXPECT_EQ(Get.Status, 405);
    EXPECT_EQ(Get.Header("allow"), "POST,OPTIONS");
    // A handshake-mode message needs no MCP headers.
    EXPECT_EQ(Post("/tools/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "").Status, 200);
    EXPECT_EQ(Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})").Status, 404)
        << "outside the base path";
}

TEST_F(McpHttp, UndecodableRequestsAreParseErrors) {
    // The query is decoded before dispatch; a name decoding to contain = fails as a JSON-RPC parse
    // error, not a REST error.
    const THttpAnswer Query = Post("/tools/mcp?a%3Db=1", R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(Query.Status, 400);
    EXPECT_EQ(
        Query.Body,
        R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error: A parameter name cannot contain \"=\"."}})");
    // A lone 0xFF byte is not UTF-8, which also yields -32700.
    const THttpAnswer Body = Post("/tools/mcp", "{\"x\":\"\xFF\"}");
    EXPECT_EQ(Body.Status, 400);
    EXPECT_EQ(TJson::parse(Body.Body)["error"]["code"], -32700);
}

TEST_F(McpHttp, OnlyWithTheProtocolSwitchedOn) {
    // With only REST switched on, /mcp is no endpoint, and the answer is the REST error envelope.
    Agent.SetProtocols(TDorvikProtocols(prRest));
    const THttpAnswer A = Post("/tools/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(A.Status, 404);
    EXPECT_EQ(A.Body, R"({"ok":false,"error":"No such endpoint: /tools/mcp"})");
}
