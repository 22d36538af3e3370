#pragma once
// What TDorvikAgent keeps to itself: the settings record and its lock, the
// server and the handlers it calls on connection threads, the log queue, the
// stop and shutdown timers. Applications never see this header, so all of it
// may change without a new build of theirs.

#include "DorvikAgent.h"
#include "EndpointShape.h"
#include "Enumerators.h"
#include "http/HttpTypes.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

class TDorvikAgentPrivate {
public:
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
        int MainThreadTimeout = 0;
        bool Encrypted = false;
        bool HasCustomHandler = false;
    };

    explicit TDorvikAgentPrivate(TDorvikAgent& AAgent);
    ~TDorvikAgentPrivate();
    TDorvikAgentPrivate(const TDorvikAgentPrivate&) = delete;
    TDorvikAgentPrivate& operator=(const TDorvikAgentPrivate&) = delete;

    static TDorvikAgentPrivate& Of(TDorvikAgent& AAgent) { return *AAgent.FPrivate; }
    static const TDorvikAgentPrivate& Of(const TDorvikAgent& AAgent) { return *AAgent.FPrivate; }

    // The first half of the agent's destruction, while the agent is whole:
    // cancels the timers and stops the server.
    void Dismantle();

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
    static QString UrlHost(const QString& ABindAddress);
    static QString ResolvedFileRoot(const QString& AFileRoot);

    // Lifecycle of the server.
    void StartServer();
    void StopServer(bool ADeferrable);
    bool ServerRunning() const { return FServer && !FStopPending && !FStopping; }
    void CheckCreateServer();
    void ShutDown();
    void StartAgain();
    void ArmStopTimer();
    void TryPendingStop();
    void LogStartLine();
    // /terminate and /restart.
    TDorvikResponse HandleShutdown(bool ARestart, const TDorvikParams& AParams);
    void ShutdownTimerFired();

    // The log.
    void Log(const QString& AMessage);
    template <class... A> void Log(const QString& AFormat, const A&... AArgs) {
        Log(Dorvik::Format(AFormat, AArgs...));
    }
    void FlushLog();
    void DeliverPendingLogSoon();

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
    // GET /events asked for as server-sent events: the request's checks, then
    // the stream until the client goes; false for any other request, and for
    // a refused one (its answer in AResponse).
    bool ServeEventStream(THttpConnection& AConnection, const THttpRequestInfo& ARequest,
                          const TSettings& ASettings, const QString& APath, const TDorvikParams& AParams,
                          const QString& APeer, TDorvikResponse& AResponse);

    // Routes: what TDorvikAgent::DispatchRequest does unless a descendant
    // says otherwise.
    TDorvikResponse DispatchRequest(const QString& AMethod, const QString& APath,
                                    const TDorvikParams& AParams, const QString& ABody);
    TDorvikResponse Route(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod, const QString& APath,
                          const TDorvikParams& AParams, const QString& ABody);
    TDorvikResponse HandleCustom(const QString& AMethod, const QString& ARest, const TDorvikParams& AParams,
                                 const QString& ABody);

    TDorvikAgent& FAgent;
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
    std::unique_ptr<TDorvikExceptionMonitor> FExceptionMonitor;
    // Destroying the agent before it fires cancels the shutdown.
    std::unique_ptr<QTimer> FShutdownTimer;
    bool FShutdownRestart = false;
    bool FShutdownForce = false;
    std::unique_ptr<TDorvikDialogWatcher> FDialogs;
};
