#include "MainThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Dorvik;

namespace {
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
    RunSync([&] { Ran = true; });
    EXPECT_TRUE(Ran);
    EXPECT_FALSE(InMainThreadCall());
    EXPECT_THROW(RunSync([] { throw ECustomFailure("x"); }), ECustomFailure);
}

TEST(RunSyncTest, ResponseAndExplicitCheck) {
    TDorvikResponse R;
    std::atomic<bool> Done{false};
    std::thread Worker([&] {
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

TEST(ForceQueueTest, RunsLaterAlsoFromTheMainThread) {
    bool Ran = false;
    ForceQueue([&] { Ran = true; });
    EXPECT_FALSE(Ran) << "queued, not run at once";
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return Ran; }));
}
