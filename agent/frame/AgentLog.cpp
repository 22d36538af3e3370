// The agent's log: callable from any thread, delivered to OnLog on the main
// thread in the order written.

#include "AgentPrivate.h"

#include "MainThread.h"

namespace {
constexpr std::size_t MaxPendingLines = 10000;
// Often enough for a person watching the log, rare enough that a window
// showing only the newest lines lays out a bounded number of them a second,
// however many requests the server answers.
constexpr std::chrono::milliseconds LogDeliveryInterval{200};
} // namespace

void TDorvikAgent::Log(const QString& AMessage) {
    FPrivate->Log(AMessage);
}

void TDorvikAgent::FlushLog() {
    FPrivate->FlushLog();
}

void TDorvikAgent::SetOnLog(TDorvikLogEvent AHandler) {
    FPrivate->FOnLog = std::move(AHandler);
}

void TDorvikAgent::SetOnLogBatch(TDorvikLogBatchEvent AHandler) {
    FPrivate->FOnLogBatch = std::move(AHandler);
}

void TDorvikAgentPrivate::Log(const QString& AMessage) {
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
            FOnLogBatch(&FAgent, QStringList{AMessage});
        else if (FOnLog)
            FOnLog(&FAgent, AMessage);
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
        FAgent.QueueForMe([this] { DeliverPendingLogSoon(); });
}

void TDorvikAgentPrivate::DeliverPendingLogSoon() {
    const auto Due = FLastLogDelivery + LogDeliveryInterval;
    const auto Now = std::chrono::steady_clock::now();
    if (Now >= Due) {
        FlushLog();
        return;
    }
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(Due - Now), &FAgent,
                       [this] { FlushLog(); });
}

void TDorvikAgentPrivate::FlushLog() {
    std::deque<QString> Lines;
    {
        std::lock_guard Lock(FLogLock);
        Lines.swap(FPendingLog);
    }
    FLastLogDelivery = std::chrono::steady_clock::now();
    if (FDestroying || Lines.empty())
        return;
    if (FOnLogBatch) {
        FOnLogBatch(&FAgent, QStringList(Lines.begin(), Lines.end()));
        return;
    }
    if (!FOnLog)
        return;
    for (const QString& Line : Lines)
        FOnLog(&FAgent, Line);
}

void TDorvikAgent::QueueForMe(std::function<void()> AMethod) {
    Dorvik::ForceQueue([Life = FPrivate->FLifeRef, Method = std::move(AMethod)] {
        if (Life->Alive)
            Method();
    });
}
