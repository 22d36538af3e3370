#pragma once
// TDorvikAgent: the object an application puts on its main window to make
// itself inspectable and controllable from outside over HTTP. Its state
// lives in the library (TDorvikAgentPrivate), so that an application sees
// the settings, the events and the operations, and a new version of the
// library needs no new build of the application.

#include "Core.h"
#include "Endpoints.h"

#include <QObject>
#include <QVariant>

#include <memory>

class TDorvikAgentPrivate;
class TDorvikExceptionMonitor;
class TDorvikDialogWatcher;
class THttpServer;

using TDorvikServerEvent = std::function<void(QObject* Sender, THttpServer* AServer)>;

class TDorvikAgent : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int Port READ Port WRITE SetPort)
    Q_PROPERTY(QString BindAddress READ BindAddress WRITE SetBindAddress)
    Q_PROPERTY(QString AllowOrigin READ AllowOrigin WRITE SetAllowOrigin)
    Q_PROPERTY(QString AllowHost READ AllowHost WRITE SetAllowHost)
    Q_PROPERTY(QString BasePath READ BasePath WRITE SetBasePath)
    Q_PROPERTY(Dorvik::TDorvikAuthMode AuthMode READ AuthMode WRITE SetAuthMode)
    Q_PROPERTY(QString AuthToken READ AuthToken WRITE SetAuthToken)
    Q_PROPERTY(QString AuthUser READ AuthUser WRITE SetAuthUser)
    Q_PROPERTY(QString AuthPassword READ AuthPassword WRITE SetAuthPassword)
    Q_PROPERTY(int MaxDatasetRows READ MaxDatasetRows WRITE SetMaxDatasetRows)
    Q_PROPERTY(int MaxItems READ MaxItems WRITE SetMaxItems)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Dorvik::TDorvikAccess InspectAccess READ InspectAccess WRITE SetInspectAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess ControlAccess READ ControlAccess WRITE SetControlAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess DatasetAccess READ DatasetAccess WRITE SetDatasetAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess FileAccess READ FileAccess WRITE SetFileAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess DiagnosticAccess READ DiagnosticAccess WRITE SetDiagnosticAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess LifecycleAccess READ LifecycleAccess WRITE SetLifecycleAccess)
    Q_PROPERTY(Dorvik::TDorvikAccess CustomAccess READ CustomAccess WRITE SetCustomAccess)
    Q_PROPERTY(bool LogRequests READ LogRequests WRITE SetLogRequests)
    Q_PROPERTY(Dorvik::TDorvikProtocols Protocols READ Protocols WRITE SetProtocols)
    Q_PROPERTY(QString DialogFormFilter READ DialogFormFilter WRITE SetDialogFormFilter)
    Q_PROPERTY(QString FileRoot READ FileRoot WRITE SetFileRoot)
    Q_PROPERTY(int MaxFileBytes READ MaxFileBytes WRITE SetMaxFileBytes)
    Q_PROPERTY(bool LogExceptions READ LogExceptions WRITE SetLogExceptions)
    Q_PROPERTY(bool HoldOnException READ HoldOnException WRITE SetHoldOnException)
    Q_PROPERTY(int HoldIdleTimeout READ HoldIdleTimeout WRITE SetHoldIdleTimeout)
    Q_PROPERTY(QString ExceptionNotifyUrl READ ExceptionNotifyUrl WRITE SetExceptionNotifyUrl)
    Q_PROPERTY(int MainThreadTimeout READ MainThreadTimeout WRITE SetMainThreadTimeout)

public:
    explicit TDorvikAgent(QObject* AOwner = nullptr);
    ~TDorvikAgent() override;

    // Properties. Connection threads read them too, so they sit behind a
    // lock; a changed value counts from the next request.
    bool Active() const;
    void SetActive(bool AValue);
    int Port() const;
    void SetPort(int AValue);
    QString BindAddress() const;
    void SetBindAddress(const QString& AValue);
    QString AllowOrigin() const;
    void SetAllowOrigin(const QString& AValue);
    QString AllowHost() const;
    void SetAllowHost(const QString& AValue);
    QString BasePath() const;
    void SetBasePath(const QString& AValue);
    TDorvikAuthMode AuthMode() const;
    void SetAuthMode(TDorvikAuthMode AValue);
    QString AuthToken() const;
    void SetAuthToken(const QString& AValue);
    QString AuthUser() const;
    void SetAuthUser(const QString& AValue);
    QString AuthPassword() const;
    void SetAuthPassword(const QString& AValue);
    int MaxDatasetRows() const;
    void SetMaxDatasetRows(int AValue);
    int MaxItems() const;
    void SetMaxItems(int AValue);
    bool ReadOnly() const;
    void SetReadOnly(bool AValue);
    TDorvikAccess InspectAccess() const { return GetAreaAccess(Dorvik::arInspect); }
    void SetInspectAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arInspect, AValue); }
    TDorvikAccess ControlAccess() const { return GetAreaAccess(Dorvik::arControl); }
    void SetControlAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arControl, AValue); }
    TDorvikAccess DatasetAccess() const { return GetAreaAccess(Dorvik::arDataset); }
    void SetDatasetAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arDataset, AValue); }
    TDorvikAccess FileAccess() const { return GetAreaAccess(Dorvik::arFiles); }
    void SetFileAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arFiles, AValue); }
    TDorvikAccess DiagnosticAccess() const { return GetAreaAccess(Dorvik::arDiagnostic); }
    void SetDiagnosticAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arDiagnostic, AValue); }
    TDorvikAccess LifecycleAccess() const { return GetAreaAccess(Dorvik::arLifecycle); }
    void SetLifecycleAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arLifecycle, AValue); }
    TDorvikAccess CustomAccess() const { return GetAreaAccess(Dorvik::arCustom); }
    void SetCustomAccess(TDorvikAccess AValue) { SetAreaAccess(Dorvik::arCustom, AValue); }
    bool LogRequests() const;
    void SetLogRequests(bool AValue);
    TDorvikProtocols Protocols() const;
    void SetProtocols(TDorvikProtocols AValue);
    QString DialogFormFilter() const; // kept by the dialog watcher
    void SetDialogFormFilter(const QString& AValue);
    QString FileRoot() const;
    void SetFileRoot(const QString& AValue);
    int MaxFileBytes() const;
    void SetMaxFileBytes(int AValue);
    // The exception monitor keeps these.
    bool LogExceptions() const;
    void SetLogExceptions(bool AValue);
    bool HoldOnException() const;
    void SetHoldOnException(bool AValue);
    int HoldIdleTimeout() const;
    void SetHoldIdleTimeout(int AValue);
    QString ExceptionNotifyUrl() const;
    void SetExceptionNotifyUrl(const QString& AValue);
    // Milliseconds a request waits for the main thread to take its work
    // before it answers 503; 0 (the default) waits as long as it takes.
    int MainThreadTimeout() const;
    void SetMainThreadTimeout(int AValue);

    // Events.
    void SetOnLog(TDorvikLogEvent AHandler);
    // Instead of OnLog: every line that waited for the main thread in one
    // call, so that a log view can take them in one edit.
    void SetOnLogBatch(TDorvikLogBatchEvent AHandler);
    void SetOnCustomRequest(TDorvikCustomRequestEvent AHandler);
    void SetOnCreateServer(TDorvikServerEvent AHandler);
    void SetOnUnhandledException(TDorvikExceptionEvent AHandler);

    QString BaseUrl() const;
    // Records an exception the application caught itself, as if it had
    // left an event handler (a hold included).
    void ReportException(std::exception_ptr E, const QString& AInfo = QString());
    TDorvikExceptionMonitor* ExceptionMonitor() const;
    // /terminate (ARestart false) and /restart: arms the shutdown timer.
    TDorvikResponse HandleShutdown(bool ARestart, const TDorvikParams& AParams);
    TDorvikAccess EffectiveAccess(TDorvikArea AArea) const;
    TDorvikAccess GetAreaAccess(TDorvikArea AArea) const;
    void SetAreaAccess(TDorvikArea AArea, TDorvikAccess AValue);

    // In-process REST call: false (code 0) for a blank URL or one outside
    // the base path; a binary answer comes back as Base64.
    bool Execute(TDorvikMethod AMethod, const QString& ARequestUrl, const QString& ARequestBody,
                 int& AResponseCode, QString& AResponseBody);

    // In-process MCP call: one JSON-RPC message; without AHeaders the
    // header checks are off.
    void ExecuteMcp(const QString& ARequestBody, const QStringList* AHeaders, int& AResponseCode,
                    QString& AResponseBody);

    // Loading stored settings: BeginLoading, then each stored property in
    // order, then Loaded, which starts the server when Active was stored.
    void BeginLoading();
    void ReadStoredProperty(const QString& AName, const QVariant& AValue);
    void Loaded();
    bool Loading() const;

    // For tests and descendants: the port the server really listens on
    // (differs from Port only with port 0), 0 when stopped.
    int ListeningPort() const;

protected:
    static QList<TDorvikEndpointDoc> Endpoints() { return Dorvik::Endpoints(); }
    static TDorvikArea AreaOf(const QString& APath) { return Dorvik::AreaOf(APath); }
    static QString MethodsOf(const QString& APath) { return Dorvik::MethodsOf(APath); }
    static bool ChangesApplication(const QString& AMethod, const QString& APath) {
        return Dorvik::ChangesApplication(AMethod, APath);
    }
    static bool MethodAllowed(const QString& AMethod, const QString& APath) {
        return Dorvik::MethodAllowed(AMethod, APath);
    }
    // The released directory's rules (files/FileRoot.h).
    static QString ApplicationDirectory();
    static bool ResolveInRoot(const QString& ARoot, const QString& ARelative, QString& AFull);
    static bool PathIsWithin(const QString& AOuter, const QString& AInner);
    static bool DialogFilterMatches(const QString& AFilter, const QString& AFormClass,
                                    const QString& AFormName);

    static bool HostAccepted(const QString& AHost, const QString& ABindAddress, const QString& AAllowHost);
    static bool OriginAccepted(const QString& AOrigin, const QString& AAllowOrigin);
    static QString BearerToken(const QString& AAuthorizationHeader);
    static bool CredentialsAccepted(TDorvikAuthMode AMode, const QString& AExpectedToken,
                                    const QString& AExpectedUser, const QString& AExpectedPassword,
                                    const QString& AGivenToken, const QString& AGivenUser,
                                    const QString& AGivenPassword);

    virtual TDorvikResponse DispatchRequest(const QString& AMethod, const QString& APath,
                                            const TDorvikParams& AParams, const QString& ABody);

public:
    // Used by the other parts of the agent.
    void Log(const QString& AMessage);
    template <class... A> void Log(const QString& AFormat, const A&... AArgs) {
        Log(Dorvik::Format(AFormat, AArgs...));
    }
    void FlushLog();
    void QueueForMe(std::function<void()> AMethod);
    TDorvikContext Context();
    bool StripBasePath(const QString& APath, QString& ARest) const;
    TDorvikResponse SafeDispatch(const QString& AMethod, const QString& APath, const TDorvikParams& AParams,
                                 const QString& ABody);
    void StartServer();
    void StopServer(bool ADeferrable);
    bool StopPending() const;
    bool Stopping() const;
    TDorvikDialogWatcher& DialogWatcher();

private:
    friend class TDorvikAgentPrivate;
    const std::unique_ptr<TDorvikAgentPrivate> FPrivate;
};
