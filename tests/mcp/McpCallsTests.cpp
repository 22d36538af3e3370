/*
 * Drives tools/call through the in-process JSON-RPC entry and checks both what reaches routing and
 * what comes back as the tool result. TRecordingAgent replaces request dispatch, so each test can
 * see the method, path, query lines and body a call produced and can script the answer. Without a
 * script, the call falls through to the agent's own routing. The fixture collects log lines and
 * opens file access for the file tools. Tool failures come back as results with isError, while
 * malformed tools/call params come back as JSON-RPC errors.
 */
#include "McpCalls.h"
#include "McpTestSupport.h"

#include <gtest/gtest.h>

using namespace Dorvik;

namespace {

// An agent whose routing answers what the test sets and records what came.
class TRecordingAgent : public TDorvikAgent {
public:
    // These hold only the last dispatch and each call overwrites them, so a test checks them right
    // after the call it means.
    QString Method, Path, Body;
    QStringList Params;
    // Stays 0 when argument checking refuses a call before routing.
    int Calls = 0;
    // When empty, the call goes on to the base routing, which ping's real answer and the 403 of a
    // closed area rely on.
    std::function<TDorvikResponse()> Answer;

protected:
    TDorvikResponse DispatchRequest(const QString& AMethod, const QString& APath,
                                    const TDorvikParams& AParams, const QString& ABody) override {
        ++Calls;
        Method = AMethod;
        Path = APath;
        // The tests compare these as an ordered list, so parameter order matters.
        Params = AParams.Lines();
        Body = ABody;
        return Answer ? Answer() : TDorvikAgent::DispatchRequest(AMethod, APath, AParams, ABody);
    }
};

class McpCalls : public ::testing::Test {
protected:
    TRecordingAgent Agent;
    QStringList LogLines;
    void SetUp() override {
        // Keeps every log line so tests can search for the one summary line a call writes.
        Agent.SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
        // The default leaves the file area closed; this opens it for read_file and write_file.
        Agent.SetFileAccess(acFull);
    }
    // Reads content[0].text, the block that holds the JSON or message text in these results.
    std::string Text(const TJson& AResult) { return AResult["content"][0]["text"]; }
};

} // namespace

// Each row is refused while checking arguments against the tool's schema. Unknown names list the
// accepted ones in schema order, or say none. A null counts as missing. Type errors name the JSON
// kind that came, so 5.5 is a number, not an integer.
TEST_F(McpCalls, ArgumentErrorsDispatchNothing) {
    struct {
        const char* Tool;
        TJson Arguments;
        const char* Message;
    } Cases[] = {
        {"read_file",
         {{"path", "a"}, {"raw", true}},
         "Unknown argument raw - this tool takes: path, encoding."},
        {"get_focus", {{"x", 1}}, "Unknown argument x - this tool takes none."},
        {"get_component", TJson::object(), "Missing argument name."},
        {"get_component", {{"name", nullptr}}, "Missing argument name."},
        {"get_dataset", {{"name", "cds"}, {"max", "5"}}, "Argument max has to be an integer, not a string."},
        {"get_dataset", {{"name", "cds"}, {"max", 5.5}}, "Argument max has to be an integer, not a number."},
        {"get_component", {{"name", 3}}, "Argument name has to be a string, not a number."},
        {"execute_action",
         {{"name", "a"}, {"async", "yes"}},
         "Argument async has to be true or false, not a string."},
        {"operate_dataset",
         {{"name", "a"}, {"content", TJson::array()}},
         "Argument content has to be an object, not an array."},
    };
    for (const auto& Case : Cases) {
        const TJson Result = CallTool(Agent, Case.Tool, Case.Arguments);
        EXPECT_EQ(Text(Result), Case.Message) << Case.Tool;
        EXPECT_EQ(Result["isError"], true);
        // Refusals carry only the text block, with no structuredContent.
        EXPECT_FALSE(Result.contains("structuredContent"));
    }
    // Zero dispatches across all rows show the checks run before routing.
    EXPECT_EQ(Agent.Calls, 0);
}

// Scalar arguments become query parameters in schema order and nulls are dropped. The content
// argument becomes the body. Fixed values and a default settle are appended after the caller's
// parameters.
TEST_F(McpCalls, ArgumentsBecomeParametersAndBody) {
    Agent.Answer = [] { return TDorvikResponse::Json(QStringLiteral("{\"ok\":true}"), 200); };
    // 5.0 is whole, so it passes as an integer and is written as max=5; skip is null and left out.
    CallTool(Agent, "get_dataset", {{"name", "cdsArticle"}, {"max", 5.0}, {"skip", nullptr}});
    EXPECT_EQ(Agent.Method, QStringLiteral("GET"));
    EXPECT_EQ(Agent.Path, QStringLiteral("/dataset"));
    EXPECT_EQ(Agent.Params, (QStringList{"name=cdsArticle", "max=5"}));

    CallTool(Agent, "execute_action", {{"name", "actSave"}, {"async", false}});
    EXPECT_EQ(Agent.Params, (QStringList{"name=actSave", "settle=300"}))
        << "a false flag is not sent; the operation settles by default";

    CallTool(Agent, "send_keys", {{"name", "edt"}, {"text", "x"}});
    EXPECT_EQ(Agent.Params, (QStringList{"name=edt", "text=x", "settle=300"}));
    // ctrl is not in the send_keys schema, so the call is refused; the listed names are also the
    // order the query follows.
    EXPECT_EQ(Text(CallTool(Agent, "send_keys", {{"name", "edt"}, {"ctrl", true}})),
              "Unknown argument ctrl - this tool takes: name, ref, text, key, keys, settle.");
    CallTool(Agent, "choose_menu", {{"path", "File/Save"}, {"settle", 0}});
    EXPECT_EQ(Agent.Params, (QStringList{"path=File/Save", "settle=0"})) << "a settle given is kept";

    // A ref stands in for the required name; routing checks it.
    CallTool(Agent, "click", {{"ref", "e5"}});
    EXPECT_EQ(Agent.Params, (QStringList{"ref=e5", "settle=300"}));
    // Without name or ref the required check fails; async alone does not satisfy it.
    EXPECT_EQ(Text(CallTool(Agent, "click", {{"async", true}})), "Missing argument name.");

    CallTool(Agent, "get_screenshot", {{"name", "MainForm"}});
    // raw=0 is the tool's fixed value and is appended although raw is no schema argument.
    EXPECT_EQ(Agent.Params, (QStringList{"name=MainForm", "raw=0"}));

    // write_file maps to PUT, and content goes to the body instead of the query, leaving path as
    // the only parameter.
    CallTool(Agent, "write_file", {{"path", "a.txt"}, {"content", "hello"}});
    EXPECT_EQ(Agent.Method, QStringLiteral("PUT"));
    EXPECT_EQ(Agent.Params, QStringList{"path=a.txt"});
    EXPECT_EQ(Agent.Body, QStringLiteral("hello"));

    CallTool(Agent, "operate_dataset", {{"name", "cds"}, {"op", "locate"}, {"content", {{"Name", "Ä"}}}});
    EXPECT_EQ(Agent.Body, QStringLiteral("{\"Name\":\"\\u00C4\"}"));

    // The base path prefixes the routed path (/tools/ping) but not the path the log line shows.
    Agent.SetBasePath(QStringLiteral("/tools"));
    CallTool(Agent, "ping");
    EXPECT_EQ(Agent.Path, QStringLiteral("/tools/ping"));
    // The log line reads tool, method, path with query, then status; max=5 shows the value as
    // sent, not as 5.0.
    EXPECT_TRUE(
        LogLines.contains(QStringLiteral("MCP get_dataset -> GET /dataset?name=cdsArticle&max=5 -> 200")))
        << qPrintable(LogLines.join('\n'));
    EXPECT_TRUE(LogLines.contains(QStringLiteral("MCP ping -> GET /ping -> 200")));
}

// Faults in the tools/call params themselves come back under error.message, not as tool results
// with isError.
TEST_F(McpCalls, BadCallParameters) {
    const auto Error = [&](const TJson& AParams) {
        return McpCall(Agent, McpRequest("tools/call", AParams)).Json["error"]["message"].get<std::string>();
    };
    EXPECT_EQ(Error({{"arguments", TJson::object()}}),
              "Invalid params: tools/call needs the name of a tool.");
    EXPECT_EQ(Error({{"name", "ping"}, {"arguments", "x"}}),
              "Invalid params: arguments has to be an object.");
    // custom is known only once a custom handler is set, as CustomCalls shows.
    EXPECT_EQ(Error({{"name", "nothing"}}), "Invalid params: unknown tool nothing.");
    EXPECT_EQ(Error({{"name", "custom"}}), "Invalid params: unknown tool custom.") << "no custom handler";
}

// Routing answers in an envelope of ok, error and data. The result turns this into
// structuredContent and mirrors it as text. ok false or an error status sets isError.
TEST_F(McpCalls, ResultsFromEnvelopes) {
    const TJson Ping = CallTool(Agent, "ping", nullptr);
    EXPECT_EQ(Ping["isError"], false);
    EXPECT_EQ(Ping["structuredContent"]["application"], "mcp_tests");
    // The text block is the compact dump of the same object, so both views match.
    EXPECT_EQ(Text(Ping), Ping["structuredContent"].dump());

    // A tool of a closed area is found, and its refusal comes back.
    Agent.SetLifecycleAccess(acDenied);
    // tools/list hides tools of closed areas, but tools/call still finds terminate and lets
    // routing refuse it with 403.
    const TJson Closed = CallTool(Agent, "terminate", nullptr);
    EXPECT_EQ(Closed["isError"], true);
    EXPECT_EQ(Closed["structuredContent"].dump(),
              R"({"status":403,"error":"Closed: /terminate is not released in this installation."})");

    Agent.Answer = [] {
        return TDorvikResponse::Json(QStringLiteral("{\"ok\":false,\"error\":\"no\",\"data\":{\"n\":1}}"),
                                     200);
    };
    // ok false under status 200 is still an error; status comes first, then error and data from
    // the envelope.
    EXPECT_EQ(CallTool(Agent, "ping")["structuredContent"].dump(),
              R"({"status":200,"error":"no","data":{"n":1}})");
    EXPECT_EQ(CallTool(Agent, "ping")["isError"], true);
}

// A pngBase64 member of data is lifted out of the text into its own image block when it fits under
// ImageBlockLimit characters.
TEST_F(McpCalls, PicturesInResults) {
    const std::string Small(100, 'A');
    Agent.Answer = [&] {
        return TDorvikResponse::Json(
            QString::fromStdString("{\"ok\":true,\"data\":{\"name\":\"x\",\"pngBase64\":\"" + Small + "\"}}"),
            200);
    };
    TJson R = CallTool(Agent, "ping");
    ASSERT_EQ(R["content"].size(), 2u);
    EXPECT_EQ(R["content"][0]["text"], R"({"name":"x"})");
    EXPECT_EQ(R["content"][1].dump(), R"({"type":"image","data":")" + Small + R"(","mimeType":"image/png"})");

    // One character over the limit (5242880 + 1 = 5242881) drops the image block, leaving only the
    // text block with a note in imageOmitted.
    const std::string Large(ImageBlockLimit + 1, 'A');
    Agent.Answer = [&] {
        return TDorvikResponse::Json(
            QString::fromStdString("{\"ok\":true,\"data\":{\"pngBase64\":\"" + Large + "\"}}"), 200);
    };
    R = CallTool(Agent, "ping");
    ASSERT_EQ(R["content"].size(), 1u);
    EXPECT_EQ(
        R["structuredContent"]["imageOmitted"],
        "5242881 characters of Base64, more than the 5242880 an image block may carry - ask for one element "
        "with name= instead.");

    // A PNG answer becomes a single image block with no structured part.
    Agent.Answer = [] { return TDorvikResponse::Png(QByteArray(10, 'p')); };
    R = CallTool(Agent, "ping");
    EXPECT_EQ(R["content"][0]["type"], "image");
    EXPECT_EQ(R["content"][0]["mimeType"], "image/png");
    EXPECT_FALSE(R.contains("structuredContent"));

    // Base64 needs 4 characters per 3 bytes: 5242880 / 4 * 3 = 3932160 bytes fit exactly, and one
    // more rounds up to 1310721 groups, or 5242884 characters.
    const long long TooMany = ImageBlockLimit / 4 * 3 + 1; // its Base64 is over the limit
    Agent.Answer = [&] { return TDorvikResponse::Png(QByteArray(TooMany, 'p')); };
    EXPECT_EQ(
        Text(CallTool(Agent, "ping")),
        "A picture of 3932161 bytes - more than an image block may carry (5242880 characters of Base64).");

    Agent.Answer = [] { return TDorvikResponse::Raw("abc", QStringLiteral("application/octet-stream")); };
    // Other binary types come back as text giving size, type and Base64: abc is 3 bytes, YWJj.
    EXPECT_EQ(Text(CallTool(Agent, "ping")), "3 bytes of application/octet-stream, Base64: YWJj");
}

// An empty 204 is a success described in words. A JSON array passes through as text only. A
// non-JSON body with an error status is wrapped with the status and the raw answer.
TEST_F(McpCalls, PlainAnswers) {
    Agent.Answer = [] { return TDorvikResponse{204, {}, {}, {}, {}}; };
    TJson R = CallTool(Agent, "ping");
    EXPECT_EQ(Text(R), "HTTP 204, no content");
    EXPECT_EQ(R["isError"], false);
    Agent.Answer = [] { return TDorvikResponse::Json(QStringLiteral("[1,2]"), 200); };
    R = CallTool(Agent, "ping");
    EXPECT_EQ(Text(R), "[1,2]");
    EXPECT_FALSE(R.contains("structuredContent"));
    Agent.Answer = [] { return TDorvikResponse::Json(QStringLiteral("oops"), 502); };
    R = CallTool(Agent, "ping");
    EXPECT_EQ(R["structuredContent"].dump(), R"({"status":502,"answer":"oops"})");
    EXPECT_EQ(R["isError"], true);
    std::vector<std::string> Keys;
    for (auto It = R.begin(); It != R.end(); ++It)
        Keys.push_back(It.key());
    // isError is the last key of the result.
    EXPECT_EQ(Keys.back(), "isError");
}

// The custom tool maps method, path, params and content onto a request under /custom/ for the
// OnCustomRequest handler; the handler's text and status come back as the result.
TEST_F(McpCalls, CustomCalls) {
    Agent.SetOnCustomRequest([](QObject*, const QString&, const QString&, const TDorvikParams&,
                                const QString&, QString& AResponse, int& AStatus, bool& AHandled) {
        AResponse = QStringLiteral("{\"rows\":3}");
        AStatus = 201;
        AHandled = true;
    });
    // Lowercase post is upper-cased, the leading slashes of //sql collapse onto /custom/, and an
    // empty value still travels as q=.
    TJson R = CallTool(Agent, "custom",
                       {{"method", "post"}, {"path", "//sql"}, {"params", {{"q", ""}}}, {"content", "b"}});
    EXPECT_EQ(Agent.Method, QStringLiteral("POST"));
    EXPECT_EQ(Agent.Path, QStringLiteral("/custom/sql"));
    EXPECT_EQ(Agent.Params, QStringList{"q="});
    EXPECT_EQ(Agent.Body, QStringLiteral("b"));
    // The handler's bare object, with no ok envelope, still becomes structuredContent.
    EXPECT_EQ(R["structuredContent"].dump(), R"({"rows":3})");
    EXPECT_TRUE(LogLines.contains(QStringLiteral("MCP custom -> POST /custom/sql?q= -> 201")))
        << qPrintable(LogLines.join('\n'));
    // A path of slashes only is empty after stripping, so it counts as missing.
    EXPECT_EQ(Text(CallTool(Agent, "custom", {{"path", "///"}})), "Missing argument path.");
    // Param values have to be strings; the message names the member as params.n.
    EXPECT_EQ(Text(CallTool(Agent, "custom", {{"path", "x"}, {"params", {{"n", 1}}}})),
              "params.n has to be a string, not a number.");
    // Only the four listed methods pass; PATCH is refused although it is upper case.
    EXPECT_EQ(Text(CallTool(Agent, "custom", {{"path", "x"}, {"method", "PATCH"}})),
              "Argument method has to be one of GET, POST, PUT, DELETE.");
}
