/*
 * Runs a live agent on a system-chosen loopback port with a bare form and tests its HTTP side over
 * real sockets. The tests cover JSON answers and request logging, 405 and OPTIONS replies, and
 * several requests on one kept-alive connection. They also check how stopping or deleting the
 * agent closes idle and waiting connections. Each test gets a fresh fixture whose SetUp activates
 * the agent. Client calls run through TestSupport helpers that keep Qt events served while the
 * client waits.
 */
#include "DorvikAgent.h"
#include "MainThread.h"
#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include <atomic>
#include <thread>

using TestSupport::THttpAnswer;

namespace {

class AgentHttp : public ::testing::Test {
protected:
    QWidget Form;
    TDorvikAgent* Agent = nullptr;
    QStringList LogLines;
    int Port = 0;

    void SetUp() override {
        Form.setObjectName(QStringLiteral("frmMain"));
        // Agent is a child of Form, so Form deletes it; a test that deletes it earlier also
        // removes it from Form's children.
        Agent = new TDorvikAgent(&Form);
        Agent->SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
        // Port 0 lets the system pick a free port; ListeningPort reads back the real one, and
        // SetUp fails if it is still 0.
        Agent->SetPort(0);
        Agent->SetActive(true);
        Port = Agent->ListeningPort();
        ASSERT_GT(Port, 0);
    }
};

} // namespace

TEST_F(AgentHttp, NopAndPingOverLoopback) {
    THttpAnswer Nop, Ping;
    TestSupport::RunWhileServing([&] {
        Nop = TestSupport::Get(Port, "/nop");
        Ping = TestSupport::Get(Port, "/ping?token=abc");
    });
    EXPECT_EQ(Nop.Status, 200);
    EXPECT_EQ(Nop.Header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(Nop.Body, "{\"ok\":true}");
    EXPECT_EQ(Ping.Status, 200);
    EXPECT_EQ(Ping.Body, "{\"ok\":true,\"data\":{\"application\":\"agent_tests\",\"mainForm\":\"frmMain\","
                         "\"formCount\":1}}");
    // LogLines[0] is not checked; the second and third lines are the two requests, and the token
    // value is masked as *** in the log.
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return LogLines.size() >= 3; }));
    EXPECT_TRUE(LogLines[1].startsWith(QStringLiteral("GET /nop from 127.0.0.1 -> 200 (")))
        << qPrintable(LogLines[1]);
    EXPECT_TRUE(LogLines[2].startsWith(QStringLiteral("GET /ping?token=*** from 127.0.0.1 -> 200 (")))
        << qPrintable(LogLines[2]);
}

TEST_F(AgentHttp, RefusalsCarryAllowAndEmptyBodies) {
    THttpAnswer Patch, Options;
    TestSupport::RunWhileServing([&] {
        Patch = TestSupport::SendRaw("127.0.0.1", Port,
                                     "PATCH /ping HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        Options = TestSupport::SendRaw(
            "127.0.0.1", Port, "OPTIONS /property HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    });
    // The body of the 405 names only GET, while the Allow header also lists OPTIONS.
    EXPECT_EQ(Patch.Status, 405);
    EXPECT_EQ(Patch.Header("allow"), "GET,OPTIONS");
    EXPECT_EQ(Patch.Body, "{\"ok\":false,\"error\":\"PATCH is not allowed on /ping - allowed: GET.\"}");
    // The OPTIONS answer is 204, with neither a body nor a Content-Length header.
    EXPECT_EQ(Options.Status, 204);
    EXPECT_EQ(Options.Header("allow"), "GET,POST,DELETE,OPTIONS");
    EXPECT_TRUE(Options.Body.empty());
    EXPECT_TRUE(Options.Header("content-length").empty());
}

TEST_F(AgentHttp, KeepAliveServesSeveralRequests) {
    std::string Raw;
    TestSupport::RunWhileServing([&] {
        boost::asio::io_context Io;
        boost::asio::ip::tcp::socket Socket(Io);
        Socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Port)});
        const std::string Request = "GET /nop HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // Three requests go out in one write and only the last asks to close, so the read loop
        // runs until the server closes the socket and read_some reports an error.
        boost::asio::write(Socket, boost::asio::buffer(Request + Request +
                                                       "GET /ping HTTP/1.1\r\nHost: localhost\r\n"
                                                       "Connection: close\r\n\r\n"));
        boost::system::error_code Error;
        char Buffer[4096];
        for (;;) {
            const std::size_t N = Socket.read_some(boost::asio::buffer(Buffer), Error);
            Raw.append(Buffer, N);
            if (Error)
                break;
        }
    });
    std::size_t Offset = 0, Consumed = 0;
    int Answers = 0;
    THttpAnswer Answer;
    // ParseAnswer takes one answer at a time, and Consumed moves Offset past it; three answers are
    // expected, all 200.
    while (TestSupport::ParseAnswer(Raw.substr(Offset), Answer, Consumed)) {
        EXPECT_EQ(Answer.Status, 200);
        Offset += Consumed;
        ++Answers;
    }
    EXPECT_EQ(Answers, 3);
}

TEST_F(AgentHttp, StopsWithIdleConnectionsOpen) {
    boost::asio::io_context Io;
    std::vector<boost::asio::ip::tcp::socket> Sockets;
    for (int I = 0; I < 5; ++I) {
        Sockets.emplace_back(Io);
        Sockets.back().connect(
            {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Port)});
    }
    // One of them mid-way through a header.
    boost::asio::write(Sockets[0], boost::asio::buffer(std::string("GET /nop HTTP/1.1\r\nHo")));
    // Lets the agent serve pending events once, so it takes the five connections before it is
    // stopped.
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return true; }));
    Agent->SetActive(false);
    // After the stop ListeningPort is 0, and every socket, even the one half-way through a header,
    // gets an error on read because the server closed it.
    EXPECT_EQ(Agent->ListeningPort(), 0);
    for (auto& Socket : Sockets) {
        char Byte;
        boost::system::error_code Error;
        Socket.read_some(boost::asio::buffer(&Byte, 1), Error);
        EXPECT_TRUE(Error) << "the server closed the connection";
    }
}

TEST_F(AgentHttp, StopsWithAConnectionWaitingForTheMainThread) {
    bool HandlerRan = false;
    Agent->SetOnCustomRequest([&](QObject*, const QString&, const QString&, const TDorvikParams&,
                                  const QString&, QString& AResponse, int&, bool& AHandled) {
        HandlerRan = true;
        AResponse = QStringLiteral("{}");
        AHandled = true;
    });
    std::atomic<bool> ClientDone{false};
    // The client runs on its own thread because Get blocks until the request is answered or the
    // connection closes.
    std::thread Client([&] {
        try {
            TestSupport::Get(Port, "/custom/slow");
        } catch (const std::exception&) {
            // the stop may close the connection before the answer
        }
        ClientDone = true;
    });
    // The main thread does not serve the queue until the stop: the request
    // is left waiting in RunSync meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The main thread has not served events yet, so the handler cannot have run.
    EXPECT_FALSE(HandlerRan);
    // Stopping runs the request that is waiting for the main thread before the server shuts down,
    // so HandlerRan turns true inside this call.
    Agent->SetActive(false);
    EXPECT_TRUE(HandlerRan) << "the stop served the waiting request";
    EXPECT_EQ(Agent->ListeningPort(), 0);
    // The join comes before ClientDone is checked; the catch in the client allows the connection
    // to close before an answer arrives.
    Client.join();
    EXPECT_TRUE(ClientDone);
}

TEST_F(AgentHttp, DestroyingTheAgentStopsTheServer) {
    boost::asio::io_context Io;
    boost::asio::ip::tcp::socket Socket(Io);
    Socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Port)});
    delete Agent;
    char Byte;
    boost::system::error_code Error;
    // The open connection fails on read once the agent is deleted, and a new connect to the same
    // port is refused.
    Socket.read_some(boost::asio::buffer(&Byte, 1), Error);
    EXPECT_TRUE(Error);
    boost::asio::ip::tcp::socket Again(Io);
    Again.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(Port)}, Error);
    EXPECT_TRUE(Error) << "nothing listens any more";
}
