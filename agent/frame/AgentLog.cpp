// The agent's log: callable from any thread, delivered to OnLog on the main
// thread in the order written.

#include "DorvikAgent.h"

#include "MainThread.h"

namespace {
constexpr std::size_t MaxPendingLines = 10000;
}

void TDorvikAgent::Log(const QString& AMessage) {
    if (FDestroying)
        return;
    if (Dorvik::IsMainThread()) {
        if (FOnLogBatch)
            FOnLogBatch(this, QStringList{AMessage});
        else if (FOnLog)
            FOnLog(this, AMessage);
        return;
    }
    bool First = false;
    {
        std::lock_guard Lock(FLogLock);
        if (FPendingLog.size() >= MaxPendingLines)
            FPendingLog.pop_front();
        FPendingLog.push_back(AMessage);
        First = FPendingLog.size() == 1;
    }
    if (First)
        QueueForMe([this] { FlushLog(); });
}

void TDorvikAgent::FlushLog() {
    std::deque<QString> Lines;
    {
        std::lock_guard Lock(FLogLock);
        Lines.swap(FPendingLog);
    }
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
