#include "EventRing.h"

#include <QDateTime>

#include <chrono>

namespace Dorvik {

namespace {

// A waiter wakes this often to ask whether it should stop.
constexpr int StopCheckMs = 100;

} // namespace

TEventRing& TEventRing::Instance() {
    // Never destroyed: a message written while statics go still finds it.
    static TEventRing* Ring = new TEventRing;
    return *Ring;
}

quint64 TEventRing::Append(std::string_view AKind, const std::function<void(TJsonWriter&)>& AMembers) {
    // Written outside the lock; the serial is put in front once it is known.
    std::string Rest;
    TJsonWriter W(Rest);
    W.BeginObject();
    W.Key("time");
    W.String(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    W.Key("kind");
    W.String(AKind);
    if (AMembers)
        AMembers(W);
    W.EndObject();
    std::unique_lock Guard(FLock);
    const quint64 Serial = FNext++;
    std::string Json = "{\"serial\":" + std::to_string(Serial) + ',';
    Json.append(Rest, 1);
    FEntries.push_back(TRecord{Serial, std::string(AKind), std::move(Json)});
    if (FEntries.size() > Capacity)
        FEntries.pop_front();
    const bool Wake = FWaiting > 0;
    Guard.unlock();
    if (Wake)
        FArrived.notify_all();
    return Serial;
}

TEventRing::TSlice TEventRing::Collect(quint64 ASince, int AMax) const {
    TSlice Slice;
    Slice.Last = FNext - 1;
    if (FEntries.empty())
        return Slice;
    const quint64 Oldest = FEntries.front().Serial;
    if (ASince + 1 < Oldest)
        Slice.Missed = Oldest - ASince - 1;
    // Serials follow each other without gaps: the first one after ASince is found by subtraction.
    size_t At = ASince < Oldest ? 0 : size_t(ASince - Oldest + 1);
    for (; At < FEntries.size() && int(Slice.Events.size()) < AMax; ++At)
        Slice.Events.push_back(FEntries[At]);
    return Slice;
}

TEventRing::TSlice TEventRing::Since(quint64 ASince, int AMax, int AWaitMs,
                                     const std::function<bool()>& AStop) {
    std::unique_lock Guard(FLock);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AWaitMs);
    ++FWaiting;
    while (FNext - 1 <= ASince && std::chrono::steady_clock::now() < Deadline && !(AStop && AStop())) {
        const auto Slice =
            std::min(Deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(StopCheckMs));
        FArrived.wait_until(Guard, Slice);
    }
    --FWaiting;
    return Collect(ASince, AMax);
}

quint64 TEventRing::LastSerial() const {
    std::lock_guard Guard(FLock);
    return FNext - 1;
}

} // namespace Dorvik
