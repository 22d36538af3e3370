#pragma once
// The program's events in one ring of the newest 10,000, each with a serial
// that only grows: what every source appends to, and what /events reads at
// once, after a wait, or as a stream. Any thread.

#include "JsonWriter.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Dorvik {

class TEventRing {
public:
    static constexpr size_t Capacity = 10000;

    // The process's ring; it outlives every other static.
    static TEventRing& Instance();

    // Appends an event of AKind: {"serial","time","kind", then what AMembers
    // writes}. Answers its serial.
    quint64 Append(std::string_view AKind, const std::function<void(TJsonWriter&)>& AMembers);

    struct TRecord {
        quint64 Serial;
        std::string Kind;
        std::string Json; // the whole event, one JSON object
    };
    struct TSlice {
        std::vector<TRecord> Events;
        quint64 Last = 0;   // the serial of the newest event in the ring (0: none yet)
        quint64 Missed = 0; // events after ASince that left the ring before they were read
    };
    // The events after serial ASince, at most AMax. When there are none it
    // waits up to AWaitMs for one, checking AStop now and then.
    TSlice Since(quint64 ASince, int AMax, int AWaitMs, const std::function<bool()>& AStop = {});

    quint64 LastSerial() const;

private:
    TSlice Collect(quint64 ASince, int AMax) const;

    mutable std::mutex FLock;
    std::condition_variable FArrived;
    std::deque<TRecord> FEntries;
    quint64 FNext = 1;
    int FWaiting = 0;
};

} // namespace Dorvik
