// /terminate and /restart: a timer of the agent ends the application after
// the answer has gone out, and a restart starts the program file again.

#include "AgentPrivate.h"

#include "ExceptionMonitor.h"
#include "MainThread.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int DefaultShutdownDelayMs = 500;
constexpr int MinimumShutdownDelayMs = 100;

int ShutdownDelay(const TDorvikParams& AParams) {
    bool Ok = false;
    const int Delay = AParams.Value(QStringLiteral("delay")).toInt(&Ok);
    if (!Ok)
        return DefaultShutdownDelayMs;
    return std::max(Delay, MinimumShutdownDelayMs);
}

// After closeAllWindows: a window that is still on the screen refused.
bool AnyWindowStillOpen() {
    const QWidgetList Windows = QApplication::topLevelWidgets();
    return std::any_of(Windows.begin(), Windows.end(), [](const QWidget* W) {
        return W->isVisible() && W->windowType() != Qt::Desktop && !W->testAttribute(Qt::WA_DontShowOnScreen);
    });
}

// The shell waits until this process is gone, then runs the program file
// again; the path is the shell's $0, never part of the command text.
void StartDelayedRestart() {
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("sleep 3; exec \"$0\""),
                             QCoreApplication::applicationFilePath()});
}

} // namespace

TDorvikResponse TDorvikAgent::HandleShutdown(bool ARestart, const TDorvikParams& AParams) {
    return FPrivate->HandleShutdown(ARestart, AParams);
}

TDorvikResponse TDorvikAgentPrivate::HandleShutdown(bool ARestart, const TDorvikParams& AParams) {
    const int Delay = ShutdownDelay(AParams);
    const bool Force = Dorvik::ParamFlag(&AParams, QStringLiteral("force"));
    Dorvik::RunSync([&] {
        FShutdownRestart = ARestart;
        FShutdownForce = Force;
        if (!FShutdownTimer) {
            FShutdownTimer = std::make_unique<QTimer>();
            QObject::connect(FShutdownTimer.get(), &QTimer::timeout, &FAgent,
                             [this] { ShutdownTimerFired(); });
        }
        // A second request replaces the flags; the countdown starts anew
        // only for another delay.
        if (!FShutdownTimer->isActive() || FShutdownTimer->interval() != Delay)
            FShutdownTimer->start(Delay);
    });
    if (FExceptionMonitor->Holding())
        FExceptionMonitor->RequestResume();
    TJson Data = TJson::object();
    Data["action"] = ARestart ? "restart" : "terminate";
    Data["force"] = Force;
    Data["delayMs"] = Delay;
    return Dorvik::OkResponse(Data, 202);
}

void TDorvikAgentPrivate::ShutdownTimerFired() {
    FShutdownTimer->stop();
    if (FShutdownRestart)
        StartDelayedRestart();
    if (FShutdownForce)
        ::_exit(0);
    QApplication::closeAllWindows();
    if (!AnyWindowStillOpen())
        QCoreApplication::quit();
}
