/*
 * Answers GET /events: it reads since, wait and max, makes sure the message log and the event
 * sources run, then waits in the event ring up to wait milliseconds for events after since. The
 * answer carries the events and the serial to ask from next.
 */
#include "EventsEndpoint.h"

#include "EventRing.h"
#include "EventSources.h"
#include "MainThread.h"
#include "MessageLog.h"
#include "WholeParam.h"

namespace Dorvik {

namespace {

constexpr int MostWaitMs = 60000;
constexpr int DefaultMax = 1000;

} // namespace

std::optional<quint64> SinceParam(const TDorvikParams& AParams) {
    const QString Text = AParams.Value(QStringLiteral("since")).trimmed();
    // An absent or blank since asks for every event still in the ring.
    if (Text.isEmpty())
        return 0;
    bool Ok = false;
    const quint64 Since = Text.toULongLong(&Ok, 10);
    return Ok ? std::optional<quint64>(Since) : std::nullopt;
}

TDorvikResponse HandleEvents(const TDorvikContext& C, const TDorvikParams& AParams) {
    const std::optional<quint64> Since = SinceParam(AParams);
    if (!Since)
        return ErrorResponse(
            QStringLiteral("Parameter since is the serial of an event seen before, 0 for all."), 400);
    int WaitMs = 0;
    int Max = DefaultMax;
    // Both parameters are read before any error is looked at, and the first non-empty error is
    // answered; wait lies in 0..60000 and max in 1..Capacity.
    for (const QString& Error :
         {ReadWholeParam(AParams, QStringLiteral("wait"), 0, WaitMs, MostWaitMs),
          ReadWholeParam(AParams, QStringLiteral("max"), 1, Max, int(TEventRing::Capacity))})
        if (!Error.isEmpty())
            return ErrorResponse(Error, 400);
    // The sources watch from the first look on, in a program whose agent came late too.
    InstallMessageLog();
    if (!EventSourcesInstalled())
        RunSync([] { InstallEventSources(); });
    const TEventRing::TSlice Slice =
        TEventRing::Instance().Since(*Since, Max, WaitMs, [&C] { return C.Stopping(); });
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("events");
    W.BeginArray();
    for (const TEventRing::TRecord& E : Slice.Events)
        W.Raw(E.Json);
    W.EndArray();
    W.Key("count");
    W.Integer(qint64(Slice.Events.size()));
    W.Key("next");
    // next is the last serial returned, or since itself when none came: after since=5 and events 6
    // to 8 it is 8, ready to send as the following since.
    W.Unsigned(Slice.Events.empty() ? *Since : Slice.Events.back().Serial);
    W.Key("lastSerial");
    W.Unsigned(Slice.Last);
    W.Key("missed");
    W.Unsigned(Slice.Missed);
    W.EndObject();
    return Answer.Response(200);
}

} // namespace Dorvik
