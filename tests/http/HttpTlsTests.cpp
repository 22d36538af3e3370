// TLS connections with a certificate made at run time.

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace HttpTest;

namespace {

// The context is built on the first call and then shared by every test in the process, so a
// certificate is generated only once per run.
const std::shared_ptr<boost::asio::ssl::context>& TlsContext() {
    static const auto context = MakeServerTlsContext();
    return context;
}

} // namespace

TEST(HttpTls, RequestsRoundTripOverTls) {
    THttpServer server;
    AnswerOk(server);
    server.TlsContext = TlsContext();
    const int port = StartLocal(server);
    // Two requests on one TLS connection, the second one closing it.
    const auto answer =
        TlsExchange(port, Request("GET", "/one") + Request("GET", "/two", "Connection: close\r\n"));
    ASSERT_TRUE(answer);
    const std::string single = "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n127.0.0.1 tls";
    EXPECT_EQ(answer->substr(0, single.size()), single);
    // Searching from offset 1 skips the first status line. The second reply has to start exactly
    // where the expected first reply ends, which is offset 52 (17 + 20 + 2 + 13), so the first
    // reply carries no extra header or byte.
    ASSERT_EQ(answer->find("HTTP/1.1 200 OK", 1), single.size());
    const std::string second = answer->substr(single.size());
    EXPECT_NE(second.find("\r\nConnection: close\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.substr(second.find("\r\n\r\n")), "\r\n\r\n127.0.0.1 tls");
}

TEST(HttpTls, PlainClientOnATlsPortGetsNoHttpAnswer) {
    THttpServer server;
    std::atomic<int> calls{0};
    server.OnCommandGet.Set([&](THttpConnection&, THttpRequestInfo&, THttpResponseInfo&) { ++calls; });
    server.TlsContext = TlsContext();
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(Request("GET", "/")));
    const auto received = client.ReadUntilClosed();
    ASSERT_TRUE(received);
    // Whatever bytes come back hold no HTTP status line. A call count of 0 shows that the request
    // never reached the GET handler.
    EXPECT_EQ(received->find("HTTP/1.1"), std::string::npos);
    EXPECT_EQ(calls, 0);
}

TEST(HttpTls, QuerySslPortSayingNoGivesPlainHttp) {
    THttpServer server;
    AnswerOk(server);
    server.TlsContext = TlsContext();
    std::atomic<int> askedPort{-1};
    server.OnQuerySSLPort.Set([&](int APort, bool& AUseTls) {
        // AUseTls arrives true because a TLS context is set. Turning it off makes this port speak
        // plain HTTP, which the "plain" body confirms, and askedPort shows that the callback got
        // the bound port.
        EXPECT_TRUE(AUseTls);
        askedPort = APort;
        AUseTls = false;
    });
    const int port = StartLocal(server);
    TRawClient client;
    const auto reply = Exchange(client, port, Request("GET", "/"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "127.0.0.1 plain");
    EXPECT_EQ(askedPort, port);
}
