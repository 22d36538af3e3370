// The exception monitor: the hook into the application, the ring of recent
// exceptions with its duplicate test, and the hold.

#include "ExceptionMonitor.h"

#include "EventSources.h"

#include "DorvikApplication.h"
#include "MainThread.h"

#include <chrono>
#include <limits>
#include <thread>

namespace {

// Once recording of an exception has finished, the same exception is still treated as a duplicate
// for 5 seconds.
constexpr std::uint64_t ForgetDelayMs = 5000;
// Length of one pass of the hold loop. A resume request is seen within about this time.
constexpr int HoldPassMs = 50;

// Steady clock, so wall-clock changes do not move the forget window or the idle timer.
std::uint64_t TickCount() {
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The handler the monitor installs; its type tells whether the installed
// handler is still this monitor's.
struct TMonitorHook {
    TDorvikExceptionMonitor* Monitor;
    void operator()(QObject* ASender, std::exception_ptr E) const {
        Monitor->ApplicationException(ASender, E);
    }
};

bool IsOwnHook(const TDorvikExceptionHandler& AHandler, const TDorvikExceptionMonitor* AMonitor) {
    // std::function::target returns null when the stored callable is not a TMonitorHook.
    const TMonitorHook* Hook = AHandler.target<TMonitorHook>();
    return Hook && Hook->Monitor == AMonitor;
}

} // namespace

TDorvikExceptionMonitor::TDorvikExceptionMonitor(QObject* AOwner, TDorvikLogProc AOnLog)
    : FOwner(AOwner), FOnLog(std::move(AOnLog)) {}

// SetLogExceptions(false) puts the previous handler back if ours is still installed. The wait ends
// when TEndHold clears FHolding as the hold returns.
TDorvikExceptionMonitor::~TDorvikExceptionMonitor() {
    SetLogExceptions(false);
    // A hold on another thread still uses this monitor: let it go first.
    RequestResume();
    while (FHolding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TDorvikExceptionMonitor::SetLogExceptions(bool AValue) {
    // Setting the current value does nothing, so the saved previous handler is never overwritten
    // with our own hook.
    if (AValue == FLogExceptions)
        return;
    FLogExceptions = AValue;
    if (AValue && !FExceptionHookInstalled) {
        // Saved so that ApplicationException can pass each exception on to it.
        FPreviousExceptionHandler = Dorvik::ExceptionHandler();
        Dorvik::SetExceptionHandler(TMonitorHook{this});
        FExceptionHookInstalled = true;
    } else if (!AValue && FExceptionHookInstalled) {
        // A handler installed after ours stays in place.
        if (IsOwnHook(Dorvik::ExceptionHandler(), this))
            Dorvik::SetExceptionHandler(FPreviousExceptionHandler);
        FPreviousExceptionHandler = nullptr;
        FExceptionHookInstalled = false;
    }
}

void TDorvikExceptionMonitor::LogMissingHook() {
    // The message is logged at most once per monitor, and only while logging is on and the
    // application object cannot hand exceptions over.
    if (!FLogExceptions || FMissingHookLogged || Dorvik::ExceptionsHooked())
        return;
    FMissingHookLogged = true;
    Log(QStringLiteral("Unhandled exceptions are not hooked: the application object is not a "
                       "TDorvikApplication. Exceptions the application reports are still recorded."));
}

QString TDorvikExceptionMonitor::ExceptionNotifyUrl() const {
    std::lock_guard Lock(FLock);
    return FExceptionNotifyUrl;
}

void TDorvikExceptionMonitor::SetExceptionNotifyUrl(const QString& AValue) {
    std::lock_guard Lock(FLock);
    FExceptionNotifyUrl = AValue;
}

void TDorvikExceptionMonitor::SetOnUnhandledException(TDorvikExceptionEvent AHandler) {
    std::lock_guard Lock(FLock);
    FOnUnhandledException = std::move(AHandler);
}

bool TDorvikExceptionMonitor::HeldSnapshot(QString& AClass, QString& AMessage, QString& AInfo,
                                           QDateTime& ATime) const {
    std::lock_guard Lock(FLock);
    AClass = FHeldClass;
    AMessage = FHeldMessage;
    AInfo = FHeldInfo;
    ATime = FHeldSince;
    return FHolding;
}

void TDorvikExceptionMonitor::ReportException(QObject* ASender, std::exception_ptr E, const QString& AInfo) {
    // ADirect is true: reports the application makes itself win the duplicate test against the
    // hook's later sight of the same exception.
    RecordException(ASender ? ASender : FOwner, E, AInfo, true);
}

void TDorvikExceptionMonitor::ApplicationException(QObject* ASender, std::exception_ptr E) {
    // Recorded with the owner as sender. ASender goes only to the chained handler.
    RecordException(FOwner, E, QString(), false);
    if (FPreviousExceptionHandler)
        FPreviousExceptionHandler(ASender, E);
    else
        Dorvik::ShowException(E);
    // After the application has handled it, the duplicate test forgets this exception, so a later
    // report of the same exception_ptr is recorded again.
    std::lock_guard Lock(FLock);
    if (FLastReported == E)
        FLastReported = nullptr;
}

void TDorvikExceptionMonitor::RecordException(QObject* ASender, std::exception_ptr E, const QString& AInfo,
                                              bool ADirect) {
    if (!E)
        return;
    const QString ClassName = Dorvik::ExceptionClassName(E);
    const QString Message = Dorvik::ExceptionMessage(E);
    bool Hold = false;
    {
        std::lock_guard Lock(FLock);
        // A repeat is skipped when it matches pointer, class and message and either falls inside
        // the forget window or was first reported directly and now arrives through the hook.
        // Example: ReportException(E) followed by the hook seeing E a minute later is still
        // skipped.
        if (FLastReported == E && ClassName == FLastReportedClass && Message == FLastReportedMessage &&
            (TickCount() < FForgetAfter || (FLastReportedDirectly && !ADirect)))
            return;
        FLastReported = E;
        FLastReportedClass = ClassName;
        FLastReportedMessage = Message;
        FLastReportedDirectly = ADirect;
        // While this record, including any hold, is under way, every repeat counts as a duplicate.
        // The window only starts at the end.
        FForgetAfter = std::numeric_limits<std::uint64_t>::max();

        const QDateTime Now = QDateTime::currentDateTime();
        // Keeps at most RingSize entries by dropping the oldest.
        while (FExceptionLog.size() >= std::size_t(RingSize))
            FExceptionLog.pop_front();
        FExceptionLog.push_back({Now, ClassName, Message});

        // Only one hold at a time. An exception during a hold goes into the ring but leaves the
        // held details alone.
        Hold = FHoldOnException && !FHolding;
        if (!FHolding) {
            FHeldClass = ClassName;
            FHeldMessage = Message;
            FHeldInfo = AInfo;
            FHeldSince = Now;
            // With a hold, the serial is raised in HoldApplication instead, after the handler may
            // have changed the info.
            if (!Hold)
                ++FExceptionSerial;
        }
        if (Hold) {
            FHolding = true;
            FResumeRequested = false;
        }
    }
    Log(QStringLiteral("Exception: %s: %s"), ClassName, Message);
    Dorvik::NoteExceptionEvent(ClassName, Message);
    if (Hold) {
        // Clears FHolding when HoldApplication returns or throws, which the destructor's wait
        // relies on.
        struct TEndHold {
            std::atomic<bool>& Holding;
            ~TEndHold() { Holding = false; }
        } EndHold{FHolding};
        HoldApplication(ASender, E, AInfo);
    }
    std::lock_guard Lock(FLock);
    // The forget window starts only if no newer exception has replaced this one meanwhile.
    if (FLastReported == E)
        FForgetAfter = TickCount() + ForgetDelayMs;
}

void TDorvikExceptionMonitor::HoldApplication(QObject* ASender, std::exception_ptr E, const QString& AInfo) {
    QString Info = AInfo;
    TDorvikExceptionEvent Handler;
    {
        std::lock_guard Lock(FLock);
        // Copied under the lock and called outside it, so the handler can call back into the
        // monitor.
        Handler = FOnUnhandledException;
    }
    if (Handler) {
        try {
            Handler(ASender, E, Info);
        } catch (...) {
            const std::exception_ptr Raised = std::current_exception();
            Log(QStringLiteral("OnUnhandledException raised: %s: %s"), Dorvik::ExceptionClassName(Raised),
                Dorvik::ExceptionMessage(Raised));
            // If the handler throws, the held info goes back to the text that was reported.
            Info = AInfo;
        }
    }
    {
        std::lock_guard Lock(FLock);
        FHeldInfo = Info;
    }
    ++FExceptionSerial;
    // Read once, so the notification and the warning below agree on the same value.
    const int Timeout = FHoldTimeout;
    SendNotification(NotificationBody(E, Info, Timeout));
    Log(QStringLiteral("Held after %s - waiting for /resume"), Dorvik::ExceptionClassName(E));
    if (Timeout < 0)
        Log(QStringLiteral("The hold has no end but /resume. Should ControlAccess be closed or ReadOnly "
                           "set, it has none at all."));
    WaitForRelease();
}

void TDorvikExceptionMonitor::WaitForRelease() {
    const bool OnMainThread = Dorvik::IsMainThread();
    // Each request to the agent changes FRequestSerial, and that restarts the idle timer.
    int SeenRequests = FRequestSerial;
    std::uint64_t IdleSince = TickCount();
    for (;;) {
        if (FResumeRequested)
            return;
        // Serving the queue keeps every endpoint that needs the main thread
        // answering while the application's own events wait.
        if (OnMainThread)
            Dorvik::CheckSynchronize(HoldPassMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(HoldPassMs));
        // Example: with the default timeout of 300000, the hold ends 5 minutes after the last
        // request seen.
        const int Requests = FRequestSerial;
        if (Requests != SeenRequests) {
            SeenRequests = Requests;
            IdleSince = TickCount();
        }
        // Read again on every pass, so a new HoldTimeout takes effect during a hold. A value below
        // 0 never ends it.
        const int Timeout = FHoldTimeout;
        if (Timeout >= 0 && TickCount() - IdleSince >= std::uint64_t(Timeout)) {
            Log(QStringLiteral("Hold let go after %d ms without a request"), Timeout);
            return;
        }
    }
}

void TDorvikExceptionMonitor::Log(const QString& ALine) const {
    // The monitor runs inside the application's exception handling: a log
    // handler that fails must not take it down.
    try {
        if (FOnLog)
            FOnLog(ALine);
    } catch (...) {
    }
}
