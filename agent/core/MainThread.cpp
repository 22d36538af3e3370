#include "MainThread.h"

#include "MainThreadLimit.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Dorvik {

namespace {

// A job's "finished" signal, set once, on a futex of its own. The standard
// semaphore spins with sched_yield before it sleeps, and with many callers
// on few cores each yield is a switch to another thread: it cost more than
// the job. This one sleeps at once, and its setter makes a system call only
// when the waiter sleeps.
class TFinishedSignal {
public:
    // The waiter may be gone once the word is set; the wake-up only names the
    // address, and a stray wake-up of whatever lives there later is one
    // that every futex user expects.
    void Set() {
        std::atomic<std::uint32_t>* Word = &FState;
        if (Word->exchange(Done, std::memory_order_release) == Sleeping)
            Futex(Word, FUTEX_WAKE_PRIVATE, 1, nullptr);
    }

    // False when AMs passed first.
    bool WaitFor(std::chrono::milliseconds AMs) {
        std::uint32_t Expected = Pending;
        if (!FState.compare_exchange_strong(Expected, Sleeping, std::memory_order_acquire) &&
            Expected == Done)
            return true;
        const auto Deadline = std::chrono::steady_clock::now() + AMs;
        while (FState.load(std::memory_order_acquire) != Done) {
            const auto Left = Deadline - std::chrono::steady_clock::now();
            if (Left <= Left.zero())
                return false;
            const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Left);
            const timespec Timeout{static_cast<time_t>(Seconds.count()),
                                   static_cast<long>((Left - Seconds) / std::chrono::nanoseconds(1))};
            Futex(&FState, FUTEX_WAIT_PRIVATE, Sleeping, &Timeout);
        }
        return true;
    }

private:
    static constexpr std::uint32_t Pending = 0, Sleeping = 1, Done = 2;
    std::atomic<std::uint32_t> FState{Pending};

    static void Futex(std::atomic<std::uint32_t>* AWord, int AOp, std::uint32_t AValue,
                      const timespec* ATimeout) {
        // The kernel compares the word itself; an interruption or a changed
        // word only means another look at it.
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(AWord), AOp, AValue, ATimeout, nullptr, 0);
    }
};
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

using TClock = std::chrono::steady_clock;

std::int64_t Ticks(TClock::time_point ATime) {
    return ATime.time_since_epoch().count();
}

struct TSyncJob {
    const std::function<void()>* Proc = nullptr;
    TClock::time_point Queued = TClock::now();
    std::exception_ptr Error;
    // Each waiter has its own signal, so a finished job wakes only its caller.
    TFinishedSignal Finished;
};

class TSyncQueue {
public:
    static constexpr std::chrono::milliseconds DrainBudget{4};

    // True when the caller has to post a drain: the queue had none pending.
    // Callers that arrive while a drain is posted share it.
    bool Enqueue(TSyncJob* AJob) {
        bool PostDrain = false;
        {
            std::lock_guard Lock(FMutex);
            FJobs.push_back(AJob);
            PostDrain = !FDrainPosted;
            FDrainPosted = true;
        }
        FArrived.notify_one();
        return PostDrain;
    }

    // A drain that was posted but never ran (its event removed, say) would
    // leave every later caller waiting: a waiter that waits long posts again.
    // With a limit, a job the main thread has not taken by then is withdrawn
    // (false); one it has taken is waited for, however long it runs.
    bool WaitDone(TSyncJob* AJob, int ALimitMs) {
        constexpr std::chrono::milliseconds Repost{1000};
        if (ALimitMs <= 0) {
            while (!AJob->Finished.WaitFor(Repost))
                PostDrain();
            return true;
        }
        const auto Deadline = AJob->Queued + std::chrono::milliseconds(ALimitMs);
        for (;;) {
            const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now());
            if (Left.count() <= 0)
                break;
            if (AJob->Finished.WaitFor(std::min(Left, Repost)))
                return true;
            if (TClock::now() < Deadline)
                PostDrain();
        }
        if (Withdraw(AJob))
            return false;
        WaitDone(AJob, 0);
        return true;
    }

    // Whether the main thread had not taken AJob yet; it is gone from the
    // queue then.
    bool Withdraw(TSyncJob* AJob) {
        std::lock_guard Lock(FMutex);
        const auto It = std::find(FJobs.begin(), FJobs.end(), AJob);
        if (It == FJobs.end())
            return false;
        FJobs.erase(It);
        return true;
    }

    TMainThreadState State() {
        const auto Now = TClock::now();
        TMainThreadState Result;
        const std::int64_t Since = FRunningSince.load(std::memory_order_relaxed);
        if (Since != 0)
            Result.RunningMs = MsBetween(TClock::time_point(TClock::duration(Since)), Now);
        std::lock_guard Lock(FMutex);
        if (!FJobs.empty())
            Result.WaitingMs = MsBetween(FJobs.front()->Queued, Now);
        return Result;
    }

    static void PostDrain();

    // The posted drain: from now on a new job needs a new post.
    void DrainPosted() {
        {
            std::lock_guard Lock(FMutex);
            FDrainPosted = false;
        }
        Drain(0);
    }

    bool Drain(int AWaitMs) {
        std::unique_lock Lock(FMutex);
        if (FJobs.empty() && AWaitMs > 0)
            FArrived.wait_for(Lock, std::chrono::milliseconds(AWaitMs), [&] { return !FJobs.empty(); });
        bool Ran = false;
        // Only the jobs already waiting, and for a few milliseconds at most:
        // answered callers come back at once, and a drain that took them
        // too would never end under load, starving the timers and the
        // painting of the event loop. What is left gets a drain of its own.
        const auto Deadline = std::chrono::steady_clock::now() + DrainBudget;
        for (std::size_t Waiting = FJobs.size(); Waiting > 0 && !FJobs.empty(); --Waiting) {
            TSyncJob* Job = FJobs.front();
            FJobs.pop_front();
            Lock.unlock();
            Run(Job);
            Ran = true;
            // The job lives on its caller's stack: no touching it after this.
            Job->Finished.Set();
            Lock.lock();
            if (std::chrono::steady_clock::now() >= Deadline)
                break;
        }
        const bool PostRest = !FJobs.empty() && !FDrainPosted;
        FDrainPosted = FDrainPosted || PostRest;
        Lock.unlock();
        if (PostRest)
            PostDrain();
        return Ran;
    }

private:
    void Run(TSyncJob* AJob) {
        // A job that a job runs (CheckSynchronize in a long loop) is part of it.
        const bool Outermost = CallDepth == 0;
        if (Outermost)
            FRunningSince.store(Ticks(TClock::now()), std::memory_order_relaxed);
        ++CallDepth;
        try {
            (*AJob->Proc)();
        } catch (...) {
            AJob->Error = std::current_exception();
        }
        --CallDepth;
        if (Outermost)
            FRunningSince.store(0, std::memory_order_relaxed);
    }

    static double MsBetween(TClock::time_point AFrom, TClock::time_point ATo) {
        return std::chrono::duration<double, std::milli>(ATo - AFrom).count();
    }

public:
    static inline int CallDepth = 0; // main thread only

private:
    std::mutex FMutex;
    std::condition_variable FArrived;
    std::deque<TSyncJob*> FJobs;
    bool FDrainPosted = false;
    // When the job now running began, in clock ticks; 0: none runs.
    std::atomic<std::int64_t> FRunningSince{0};
};

thread_local int LimitMs = 0;

TSyncQueue& SyncQueue() {
    static TSyncQueue Queue;
    return Queue;
}

void TSyncQueue::PostDrain() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { SyncQueue().DrainPosted(); }, Qt::QueuedConnection);
}

} // namespace

bool IsMainThread() {
    const QCoreApplication* App = QCoreApplication::instance();
    return !App || QThread::currentThread() == App->thread();
}

bool InMainThreadCall() {
    return TSyncQueue::CallDepth > 0;
}

void RunSync(const std::function<void()>& AProc) {
    if (IsMainThread()) {
        AProc();
        return;
    }
    TSyncJob Job;
    Job.Proc = &AProc;
    if (SyncQueue().Enqueue(&Job))
        TSyncQueue::PostDrain();
    if (!SyncQueue().WaitDone(&Job, LimitMs))
        throw EMainThreadTimeout(LimitMs);
    if (Job.Error)
        std::rethrow_exception(Job.Error);
}

TDorvikResponse RunSyncResponse(const std::function<TDorvikResponse()>& AFunc) {
    TDorvikResponse Result;
    RunSync([&] { Result = AFunc(); });
    return Result;
}

bool CheckSynchronize(int AWaitMs) {
    return SyncQueue().Drain(AWaitMs);
}

TMainThreadLimit::TMainThreadLimit(int AMs) : FOuter(LimitMs) {
    LimitMs = AMs > 0 ? AMs : 0;
}

TMainThreadLimit::~TMainThreadLimit() {
    LimitMs = FOuter;
}

EMainThreadTimeout::EMainThreadTimeout(int AMs)
    : std::runtime_error("The application's main thread has not answered for " + std::to_string(AMs) +
                         " ms."),
      FMs(AMs) {}

TMainThreadState MainThreadState() {
    return SyncQueue().State();
}

bool MainThreadAnswers(int AWithinMs, double& AAnsweredMs) {
    const auto Start = TClock::now();
    bool Answered = true;
    try {
        const TMainThreadLimit Limit(AWithinMs);
        RunSync([] {});
    } catch (const EMainThreadTimeout&) {
        Answered = false;
    }
    AAnsweredMs = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
    return Answered;
}

void ForceQueue(std::function<void()> AProc) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!App)
        return;
    QMetaObject::invokeMethod(App, std::move(AProc), Qt::QueuedConnection);
}

} // namespace Dorvik
