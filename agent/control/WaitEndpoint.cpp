/*
 * Answers /wait. The request thread polls every PollMs and runs each check on the main thread
 * through RunSync, until the check holds, the timeout passes or the server stops. exception= waits
 * on the exception monitor without the main thread. Otherwise idle= measures how fast the main
 * thread answers, then a prop, text or forms condition, and last a named widget or Qt Quick target
 * tested for a state. A met wait answers 200, a timeout 408 with the last value seen, stopping
 * 503, a bad parameter 400 and an unknown property 404.
 */
#include "WaitEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "ExceptionMonitor.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "QuickItems.h"
#include "ValueRendering.h"
#include "WaitConditions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Dorvik {

namespace {

constexpr int PollMs = 50;
// The main thread counts as free when it runs a posted call within this time.
constexpr int IdleMs = 50;
constexpr int DefaultTimeoutMs = 5000;
// One request must not hold its connection for days.
constexpr int MaxTimeoutMs = 10 * 60 * 1000;

// A missing or non-numeric timeout falls back to 5000 ms. Zero or a negative value is kept, and
// the wait then checks once and ends.
int TimeoutOf(const TDorvikParams& AParams) {
    bool Ok = false;
    const int Timeout = AParams.Value(QStringLiteral("timeout")).toInt(&Ok, 10);
    return Ok ? Timeout : DefaultTimeoutMs;
}

// Both the 200 answer and the error answers carry these two fields.
TJson Waited(bool AMet, qint64 AWaitedMs) {
    TJson Data = TJson::object();
    Data["met"] = AMet;
    Data["waitedMs"] = AWaitedMs;
    return Data;
}

TDorvikResponse StoppingResponse(qint64 AWaitedMs) {
    return TDorvikResponse::Json(
        FromAscii(ErrorJson(QStringLiteral("The server is stopping."), Waited(false, AWaitedMs))), 503);
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
}

// The monitor's fields are read without its lock: each is one word that only
// grows or flips.
TDorvikResponse WaitForException(const TDorvikContext& C, const TDorvikExceptionMonitor& AMonitor,
                                 int ATimeout) {
    // A held exception counts as one that has arrived.
    const int Baseline = AMonitor.ExceptionSerial() - (AMonitor.Holding() ? 1 : 0);
    // Arrival means the serial has moved off the baseline. While an exception is held the baseline
    // is one lower, so it counts as arrived at once: at serial 5 with one held, the baseline is 4.
    const auto Arrived = [&] { return AMonitor.ExceptionSerial() != Baseline; };
    QElapsedTimer Watch;
    Watch.start();
    while (!Arrived() && Watch.elapsed() < ATimeout && !C.Stopping())
        Pause();
    const qint64 Waited = Watch.elapsed();
    // Stopping wins only when nothing arrived, so an exception that came along with shutdown is
    // still reported.
    if (!Arrived() && C.Stopping())
        return StoppingResponse(Waited);
    TJson Data = TJson::object();
    Data["waitedMs"] = Waited;
    if (!Arrived()) {
        Data["logging"] = AMonitor.LogExceptions();
        return TDorvikResponse::Json(
            FromAscii(
                ErrorJson(Format(QStringLiteral("No unhandled exception within %d ms."), ATimeout), Data)),
            408);
    }
    QString Class, Message, Info;
    QDateTime Time;
    // HeldSnapshot fills in the details. Its result says whether the exception is still held and
    // is reported with the hold timeout.
    const bool Holding = AMonitor.HeldSnapshot(Class, Message, Info, Time);
    Data["exceptionClass"] = Utf8(Class);
    Data["exceptionMessage"] = Utf8(Message);
    Data["holding"] = Holding;
    Data["holdIdleTimeout"] = AMonitor.HoldTimeout();
    if (!Info.trimmed().isEmpty())
        Data["info"] = TDorvikExceptionMonitor::InfoValue(Info);
    return OkResponse(Data, 200);
}

// The states of a Qt Quick form or item, as a user sees them.
bool QuickStateHolds(const QObject* ATarget, TWaitState AState) {
    // For a form (a QQuickWindow) Item is null, and the target itself is the host whose visible
    // property counts.
    const auto* Item = qobject_cast<const QQuickItem*>(ATarget);
    const QObject* Host = Item ? QuickHostOf(Item) : ATarget;
    // Showing needs the element visible and also its host, the window or the QQuickWidget,
    // visible.
    const bool Showing = QuickVisible(ATarget) && Host && Host->property("visible").toBool();
    switch (AState) {
    case TWaitState::Exists:
        return true;
    case TWaitState::Gone:
        // An element found here exists, so gone never holds; a name that finds nothing reaches
        // StateHolds with null instead.
        return false;
    case TWaitState::Visible:
    case TWaitState::Hidden:
        return Showing == (AState == TWaitState::Visible);
    case TWaitState::Enabled:
    case TWaitState::Disabled:
        return QuickEnabled(ATarget) == (AState == TWaitState::Enabled);
    case TWaitState::Focused:
        // An item counts as focused when it has active focus and its window is active; a form
        // counts as focused when it is the application's focus window.
        return Item ? Item->hasActiveFocus() && Item->window() && Item->window()->isActive()
                    : ATarget == QGuiApplication::focusWindow();
    }
    return false;
}

// A widget form or control first; a Qt Quick form or item where none answers.
bool TargetStateHolds(const QString& AName, TWaitState AState) {
    // Widget forms and controls come first, so a Quick element is looked up only when no widget
    // matches. When neither exists, StateHolds gets null, which satisfies only gone.
    QWidget* Target = WaitTarget(AName);
    if (!Target)
        if (const QObject* Quick = FindQuickElement(AName))
            return QuickStateHolds(Quick, AState);
    return StateHolds(Target, AState);
}

// RunSync blocks this thread until the main thread runs the empty call. An answer within 50 ms
// counts as idle; a main thread busy in a long handler answers late and the poll repeats.
bool MainThreadAnswersSoon() {
    QElapsedTimer Call;
    Call.start();
    RunSync([] {});
    return Call.elapsed() <= IdleMs;
}

} // namespace

// WaitStateFromText casts the position in this list to TWaitState, so this order must match the
// enumeration's order.
const QStringList& WaitStateNames() {
    static const QStringList Names{QStringLiteral("exists"),  QStringLiteral("gone"),
                                   QStringLiteral("visible"), QStringLiteral("hidden"),
                                   QStringLiteral("enabled"), QStringLiteral("disabled"),
                                   QStringLiteral("focused")};
    return Names;
}

// An empty state means exists. Matching is exact and case-sensitive, so the caller lower-cases
// first.
bool WaitStateFromText(const QString& AText, TWaitState& AState) {
    if (AText.isEmpty()) {
        AState = TWaitState::Exists;
        return true;
    }
    const qsizetype Index = WaitStateNames().indexOf(AText);
    if (Index < 0)
        return false;
    AState = TWaitState(Index);
    return true;
}

// Forms are matched first, so a form and a control with the same name resolve to the form.
QWidget* WaitTarget(const QString& AName) {
    for (QWidget* Form : Forms())
        if (FormMatches(Form, AName))
            return Form;
    return FindControlByPath(AName);
}

// Gone is decided before the null test because it is the one state that a null target satisfies.
bool StateHolds(const QWidget* ATarget, TWaitState AState) {
    if (AState == TWaitState::Gone)
        return !ATarget;
    if (!ATarget)
        return false;
    switch (AState) {
    case TWaitState::Exists:
        return true;
    case TWaitState::Visible:
        return IsControlShowing(ATarget);
    case TWaitState::Hidden:
        return !IsControlShowing(ATarget);
    case TWaitState::Enabled:
        return OwnEnabled(ATarget);
    case TWaitState::Disabled:
        return !OwnEnabled(ATarget);
    case TWaitState::Focused:
        // A form counts as focused when it is the active form; a control counts as focused when it
        // holds the keyboard focus.
        return IsForm(ATarget) ? ATarget == ActiveForm() : ATarget == QApplication::focusWidget();
    case TWaitState::Gone:
        break;
    }
    return false;
}

TDorvikResponse HandleWait(const TDorvikContext& C, const TDorvikExceptionMonitor& AMonitor,
                           const TDorvikParams& AParams) {
    const QString WantedName = AParams.Value(QStringLiteral("name")).trimmed();
    const QString WantedState = AParams.Value(QStringLiteral("state")).trimmed().toLower();
    const bool Idle = ParamFlag(&AParams, QStringLiteral("idle"));
    const bool Exception = ParamFlag(&AParams, QStringLiteral("exception"));
    const int Timeout = TimeoutOf(AParams);
    TWaitCondition Condition;
    // The condition is parsed first, so its refusals come before the missing-parameter check, and
    // a condition alone is enough to wait for.
    if (const QString Error = ReadWaitCondition(AParams, Condition); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    if (WantedName.isEmpty() && !Idle && !Exception && Condition.Kind == TWaitCondition::wcNone)
        return ErrorResponse(QStringLiteral("One of the parameters name, idle or exception is required."),
                             400);
    if (Timeout > MaxTimeoutMs)
        return ErrorResponse(
            Format(QStringLiteral("Parameter timeout is at most %d ms (10 minutes)."), MaxTimeoutMs), 400);
    // exception= takes over the whole request: name, state and the other waits are ignored, and
    // state is not validated.
    if (Exception)
        return WaitForException(C, AMonitor, Timeout);
    TWaitState State = TWaitState::Exists;
    if (!WaitStateFromText(WantedState, State))
        return ErrorResponse(QStringLiteral("Unknown state: ") + WantedState + QStringLiteral(" (allowed: ") +
                                 WaitStateNames().join(QStringLiteral(", ")) + u')',
                             400);

    bool Met = false;
    TJson Last; // what a condition saw last
    QString Refusal;
    QElapsedTimer Watch;
    Watch.start();
    // The order is idle, then the condition, then the named state. Each check runs at least once,
    // even with a zero timeout.
    for (;;) {
        if (Idle)
            Met = MainThreadAnswersSoon();
        else if (Condition.Kind != TWaitCondition::wcNone)
            RunSync([&] { Met = WaitConditionHolds(Condition, Last, Refusal); });
        else
            RunSync([&] { Met = TargetStateHolds(WantedName, State); });
        // Only the prop condition sets a refusal, and it ends the wait at once with 404.
        if (!Refusal.isEmpty())
            return ErrorResponse(Refusal, 404);
        if (Met)
            break;
        // Stopping is tested only after a failed check, so a condition met during shutdown still
        // answers 200.
        if (C.Stopping())
            return StoppingResponse(Watch.elapsed());
        const qint64 Remaining = Timeout - Watch.elapsed();
        if (Remaining <= 0)
            break;
        // With less than PollMs left, the thread sleeps only the remainder, so the last check
        // lands near the deadline: 30 ms left sleeps 30, not 50.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(Remaining, PollMs)));
    }
    TJson Data = Waited(Met, Watch.elapsed());
    if (Met)
        return OkResponse(Data, 200);
    // Only the prop and forms conditions set Last, and a missing component resets it to null, so
    // "last" is left out in those cases.
    if (!Last.is_null())
        Data["last"] = Last;
    return TDorvikResponse::Json(
        FromAscii(ErrorJson(Format(QStringLiteral("Condition not met within %d ms."), Timeout), Data)), 408);
}

} // namespace Dorvik
