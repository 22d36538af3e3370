// The HTTP front over real loopback sockets, with raw requests where the
// point is the headers.

#include "AgentPrivate.h"
#include "DorvikAgent.h"
#include "Enumerators.h"
#include "TestSupport.h"
#include "http/HttpServer.h"

#include <gtest/gtest.h>

using TestSupport::THttpAnswer;

namespace {

// An agent whose routing can be replaced, for answers no endpoint gives.
class TFrontAgent : public TDorvikAgent {
public:
    // When Answer is set, it replaces the agent's routing for every request; when it is empty, the
    // base routing answers.
    std::function<TDorvikResponse()> Answer;

protected:
    TDorvikResponse DispatchRequest(const QString& AMethod, const QString& APath,
                                    const TDorvikParams& AParams, const QString& ABody) override {
        return Answer ? Answer() : TDorvikAgent::DispatchRequest(AMethod, APath, AParams, ABody);
    }
};

// Start is kept apart from SetUp so a test can change settings before the server comes up; port 0
// lets the system choose.
class HttpFront : public ::testing::Test {
protected:
    TFrontAgent Agent;
    QStringList LogLines;
    int Port = 0;

    void SetUp() override {
        Agent.SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
        Agent.SetPort(0);
    }

    void Start() {
        Agent.SetActive(true);
        Port = Agent.ListeningPort();
        ASSERT_GT(Port, 0);
    }

    // With AReadToClose, SendRaw reads until the server closes, which is how Closed tells whether
    // the server ended the connection.
    THttpAnswer Send(const std::string& ARequest, bool AReadToClose = false) {
        THttpAnswer Answer;
        TestSupport::RunWhileServing(
            [&] { Answer = TestSupport::SendRaw("127.0.0.1", Port, ARequest, AReadToClose); });
        return Answer;
    }

    // A request with the given method, target and extra header lines.
    THttpAnswer Request(const std::string& AMethod, const std::string& ATarget,
                        const std::string& AHeaders = {}, const std::string& ABody = {}) {
        // The Host header carries the real port, so it passes the host check, and Connection:
        // close ends each exchange; Content-Length is added only for a non-empty body.
        std::string Text = AMethod + " " + ATarget + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Port) +
                           "\r\n" + AHeaders + "Connection: close\r\n";
        if (!ABody.empty())
            Text += "Content-Length: " + std::to_string(ABody.size()) + "\r\n";
        return Send(Text + "\r\n" + ABody);
    }

    // The log is written as events are served, so this waits up to three seconds for the exact
    // line before checking.
    bool Logged(const QString& ALine) {
        TestSupport::ServeUntil([&] { return LogLines.contains(ALine); }, std::chrono::seconds(3));
        return LogLines.contains(ALine);
    }
    QString LogText() const { return LogLines.join(u'\n'); }
};

// The message goes in verbatim, so any quotes in it must already be JSON-escaped, as in
// DecodingErrors.
std::string ErrorBody(const std::string& AMessage) {
    return "{\"ok\":false,\"error\":\"" + AMessage + "\"}";
}

} // namespace

// Each refusal is decided on the headers alone, before any body is read.
TEST_F(HttpFront, HeaderRefusals) {
    Start();
    struct {
        std::string Headers;
        int Status;
        std::string Message;
    } Cases[] = {
        {"Transfer-Encoding: chunked\r\n", 411,
         "A body has to come with Content-Length - chunked is not taken."},
        {"Transfer-Encoding: gzip\r\n", 400,
         "Transfer-Encoding gzip is not taken - send the body as it is, with Content-Length."},
        {"Expect: 200-ok\r\nContent-Length: 0\r\n", 417,
         "Expect: 200-ok cannot be met - 100-continue is the one this server knows."},
        {"Content-Length: 3145729\r\n", 413,
         "The body is larger than 3145728 bytes, more than any request here can use (twice MaxFileBytes and "
         "a "
         "megabyte)."},
    };
    // The requests omit Connection: close and read to the close, so Closed shows that the server
    // ended the connection after each refusal.
    for (const auto& Case : Cases) {
        const THttpAnswer A = Send("POST /nop HTTP/1.1\r\nHost: localhost\r\n" + Case.Headers + "\r\n", true);
        EXPECT_EQ(A.Status, Case.Status) << Case.Headers;
        EXPECT_EQ(A.Body, ErrorBody(Case.Message)) << Case.Headers;
        EXPECT_EQ(A.Header("connection"), "close");
        EXPECT_TRUE(A.Closed) << "closed after the refusal";
        // Refusals are logged as "REFUSED on its headers:" followed by the status and the message.
        EXPECT_TRUE(Logged(QStringLiteral("REFUSED on its headers: %1 %2")
                               .arg(Case.Status)
                               .arg(QString::fromStdString(Case.Message))))
            << qPrintable(LogText());
    }
    // The reason phrase on the status line is checked as well as the code.
    const THttpAnswer Gzip =
        Send("POST /nop HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: gzip\r\n\r\n", true);
    EXPECT_EQ(Gzip.StatusLine, "HTTP/1.1 400 Bad Request");
}

TEST_F(HttpFront, OversizedUploadGetsAReadableRefusal) {
    Start();
    // The limit of 3145728 is twice the default MaxFileBytes of 1048576 plus one megabyte; one
    // byte more is refused with a JSON 413 even though the whole body is sent.
    const std::string Body(3145729, 'x');
    const THttpAnswer A =
        Send("POST /nop HTTP/1.1\r\nHost: localhost\r\nContent-Length: 3145729\r\n\r\n" + Body, true);
    EXPECT_EQ(A.StatusLine, "HTTP/1.1 413 Content Too Large");
    EXPECT_EQ(A.Header("content-type"), "application/json; charset=utf-8");
    EXPECT_TRUE(A.Closed);
}

TEST_F(HttpFront, BodiesThatPassTheHeaders) {
    Start();
    // The largest body allowed by the default limit reaches the routing.
    const THttpAnswer Largest = Request("POST", "/nop", "", std::string(3145728, 'x'));
    EXPECT_EQ(Largest.Status, 405);
    // 100-continue is met.
    const THttpAnswer Continue = Send("POST /nop HTTP/1.1\r\nHost: localhost\r\nExpect: 100-continue\r\n"
                                      "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
    EXPECT_EQ(Continue.Status, 405);
    // Without a body limit, chunked bodies are taken.
    Agent.SetMaxFileBytes(0);
    const THttpAnswer Chunked = Send("POST /nop HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
                                     "Connection: close\r\n\r\n2\r\n{}\r\n0\r\n\r\n");
    EXPECT_EQ(Chunked.Status, 405);
    EXPECT_EQ(Chunked.Body, ErrorBody("POST is not allowed on /nop - allowed: GET."));
}

TEST_F(HttpFront, HostHeaderRules) {
    Start();
    const std::string P = std::to_string(Port);
    // HTTP/1.0 needs no Host header, but an HTTP/1.1 request without one gets 400 and is logged as
    // REJECTED.
    EXPECT_EQ(Send("GET /nop HTTP/1.0\r\n\r\n").Status, 200) << "HTTP/1.0 needs no Host";
    const THttpAnswer NoHost = Send("GET /nop HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(NoHost.Status, 400);
    EXPECT_EQ(NoHost.Body, ErrorBody("An HTTP/1.1 request needs a Host header."));
    EXPECT_TRUE(Logged(QStringLiteral("REJECTED GET /nop from 127.0.0.1: no host"))) << qPrintable(LogText());

    // Loopback names are accepted with or without a port, with IPv6 in brackets, in any case and
    // with a trailing dot.
    for (const std::string& Host :
         {"localhost:" + P, std::string("localhost"), "127.0.0.1:" + P, std::string("127.0.0.1"),
          "[::1]:" + P, std::string("[::1]"), std::string("LOCALHOST.")}) {
        const THttpAnswer A = Send("GET /nop HTTP/1.1\r\nHost: " + Host + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(A.Status, 200) << Host;
    }
    // Bound to loopback, any other host gets 403, and the log names that host.
    const THttpAnswer Lan = Send("GET /nop HTTP/1.1\r\nHost: 192.168.0.5:8377\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(Lan.Status, 403);
    EXPECT_EQ(Lan.Body,
              ErrorBody("Host 192.168.0.5:8377 is not a name this interface answers to - set AllowHost "
                        "for a name of your own, a TLS tunnel for instance."));
    EXPECT_TRUE(Logged(QStringLiteral("REJECTED GET /nop from 127.0.0.1: host 192.168.0.5:8377")));

    // AllowHost is trimmed and split on ';' with empty entries dropped; the entry
    // tunnel.example:443 still matches a Host without a port, while unlisted names stay refused.
    Agent.SetAllowHost(QStringLiteral(" tunnel.example:443 ; "));
    EXPECT_EQ(Send("GET /nop HTTP/1.1\r\nHost: tunnel.example\r\nConnection: close\r\n\r\n").Status, 200);
    EXPECT_EQ(Send("GET /nop HTTP/1.1\r\nHost: other.example\r\nConnection: close\r\n\r\n").Status, 403);
}

// An empty bind address listens on every interface, and then any Host passes until AllowHost names
// the allowed ones.
TEST_F(HttpFront, AnyHostWhenListeningEverywhereWithoutAllowHost) {
    Agent.SetBindAddress(QString());
    Start();
    EXPECT_EQ(Send("GET /nop HTTP/1.1\r\nHost: 192.168.0.5:8377\r\nConnection: close\r\n\r\n").Status, 200);
    Agent.SetAllowHost(QStringLiteral("mine.example"));
    EXPECT_EQ(Send("GET /nop HTTP/1.1\r\nHost: 192.168.0.5:8377\r\nConnection: close\r\n\r\n").Status, 403);
}

TEST_F(HttpFront, OriginRules) {
    Start();
    const std::string P = std::to_string(Port);
    // A foreign Origin gets 403; the server's own origin passes even with a trailing slash.
    const THttpAnswer Other = Request("GET", "/nop", "Origin: http://evil.example\r\n");
    EXPECT_EQ(Other.Status, 403);
    EXPECT_EQ(
        Other.Body,
        ErrorBody(
            "Origin http://evil.example is not allowed on /nop - set AllowOrigin to let a browser tool in."));
    EXPECT_TRUE(Logged(QStringLiteral("REJECTED GET /nop from 127.0.0.1: origin http://evil.example")));
    EXPECT_EQ(Request("GET", "/nop", "Origin: http://127.0.0.1:" + P + "/\r\n").Status, 200)
        << "its own origin";
    // With "*", any origin passes, and the answer carries the CORS headers, including the allowed
    // request headers.
    Agent.SetAllowOrigin(QStringLiteral("*"));
    const THttpAnswer Star = Request("GET", "/nop", "Origin: http://evil.example\r\n");
    EXPECT_EQ(Star.Status, 200);
    EXPECT_EQ(Star.Header("access-control-allow-origin"), "*");
    EXPECT_EQ(Star.Header("access-control-allow-headers"),
              "Authorization, Content-Type, MCP-Protocol-Version, Mcp-Method, Mcp-Name");
}

TEST_F(HttpFront, PreflightNeedsNoCredentials) {
    Agent.SetAuthToken(QStringLiteral("s3cret"));
    Agent.SetAllowOrigin(QStringLiteral("http://tool.example"));
    Start();
    // The preflight passes without the token and lists the methods twice, once in Allow and once
    // in the CORS header.
    const THttpAnswer A = Request("OPTIONS", "/property", "Origin: http://tool.example\r\n");
    EXPECT_EQ(A.Status, 204);
    EXPECT_TRUE(A.Body.empty());
    EXPECT_EQ(A.Header("allow"), "GET,POST,DELETE,OPTIONS");
    EXPECT_EQ(A.Header("access-control-allow-methods"), "GET,POST,DELETE,OPTIONS");
    EXPECT_EQ(A.Header("access-control-allow-origin"), "http://tool.example");
    EXPECT_FALSE(A.Header("access-control-allow-headers").empty());
    const THttpAnswer Get = Request("GET", "/nop", "Origin: http://tool.example\r\n");
    // The CORS origin header is added to the 401 too, so a browser tool can read the rejection.
    EXPECT_EQ(Get.Status, 401) << "only the preflight goes without credentials";
    EXPECT_EQ(Get.Header("access-control-allow-origin"), "http://tool.example") << "also on a rejection";
}

TEST_F(HttpFront, TokenAuthentication) {
    Agent.SetAuthToken(QStringLiteral("s3cret"));
    Start();
    // Token mode answers 401 without a WWW-Authenticate challenge.
    const THttpAnswer None = Request("GET", "/nop");
    EXPECT_EQ(None.Status, 401);
    EXPECT_EQ(None.Body, ErrorBody("Not authorized."));
    EXPECT_TRUE(None.Header("www-authenticate").empty());
    EXPECT_EQ(Request("GET", "/nop", "Authorization: Bearer wrong\r\n").Status, 401);
    // The Bearer scheme matches in any case, and spaces around the token are ignored.
    EXPECT_EQ(Request("GET", "/nop", "Authorization: bearer  s3cret \r\n").Status, 200);
    // The token is also taken from the query, and the log masks its value as ***.
    EXPECT_EQ(Request("GET", "/nop?a=1&token=s3cret").Status, 200);
    EXPECT_TRUE(Logged(QStringLiteral("REJECTED GET /nop from 127.0.0.1")));
    const QString Masked = QStringLiteral("GET /nop?a=1&token=*** from 127.0.0.1 -> 200 (");
    TestSupport::ServeUntil([&] { return LogText().contains(Masked); });
    EXPECT_TRUE(LogText().contains(Masked)) << qPrintable(LogText());
    EXPECT_FALSE(LogText().contains(QStringLiteral("s3cret"))) << "no secret reaches the log";
}

TEST_F(HttpFront, BasicAuthentication) {
    Agent.SetAuthMode(amBasic);
    Agent.SetAuthUser(QStringLiteral("Anna"));
    Agent.SetAuthPassword(QStringLiteral("pa:ss wört"));
    Start();
    const auto Basic = [](const QString& AUser, const QString& APassword) {
        return "Authorization: Basic " + (AUser + u':' + APassword).toUtf8().toBase64().toStdString() +
               "\r\n";
    };
    EXPECT_EQ(Request("GET", "/nop", Basic(QStringLiteral("Anna"), QStringLiteral("pa:ss wört"))).Status,
              200);
    // The user name is case-sensitive, and a Basic 401 carries the realm challenge.
    const THttpAnswer Case =
        Request("GET", "/nop", Basic(QStringLiteral("anna"), QStringLiteral("pa:ss wört")));
    EXPECT_EQ(Case.Status, 401);
    EXPECT_EQ(Case.Header("www-authenticate"), "Basic realm=\"DorvikAgent\"");
    EXPECT_EQ(Request("GET", "/nop", Basic(QStringLiteral("Anna"), QStringLiteral("pa:ss wort"))).Status,
              401);
    // The 8-bit code page, for clients that send it.
    const std::string Ansi =
        "Authorization: Basic " + QByteArray("Anna:pa:ss w\xF6rt").toBase64().toStdString() + "\r\n";
    EXPECT_EQ(Request("GET", "/nop", Ansi).Status, 200);
    // Neither the password nor its parts ever reach the log.
    EXPECT_FALSE(LogText().contains(QStringLiteral("pa:ss"))) << "no secret reaches the log";
}

TEST_F(HttpFront, DecodingErrors) {
    Start();
    // %3D decodes to '=' inside a parameter name, which is refused; the quotes in the message come
    // back JSON-escaped.
    const THttpAnswer Query = Request("GET", "/nop?a%3Db=1");
    EXPECT_EQ(Query.Status, 400);
    EXPECT_EQ(Query.Body, ErrorBody("A parameter name cannot contain \\\"=\\\"."));
    // A text/plain body without a charset must be UTF-8, and invalid bytes give 400; with a
    // windows-1252 charset the same bytes are decoded and reach routing, giving 405.
    const THttpAnswer Body = Request("POST", "/nop", "Content-Type: text/plain\r\n", "caf\xE9");
    EXPECT_EQ(Body.Status, 400);
    EXPECT_EQ(Body.Body.rfind("{\"ok\":false,\"error\":\"The body is not valid UTF-8: ", 0), 0u) << Body.Body;
    // A body in another charset is read in the 8-bit code page.
    const THttpAnswer Latin =
        Request("POST", "/nop", "Content-Type: text/plain; charset=windows-1252\r\n", "caf\xE9");
    EXPECT_EQ(Latin.Status, 405);
}

TEST_F(HttpFront, EmptyBodies) {
    Start();
    // An empty 202 body still gets Content-Length 0 and a text/plain content type, while the 204
    // of an OPTIONS answer gets neither header.
    Agent.Answer = [] { return TDorvikResponse{202, {}, {}, {}, {}}; };
    const THttpAnswer Accepted = Request("POST", "/anything");
    EXPECT_EQ(Accepted.Status, 202);
    EXPECT_EQ(Accepted.Header("content-length"), "0");
    EXPECT_EQ(Accepted.Header("content-type"), "text/plain; charset=utf-8");
    Agent.Answer = [] { return Dorvik::OptionsResponse(QStringLiteral("GET")); };
    const THttpAnswer NoContent = Request("OPTIONS", "/anything");
    EXPECT_EQ(NoContent.Status, 204);
    EXPECT_TRUE(NoContent.Body.empty());
    EXPECT_TRUE(NoContent.Header("content-length").empty());
    EXPECT_TRUE(NoContent.Header("content-type").empty());
}

TEST_F(HttpFront, WithoutProtocolsEveryPathIs404) {
    // With no protocol enabled, every path answers 404, /mcp included.
    Agent.SetProtocols({});
    Start();
    for (const char* Path : {"/nop", "/ping", "/mcp"}) {
        const THttpAnswer A = Request("GET", Path);
        EXPECT_EQ(A.Status, 404) << Path;
        EXPECT_EQ(A.Body, ErrorBody(std::string("No such endpoint: ") + Path));
    }
}

// CommandError is called directly through the private accessor with a stub connection that does
// nothing. The client gets a generic 500 body without the exception text, while the log records
// the exception type and message.
TEST_F(HttpFront, CommandErrorAnswers500AndLogs) {
    THttpRequestInfo Request;
    Request.Command = "GET";
    Request.Document = "/ping";
    THttpResponseInfo Response;
    std::exception_ptr E = std::make_exception_ptr(std::logic_error("broken pipeline"));
    struct TNoConnection : THttpConnection {
        std::string PeerIP() const override { return {}; }
        bool Encrypted() const override { return false; }
        void WriteRaw(const std::string&) override {}
        void ShutdownSend() override {}
        long long DiscardIncoming(int, long long) override { return -1; }
    } Connection;
    TDorvikAgentPrivate::Of(Agent).CommandError(Connection, Request, Response, E);
    EXPECT_EQ(Response.StatusCode, 500);
    EXPECT_EQ(Response.ContentText,
              ErrorBody("Internal error while answering - the log of the application says more."));
    EXPECT_EQ(LogLines.last(), QStringLiteral("Error on GET /ping: std::logic_error: broken pipeline"));
}
