/*
 * Exercises the MCP transport below the tools: HTTP methods on the endpoint, JSON-RPC framing and
 * error codes, version negotiation in handshake mode, and the per-request mode. In per-request
 * mode, version and capabilities travel in params._meta and are cross-checked against headers.
 * McpCall feeds a body and an optional header list to the agent in process. A null list switches
 * header checks off, while any list, even an empty one, turns them on. In handshake mode framing
 * faults answer 400, and faults of a well-formed message answer 200 carrying an error.
 */
#include "McpServer.h"
#include "McpTestSupport.h"

#include <gtest/gtest.h>

namespace {

class McpTransport : public ::testing::Test {
protected:
    TDorvikAgent Agent;
};

// Headers go in as Name=Value strings; Mcp-Name is added only when a tool name is given.
const QStringList PerRequestHeaders(const char* AMethod, const char* AName = nullptr) {
    QStringList Headers{QStringLiteral("MCP-Protocol-Version=2026-07-28"),
                        QStringLiteral("Mcp-Method=") + QString::fromLatin1(AMethod)};
    if (AName)
        Headers << QStringLiteral("Mcp-Name=") + QString::fromLatin1(AName);
    return Headers;
}

} // namespace

// A lowercase get is refused with 405 and echoed as sent; OPTIONS answers 204 with no body; both
// list POST and OPTIONS as allowed.
TEST_F(McpTransport, HttpMethods) {
    TDorvikMcpServer Server(Agent.Context());
    const TDorvikResponse Get = Server.McpTransport(QStringLiteral("get"), nullptr, QString());
    EXPECT_EQ(Get.StatusCode, 405);
    EXPECT_EQ(Get.Text,
              QStringLiteral("{\"ok\":false,\"error\":\"get is not allowed on /mcp - MCP messages arrive by "
                             "POST.\"}"));
    EXPECT_EQ(Get.AllowedMethods, QStringLiteral("POST,OPTIONS"));
    const TDorvikResponse Options = Server.McpTransport(QStringLiteral("OPTIONS"), nullptr, QString());
    EXPECT_EQ(Options.StatusCode, 204);
    EXPECT_TRUE(Options.Text.isEmpty());
    EXPECT_EQ(Options.AllowedMethods, QStringLiteral("POST,OPTIONS"));
}

TEST_F(McpTransport, FramingErrors) {
    struct {
        std::string Body;
        int Status;
        std::string Answer;
    } Cases[] = {
        {"", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error: the body is not JSON."}})"},
        {"{", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error: the body is not JSON."}})"},
        {"[]", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request: batches are not part of MCP - one message per POST."}})"},
        {"\"x\"", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request: a JSON-RPC message is an object."}})"},
        {R"({"jsonrpc":"1.0","id":7,"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"Invalid request: \"jsonrpc\": \"2.0\" is missing."}})"},
        {R"({"id":[1],"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request: \"jsonrpc\": \"2.0\" is missing."}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":5})", 400,
         R"({"jsonrpc":"2.0","id":"a","error":{"code":-32600,"message":"Invalid request: the method is missing."}})"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request: the id has to be a string or an integer."}})"},
        {R"({"jsonrpc":"2.0","id":7.5,"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid request: the id has to be a string or an integer."}})"},
        {R"({"jsonrpc":"2.0","id":3.0,"method":"ping"})", 200, R"({"jsonrpc":"2.0","id":3.0,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":null})", 200,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: params has to be an object."}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":"nothing"})", 200,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found: nothing. Offered here: initialize, ping, tools/list, tools/call."}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":"server/discover"})", 200,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found: server/discover. Offered here: initialize, ping, tools/list, tools/call."}})"},
        // The first of two same-named members counts.
        {R"({"jsonrpc":"2.0","id":1,"id":2,"method":"ping","method":"nothing"})", 200,
         R"({"jsonrpc":"2.0","id":1,"result":{}})"},
    };
    // Status and exact text are compared, so member order and escaping of the answers are fixed
    // too.
    for (const auto& Case : Cases) {
        const TMcpAnswer A = McpCall(Agent, Case.Body);
        EXPECT_EQ(A.Status, Case.Status) << Case.Body;
        EXPECT_EQ(A.Text.toStdString(), Case.Answer) << Case.Body;
    }
}

// Messages without an id, and client responses carrying result or error, get 202 and no body.
TEST_F(McpTransport, NotificationsAndClientResponsesGetNoBody) {
    for (const char* Body :
         {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
          R"({"jsonrpc":"2.0","id":4,"result":{}})", R"({"jsonrpc":"2.0","id":4,"error":{}})"}) {
        const TMcpAnswer A = McpCall(Agent, Body);
        EXPECT_EQ(A.Status, 202) << Body;
        EXPECT_TRUE(A.Text.isEmpty()) << Body;
    }
}

// initialize echoes a handshake version it knows; the per-request version, or none, is answered
// with the server's own handshake version instead.
TEST_F(McpTransport, InitializeNegotiatesTheVersion) {
    const auto Version = [&](const TJson& AParams) {
        return McpCall(Agent, McpRequest("initialize", AParams))
            .Json["result"]["protocolVersion"]
            .get<std::string>();
    };
    EXPECT_EQ(Version({{"protocolVersion", "2025-06-18"}}), "2025-06-18");
    EXPECT_EQ(Version({{"protocolVersion", "2026-07-28"}}), "2025-11-25");
    EXPECT_EQ(Version(TJson::object()), "2025-11-25");
    // Result members come in a fixed order, and tools is the only capability offered.
    const TJson Result = McpCall(Agent, McpRequest("initialize")).Json["result"];
    std::vector<std::string> Keys;
    for (auto It = Result.begin(); It != Result.end(); ++It)
        Keys.push_back(It.key());
    EXPECT_EQ(Keys,
              (std::vector<std::string>{"protocolVersion", "capabilities", "serverInfo", "instructions"}));
    EXPECT_EQ(Result["capabilities"].dump(), R"({"tools":{}})");
    EXPECT_EQ(Result["serverInfo"].dump(),
              R"({"name":"DorvikAgent","title":"DorvikAgent in mcp_tests","version":"3.0"})");
}

// server/discover exists only in per-request mode. Per-request results append ttlMs, cacheScope,
// resultType and _meta after their own members, and handshake results carry none of these.
TEST_F(McpTransport, PerRequestModeAppendsItsMembers) {
    const QStringList Headers = PerRequestHeaders("server/discover");
    const TMcpAnswer A = McpCall(Agent, McpRequest("server/discover", PerRequestParams()), &Headers);
    EXPECT_EQ(A.Status, 200) << A.Text.toStdString();
    const TJson& Result = A.Json["result"];
    std::vector<std::string> Keys;
    for (auto It = Result.begin(); It != Result.end(); ++It)
        Keys.push_back(It.key());
    EXPECT_EQ(Keys, (std::vector<std::string>{"supportedVersions", "capabilities", "instructions", "ttlMs",
                                              "cacheScope", "resultType", "_meta"}));
    // The per-request version leads the list, followed by the handshake versions.
    EXPECT_EQ(Result["supportedVersions"].dump(), R"(["2026-07-28","2025-11-25","2025-06-18","2025-03-26"])");
    EXPECT_EQ(Result["resultType"], "complete");
    EXPECT_EQ(Result["_meta"]["io.modelcontextprotocol/serverInfo"]["name"], "DorvikAgent");

    const QStringList ListHeaders = PerRequestHeaders("tools/list");
    const TJson List =
        McpCall(Agent, McpRequest("tools/list", PerRequestParams()), &ListHeaders).Json["result"];
    Keys.clear();
    for (auto It = List.begin(); It != List.end(); ++It)
        Keys.push_back(It.key());
    EXPECT_EQ(Keys, (std::vector<std::string>{"tools", "ttlMs", "cacheScope", "resultType", "_meta"}));
    const TJson Handshake = McpCall(Agent, McpRequest("tools/list")).Json["result"];
    EXPECT_FALSE(Handshake.contains("ttlMs"));
    EXPECT_FALSE(Handshake.contains("resultType"));
}

// Every row is refused and echoes id 1. In per-request mode an unknown method is 404. A header
// list, even an empty one, is compared with the body. _meta must carry a string version and client
// capabilities. A header version without _meta is refused, and an unknown version is -32022.
TEST_F(McpTransport, PerRequestStatusesAndHeaderChecks) {
    struct {
        std::string Method;
        TJson Params;
        QStringList Headers;
        int Status;
        int Code;
        std::string Message;
    } Cases[] = {
        {"ping", PerRequestParams(), PerRequestHeaders("ping"), 404, -32601,
         "Method not found: ping. Offered here: server/discover, tools/list, tools/call."},
        {"tools/list",
         PerRequestParams(),
         {},
         400,
         -32020,
         "Header mismatch: MCP-Protocol-Version says \"\", _meta says \"2026-07-28\"."},
        {"tools/list", PerRequestParams(), PerRequestHeaders("tools/call"), 400, -32020,
         "Header mismatch: Mcp-Method says \"tools/call\", the body says \"tools/list\"."},
        {"tools/call", PerRequestParams({{"name", "ping"}}), PerRequestHeaders("tools/call", "get_time"), 400,
         -32020, "Header mismatch: Mcp-Name says \"get_time\", the body says \"ping\"."},
        {"tools/call", PerRequestParams({{"name", "ping"}}),
         PerRequestHeaders("tools/call", "=?base64?%%%?="), 400, -32020,
         "Header mismatch: Mcp-Name is marked as Base64 but is no UTF-8 text."},
        {"tools/list",
         {{"_meta", {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"}}}},
         PerRequestHeaders("tools/list"),
         400,
         -32602,
         "Invalid params: _meta[\"io.modelcontextprotocol/clientCapabilities\"] is required - an empty "
         "object when "
         "the client offers nothing."},
        {"tools/list",
         {{"_meta", {{"io.modelcontextprotocol/protocolVersion", 5}}}},
         {},
         400,
         -32602,
         "Invalid params: io.modelcontextprotocol/protocolVersion has to be a string."},
        {"tools/list",
         TJson::object(),
         {QStringLiteral("MCP-Protocol-Version=2026-07-28")},
         400,
         -32602,
         "Invalid params: a 2026-07-28 request carries its version in "
         "params._meta[\"io.modelcontextprotocol/protocolVersion\"] as well."},
        {"tools/list",
         TJson::object(),
         {QStringLiteral("MCP-Protocol-Version=1999-01-01")},
         400,
         -32022,
         "Unsupported protocol version: 1999-01-01"},
        {"tools/call", PerRequestParams({{"name", 5}}), PerRequestHeaders("tools/call"), 400, -32602,
         "Invalid params: tools/call needs the name of a tool."},
    };
    for (const auto& Case : Cases) {
        const TMcpAnswer A = McpCall(Agent, McpRequest(Case.Method, Case.Params), &Case.Headers);
        EXPECT_EQ(A.Status, Case.Status) << Case.Message;
        EXPECT_EQ(A.Json["error"]["code"], Case.Code) << Case.Message;
        EXPECT_EQ(A.Json["error"]["message"], Case.Message);
        EXPECT_EQ(A.Json["id"], 1);
    }
    // In process without a header list the header checks are off.
    EXPECT_EQ(McpCall(Agent, McpRequest("tools/list", PerRequestParams())).Status, 200);
    // A Base64 name passes the check; the bare marks are the empty name.
    const QString Encoded =
        QStringLiteral("=?base64?") + QString::fromLatin1(QByteArray("ping").toBase64()) + "?=";
    // The value is the Base64 of ping between the =?base64? and ?= marks, so it decodes to the
    // body's name.
    QStringList Headers = PerRequestHeaders("tools/call");
    Headers << QStringLiteral("Mcp-Name=") + Encoded;
    EXPECT_EQ(McpCall(Agent, McpRequest("tools/call", PerRequestParams({{"name", "ping"}})), &Headers).Status,
              200);
}

// A handshake version inside _meta is refused, with data naming the per-request versions, the
// requested one and a hint toward initialize; an unknown version gets no hint.
TEST_F(McpTransport, UnsupportedVersionData) {
    const TJson Params = {{"_meta",
                           {{"io.modelcontextprotocol/protocolVersion", "2025-06-18"},
                            {"io.modelcontextprotocol/clientCapabilities", TJson::object()}}}};
    const TMcpAnswer A = McpCall(Agent, McpRequest("tools/list", Params));
    EXPECT_EQ(A.Status, 400);
    EXPECT_EQ(A.Json["error"]["code"], -32022);
    EXPECT_EQ(
        A.Json["error"]["data"].dump(),
        R"({"supported":["2026-07-28"],"requested":"2025-06-18","hint":"2025-06-18 is served through initialize, without the version in _meta or the header."})");
    const QStringList Unknown{QStringLiteral("MCP-Protocol-Version=2024-01-01")};
    const TMcpAnswer B = McpCall(Agent, McpRequest("tools/list"), &Unknown);
    EXPECT_FALSE(B.Json["error"]["data"].contains("hint"));
    // Spaces around the header value are trimmed before the version is recognised.
    const QStringList Handshake{QStringLiteral("MCP-Protocol-Version= 2025-06-18 ")};
    EXPECT_EQ(McpCall(Agent, McpRequest("tools/call", {{"name", "ping"}}), &Handshake).Status, 200)
        << "a handshake version in the header is taken for any method";
}

TEST_F(McpTransport, ParseErrorAnswerForTheHttpFront) {
    // Builds the 400 answer with code -32700, putting Parse error: before the given message.
    const TDorvikResponse R = Dorvik::McpParseErrorResponse(QStringLiteral("The body is not valid UTF-8: x"));
    EXPECT_EQ(R.StatusCode, 400);
    EXPECT_EQ(
        R.Text,
        QStringLiteral(
            R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"Parse error: The body is not valid UTF-8: x"}})"));
}
