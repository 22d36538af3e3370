#pragma once
// TDorvikExceptionMonitor: keeps the application's recent unhandled
// exceptions, can hold the application where one happened until a client
// lets it go, and tells an outside service about a held one.

#include "Core.h"
#include "DorvikApplication.h"

#include <QDateTime>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class TDorvikExceptionMonitor {
public:
    static constexpr int RingSize = 200;
    static constexpr int DefaultHoldTimeout = 300000;

    // AOwner is the agent: the sender of OnUnhandledException.
    TDorvikExceptionMonitor(QObject* AOwner, TDorvikLogProc AOnLog);
    ~TDorvikExceptionMonitor();
    TDorvikExceptionMonitor(const TDorvikExceptionMonitor&) = delete;
    TDorvikExceptionMonitor& operator=(const TDorvikExceptionMonitor&) = delete;

    // Settings. Connection threads read them; the hook changes on the main
    // thread only.
    bool LogExceptions() const { return FLogExceptions; }
    void SetLogExceptions(bool AValue);
    bool HoldOnException() const { return FHoldOnException; }
    void SetHoldOnException(bool AValue) { FHoldOnException = AValue; }
    // Idle end of a hold in ms; below 0 a hold ends only on request.
    int HoldTimeout() const { return FHoldTimeout; }
    void SetHoldTimeout(int AValue) { FHoldTimeout = AValue; }
    QString ExceptionNotifyUrl() const;
    void SetExceptionNotifyUrl(const QString& AValue);
    void SetOnUnhandledException(TDorvikExceptionEvent AHandler);
    bool HookInstalled() const { return FExceptionHookInstalled; }
    // Says once in the log when exceptions are wanted but the application
    // object cannot hand them over.
    void LogMissingHook();

    // State, for /wait and the lifecycle endpoints.
    int ExceptionSerial() const { return FExceptionSerial; }
    bool Holding() const { return FHolding; }
    // The held exception, or the last one recorded while nothing was held;
    // returns whether a hold is in progress.
    bool HeldSnapshot(QString& AClass, QString& AMessage, QString& AInfo, QDateTime& ATime) const;

    // An exception the application caught itself; any thread. ASender is the
    // sender OnUnhandledException sees when the report starts a hold.
    void ReportException(QObject* ASender, std::exception_ptr E, const QString& AInfo = QString());
    // Every request counts: requests keep a hold from ending by idleness.
    void CountRequest() { FRequestSerial.fetch_add(1); }
    // Ends a hold at the next pass of the hold loop; any thread.
    void RequestResume() { FResumeRequested = true; }

    // The application's handler for exceptions leaving event handlers while
    // the hook is installed; main thread.
    void ApplicationException(QObject* ASender, std::exception_ptr E);

    // /exceptions (GET, DELETE) and /resume.
    TDorvikResponse HandleExceptions(const TDorvikContext& C, TDorvikMethod AMethod,
                                     const TDorvikParams& AParams);
    TDorvikResponse HandleResume();

    // The notification's JSON text, members in their fixed order.
    static std::string NotificationBody(std::exception_ptr E, const QString& AInfo, int ATimeout);
    // AInfo as JSON when it parses as JSON, else as a string.
    static TJson InfoValue(const QString& AInfo);

private:
    void RecordException(QObject* ASender, std::exception_ptr E, const QString& AInfo, bool ADirect);
    void HoldApplication(QObject* ASender, std::exception_ptr E, const QString& AInfo);
    void WaitForRelease();
    void SendNotification(const std::string& ABody);
    void Log(const QString& ALine) const;
    template <class... A> void Log(const QString& AFormat, const A&... AArgs) const {
        Log(Dorvik::Format(AFormat, AArgs...));
    }

    QObject* FOwner;
    TDorvikLogProc FOnLog;
    std::atomic<bool> FLogExceptions{false};
    mutable std::mutex FLock;
    std::deque<TDorvikExceptionEntry> FExceptionLog;   // oldest first (locked)
    TDorvikExceptionHandler FPreviousExceptionHandler; // main thread
    std::atomic<bool> FExceptionHookInstalled{false};
    bool FMissingHookLogged = false;
    std::atomic<bool> FHoldOnException{false};
    std::atomic<int> FHoldTimeout{DefaultHoldTimeout};
    QString FExceptionNotifyUrl;                 // locked
    TDorvikExceptionEvent FOnUnhandledException; // locked
    std::atomic<int> FExceptionSerial{0};
    QString FHeldClass, FHeldMessage, FHeldInfo; // locked
    QDateTime FHeldSince;                        // locked
    std::atomic<bool> FHolding{false};
    std::atomic<bool> FResumeRequested{false};
    // The duplicate test (locked). Holding the exception keeps its identity
    // unique for as long as it is compared.
    std::exception_ptr FLastReported;
    QString FLastReportedClass, FLastReportedMessage;
    std::uint64_t FForgetAfter = 0;
    bool FLastReportedDirectly = false;
    std::atomic<int> FRequestSerial{0};
};
