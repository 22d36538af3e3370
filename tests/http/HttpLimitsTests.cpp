// Protective limits: header size, timeouts, connection count, busy ports.

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

using namespace HttpTest;

namespace {

// GET and every other method reach a handler that counts the call, so calls staying 0 proves that
// a refused request never got to the handler. The lambda keeps a reference to the counter.
void CountCalls(THttpServer& AServer, std::atomic<int>& ACalls) {
    AServer.OnCommandGet.Set([&ACalls](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        ++ACalls;
        AResponse.ContentText = "ok";
    });
    // Set after OnCommandGet so that other methods get the same counting handler.
    AServer.OnCommandOther = AServer.OnCommandGet;
}

// A socket listening on 127.0.0.1 at an ephemeral port, closed on scope exit.
class TPortBlocker {
public:
    // The address has port 0, so bind takes a free port chosen by the system, and getsockname
    // reads it back. If socket, bind or listen fails, Port stays 0, which the tests check before
    // use.
    TPortBlocker() {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(FSocket, 4) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
            Port = ntohs(address.sin_port);
        }
    }
    // Copying is deleted so the descriptor is closed exactly once.
    ~TPortBlocker() {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TPortBlocker(const TPortBlocker&) = delete;
    TPortBlocker& operator=(const TPortBlocker&) = delete;
    int Port = 0;

private:
    int FSocket = -1;
};

// A port that was free a moment ago.
int FreePort() {
    // The probe closes on return, so the port is only likely to be free; another socket can take
    // it before the caller binds it.
    TPortBlocker probe;
    return probe.Port;
}

// True only if both bind and listen succeed on the loopback port, and a failed socket call gives
// false. SO_REUSEADDR keeps connections lingering after close from counting as busy, so only an
// active listener makes the check fail.
bool CanListenOn(int APort) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(APort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok =
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(probe, 1) == 0;
    ::close(probe);
    return ok;
}

// A server that answers "ok" to every request and counts the calls; each
// test sets its limits before it starts the server.
class HttpLimits : public ::testing::Test {
protected:
    std::atomic<int> calls{0};
    THttpServer server; // goes first, while the count still exists

    void SetUp() override { CountCalls(server, calls); }
};

} // namespace

// With a 1024-byte limit, the 4000-byte header is refused with 431 and a close before the handler
// runs. The 800-byte header still fits.
TEST_F(HttpLimits, OversizedHeaderGets431AndTheConnectionCloses) {
    server.MaxHeaderBytes = 1024;
    const int port = StartLocal(server);
    TRawClient client;
    const auto reply =
        Exchange(client, port, Request("GET", "/", "X-Big: " + std::string(4000, 'a') + "\r\n"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(calls, 0);

    // A header just under the limit still passes.
    TRawClient small;
    const auto fine = Exchange(small, port, Request("GET", "/", "X-Big: " + std::string(800, 'a') + "\r\n"));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->Status, 200);
}

TEST_F(HttpLimits, MalformedRequestGets400AndTheConnectionCloses) {
    const int port = StartLocal(server);
    // A request line without a version, a header line without a colon and a non-numeric
    // Content-Length each get 400 and a closed connection, using a fresh client each time.
    for (const std::string bad : {"GET /\r\n\r\n", "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
                                  "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n"}) {
        TRawClient client;
        const auto reply = Exchange(client, port, bad);
        ASSERT_TRUE(reply) << bad;
        EXPECT_EQ(reply->StatusLine, "HTTP/1.1 400 Bad Request") << bad;
        EXPECT_TRUE(client.WaitClosed()) << bad;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpLimits, StalledHeaderIsClosedAfterTheHeaderTimeout) {
    // The header stops before its blank line, so the server waits for more until the 300 ms header
    // timeout ends the connection.
    server.HeaderTimeoutMs = 300;
    server.IdleTimeoutMs = 600000; // only the header timeout can end it
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nHost: x\r\n"));
    const auto received = client.ReadUntilClosed();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, ""); // a timeout ends without an answer
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
}

// The header timeout bounds the whole header, not each wait for a byte: a
// client that sends a byte every 50 ms must not hold the connection for long.
TEST_F(HttpLimits, TricklingHeaderIsClosedAfterTheHeaderTimeout) {
    server.HeaderTimeoutMs = 300;
    server.IdleTimeoutMs = 600000;
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\nX-Slow: "));
    // Set both when a close is seen within 50 ms and when a send fails because the server has
    // already hung up.
    bool closed = false;
    // 400 bytes at 50 ms last 20 s: a server that started its wait afresh on
    // every byte would still be open at the end.
    for (int i = 0; i < 400 && !closed; ++i)
        closed = client.WaitClosed(50) || !client.Send("a");
    EXPECT_TRUE(closed);
    EXPECT_EQ(calls, 0);
}

// The header is complete and announces 10 bytes, but only 3 follow. Header and idle timeouts are
// set high, so only the 300 ms body timeout can end it, again without an answer.
TEST_F(HttpLimits, StalledBodyIsClosedAfterTheBodyTimeout) {
    server.BodyTimeoutMs = 300;
    server.IdleTimeoutMs = 600000;
    server.HeaderTimeoutMs = 600000;
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"));
    const auto received = client.ReadUntilClosed();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, "");
    EXPECT_EQ(calls, 0);
}

// The reply has no Connection header, so the connection stays open after it. With no further
// request, the 300 ms idle timeout closes it without sending anything more.
TEST_F(HttpLimits, IdleKeptAliveConnectionIsClosedAfterTheIdleTimeout) {
    server.IdleTimeoutMs = 300;
    const int port = StartLocal(server);
    TRawClient client;
    const auto reply = Exchange(client, port, Request("GET", "/"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Status, 200);
    EXPECT_FALSE(reply->Has("connection"));
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(client.Pending(), "");
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
}

// A connection that sends nothing is still waiting for its first header, so the header timeout
// governs it.
TEST_F(HttpLimits, SilentNewConnectionIsClosedAfterTheHeaderTimeout) {
    server.HeaderTimeoutMs = 300;
    server.IdleTimeoutMs = 600000; // a kept-alive wait may be long, a first request may not
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
}

// With room for two, both kept-alive clients are served and stay counted. The third gets a
// complete 503 with a JSON body and a matching Content-Length, is closed, never reaches the
// handler and is not counted.
TEST_F(HttpLimits, ConnectionsBeyondTheMaximumGet503AndClose) {
    server.MaxConnections = 2;
    const int port = StartLocal(server);
    TRawClient first, second;
    for (TRawClient* client : {&first, &second}) {
        ASSERT_TRUE(client->Connect("127.0.0.1", port));
        ASSERT_TRUE(client->Send(Request("GET", "/")));
        ASSERT_TRUE(client->ReadReply());
    }
    ASSERT_EQ(server.ConnectionCount(), 2);

    TRawClient third;
    const auto reply = Exchange(third, port, Request("GET", "/"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->StatusLine, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(reply->Get("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(reply->Get("connection"), "close");
    EXPECT_EQ(reply->Body, R"({"ok":false,"error":"Too many connections - try again later."})");
    EXPECT_EQ(reply->Get("content-length"), std::to_string(reply->Body.size()));
    EXPECT_TRUE(third.WaitClosed());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(server.ConnectionCount(), 2);

    // Once a connection ends there is room again.
    first.Close();
    // The server notices the close only after a short delay, so the count is polled before the
    // next connect.
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));
    TRawClient fourth;
    const auto accepted = Exchange(fourth, port, Request("GET", "/"));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Status, 200);
}

// The free port is bound first and the blocked one second, so activation fails after one listener
// already exists. The throw must leave nothing listening and give that first port back.
TEST_F(HttpLimits, BusyPortMakesActivationThrowAndLeavesNothingListening) {
    TPortBlocker blocker;
    ASSERT_NE(blocker.Port, 0);
    const int freePort = FreePort();
    ASSERT_NE(freePort, 0);
    {
        THttpServer twoPorts;
        twoPorts.Bindings = {THttpBinding{"127.0.0.1", freePort, false},
                             THttpBinding{"127.0.0.1", blocker.Port, false}};
        try {
            twoPorts.SetActive(true);
            FAIL() << "activation on a busy port did not throw";
        } catch (const std::runtime_error& AError) {
            const std::string message = AError.what();
            // The message must name the failing address and port and say that it is in use.
            EXPECT_NE(message.find("127.0.0.1:" + std::to_string(blocker.Port)), std::string::npos)
                << message;
            EXPECT_NE(message.find("in use"), std::string::npos) << message;
        }
        EXPECT_FALSE(twoPorts.Active());
        EXPECT_TRUE(twoPorts.ListeningPorts().empty());
        // The binding that had succeeded was given up again.
        EXPECT_TRUE(CanListenOn(freePort));
        // Stopping a server whose activation failed is allowed, and the port must still be free
        // after the server is destroyed.
        twoPorts.SetActive(false);
    }
    EXPECT_TRUE(CanListenOn(freePort));
}

// An address that does not parse makes activation throw, and the message names the binding as host
// and port joined by a colon.
TEST_F(HttpLimits, UnparsableAddressMakesActivationThrow) {
    server.Bindings = {THttpBinding{"not-an-address", 8080, false}};
    try {
        server.SetActive(true);
        FAIL() << "activation with a bad address did not throw";
    } catch (const std::runtime_error& AError) {
        EXPECT_NE(std::string(AError.what()).find("not-an-address:8080"), std::string::npos) << AError.what();
    }
    EXPECT_FALSE(server.Active());
}
