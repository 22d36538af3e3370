#include "EventStream.h"

#include "EventRing.h"

#include <chrono>

namespace Dorvik {

namespace {

// How long a stream waits for an event before it looks whether the client
// is still there.
constexpr int LookMs = 500;
constexpr auto KeepAwake = std::chrono::seconds(15);
constexpr int EventsPerWrite = 500;

std::string EventText(const TEventRing::TRecord& AEvent) {
    return "id: " + std::to_string(AEvent.Serial) + "\nevent: " + AEvent.Kind + "\ndata: " + AEvent.Json +
           "\n\n";
}

} // namespace

bool WantsEventStream(const THttpHeaders& AHeaders) {
    const auto It = AHeaders.find("Accept");
    return It != AHeaders.end() &&
           std::string_view(It->value()).find("text/event-stream") != std::string_view::npos;
}

void StreamEvents(THttpConnection& AConnection, quint64 ASince, const std::string& AExtraHeaders,
                  const std::function<bool()>& AStop) {
    try {
        AConnection.WriteRaw(
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n" +
            AExtraHeaders + "Connection: close\r\n\r\n");
        quint64 Since = ASince;
        auto LastWrite = std::chrono::steady_clock::now();
        while (!AStop()) {
            const TEventRing::TSlice Slice =
                TEventRing::Instance().Since(Since, EventsPerWrite, LookMs, AStop);
            std::string Text;
            if (Slice.Missed > 0)
                Text += ": missed " + std::to_string(Slice.Missed) + " events\n\n";
            for (const TEventRing::TRecord& E : Slice.Events) {
                Text += EventText(E);
                Since = E.Serial;
            }
            const auto Now = std::chrono::steady_clock::now();
            if (Text.empty() && Now - LastWrite >= KeepAwake)
                Text = ": awake\n\n";
            if (!Text.empty()) {
                AConnection.WriteRaw(Text);
                LastWrite = Now;
            }
            // A client that closed its side is gone; what it sends otherwise is of no use.
            if (AConnection.DiscardIncoming(0, 65536) < 0)
                return;
        }
    } catch (...) {
        // A failed write: the client is gone.
    }
}

} // namespace Dorvik
