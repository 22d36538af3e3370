// TDorvikAgent: construction, properties, the address, the per-request
// context and the loading of stored settings.

#include "DorvikAgent.h"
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

TDorvikAgent::TDorvikAgent(QObject* AOwner)
    : QObject(AOwner), FLifeRef(std::make_shared<TDorvikLifeline>()),
      FExceptionMonitor(
          std::make_unique<TDorvikExceptionMonitor>(this, [this](const QString& ALine) { Log(ALine); })) {
    FDialogs = std::make_unique<TDorvikDialogWatcher>(this, [this](const QString& ALine) { Log(ALine); });
    // The window the agent sits on is the first form a client sees.
    if (auto* Widget = qobject_cast<QWidget*>(AOwner))
        Dorvik::NoteForm(Widget->window());
}

TDorvikAgent::~TDorvikAgent() {
    FDestroying = true;
    FLifeRef->Alive = false;
    FStopPending = false;
    FStopTimer.reset();
    FShutdownTimer.reset();
    StopServer(false);
    FExceptionMonitor.reset();
}

void TDorvikAgent::SetActive(bool AValue) {
    if (AValue == FActive)
        return;
    if (FLoading) {
        FActive = AValue;
        return;
    }
    if (AValue)
        StartServer();
    else
        StopServer(true);
}

void TDorvikAgent::SetPort(int AValue) {
    if (AValue == Port())
        return;
    if (ServerRunning())
        throw EInvalidOperation("Port cannot be changed while the service is running.");
    Write(&TSettings::Port, AValue);
}

void TDorvikAgent::SetBindAddress(const QString& AValue) {
    if (AValue == BindAddress())
        return;
    if (ServerRunning())
        throw EInvalidOperation("BindAddress cannot be changed while the service is running.");
    Write(&TSettings::BindAddress, AValue);
}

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
    Write(&TSettings::BasePath, Path);
}

void TDorvikAgent::SetAuthMode(TDorvikAuthMode AValue) {
    Write(&TSettings::AuthMode, AValue);
    if (FLoading)
        FAuthModeRead = true;
}

void TDorvikAgent::SetAuthToken(const QString& AValue) {
    std::lock_guard Lock(FSettingsLock);
    FSettings.AuthToken = AValue;
    // A token alone means token mode, unless a stored mode says otherwise.
    if (!AValue.isEmpty() && FSettings.AuthMode == amNone && (!FLoading || !FAuthModeRead))
        FSettings.AuthMode = amToken;
}

void TDorvikAgent::SetFileRoot(const QString& AValue) {
    QString Root = AValue.trimmed();
    Root.replace(u'\\', u'/');
    Write(&TSettings::FileRoot, Root);
}

QString TDorvikAgent::DialogFormFilter() const {
    return FDialogs->DialogFilter();
}

void TDorvikAgent::SetDialogFormFilter(const QString& AValue) {
    FDialogs->SetDialogFilter(AValue);
}

bool TDorvikAgent::DialogFilterMatches(const QString& AFilter, const QString& AFormClass,
                                       const QString& AFormName) {
    return TDorvikDialogWatcher::DialogFilterMatches(AFilter, AFormClass, AFormName);
}

void TDorvikAgent::SetOnCustomRequest(TDorvikCustomRequestEvent AHandler) {
    FOnCustomRequest = std::move(AHandler);
    Write(&TSettings::HasCustomHandler, static_cast<bool>(FOnCustomRequest));
}

bool TDorvikAgent::LogExceptions() const {
    return FExceptionMonitor->LogExceptions();
}

void TDorvikAgent::SetLogExceptions(bool AValue) {
    FExceptionMonitor->SetLogExceptions(AValue);
    if (ServerRunning())
        FExceptionMonitor->LogMissingHook();
}

bool TDorvikAgent::HoldOnException() const {
    return FExceptionMonitor->HoldOnException();
}

void TDorvikAgent::SetHoldOnException(bool AValue) {
    FExceptionMonitor->SetHoldOnException(AValue);
}

int TDorvikAgent::HoldIdleTimeout() const {
    return FExceptionMonitor->HoldTimeout();
}

void TDorvikAgent::SetHoldIdleTimeout(int AValue) {
    FExceptionMonitor->SetHoldTimeout(AValue);
}

QString TDorvikAgent::ExceptionNotifyUrl() const {
    return FExceptionMonitor->ExceptionNotifyUrl();
}

void TDorvikAgent::SetExceptionNotifyUrl(const QString& AValue) {
    FExceptionMonitor->SetExceptionNotifyUrl(AValue);
}

void TDorvikAgent::SetOnUnhandledException(TDorvikExceptionEvent AHandler) {
    FExceptionMonitor->SetOnUnhandledException(std::move(AHandler));
}

void TDorvikAgent::ReportException(std::exception_ptr E, const QString& AInfo) {
    FExceptionMonitor->ReportException(this, E, AInfo);
}

TDorvikAccess TDorvikAgent::GetAreaAccess(TDorvikArea AArea) const {
    std::lock_guard Lock(FSettingsLock);
    return FSettings.AreaAccess[AArea];
}

void TDorvikAgent::SetAreaAccess(TDorvikArea AArea, TDorvikAccess AValue) {
    std::lock_guard Lock(FSettingsLock);
    FSettings.AreaAccess[AArea] = AValue;
}

TDorvikAccess TDorvikAgent::EffectiveAccess(const TSettings& ASettings, TDorvikArea AArea) {
    if (AArea == arSystem)
        return acFull;
    const TDorvikAccess Configured = ASettings.AreaAccess[AArea];
    return Configured == acFull && ASettings.ReadOnly ? acReadOnly : Configured;
}

TDorvikAccess TDorvikAgent::EffectiveAccess(TDorvikArea AArea) const {
    return EffectiveAccess(Settings(), AArea);
}

QString TDorvikAgent::UrlHost(const QString& ABindAddress) {
    if (ABindAddress.isEmpty() || ABindAddress == QStringLiteral("0.0.0.0"))
        return QStringLiteral("127.0.0.1");
    if (ABindAddress == QStringLiteral("::"))
        return QStringLiteral("[::1]");
    if (ABindAddress.contains(u':'))
        return u'[' + ABindAddress + u']';
    return ABindAddress;
}

QString TDorvikAgent::BaseUrl(const TSettings& ASettings) {
    return Dorvik::Format(QStringLiteral("%s://%s:%d%s"),
                          ASettings.Encrypted ? QStringLiteral("https") : QStringLiteral("http"),
                          UrlHost(ASettings.BindAddress), ASettings.Port, ASettings.BasePath);
}

QString TDorvikAgent::BaseUrl() const {
    TSettings Current = Settings();
    // Port 0 asks for a free port: while running, the address names the one given.
    if (Current.Port == 0)
        Current.Port = ListeningPort();
    return BaseUrl(Current);
}

QString TDorvikAgent::ResolvedFileRoot(const QString& AFileRoot) {
    if (AFileRoot.isEmpty())
        return {};
    QString Path = AFileRoot;
    if (!Path.startsWith(u'/'))
        Path = ApplicationDirectory() + u'/' + Path;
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

TDorvikContext TDorvikAgent::Context() {
    const TSettings S = Settings();
    TDorvikContext C;
    C.Sender = this;
    for (int Area = 0; Area < DorvikAreaCount; ++Area)
        C.Access[Area] = EffectiveAccess(S, TDorvikArea(Area));
    C.MaxItems = S.MaxItems;
    C.MaxDatasetRows = S.MaxDatasetRows;
    C.MaxFileBytes = S.MaxFileBytes;
    C.FileRoot = ResolvedFileRoot(S.FileRoot);
    C.BaseUrl = BaseUrl(S);
    C.BasePath = S.BasePath;
    C.AuthMode = S.AuthMode;
    C.Protocols = S.Protocols;
    C.LogRequests = S.LogRequests;
    C.HasCustomHandler = S.HasCustomHandler;
    C.IsStopping = [this] { return FStopping.load(); };
    C.OnRequest = [Monitor = FExceptionMonitor.get()] { Monitor->CountRequest(); };
    C.OnDispatch = [this](const QString& AMethod, const QString& APath, const TDorvikParams& AParams,
                          const QString& ABody) { return SafeDispatch(AMethod, APath, AParams, ABody); };
    C.OnLog = [this](const QString& ALine) { Log(ALine); };
    return C;
}

void TDorvikAgent::BeginLoading() {
    FLoading = true;
    FAuthModeRead = false;
}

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

void TDorvikAgent::Loaded() {
    FLoading = false;
    if (FActive) {
        FActive = false;
        try {
            SetActive(true);
        } catch (const std::exception& E) {
            Log(QStringLiteral("Not started: %s"), QString::fromUtf8(E.what()));
        }
    }
}

int TDorvikAgent::ListeningPort() const {
    if (!FServer)
        return 0;
    const std::vector<int> Ports = FServer->ListeningPorts();
    return Ports.empty() ? 0 : Ports.front();
}
