#pragma once
// TDorvikAgent: the object an application puts on its main window to make
// itself inspectable and controllable from outside over HTTP.

#include "Core.h"
#include "Endpoints.h"
#include "http/HttpTypes.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

class TDorvikExceptionMonitor;
class TDorvikDialogWatcher;
struct TDorvikEndpointShape;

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

private:
    // The configuration as connection threads see it.
    struct TSettings {
        int Port = 8377;
        QString BindAddress = QStringLiteral("127.0.0.1");
        QString AllowOrigin;
        QString AllowHost;
        QString BasePath;
        TDorvikAuthMode AuthMode = amNone;
        QString AuthToken;
        QString AuthUser;
        QString AuthPassword;
        int MaxDatasetRows = 200;
        int MaxItems = 5000;
        bool ReadOnly = false;
        std::array<TDorvikAccess, DorvikAreaCount> AreaAccess{acFull,   acFull, acFull,   acFull,
                                                              acDenied, acFull, acDenied, acFull};
        bool LogRequests = true;
        TDorvikProtocols Protocols = TDorvikProtocols(prRest) | prMcp;
        QString FileRoot;
        int MaxFileBytes = 1048576;
        bool Encrypted = false;
        bool HasCustomHandler = false;
    };

public:
    explicit TDorvikAgent(QObject* AOwner = nullptr);
    ~TDorvikAgent() override;

    // Properties. Connection threads read them too, so they sit behind a
    // lock; a changed value counts from the next request.
    bool Active() const { return FActive; }
    void SetActive(bool AValue);
    int Port() const { return Read(&TSettings::Port); }
    void SetPort(int AValue);
    QString BindAddress() const { return Read(&TSettings::BindAddress); }
    void SetBindAddress(const QString& AValue);
    QString AllowOrigin() const { return Read(&TSettings::AllowOrigin); }
    void SetAllowOrigin(const QString& AValue) { Write(&TSettings::AllowOrigin, AValue); }
    QString AllowHost() const { return Read(&TSettings::AllowHost); }
    void SetAllowHost(const QString& AValue) { Write(&TSettings::AllowHost, AValue); }
    QString BasePath() const { return Read(&TSettings::BasePath); }
    void SetBasePath(const QString& AValue);
    TDorvikAuthMode AuthMode() const { return Read(&TSettings::AuthMode); }
    void SetAuthMode(TDorvikAuthMode AValue);
    QString AuthToken() const { return Read(&TSettings::AuthToken); }
    void SetAuthToken(const QString& AValue);
    QString AuthUser() const { return Read(&TSettings::AuthUser); }
    void SetAuthUser(const QString& AValue) { Write(&TSettings::AuthUser, AValue); }
    QString AuthPassword() const { return Read(&TSettings::AuthPassword); }
    void SetAuthPassword(const QString& AValue) { Write(&TSettings::AuthPassword, AValue); }
    int MaxDatasetRows() const { return Read(&TSettings::MaxDatasetRows); }
    void SetMaxDatasetRows(int AValue) { Write(&TSettings::MaxDatasetRows, AValue); }
    int MaxItems() const { return Read(&TSettings::MaxItems); }
    void SetMaxItems(int AValue) { Write(&TSettings::MaxItems, AValue); }
    bool ReadOnly() const { return Read(&TSettings::ReadOnly); }
    void SetReadOnly(bool AValue) { Write(&TSettings::ReadOnly, AValue); }
    TDorvikAccess InspectAccess() const { return GetAreaAccess(arInspect); }
    void SetInspectAccess(TDorvikAccess AValue) { SetAreaAccess(arInspect, AValue); }
    TDorvikAccess ControlAccess() const { return GetAreaAccess(arControl); }
    void SetControlAccess(TDorvikAccess AValue) { SetAreaAccess(arControl, AValue); }
    TDorvikAccess DatasetAccess() const { return GetAreaAccess(arDataset); }
    void SetDatasetAccess(TDorvikAccess AValue) { SetAreaAccess(arDataset, AValue); }
    TDorvikAccess FileAccess() const { return GetAreaAccess(arFiles); }
    void SetFileAccess(TDorvikAccess AValue) { SetAreaAccess(arFiles, AValue); }
    TDorvikAccess DiagnosticAccess() const { return GetAreaAccess(arDiagnostic); }
    void SetDiagnosticAccess(TDorvikAccess AValue) { SetAreaAccess(arDiagnostic, AValue); }
    TDorvikAccess LifecycleAccess() const { return GetAreaAccess(arLifecycle); }
    void SetLifecycleAccess(TDorvikAccess AValue) { SetAreaAccess(arLifecycle, AValue); }
    TDorvikAccess CustomAccess() const { return GetAreaAccess(arCustom); }
    void SetCustomAccess(TDorvikAccess AValue) { SetAreaAccess(arCustom, AValue); }
    bool LogRequests() const { return Read(&TSettings::LogRequests); }
    void SetLogRequests(bool AValue) { Write(&TSettings::LogRequests, AValue); }
    TDorvikProtocols Protocols() const { return Read(&TSettings::Protocols); }
    void SetProtocols(TDorvikProtocols AValue) { Write(&TSettings::Protocols, AValue); }
    QString DialogFormFilter() const; // kept by the dialog watcher
    void SetDialogFormFilter(const QString& AValue);
    QString FileRoot() const { return Read(&TSettings::FileRoot); }
    void SetFileRoot(const QString& AValue);
    int MaxFileBytes() const { return Read(&TSettings::MaxFileBytes); }
    void SetMaxFileBytes(int AValue) { Write(&TSettings::MaxFileBytes, AValue); }
    // The exception monitor keeps these.
    bool LogExceptions() const;
    void SetLogExceptions(bool AValue);
    bool HoldOnException() const;
    void SetHoldOnException(bool AValue);
    int HoldIdleTimeout() const;
    void SetHoldIdleTimeout(int AValue);
    QString ExceptionNotifyUrl() const;
    void SetExceptionNotifyUrl(const QString& AValue);

    // Events.
    void SetOnLog(TDorvikLogEvent AHandler) { FOnLog = std::move(AHandler); }
    // Instead of OnLog: every line that waited for the main thread in one
    // call, so that a log view can take them in one edit.
    void SetOnLogBatch(TDorvikLogBatchEvent AHandler) { FOnLogBatch = std::move(AHandler); }
    void SetOnCustomRequest(TDorvikCustomRequestEvent AHandler);
    void SetOnCreateServer(TDorvikServerEvent AHandler) { FOnCreateServer = std::move(AHandler); }
    void SetOnUnhandledException(TDorvikExceptionEvent AHandler);

    QString BaseUrl() const;
    // Records an exception the application caught itself, as if it had
    // left an event handler (a hold included).
    void ReportException(std::exception_ptr E, const QString& AInfo = QString());
    TDorvikExceptionMonitor* ExceptionMonitor() const { return FExceptionMonitor.get(); }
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
    bool Loading() const { return FLoading; }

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

    // Server events, bound when the server starts.
    void HandleCommand(THttpConnection& AConnection, THttpRequestInfo& ARequest,
                       THttpResponseInfo& AResponse);
    void ParseAuthentication(const std::string& AScheme, const std::string& AData, std::string& AUser,
                             std::string& APassword, bool& AHandled);
    bool HeadersAvailable(THttpConnection& AConnection, THttpHeaders& AHeaders);
    void HeadersBlocked(THttpConnection& AConnection, const THttpHeaders& AHeaders, int& AStatus,
                        std::string& AText, std::string& AContent);
    void CommandError(THttpConnection& AConnection, THttpRequestInfo& ARequest, THttpResponseInfo& AResponse,
                      std::exception_ptr E);
    void WriteResponse(THttpResponseInfo& AResponse, const TDorvikResponse& R, const QString& AAllowOrigin);
    long long BodyLimit() const;
    bool CheckHeaders(const THttpHeaders& AHeaders, int& AStatus, QString& AMessage) const;
    void Reject(const THttpRequestInfo& ARequest, THttpResponseInfo& AResponse, const QString& APeer,
                int AStatus, const QString& AMessage, const QString& ALogSuffix);
    bool Authorized(const TSettings& ASettings, const THttpRequestInfo& ARequest,
                    const TDorvikParams& AParams) const;
    TDorvikResponse HandleMcp(const QString& AMethod, const QStringList& AHeaders, const QString& ABody);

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
    bool StopPending() const { return FStopPending; }
    bool Stopping() const { return FStopping; }
    TDorvikDialogWatcher& DialogWatcher() { return *FDialogs; }

private:
    // Lifecycle of the server.
    void CheckCreateServer();
    void ShutDown();
    void StartAgain();
    void ShutdownTimerFired();
    void ArmStopTimer();
    void TryPendingStop();
    void LogStartLine();
    static QString UrlHost(const QString& ABindAddress);
    static QString ResolvedFileRoot(const QString& AFileRoot);
    bool ServerRunning() const { return FServer && !FStopPending && !FStopping; }

    // Routes.
    TDorvikResponse Route(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod, const QString& APath,
                          const TDorvikParams& AParams, const QString& ABody);
    TDorvikResponse HandleCustom(const QString& AMethod, const QString& ARest, const TDorvikParams& AParams,
                                 const QString& ABody);

    TSettings Settings() const {
        std::lock_guard Lock(FSettingsLock);
        return FSettings;
    }
    template <class T> T Read(T TSettings::*AField) const {
        std::lock_guard Lock(FSettingsLock);
        return FSettings.*AField;
    }
    template <class T, class V> void Write(T TSettings::*AField, const V& AValue) {
        std::lock_guard Lock(FSettingsLock);
        FSettings.*AField = AValue;
    }
    static TDorvikAccess EffectiveAccess(const TSettings& ASettings, TDorvikArea AArea);
    static bool StripBasePath(const QString& ABasePath, const QString& APath, QString& ARest);
    static QString BaseUrl(const TSettings& ASettings);

    mutable std::mutex FSettingsLock;
    TSettings FSettings;

    std::unique_ptr<THttpServer> FServer;
    bool FActive = false;
    TDorvikCustomRequestEvent FOnCustomRequest;
    TDorvikLogEvent FOnLog;
    TDorvikLogBatchEvent FOnLogBatch;
    TDorvikServerEvent FOnCreateServer;
    std::atomic<bool> FStopping{false};
    bool FStopPending = false;
    std::unique_ptr<QTimer> FStopTimer;
    TDorvikLifeRef FLifeRef;
    bool FAuthModeRead = false;
    bool FLoading = false;
    std::atomic<bool> FDestroying{false};
    std::mutex FLogLock;
    std::deque<QString> FPendingLog;
    // Lines from other threads reach the main thread at most once per
    // interval: a busy server must not lay out text for every request.
    std::chrono::steady_clock::time_point FLastLogDelivery;
    void DeliverPendingLogSoon();
    std::unique_ptr<TDorvikExceptionMonitor> FExceptionMonitor;
    // Destroying the agent before it fires cancels the shutdown.
    std::unique_ptr<QTimer> FShutdownTimer;
    bool FShutdownRestart = false;
    bool FShutdownForce = false;
    std::unique_ptr<TDorvikDialogWatcher> FDialogs;
};
