/*
 * Starts and stops a real agent server and checks what it logs and refuses. The fixture holds the
 * agent in a unique_ptr so a test can destroy it early, and sets port 0 so each start takes a free
 * port. Tests cover refused changes while running, failed binds, what OnCreateServer may alter,
 * TLS base URLs, and a stop deferred from main-thread work. They also cover log lines written on
 * other threads, which reach the handlers only on the main thread.
 */
#include "DorvikAgent.h"
#include "Enumerators.h"
#include "MainThread.h"
#include "TestSupport.h"
#include "http/HttpServer.h"

#include <QCoreApplication>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class ServerLifecycle : public ::testing::Test {
protected:
    std::unique_ptr<TDorvikAgent> Agent = std::make_unique<TDorvikAgent>();
    QStringList LogLines;

    void SetUp() override {
        Agent->SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
        // Port 0 lets the system pick a free port, and ListeningPort then reports the one taken.
        Agent->SetPort(0);
    }
    void TearDown() override { Agent.reset(); }
};

} // namespace

TEST_F(ServerLifecycle, StartLineByProtocols) {
    struct {
        TDorvikProtocols Protocols;
        const char* Line;
    } Cases[] = {
        // Port 0 asked for a free port: the line names the one taken (%1).
        {TDorvikProtocols(prRest) | prMcp,
         "REST service started: http://127.0.0.1:%1, MCP at http://127.0.0.1:%1/mcp"},
        {TDorvikProtocols(prRest), "REST service started: http://127.0.0.1:%1"},
        {TDorvikProtocols(prMcp), "MCP service started: http://127.0.0.1:%1/mcp"},
        {TDorvikProtocols(),
         "Service started without a protocol: http://127.0.0.1:%1 answers every path with 404 - "
         "see Protocols."},
    };
    // The same agent is started and stopped once per row. The start line depends on which
    // protocols are set, and a start with none still listens but warns that every path gets 404.
    for (const auto& Case : Cases) {
        LogLines.clear();
        Agent->SetProtocols(Case.Protocols);
        Agent->SetActive(true);
        EXPECT_TRUE(Agent->Active());
        EXPECT_GT(Agent->ListeningPort(), 0);
        EXPECT_TRUE(LogLines.contains(QString::fromLatin1(Case.Line).arg(Agent->ListeningPort())))
            << qPrintable(LogLines.join('\n'));
        Agent->SetActive(false);
        // Stopping sets ListeningPort back to 0 and ends with the stopped line.
        EXPECT_EQ(Agent->ListeningPort(), 0);
        EXPECT_EQ(LogLines.last(), QStringLiteral("Service stopped."));
    }
}

TEST_F(ServerLifecycle, PortAndBindAddressRefusedWhileRunning) {
    Agent->SetActive(true);
    // Setting the current value while running is allowed; only a real change throws.
    EXPECT_NO_THROW(Agent->SetPort(0)) << "an unchanged value does nothing";
    try {
        Agent->SetPort(9999);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_STREQ(E.what(), "Port cannot be changed while the service is running.");
    }
    try {
        Agent->SetBindAddress(QStringLiteral("::1"));
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_STREQ(E.what(), "BindAddress cannot be changed while the service is running.");
    }
    // After the refusals both properties keep their old values, and the default bind address is
    // 127.0.0.1.
    EXPECT_EQ(Agent->Port(), 0);
    EXPECT_EQ(Agent->BindAddress(), QStringLiteral("127.0.0.1"));
    // Through Qt's property system the refusal arrives just the same.
    EXPECT_THROW(Agent->setProperty("Port", 1234), EInvalidOperation);
    Agent->SetActive(false);
    Agent->SetPort(1234);
    EXPECT_EQ(Agent->Port(), 1234);
}

TEST_F(ServerLifecycle, PortInUseFailsAndFreesTheServer) {
    boost::asio::io_context Io;
    boost::asio::ip::tcp::acceptor Blocker(Io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const int Busy = Blocker.local_endpoint().port();
    Agent->SetPort(Busy);
    // A failed start throws, leaves Active false and ListeningPort 0.
    EXPECT_THROW(Agent->SetActive(true), std::exception);
    EXPECT_FALSE(Agent->Active());
    EXPECT_EQ(Agent->ListeningPort(), 0);
    Blocker.close();
    // Once the blocker is closed, the same port can be taken again.
    Agent->SetActive(true);
    EXPECT_EQ(Agent->ListeningPort(), Busy) << "the failed start left nothing behind";
}

TEST_F(ServerLifecycle, LoadedLogsAFailedStart) {
    boost::asio::io_context Io;
    boost::asio::ip::tcp::acceptor Blocker(Io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    TDorvikAgent Stored;
    QStringList Lines;
    Stored.SetOnLog([&](QObject*, const QString& L) { Lines << L; });
    // Between BeginLoading and Loaded, stored properties are only recorded. Active is read before
    // Port here, yet the start waits for Loaded and uses the stored port.
    Stored.BeginLoading();
    Stored.ReadStoredProperty(QStringLiteral("Active"), true);
    EXPECT_EQ(Stored.ListeningPort(), 0) << "nothing starts while loading";
    Stored.ReadStoredProperty(QStringLiteral("Port"), int(Blocker.local_endpoint().port()));
    // A start that fails in Loaded is logged with a line beginning Not started: instead of
    // throwing, and Active ends false.
    Stored.Loaded();
    EXPECT_FALSE(Stored.Active());
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_TRUE(Lines.last().startsWith(QStringLiteral("Not started: "))) << qPrintable(Lines.last());
}

TEST_F(ServerLifecycle, CreateServerHandlerMayNotTakeWhatBelongsToTheAgent) {
    // OnCreateServer may adjust the server but not the members the agent sets. Changing
    // OnCommandGet and DefaultPort makes the start throw, listing both names and leaving the agent
    // stopped.
    Agent->SetOnCreateServer([](QObject*, THttpServer* AServer) {
        AServer->OnCommandGet.Set([](THttpConnection&, THttpRequestInfo&, THttpResponseInfo&) {});
        AServer->DefaultPort = 1;
    });
    try {
        Agent->SetActive(true);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_STREQ(E.what(),
                     "OnCreateServer changed what belongs to the component: OnCommandGet, DefaultPort. "
                     "Port and BindAddress are the place for the address; the handlers carry the "
                     "authentication.");
    }
    EXPECT_FALSE(Agent->Active());
    EXPECT_EQ(Agent->ListeningPort(), 0);

    Agent->SetOnCreateServer([](QObject*, THttpServer* AServer) {
        // Adding a binding and clearing OnCommandError are refused too. MaxConnections is allowed
        // and does not appear in the list.
        AServer->Bindings.push_back({"::1", 0, true});
        AServer->OnCommandError.Set(nullptr);
        AServer->MaxConnections = 3; // limits are the application's to set
    });
    try {
        Agent->SetActive(true);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_TRUE(QString::fromUtf8(E.what()).contains(QStringLiteral(": OnCommandError, Bindings. ")))
            << E.what();
    }

    // A change to IdleTimeoutMs alone is accepted and the server starts.
    Agent->SetOnCreateServer([](QObject*, THttpServer* AServer) { AServer->IdleTimeoutMs = 1000; });
    Agent->SetActive(true);
    EXPECT_TRUE(Agent->Active());
}

TEST_F(ServerLifecycle, BaseUrlNamesTheFreePortTaken) {
    // Before a start, BaseUrl shows the configured port 0; afterwards it shows the port actually
    // taken.
    EXPECT_EQ(Agent->BaseUrl(), QStringLiteral("http://127.0.0.1:0"));
    Agent->SetActive(true);
    ASSERT_NE(Agent->ListeningPort(), 0);
    EXPECT_EQ(Agent->BaseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(Agent->ListeningPort()));
}

TEST_F(ServerLifecycle, TlsHandlerGivesAnHttpsBaseUrl) {
    Agent->SetOnCreateServer([](QObject*, THttpServer* AServer) {
        // Setting TlsContext in OnCreateServer makes the base URL https while running; after a
        // stop it is http again.
        AServer->TlsContext =
            std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
    });
    Agent->SetActive(true);
    EXPECT_TRUE(Agent->BaseUrl().startsWith(QStringLiteral("https://127.0.0.1:")))
        << qPrintable(Agent->BaseUrl());
    Agent->SetActive(false);
    EXPECT_TRUE(Agent->BaseUrl().startsWith(QStringLiteral("http://")));

    // A port question that says no keeps the address plain.
    Agent->SetOnCreateServer([](QObject*, THttpServer* AServer) {
        AServer->TlsContext =
            std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
        // OnQuerySSLPort decides TLS per port. It says yes only for 443, so on the free port taken
        // the URL stays http.
        AServer->OnQuerySSLPort.Set([](int APort, bool& AUseTls) { AUseTls = APort == 443; });
    });
    Agent->SetActive(true);
    EXPECT_TRUE(Agent->BaseUrl().startsWith(QStringLiteral("http://")));
}

TEST_F(ServerLifecycle, StopFromMainThreadWorkWaitsForThatWork) {
    Agent->SetActive(true);
    bool PendingInside = false;
    bool ServerStillThereInside = false;
    TestSupport::RunWhileServing([&] {
        // SetActive(false) is called from within work passed to Dorvik::RunSync, and there the
        // stop cannot complete at once.
        Dorvik::RunSync([&] {
            Agent->SetActive(false);
            PendingInside = Agent->StopPending();
            ServerStillThereInside = Agent->ListeningPort() > 0;
        });
    });
    // Inside that work the stop is only pending: Active is already false, but the server is still
    // listening.
    EXPECT_TRUE(PendingInside);
    EXPECT_TRUE(ServerStillThereInside);
    EXPECT_FALSE(Agent->Active());
    // The stop finishes once events are served after the work returns, clearing StopPending and
    // logging the stopped line.
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return Agent->ListeningPort() == 0; }));
    EXPECT_FALSE(Agent->StopPending());
    EXPECT_EQ(LogLines.last(), QStringLiteral("Service stopped."));
}

TEST_F(ServerLifecycle, ActiveAgainBeforeADeferredStopEndsRunning) {
    Agent->SetActive(true);
    TestSupport::RunWhileServing([&] {
        Dorvik::RunSync([&] {
            // Turning Active off and on within the same work does not cancel the pending stop. The
            // stopped line is logged first, then the server starts again and the last line is the
            // start line.
            Agent->SetActive(false);
            Agent->SetActive(true);
        });
    });
    EXPECT_TRUE(
        TestSupport::ServeUntil([&] { return LogLines.contains(QStringLiteral("Service stopped.")); }));
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return Agent->ListeningPort() > 0; }));
    EXPECT_TRUE(Agent->Active());
    EXPECT_TRUE(LogLines.last().startsWith(QStringLiteral("REST service started: ")))
        << qPrintable(LogLines.last());
}

TEST_F(ServerLifecycle, LogFromOtherThreadsIsCappedAndKeepsOrder) {
    std::thread Writer([&] {
        // Log takes a printf-style format. 10005 lines from one thread exceed the 10000-line cap
        // checked below.
        for (int I = 0; I < 10005; ++I)
            Agent->Log(QStringLiteral("line %d"), I);
    });
    Writer.join();
    // Nothing reaches the handler on the writer's thread; FlushLog then delivers the waiting lines
    // on the calling thread.
    EXPECT_TRUE(LogLines.isEmpty()) << "delivered on the main thread only";
    Agent->FlushLog();
    ASSERT_EQ(LogLines.size(), 10000);
    EXPECT_EQ(LogLines.first(), QStringLiteral("line 5"));
    EXPECT_EQ(LogLines.last(), QStringLiteral("line 10004"));
}

TEST_F(ServerLifecycle, ManyWritersLoseNoLineAndKeepTheirOrderInFewBatches) {
    QStringList Lines;
    int Batches = 0;
    Agent->SetOnLogBatch([&](QObject*, const QStringList& ABatch) {
        ++Batches;
        Lines += ABatch;
    });
    // 8 writers times 500 lines make 4000 lines, and every one must arrive.
    constexpr int Writers = 8, PerWriter = 500;
    std::vector<std::thread> Threads;
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([&, W] {
            for (int I = 0; I < PerWriter; ++I)
                Agent->Log(QStringLiteral("%d %d"), W, I);
        });
    for (auto& Thread : Threads)
        Thread.join();
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return Lines.size() == Writers * PerWriter; }));
    std::vector<int> Next(Writers, 0);
    // Lines from one writer must arrive in the order written, while lines of different writers may
    // interleave.
    for (const QString& Line : Lines) {
        const QStringList Parts = Line.split(u' ');
        ASSERT_EQ(Parts.size(), 2) << qPrintable(Line);
        const int W = Parts[0].toInt();
        EXPECT_EQ(Parts[1].toInt(), Next[W]) << "writer " << W << " out of order";
        Next[W] = Parts[1].toInt() + 1;
    }
    // Fewer than 400 batches for 4000 lines means lines that waited together were delivered
    // together.
    EXPECT_LT(Batches, Writers * PerWriter / 10) << "lines that waited together arrive together";
    // With a batch handler set, the single-line handler gets nothing.
    EXPECT_TRUE(LogLines.isEmpty()) << "the batch handler takes the place of the line handler";
}

TEST_F(ServerLifecycle, LogFromOtherThreadsArrivesThroughTheEventLoop) {
    // A line from another thread arrives once the event loop runs, without calling FlushLog.
    std::thread([&] { Agent->Log(QStringLiteral("from a connection thread")); }).join();
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return !LogLines.isEmpty(); }));
    EXPECT_EQ(LogLines, QStringList{QStringLiteral("from a connection thread")});
}

TEST_F(ServerLifecycle, QueuedWorkDoesNothingOnceTheAgentIsGone) {
    bool Ran = false;
    // Work queued with QueueForMe and not yet run is dropped when the agent is destroyed.
    // Processing events twice gives it every chance to run.
    Agent->QueueForMe([&] { Ran = true; });
    Agent.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Ran);
}
