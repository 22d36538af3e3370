// TDorvikAgent: construction, properties, the address, the per-request
// context and the loading of stored settings.

#include "AgentPrivate.h"
#include "EventSources.h"
#include "http/HttpServer.h"

#include "DialogWatcher.h"
#include "ExceptionMonitor.h"
#include "FileRoot.h"
#include "MainThread.h"
#include "ObjectModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QWidget>

using TSettings = TDorvikAgentPrivate::TSettings;

// The exception monitor and the dialog watcher both get a callback into Log, so their lines join
// the agent's own log queue and its main-thread delivery. FLifeRef is shared so that calls already
// queued through QueueForMe can check Alive after the agent is gone.
TDorvikAgentPrivate::TDorvikAgentPrivate(TDorvikAgent& AAgent)
    : FAgent(AAgent), FLifeRef(std::make_shared<TDorvikLifeline>()),
      FExceptionMonitor(
          std::make_unique<TDorvikExceptionMonitor>(&AAgent, [this](const QString& ALine) { Log(ALine); })) {
    FDialogs = std::make_unique<TDorvikDialogWatcher>(&AAgent, [this](const QString& ALine) { Log(ALine); });
}

TDorvikAgentPrivate::~TDorvikAgentPrivate() = default;

// The order matters. FDestroying is set first so that Log drops every line from here on. Alive
// goes false so queued calls do nothing. FStopPending is cleared and both timers are released
// before StopServer(false), so no timer can fire into a half-destroyed agent. The exception
// monitor goes last, after the server that reports to it has stopped.
void TDorvikAgentPrivate::Dismantle() {
    FDestroying = true;
    FLifeRef->Alive = false;
    FStopPending = false;
    FStopTimer.reset();
    FShutdownTimer.reset();
    StopServer(false);
    FExceptionMonitor.reset();
}

TDorvikAgent::TDorvikAgent(QObject* AOwner)
    : QObject(AOwner), FPrivate(std::make_unique<TDorvikAgentPrivate>(*this)) {
    // The window the agent sits on is the first form a client sees.
    if (auto* Widget = qobject_cast<QWidget*>(AOwner))
        Dorvik::NoteForm(Widget->window());
    Dorvik::InstallEventSources();
}

TDorvikAgent::~TDorvikAgent() {
    FPrivate->Dismantle();
}

bool TDorvikAgent::Active() const {
    return FPrivate->FActive;
}

// Setting the current value does nothing. While stored settings load, only the flag is recorded
// and Loaded starts the server afterwards. Otherwise true starts the server and false asks
// StopServer for a stop that may be deferred.
void TDorvikAgent::SetActive(bool AValue) {
    if (AValue == FPrivate->FActive)
        return;
    if (FPrivate->FLoading) {
        FPrivate->FActive = AValue;
        return;
    }
    if (AValue)
        StartServer();
    else
        StopServer(true);
}

int TDorvikAgent::Port() const {
    return FPrivate->Read(&TSettings::Port);
}

// ServerRunning is false once a stop is pending or under way, so the port can be changed then,
// though not while requests are served normally. BindAddress below follows the same rule.
void TDorvikAgent::SetPort(int AValue) {
    if (AValue == Port())
        return;
    if (FPrivate->ServerRunning())
        throw EInvalidOperation("Port cannot be changed while the service is running.");
    FPrivate->Write(&TSettings::Port, AValue);
}

QString TDorvikAgent::BindAddress() const {
    return FPrivate->Read(&TSettings::BindAddress);
}

void TDorvikAgent::SetBindAddress(const QString& AValue) {
    if (AValue == BindAddress())
        return;
    if (FPrivate->ServerRunning())
        throw EInvalidOperation("BindAddress cannot be changed while the service is running.");
    FPrivate->Write(&TSettings::BindAddress, AValue);
}

QString TDorvikAgent::AllowOrigin() const {
    return FPrivate->Read(&TSettings::AllowOrigin);
}

void TDorvikAgent::SetAllowOrigin(const QString& AValue) {
    FPrivate->Write(&TSettings::AllowOrigin, AValue);
}

QString TDorvikAgent::AllowHost() const {
    return FPrivate->Read(&TSettings::AllowHost);
}

void TDorvikAgent::SetAllowHost(const QString& AValue) {
    FPrivate->Write(&TSettings::AllowHost, AValue);
}

QString TDorvikAgent::BasePath() const {
    return FPrivate->Read(&TSettings::BasePath);
}

// Leading and trailing slashes are stripped and exactly one leading slash is put back. For
// example, " //api/v1/ " trims to "//api/v1/", strips to "api/v1" and is stored as "/api/v1".
// Input made only of slashes, such as "///", is stored as an empty path.
void TDorvikAgent::SetBasePath(const QString& AValue) {
    QString Path = Dorvik::TrimText(AValue);
    qsizetype Start = 0;
    while (Start < Path.size() && Path[Start] == u'/')
        ++Start;
    qsizetype End = Path.size();
    while (End > Start && Path[End - 1] == u'/')
        --End;
    Path = Path.mid(Start, End - Start);
    if (!Path.isEmpty())
        Path.prepend(u'/');
    FPrivate->Write(&TSettings::BasePath, Path);
}

TDorvikAuthMode TDorvikAgent::AuthMode() const {
    return FPrivate->Read(&TSettings::AuthMode);
}

// During loading this records that a stored mode was read, so that a token read later cannot turn
// the mode into token mode.
void TDorvikAgent::SetAuthMode(TDorvikAuthMode AValue) {
    FPrivate->Write(&TSettings::AuthMode, AValue);
    if (FPrivate->FLoading)
        FPrivate->FAuthModeRead = true;
}

QString TDorvikAgent::AuthToken() const {
    return FPrivate->Read(&TSettings::AuthToken);
}

// This setter takes the lock itself instead of calling Write, because it reads AuthMode and may
// write it together with the token in one step. An empty token never changes the mode. Outside
// loading, any non-empty token moves amNone to amToken. During loading it does so only if no
// stored AuthMode has been read yet.
void TDorvikAgent::SetAuthToken(const QString& AValue) {
    TDorvikAgentPrivate& P = *FPrivate;
    std::lock_guard Lock(P.FSettingsLock);
    P.FSettings.AuthToken = AValue;
    // A token alone means token mode, unless a stored mode says otherwise.
    if (!AValue.isEmpty() && P.FSettings.AuthMode == amNone && (!P.FLoading || !P.FAuthModeRead))
        P.FSettings.AuthMode = amToken;
}

QString TDorvikAgent::AuthUser() const {
    return FPrivate->Read(&TSettings::AuthUser);
}

void TDorvikAgent::SetAuthUser(const QString& AValue) {
    FPrivate->Write(&TSettings::AuthUser, AValue);
}

QString TDorvikAgent::AuthPassword() const {
    return FPrivate->Read(&TSettings::AuthPassword);
}

void TDorvikAgent::SetAuthPassword(const QString& AValue) {
    FPrivate->Write(&TSettings::AuthPassword, AValue);
}

int TDorvikAgent::MaxDatasetRows() const {
    return FPrivate->Read(&TSettings::MaxDatasetRows);
}

void TDorvikAgent::SetMaxDatasetRows(int AValue) {
    FPrivate->Write(&TSettings::MaxDatasetRows, AValue);
}

int TDorvikAgent::MaxItems() const {
    return FPrivate->Read(&TSettings::MaxItems);
}

void TDorvikAgent::SetMaxItems(int AValue) {
    FPrivate->Write(&TSettings::MaxItems, AValue);
}

bool TDorvikAgent::ReadOnly() const {
    return FPrivate->Read(&TSettings::ReadOnly);
}

void TDorvikAgent::SetReadOnly(bool AValue) {
    FPrivate->Write(&TSettings::ReadOnly, AValue);
}

bool TDorvikAgent::LogRequests() const {
    return FPrivate->Read(&TSettings::LogRequests);
}

void TDorvikAgent::SetLogRequests(bool AValue) {
    FPrivate->Write(&TSettings::LogRequests, AValue);
}

TDorvikProtocols TDorvikAgent::Protocols() const {
    return FPrivate->Read(&TSettings::Protocols);
}

void TDorvikAgent::SetProtocols(TDorvikProtocols AValue) {
    FPrivate->Write(&TSettings::Protocols, AValue);
}

QString TDorvikAgent::FileRoot() const {
    return FPrivate->Read(&TSettings::FileRoot);
}

// Backslashes become forward slashes, so " sub\\dir " is stored as "sub/dir". ResolvedFileRoot
// turns this into a full path when a context is built.
void TDorvikAgent::SetFileRoot(const QString& AValue) {
    QString Root = AValue.trimmed();
    Root.replace(u'\\', u'/');
    FPrivate->Write(&TSettings::FileRoot, Root);
}

int TDorvikAgent::MaxFileBytes() const {
    return FPrivate->Read(&TSettings::MaxFileBytes);
}

void TDorvikAgent::SetMaxFileBytes(int AValue) {
    FPrivate->Write(&TSettings::MaxFileBytes, AValue);
}

int TDorvikAgent::MainThreadTimeout() const {
    return FPrivate->Read(&TSettings::MainThreadTimeout);
}

// Zero means no limit. Negative values are refused before they reach the settings.
void TDorvikAgent::SetMainThreadTimeout(int AValue) {
    if (AValue < 0)
        throw std::invalid_argument("MainThreadTimeout must be 0 (no limit) or a number of milliseconds.");
    FPrivate->Write(&TSettings::MainThreadTimeout, AValue);
}

QString TDorvikAgent::DialogFormFilter() const {
    return FPrivate->FDialogs->DialogFilter();
}

void TDorvikAgent::SetDialogFormFilter(const QString& AValue) {
    FPrivate->FDialogs->SetDialogFilter(AValue);
}

TDorvikDialogWatcher& TDorvikAgent::DialogWatcher() {
    return *FPrivate->FDialogs;
}

bool TDorvikAgent::DialogFilterMatches(const QString& AFilter, const QString& AFormClass,
                                       const QString& AFormName) {
    return TDorvikDialogWatcher::DialogFilterMatches(AFilter, AFormClass, AFormName);
}

// Whether a handler is set is mirrored into the settings record, so connection threads see it
// through the Context snapshot without touching FOnCustomRequest.
void TDorvikAgent::SetOnCustomRequest(TDorvikCustomRequestEvent AHandler) {
    FPrivate->FOnCustomRequest = std::move(AHandler);
    FPrivate->Write(&TSettings::HasCustomHandler, static_cast<bool>(FPrivate->FOnCustomRequest));
}

void TDorvikAgent::SetOnCreateServer(TDorvikServerEvent AHandler) {
    FPrivate->FOnCreateServer = std::move(AHandler);
}

TDorvikExceptionMonitor* TDorvikAgent::ExceptionMonitor() const {
    return FPrivate->FExceptionMonitor.get();
}

bool TDorvikAgent::LogExceptions() const {
    return FPrivate->FExceptionMonitor->LogExceptions();
}

// While the server runs, the change is applied to the monitor and then LogMissingHook is called
// straight away, not at the next start.
void TDorvikAgent::SetLogExceptions(bool AValue) {
    FPrivate->FExceptionMonitor->SetLogExceptions(AValue);
    if (FPrivate->ServerRunning())
        FPrivate->FExceptionMonitor->LogMissingHook();
}

bool TDorvikAgent::HoldOnException() const {
    return FPrivate->FExceptionMonitor->HoldOnException();
}

void TDorvikAgent::SetHoldOnException(bool AValue) {
    FPrivate->FExceptionMonitor->SetHoldOnException(AValue);
}

int TDorvikAgent::HoldIdleTimeout() const {
    return FPrivate->FExceptionMonitor->HoldTimeout();
}

void TDorvikAgent::SetHoldIdleTimeout(int AValue) {
    FPrivate->FExceptionMonitor->SetHoldTimeout(AValue);
}

QString TDorvikAgent::ExceptionNotifyUrl() const {
    return FPrivate->FExceptionMonitor->ExceptionNotifyUrl();
}

void TDorvikAgent::SetExceptionNotifyUrl(const QString& AValue) {
    FPrivate->FExceptionMonitor->SetExceptionNotifyUrl(AValue);
}

void TDorvikAgent::SetOnUnhandledException(TDorvikExceptionEvent AHandler) {
    FPrivate->FExceptionMonitor->SetOnUnhandledException(std::move(AHandler));
}

void TDorvikAgent::ReportException(std::exception_ptr E, const QString& AInfo) {
    FPrivate->FExceptionMonitor->ReportException(this, E, AInfo);
}

// This returns the configured value as stored. EffectiveAccess applies the ReadOnly downgrade and
// the arSystem rule on top of it.
TDorvikAccess TDorvikAgent::GetAreaAccess(TDorvikArea AArea) const {
    std::lock_guard Lock(FPrivate->FSettingsLock);
    return FPrivate->FSettings.AreaAccess[AArea];
}

void TDorvikAgent::SetAreaAccess(TDorvikArea AArea, TDorvikAccess AValue) {
    std::lock_guard Lock(FPrivate->FSettingsLock);
    FPrivate->FSettings.AreaAccess[AArea] = AValue;
}

// arSystem is always granted full access, whatever is configured. ReadOnly changes only acFull, to
// acReadOnly. acDenied and acReadOnly pass through unchanged, so ReadOnly never widens access.
TDorvikAccess TDorvikAgentPrivate::EffectiveAccess(const TSettings& ASettings, TDorvikArea AArea) {
    if (AArea == arSystem)
        return acFull;
    const TDorvikAccess Configured = ASettings.AreaAccess[AArea];
    return Configured == acFull && ASettings.ReadOnly ? acReadOnly : Configured;
}

TDorvikAccess TDorvikAgent::EffectiveAccess(TDorvikArea AArea) const {
    return TDorvikAgentPrivate::EffectiveAccess(FPrivate->Settings(), AArea);
}

QString TDorvikAgentPrivate::UrlHost(const QString& ABindAddress) {
    if (ABindAddress.isEmpty() || ABindAddress == QStringLiteral("0.0.0.0"))
        return QStringLiteral("127.0.0.1");
    if (ABindAddress == QStringLiteral("::"))
        return QStringLiteral("[::1]");
    if (ABindAddress.contains(u':'))
        return u'[' + ABindAddress + u']';
    return ABindAddress;
}

QString TDorvikAgentPrivate::BaseUrl(const TSettings& ASettings) {
    return Dorvik::Format(QStringLiteral("%s://%s:%d%s"),
                          ASettings.Encrypted ? QStringLiteral("https") : QStringLiteral("http"),
                          UrlHost(ASettings.BindAddress), ASettings.Port, ASettings.BasePath);
}

// This works on a copy, so the stored Port stays 0. When no server exists, ListeningPort returns 0
// and the address keeps port 0.
QString TDorvikAgent::BaseUrl() const {
    TSettings Current = FPrivate->Settings();
    // Port 0 asks for a free port: while running, the address names the one given.
    if (Current.Port == 0)
        Current.Port = ListeningPort();
    return TDorvikAgentPrivate::BaseUrl(Current);
}

// An empty root stays empty. A path not starting with '/' is placed under the application
// directory, cleaned, and has trailing slashes chopped while a lone "/" is kept. For example,
// "data/" under "/opt/app" becomes "/opt/app/data".
QString TDorvikAgentPrivate::ResolvedFileRoot(const QString& AFileRoot) {
    if (AFileRoot.isEmpty())
        return {};
    QString Path = AFileRoot;
    if (!Path.startsWith(u'/'))
        Path = Dorvik::ApplicationDirectory() + u'/' + Path;
    Path = QDir::cleanPath(Path);
    while (Path.size() > 1 && Path.endsWith(u'/'))
        Path.chop(1);
    return Path;
}

QString TDorvikAgent::ApplicationDirectory() {
    return Dorvik::ApplicationDirectory();
}

bool TDorvikAgent::ResolveInRoot(const QString& ARoot, const QString& ARelative, QString& AFull) {
    return Dorvik::ResolveInRoot(ARoot, ARelative, AFull);
}

bool TDorvikAgent::PathIsWithin(const QString& AOuter, const QString& AInner) {
    return Dorvik::PathIsWithin(AOuter, AInner);
}

// Settings are copied once under the lock, so every value a request sees comes from the same
// moment even if properties change meanwhile. The callbacks capture the agent, and OnRequest
// captures the monitor pointer held at this time.
TDorvikContext TDorvikAgent::Context() {
    const TSettings S = FPrivate->Settings();
    TDorvikContext C;
    C.Sender = this;
    for (int Area = 0; Area < DorvikAreaCount; ++Area)
        C.Access[Area] = TDorvikAgentPrivate::EffectiveAccess(S, TDorvikArea(Area));
    C.MaxItems = S.MaxItems;
    C.MaxDatasetRows = S.MaxDatasetRows;
    C.MaxFileBytes = S.MaxFileBytes;
    C.FileRoot = TDorvikAgentPrivate::ResolvedFileRoot(S.FileRoot);
    C.BaseUrl = TDorvikAgentPrivate::BaseUrl(S);
    C.BasePath = S.BasePath;
    C.AuthMode = S.AuthMode;
    C.Protocols = S.Protocols;
    C.LogRequests = S.LogRequests;
    C.HasCustomHandler = S.HasCustomHandler;
    C.IsStopping = [this] { return Stopping(); };
    C.OnRequest = [Monitor = ExceptionMonitor()] { Monitor->CountRequest(); };
    C.OnDispatch = [this](const QString& AMethod, const QString& APath, const TDorvikParams& AParams,
                          const QString& ABody) { return SafeDispatch(AMethod, APath, AParams, ABody); };
    C.OnLog = [this](const QString& ALine) { Log(ALine); };
    return C;
}

// BeginLoading pairs with Loaded. It also resets FAuthModeRead, so each load decides the
// token-implies-mode rule anew.
void TDorvikAgent::BeginLoading() {
    FPrivate->FLoading = true;
    FPrivate->FAuthModeRead = false;
}

bool TDorvikAgent::Loading() const {
    return FPrivate->FLoading;
}

// Any other name is written through the Qt meta-property of the same name. An unknown name and a
// value the property refuses both raise std::invalid_argument and leave the setting unchanged.
void TDorvikAgent::ReadStoredProperty(const QString& AName, const QVariant& AValue) {
    if (AName == QStringLiteral("McpEnabled")) {
        // Settings stored by older versions: one switch for the MCP protocol.
        TDorvikProtocols P = Protocols();
        P.setFlag(prMcp, AValue.toBool());
        SetProtocols(P);
        return;
    }
    const QMetaObject* Meta = metaObject();
    const int Index = Meta->indexOfProperty(AName.toUtf8().constData());
    if (Index < 0)
        throw std::invalid_argument("No stored property " + AName.toStdString() + " on TDorvikAgent.");
    if (!Meta->property(Index).write(this, AValue))
        throw std::invalid_argument("Stored property " + AName.toStdString() +
                                    " has a value of the wrong type.");
}

// FLoading is cleared first so SetActive takes the start path. FActive is reset to false because
// SetActive returns early when the value is unchanged. A failed start is logged as "Not started:
// …" instead of escaping from the load.
void TDorvikAgent::Loaded() {
    FPrivate->FLoading = false;
    if (FPrivate->FActive) {
        FPrivate->FActive = false;
        try {
            SetActive(true);
        } catch (const std::exception& E) {
            Log(QStringLiteral("Not started: %s"), QString::fromUtf8(E.what()));
        }
    }
}

// Only the first listening port is reported. The result is 0 when there is no server or it listens
// on nothing.
int TDorvikAgent::ListeningPort() const {
    if (!FPrivate->FServer)
        return 0;
    const std::vector<int> Ports = FPrivate->FServer->ListeningPorts();
    return Ports.empty() ? 0 : Ports.front();
}
