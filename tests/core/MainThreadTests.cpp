/*
 * Tests RunSync, RunSyncResponse, CheckSynchronize and ForceQueue, which run jobs on the main
 * thread on behalf of other threads. Callers block until their job has been served, either while
 * TestSupport::RunWhileServing runs a body or through explicit CheckSynchronize calls with no
 * event loop. The expectations: each caller gets back its own result or exception, and
 * InMainThreadCall is true only inside a job. A call from the main thread runs inline, and a lost
 * drain event does not strand callers. ForceQueue defers even on the main thread.
 */
#include "MainThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Dorvik;

namespace {
// A type of its own lets the catch clauses prove that the exact exception type reaches the calling
// thread.
class ECustomFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace

TEST(RunSyncTest, RunsOnTheMainThread) {
    std::thread::id Ran;
    bool InCall = false;
    TestSupport::RunWhileServing([&] {
        RunSync([&] {
            Ran = std::this_thread::get_id();
            // The job records the thread it ran on, which must equal the test's own thread, and
            // whether it was inside a main-thread call; that flag must be false again afterwards.
            InCall = InMainThreadCall();
        });
    });
    EXPECT_EQ(Ran, std::this_thread::get_id());
    EXPECT_TRUE(InCall);
    EXPECT_FALSE(InMainThreadCall());
}

TEST(RunSyncTest, ReraisesTheSameExceptionOnTheCallingThread) {
    TestSupport::RunWhileServing([] {
        try {
            // ADD_FAILURE is reached only if RunSync returned normally instead of rethrowing.
            RunSync([] { throw ECustomFailure("broken on the main thread"); });
            ADD_FAILURE() << "no exception";
        } catch (const ECustomFailure& E) {
            EXPECT_STREQ(E.what(), "broken on the main thread");
        }
    });
    EXPECT_FALSE(InMainThreadCall()) << "the counter comes down after an exception";
}

TEST(RunSyncTest, OnTheMainThreadRunsInline) {
    bool Ran = false;
    // From the main thread the job runs at once, with no queue, and its exception propagates
    // directly.
    RunSync([&] { Ran = true; });
    EXPECT_TRUE(Ran);
    EXPECT_FALSE(InMainThreadCall());
    EXPECT_THROW(RunSync([] { throw ECustomFailure("x"); }), ECustomFailure);
}

TEST(RunSyncTest, ResponseAndExplicitCheck) {
    TDorvikResponse R;
    std::atomic<bool> Done{false};
    std::thread Worker([&] {
        // The worker blocks until the main loop below serves its job. R is read only after join,
        // which orders the worker's write before that read.
        R = RunSyncResponse([] { return ErrorResponse(QStringLiteral("x"), 418); });
        Done = true;
    });
    // No event loop here: the explicit check serves the queue.
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done && std::chrono::steady_clock::now() < End)
        CheckSynchronize(10);
    Worker.join();
    EXPECT_EQ(R.StatusCode, 418);
}

// Callers that come back at once keep the queue from ever emptying: the
// event loop must still get its turn between drains.
TEST(RunSyncTest, TimersFireWhileCallersKeepTheQueueBusy) {
    int Fired = 0;
    QTimer Timer;
    Timer.setInterval(1);
    // Fired is a plain int because both the timer slot and every job run on the main thread.
    QObject::connect(&Timer, &QTimer::timeout, [&] { ++Fired; });
    Timer.start();
    std::atomic<bool> Stop{false};
    const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TestSupport::RunWhileServing([&] {
        std::vector<std::thread> Callers;
        for (int T = 0; T < 4; ++T)
            Callers.emplace_back([&] {
                while (!Stop) {
                    RunSync([&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        // Callers stop after five timer ticks or at GiveUp, so the test ends
                        // either way. The 1 ms sleep keeps each job busy while the others are
                        // already queued.
                        if (Fired >= 5 || std::chrono::steady_clock::now() > GiveUp)
                            Stop = true;
                    });
                }
            });
        for (auto& Caller : Callers)
            Caller.join();
    });
    EXPECT_GE(Fired, 5) << "the timer starved while the queue was busy";
}

TEST(RunSyncTest, ManyThreadsAtOnce) {
    std::atomic<int> Sum{0};
    int MainThreadSum = 0;
    TestSupport::RunWhileServing([&] {
        std::vector<std::thread> Threads;
        for (int T = 0; T < 8; ++T)
            Threads.emplace_back([&, T] {
                for (int I = 0; I < 50; ++I)
                    RunSync([&] { MainThreadSum += T; });
                Sum += 50 * T;
            });
        for (auto& Thread : Threads)
            Thread.join();
    });
    EXPECT_EQ(MainThreadSum, Sum.load());
}

TEST(RunSyncTest, EachCallerGetsItsOwnResultAndOnlyItsOwnException) {
    constexpr int Threads = 16, Calls = 40;
    std::atomic<int> WrongResults{0}, WrongExceptions{0}, Thrown{0};
    TestSupport::RunWhileServing([&] {
        std::vector<std::thread> Workers;
        for (int T = 0; T < Threads; ++T)
            Workers.emplace_back([&, T] {
                for (int I = 0; I < Calls; ++I) {
                    const int Expected = T * 1000 + I;
                    // Every third caller's job fails, with its own number in the message.
                    const bool Fails = (T + I) % 3 == 0;
                    try {
                        const TDorvikResponse R = RunSyncResponse([&] {
                            if (Fails)
                                throw ECustomFailure(std::to_string(Expected));
                            return ErrorResponse(QString::number(Expected), 400);
                        });
                        // Wrong if a failing job returned normally, or if the text carries another
                        // caller's number.
                        if (Fails || !R.Text.contains(QString::number(Expected)))
                            ++WrongResults;
                    } catch (const ECustomFailure& E) {
                        ++Thrown;
                        if (!Fails || E.what() != std::to_string(Expected))
                            ++WrongExceptions;
                    }
                }
            });
        for (auto& Worker : Workers)
            Worker.join();
    });
    EXPECT_EQ(WrongResults.load(), 0);
    EXPECT_EQ(WrongExceptions.load(), 0);
    int Expected = 0;
    for (int T = 0; T < Threads; ++T)
        for (int I = 0; I < Calls; ++I)
            Expected += (T + I) % 3 == 0;
    EXPECT_EQ(Thrown.load(), Expected);
}

TEST(RunSyncTest, ALostDrainDoesNotStrandLaterCallers) {
    // Callers share one posted drain; when that event never runs, the waiter
    // has to post again instead of waiting for ever.
    std::atomic<int> Done{0};
    std::thread Worker([&] {
        RunSync([] {});
        ++Done;
        RunSync([] {});
        ++Done;
    });
    // For 300 ms, every MetaCall event posted to qApp is removed, so the drain event from the
    // worker's call is lost. Progress then depends on the waiter posting again.
    const auto Removing = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < Removing)
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Done < 2 && std::chrono::steady_clock::now() < End)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // no explicit check here
    Worker.join();
    EXPECT_EQ(Done.load(), 2);
}

TEST(RunSyncTest, TheExplicitCheckServesEveryWaiter) {
    // As a stopping server does: no event loop, only the explicit check.
    constexpr int Threads = 12;
    std::atomic<int> Served{0};
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&] {
            RunSync([] {});
            ++Served;
        });
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Served < Threads && std::chrono::steady_clock::now() < End)
        CheckSynchronize(10);
    for (auto& Worker : Workers)
        Worker.join();
    EXPECT_EQ(Served.load(), Threads);
    // Leftover drain events are removed so they cannot run during later tests.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
}

TEST(ForceQueueTest, RunsLaterAlsoFromTheMainThread) {
    bool Ran = false;
    // Even on the main thread the job only runs once events are served; ServeUntil should then
    // report that Ran became true.
    ForceQueue([&] { Ran = true; });
    EXPECT_FALSE(Ran) << "queued, not run at once";
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return Ran; }));
}
