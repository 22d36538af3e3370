// The agent's log: callable from any thread, delivered to OnLog on the main
// thread in the order written.

#include "DorvikAgent.h"

#include "MainThread.h"

namespace {
constexpr std::size_t MaxPendingLines = 10000;
// Often enough for a person watching the log, rare enough that a window
// showing only the newest lines lays out a bounded number of them a second,
// however many requests the server answers.
constexpr std::chrono::milliseconds LogDeliveryInterval{200};
} // namespace

void TDorvikAgent::Log(const QString& AMessage) {
    if (FDestroying)
        return;
    if (Dorvik::IsMainThread()) {
        bool OthersWaiting;
        {
            std::lock_guard Lock(FLogLock);
            OthersWaiting = !FPendingLog.empty();
            if (OthersWaiting)
                FPendingLog.push_back(AMessage);
        }
        if (OthersWaiting) // this line goes after theirs
            FlushLog();
        else if (FOnLogBatch)
            FOnLogBatch(this, QStringList{AMessage});
        else if (FOnLog)
            FOnLog(this, AMessage);
        return;
    }
    bool First;
    {
        std::lock_guard Lock(FLogLock);
        if (FPendingLog.size() >= MaxPendingLines)
            FPendingLog.pop_front();
        FPendingLog.push_back(AMessage);
        First = FPendingLog.size() == 1;
    }
    if (First)
        QueueForMe([this] { DeliverPendingLogSoon(); });
}

void TDorvikAgent::DeliverPendingLogSoon() {
    const auto Due = FLastLogDelivery + LogDeliveryInterval;
    const auto Now = std::chrono::steady_clock::now();
    if (Now >= Due) {
        FlushLog();
        return;
    }
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(Due - Now), this, [this] { FlushLog(); });
}

void TDorvikAgent::FlushLog() {
    std::deque<QString> Lines;
    {
        std::lock_guard Lock(FLogLock);
        Lines.swap(FPendingLog);
    }
    FLastLogDelivery = std::chrono::steady_clock::now();
    if (FDestroying || Lines.empty())
        return;
    if (FOnLogBatch) {
        FOnLogBatch(this, QStringList(Lines.begin(), Lines.end()));
        return;
    }
    if (!FOnLog)
        return;
    for (const QString& Line : Lines)
        FOnLog(this, Line);
}

void TDorvikAgent::QueueForMe(std::function<void()> AMethod) {
    Dorvik::ForceQueue([Life = FLifeRef, Method = std::move(AMethod)] {
        if (Life->Alive)
            Method();
    });
}
