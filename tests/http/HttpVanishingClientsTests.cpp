// Clients that go away half-way: each connection ends within the server's
// time-outs, and many of them leave neither connections nor memory behind.

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

using namespace HttpTest;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true; // freed memory is held back on purpose there
#else
constexpr bool Sanitized = false;
#endif

long ResidentKiB() {
    std::ifstream Statm("/proc/self/statm");
    long Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Answers GET /big with ABigBytes bytes and anything else with "ok".
class VanishingClients : public ::testing::Test {
protected:
    std::atomic<int> calls{0};
    std::string big;
    THttpServer server;

    void Serve(std::size_t ABigBytes) {
        big.assign(ABigBytes, 'x');
        server.OnCommandGet.Set(
            [this](THttpConnection&, THttpRequestInfo& ARequest, THttpResponseInfo& AResponse) {
                ++calls;
                AResponse.ContentText = ARequest.Document == "/big" ? big : "ok";
            });
        server.OnCommandOther = server.OnCommandGet;
    }

    bool AllConnectionsEnded() {
        return WaitUntil([&] { return server.ConnectionCount() == 0; }, 10000);
    }

    void HalfBodyThenClose() {
        TRawClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n" +
                                std::string(500, 'b')));
        client.Close();
    }

    void HalfHeaderThenReset() {
        TRawClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send("GET /x HTTP/1.1\r\nHost: x\r\nX-Half: "));
        client.Reset();
    }

    void BigAnswerReadHalfThenClose() {
        TRawClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send(Request("GET", "/big")));
        ASSERT_TRUE(client.ReadUntil(std::string(64 * 1024, 'x')));
        client.Close();
    }

    void RequestThenCloseUnread() {
        TRawClient client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send(Request("GET", "/big")));
        client.Close();
    }

    void OneOfEach(int AIndex) {
        switch (AIndex % 4) {
        case 0:
            return HalfBodyThenClose();
        case 1:
            return HalfHeaderThenReset();
        case 2:
            return BigAnswerReadHalfThenClose();
        default:
            return RequestThenCloseUnread();
        }
    }

    int port = 0;
};

} // namespace

TEST_F(VanishingClients, HalfABodyThenCloseEndsTheConnectionWithoutACall) {
    Serve(0);
    server.BodyTimeoutMs = 600000; // only the close can end it soon
    port = StartLocal(server);
    HalfBodyThenClose();
    EXPECT_TRUE(AllConnectionsEnded());
    EXPECT_EQ(calls, 0);
}

TEST_F(VanishingClients, AReaderThatStopsHalfWayIsDroppedAfterTheWriteTimeout) {
    // More than the socket buffers of both ends hold, so the write must wait.
    Serve(64u << 20);
    server.WriteTimeoutMs = 500;
    server.IdleTimeoutMs = 600000;
    port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(Request("GET", "/big")));
    ASSERT_TRUE(client.ReadUntil("\r\n\r\n"));
    // The client stays connected and reads nothing more.
    EXPECT_TRUE(AllConnectionsEnded());
    EXPECT_EQ(calls, 1);
}

TEST_F(VanishingClients, AThousandLeaveNoConnectionAndNoMemoryBehind) {
    Serve(5u << 20);
    port = StartLocal(server);
    for (int i = 0; i < 100; ++i)
        OneOfEach(i);
    ASSERT_TRUE(AllConnectionsEnded());
    const long before = ResidentKiB();
    for (int i = 0; i < 1000; ++i)
        OneOfEach(i);
    EXPECT_TRUE(AllConnectionsEnded());
    // The server still answers.
    TRawClient client;
    const auto reply = Exchange(client, port, Request("GET", "/x"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "ok");
    if (!Sanitized) {
        const long grown = ResidentKiB() - before;
        // A thread stack or an answer kept per connection would be gigabytes.
        EXPECT_LT(grown, 16 * 1024) << "KiB after 1000 clients";
    }
}
