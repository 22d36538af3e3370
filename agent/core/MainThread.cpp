#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace Dorvik {

namespace {

struct TSyncJob {
    const std::function<void()>* Proc = nullptr;
    std::exception_ptr Error;
    bool Done = false;
};

class TSyncQueue {
public:
    void Enqueue(TSyncJob* AJob) {
        {
            std::lock_guard Lock(FMutex);
            FJobs.push_back(AJob);
        }
        FArrived.notify_all();
    }

    void WaitDone(TSyncJob* AJob) {
        std::unique_lock Lock(FMutex);
        FFinished.wait(Lock, [&] { return AJob->Done; });
    }

    bool Drain(int AWaitMs) {
        std::unique_lock Lock(FMutex);
        if (FJobs.empty() && AWaitMs > 0)
            FArrived.wait_for(Lock, std::chrono::milliseconds(AWaitMs), [&] { return !FJobs.empty(); });
        bool Ran = false;
        while (!FJobs.empty()) {
            TSyncJob* Job = FJobs.front();
            FJobs.pop_front();
            Lock.unlock();
            Run(Job);
            Ran = true;
            Lock.lock();
            Job->Done = true;
            // Woken after the unlock, the waiter does not run into the lock.
            Lock.unlock();
            FFinished.notify_all();
            Lock.lock();
        }
        return Ran;
    }

private:
    static void Run(TSyncJob* AJob) {
        ++CallDepth;
        try {
            (*AJob->Proc)();
        } catch (...) {
            AJob->Error = std::current_exception();
        }
        --CallDepth;
    }

public:
    static inline int CallDepth = 0; // main thread only

private:
    std::mutex FMutex;
    std::condition_variable FArrived;
    std::condition_variable FFinished;
    std::deque<TSyncJob*> FJobs;
};

TSyncQueue& SyncQueue() {
    static TSyncQueue Queue;
    return Queue;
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
    SyncQueue().Enqueue(&Job);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { SyncQueue().Drain(0); }, Qt::QueuedConnection);
    SyncQueue().WaitDone(&Job);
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

void ForceQueue(std::function<void()> AProc) {
    QCoreApplication* App = QCoreApplication::instance();
    if (!App)
        return;
    QMetaObject::invokeMethod(App, std::move(AProc), Qt::QueuedConnection);
}

} // namespace Dorvik
