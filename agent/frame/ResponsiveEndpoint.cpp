/*
 * Answers /responsive by asking the main thread to respond within a timeout, then reports whether
 * it did, how long the wait took and the main thread's state. Timeout starts at 1000 ms, and
 * ReadWholeParam bounds it between 1 and 60000. A refusal from ReadWholeParam becomes a 400.
 */
#include "ResponsiveEndpoint.h"

#include "JsonWriter.h"
#include "MainThreadLimit.h"
#include "WholeParam.h"

#include <cmath>

namespace {

constexpr int DefaultTimeoutMs = 1000;
constexpr int MaxTimeoutMs = 60000;

// Rounds to one decimal place, so 12.345 ms is written as 12.3.
void Milliseconds(Dorvik::TJsonWriter& AOut, double AMs) {
    AOut.Value(TJson(std::round(AMs * 10) / 10));
}

} // namespace

TDorvikResponse HandleResponsive(const TDorvikParams& AParams) {
    int Timeout = DefaultTimeoutMs;
    const QString Refusal =
        Dorvik::ReadWholeParam(AParams, QStringLiteral("timeout"), 1, Timeout, MaxTimeoutMs);
    if (!Refusal.isEmpty())
        return Dorvik::ErrorResponse(Refusal, 400);
    double Waited = 0;
    const bool Answered = Dorvik::MainThreadAnswers(Timeout, Waited);
    const Dorvik::TMainThreadState State = Dorvik::MainThreadState();
    Dorvik::TJsonAnswer Answer;
    Dorvik::TJsonWriter& Out = Answer.Data();
    Out.BeginObject();
    Out.Key("responsive");
    Out.Bool(Answered);
    Out.Key("waitedMs");
    Milliseconds(Out, Waited);
    Out.Key("timeout");
    Out.Integer(Timeout);
    Out.Key("runningMs");
    // runningMs is written as null when the state holds no running time.
    if (State.RunningMs)
        Milliseconds(Out, *State.RunningMs);
    else
        Out.Null();
    Out.Key("waitingMs");
    Milliseconds(Out, State.WaitingMs);
    Out.EndObject();
    return Answer.Response(200);
}
