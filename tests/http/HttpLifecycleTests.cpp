// Starting, stopping and restarting the server; IPv6 listeners.

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace HttpTest;

// A 10-minute idle timeout keeps the three kept-alive connections open, so only the stop can close
// them. The server must count all three before the stop.
TEST(HttpLifecycle, StopClosesIdleConnectionsAndReturns) {
    THttpServer server;
    AnswerOk(server);
    server.IdleTimeoutMs = 600000;
    const int port = StartLocal(server);
    std::vector<TRawClient> clients(3);
    for (auto& client : clients) {
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send(Request("GET", "/")));
        ASSERT_TRUE(client.ReadReply());
    }
    ASSERT_EQ(server.ConnectionCount(), 3);

    // Stop runs on its own thread under a WaitMs bound, so a stop that hangs fails the test
    // instead of blocking it.
    auto stopped = std::async(std::launch::async, [&] { server.SetActive(false); });
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(WaitMs)), std::future_status::ready);
    stopped.get();
    for (auto& client : clients) {
        EXPECT_TRUE(client.WaitClosed());
        // Stopping closes idle clients without sending them anything.
        EXPECT_EQ(client.Pending(), "");
    }
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(server.ListeningPorts().empty());
    // A second stop changes nothing.
    server.SetActive(false);
    EXPECT_FALSE(server.Active());
    // Nothing listens any more.
    TRawClient late;
    // A refused connect shows that the listening socket itself was closed, not only that the
    // Active flag is off.
    EXPECT_FALSE(late.Connect("127.0.0.1", port));
}

TEST(HttpLifecycle, StopWaitsForARunningHandlerAndReturnsAfterIt) {
    THttpServer server;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> handlerReturned{false};
    // The handler signals entry and then blocks until released. The promise is set only once
    // because only one request is sent.
    server.OnCommandGet.Set([&](THttpConnection&, THttpRequestInfo&, THttpResponseInfo& AResponse) {
        entered.set_value();
        // Bounded so that a broken test cannot hang here.
        released.wait_for(std::chrono::milliseconds(6 * WaitMs));
        AResponse.ContentText = "late";
        handlerReturned = true;
    });
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(Request("GET", "/")));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::milliseconds(WaitMs)), std::future_status::ready);

    std::atomic<bool> stopReturned{false};
    // Written by the stopper right after SetActive returns and read only after join, which orders
    // the two threads.
    bool returnedAfterHandler = false;
    std::thread stopper([&] {
        server.SetActive(false);
        returnedAfterHandler = handlerReturned;
        stopReturned = true;
    });
    // 200 ms gives a stop that does not wait for the handler time to return; here it must still be
    // blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(stopReturned); // still held by the handler
    release.set_value();
    EXPECT_TRUE(WaitUntil([&] { return stopReturned.load(); }));
    stopper.join();
    EXPECT_TRUE(returnedAfterHandler);
    // The answer may or may not have made it; the connection ends either way.
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(HttpLifecycle, ReactivationAfterStopServesAgainOnTheSamePort) {
    THttpServer server;
    AnswerOk(server);
    const int port = StartLocal(server);
    TRawClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(Request("GET", "/")));
    ASSERT_TRUE(client.ReadReply());
    server.SetActive(false);
    EXPECT_TRUE(client.WaitClosed());

    // Bindings are set again with the port of the first start, so the restart must bind that same
    // port right after the stop.
    server.Bindings = {THttpBinding{"127.0.0.1", port, false}};
    server.SetActive(true);
    EXPECT_TRUE(server.Active());
    EXPECT_EQ(server.ListeningPorts(), std::vector<int>{port});
    server.SetActive(true); // already active: no change
    EXPECT_EQ(server.ListeningPorts(), std::vector<int>{port});
    TRawClient again;
    const auto reply = Exchange(again, port, Request("GET", "/"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "127.0.0.1 plain");
}

// The server's destructor runs at the end of the block, while the client lives on and must see its
// connection closed.
TEST(HttpLifecycle, DestroyingAnActiveServerClosesItsConnections) {
    TRawClient client;
    {
        THttpServer server;
        AnswerOk(server);
        const int port = StartLocal(server);
        ASSERT_TRUE(client.Connect("127.0.0.1", port));
        ASSERT_TRUE(client.Send(Request("GET", "/")));
        ASSERT_TRUE(client.ReadReply());
    }
    EXPECT_TRUE(client.WaitClosed());
}

// Forty connections each ask to close after one answer. The count must then drop to zero, so ended
// connections are not kept.
TEST(HttpLifecycle, ManyShortConnectionsAllEnd) {
    THttpServer server;
    AnswerOk(server);
    const int port = StartLocal(server);
    for (int i = 0; i < 40; ++i) {
        TRawClient client;
        const auto reply = Exchange(client, port, Request("GET", "/", "Connection: close\r\n"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 200);
    }
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 0; }));
}

TEST(HttpLifecycle, IPv6LoopbackBindingServesRequests) {
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    THttpServer server;
    AnswerOk(server);
    // Port 0 lets the system pick a free port, and ListeningPorts reports the one actually bound.
    server.Bindings = {THttpBinding{"::1", 0, true}};
    server.SetActive(true);
    const auto ports = server.ListeningPorts();
    ASSERT_EQ(ports.size(), 1u);
    TRawClient client;
    ASSERT_TRUE(client.Connect("::1", ports.front()));
    ASSERT_TRUE(client.Send(Request("GET", "/")));
    const auto reply = client.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Body, "::1 plain");
}

// A second server on the first one's port must throw with the address in brackets before the port,
// as in "[::1]:" and the number. The failure must leave the first server active.
TEST(HttpLifecycle, BusyIPv6PortNamesTheAddressInBrackets) {
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    THttpServer first;
    first.Bindings = {THttpBinding{"::1", 0, true}};
    first.SetActive(true);
    const int port = first.ListeningPorts().at(0);
    THttpServer second;
    second.Bindings = {THttpBinding{"::1", port, true}};
    try {
        second.SetActive(true);
        FAIL() << "second listener on the same port did not throw";
    } catch (const std::runtime_error& AError) {
        EXPECT_NE(std::string(AError.what()).find("[::1]:" + std::to_string(port)), std::string::npos)
            << AError.what();
    }
    EXPECT_FALSE(second.Active());
    EXPECT_TRUE(first.Active());
}
