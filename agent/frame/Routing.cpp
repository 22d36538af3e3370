// From a request's method and path to the handler that answers it: the base
// path, the endpoint table, access levels, method checks and the routes.

#include "AgentPrivate.h"

#include "EndpointShape.h"
#include "ExceptionMonitor.h"
#include "JsonWriter.h"
#include "MainThread.h"
#include "MainThreadLimit.h"
#include "McpServer.h"
#include "ObjectModel.h"
#include "QuickItems.h"
#include "RefParams.h"
#include "RouteTable.h"
#include "UrlCodec.h"

namespace {

// A 403 for a path whose area the access settings deny; the message names the path as it was
// requested.
TDorvikResponse ClosedResponse(const QString& APath) {
    return Dorvik::ErrorResponse(
        Dorvik::Format(QStringLiteral("Closed: %s is not released in this installation."), APath), 403);
}

// A 405 whose AllowedMethods come from WithOptions, so the client learns which methods it may
// send.
TDorvikResponse MethodRefused(const QString& AMessage, const QString& AAllowed) {
    TDorvikResponse R = Dorvik::ErrorResponse(AMessage, 405);
    R.AllowedMethods = Dorvik::WithOptions(AAllowed);
    return R;
}

} // namespace

// An empty base path passes every path, and an exact SameText match becomes "/". Otherwise a '/'
// must follow the base directly: base "/api" turns "/api/ping" into "/ping" but refuses "/apix".
// On refusal ARest is cleared.
bool TDorvikAgentPrivate::StripBasePath(const QString& ABasePath, const QString& APath, QString& ARest) {
    if (ABasePath.isEmpty()) {
        ARest = APath;
        return true;
    }
    if (Dorvik::SameText(APath, ABasePath)) {
        ARest = QStringLiteral("/");
        return true;
    }
    if (APath.size() > ABasePath.size() && APath[ABasePath.size()] == u'/' &&
        Dorvik::StartsText(ABasePath, APath)) {
        ARest = APath.mid(ABasePath.size());
        return true;
    }
    ARest.clear();
    return false;
}

bool TDorvikAgent::StripBasePath(const QString& APath, QString& ARest) const {
    return TDorvikAgentPrivate::StripBasePath(BasePath(), APath, ARest);
}

TDorvikResponse TDorvikAgent::DispatchRequest(const QString& AMethod, const QString& APath,
                                              const TDorvikParams& AParams, const QString& ABody) {
    return FPrivate->DispatchRequest(AMethod, APath, AParams, ABody);
}

TDorvikResponse TDorvikAgentPrivate::DispatchRequest(const QString& AMethod, const QString& APath,
                                                     const TDorvikParams& AParams, const QString& ABody) {
    // The settings are read once into S, and every check below uses that one value.
    const TSettings S = Settings();
    QString Rest;
    if (!StripBasePath(S.BasePath, APath, Rest))
        return Dorvik::NotFoundResponse(QStringLiteral("endpoint"), APath);
    // An unknown method text leaves Method empty; for table rows it is refused with a 405 at the
    // method check.
    std::optional<TDorvikMethod> Method = Dorvik::MethodFromText(AMethod);
    if (Method == rmHead)
        Method = rmGet;

    // Custom paths bypass the endpoint table; only access and OPTIONS are checked here, and
    // HandleCustom gets the raw method text. OPTIONS is answered here only when a custom handler
    // exists; otherwise it goes on to HandleCustom without being counted.
    if (Dorvik::IsCustomPath(Rest)) {
        if (EffectiveAccess(S, arCustom) == acDenied)
            return ClosedResponse(APath);
        if (Method == rmOptions && S.HasCustomHandler)
            return Dorvik::OptionsResponse(QStringLiteral("GET,POST,PUT,DELETE"));
        if (Method != rmOptions)
            FExceptionMonitor->CountRequest();
        return HandleCustom(AMethod, Rest, AParams, ABody);
    }

    const TDorvikEndpointShape* Row = Dorvik::FindShape(Rest);
    if (!Row)
        return Dorvik::NotFoundResponse(QStringLiteral("endpoint"), APath);
    // System-area rows are reachable whatever the access setting. Other rows close when access is
    // denied and become read-only when only reading is allowed.
    const TDorvikAccess Access = EffectiveAccess(S, Row->Area);
    if (Row->Area != arSystem && Access == acDenied)
        return ClosedResponse(APath);
    // OPTIONS lists only the methods this access level permits and is not counted as a request.
    if (Method == rmOptions)
        return Dorvik::OptionsResponse(Dorvik::MethodsForAccess(*Row, Access));
    FExceptionMonitor->CountRequest();
    // Read-only access refuses a changing method before the general method check, so the message
    // names the access level rather than the method.
    if (Row->Area != arSystem && Access == acReadOnly && Dorvik::Changes(*Row, Method))
        return MethodRefused(
            Dorvik::Format(QStringLiteral("Information only: %s %s would change something."), AMethod, APath),
            Dorvik::MethodsForAccess(*Row, Access));
    if (!Method || !Row->Methods.Contains(*Method))
        return MethodRefused(Dorvik::Format(QStringLiteral("%s is not allowed on %s - allowed: %s."), AMethod,
                                            APath, Dorvik::MethodsForAccess(*Row, Access)),
                             Dorvik::MethodsForAccess(*Row, Access));
    return Route(*Row, *Method, APath, AParams, ABody);
}

TDorvikResponse TDorvikAgentPrivate::Route(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod,
                                           const QString& APath, const TDorvikParams& AParams,
                                           const QString& ABody) {
    // A row described in the endpoint table but with no handler is a 500 rather than a 404,
    // because the path itself is known.
    const TDorvikHandler Handler = Dorvik::HandlerFor(QString::fromLatin1(ARow.Path));
    if (!Handler)
        return Dorvik::ErrorResponse(
            QStringLiteral("Endpoint ") + APath +
                QStringLiteral(" is described but not dispatched - this is a bug in the "
                               "component."),
            500);
    // A ref takes the place of the name it stands in for before anything
    // reads the name.
    TDorvikParams Params = AParams;
    if (std::optional<TDorvikResponse> Refused = Dorvik::TakeRef(ARow, AMethod, Params))
        return *Refused;
    // The one check of required parameters, after routing's own refusals:
    // the handlers it serves checked it before anything else.
    if (const TDorvikParam* Missing = Dorvik::MissingParam(ARow, AMethod, Params))
        return Dorvik::ErrorResponse(
            Dorvik::Format(QStringLiteral("Parameter %s is required."), QString::fromLatin1(Missing->Name)),
            400);
    // Each handler gets a fresh copy of the agent's context for this request.
    const TDorvikContext C = FAgent.Context();
    return Handler(TDorvikCall{FAgent, C, AMethod, APath, Params, ABody});
}

TDorvikResponse Dorvik::HandlePing(const TDorvikCall& ACall) {
    // Only the reading is the main thread's; the answer is written here, so
    // that callers waiting behind this one are served sooner.
    QString Application, MainFormName;
    qsizetype FormCount = 0;
    Dorvik::RunSync([&] {
        Application = Dorvik::ProgramFileName();
        const QWidget* Main = Dorvik::MainForm(&ACall.Agent);
        MainFormName = Main ? Main->objectName() : Dorvik::QuickName(Dorvik::QuickMainForm(&ACall.Agent));
        // Widget forms and Quick forms are counted together.
        FormCount = Dorvik::Forms().size() + Dorvik::QuickForms().size();
    });
    Dorvik::TJsonAnswer Answer;
    Dorvik::TJsonWriter& Data = Answer.Data();
    Data.BeginObject();
    Data.Key("application");
    Data.String(Application);
    Data.Key("mainForm");
    Data.String(MainFormName);
    Data.Key("formCount");
    Data.Integer(FormCount);
    Data.EndObject();
    return Answer.Response(200);
}

TDorvikResponse TDorvikAgent::SafeDispatch(const QString& AMethod, const QString& APath,
                                           const TDorvikParams& AParams, const QString& ABody) {
    // Any exception from dispatch is turned into a response here instead of leaving this method.
    try {
        return DispatchRequest(AMethod, APath, AParams, ABody);
    } catch (const Dorvik::EMainThreadTimeout& E) {
        // Withdrawn, not failed: the client may ask again.
        TDorvikResponse R = Dorvik::ErrorResponse(QString::fromUtf8(E.what()), 503);
        // Seconds are rounded up, with a minimum of 1: 1500 ms gives 2 and 0 ms gives 1.
        R.RetryAfterSeconds = std::max(1, (E.Ms() + 999) / 1000);
        return R;
    } catch (...) {
        // The message is logged together with the path, and the client receives the class name and
        // message as a 500.
        const std::exception_ptr E = std::current_exception();
        const QString Message = Dorvik::ExceptionMessage(E);
        Log(QStringLiteral("Error on %s: %s"), APath, Message);
        return Dorvik::ErrorResponse(Dorvik::ExceptionClassName(E) + QStringLiteral(": ") + Message, 500);
    }
}

void TDorvikAgent::ExecuteMcp(const QString& ARequestBody, const QStringList* AHeaders, int& AResponseCode,
                              QString& AResponseBody) {
    // Each MCP call builds a new server on the agent's current context. Only the status code and
    // text of its response are passed back.
    TDorvikMcpServer Server(Context());
    const TDorvikResponse R = Server.McpHandle(ARequestBody, AHeaders);
    AResponseCode = R.StatusCode;
    AResponseBody = R.Text;
}

// Returns false with no response when the URL cannot be split or lies outside the base path.
// Otherwise it returns true with status and body filled in, error responses included. A query that
// fails to parse becomes a 400 without dispatch, and a binary answer is returned base64-encoded.
bool TDorvikAgent::Execute(TDorvikMethod AMethod, const QString& ARequestUrl, const QString& ARequestBody,
                           int& AResponseCode, QString& AResponseBody) {
    AResponseCode = 0;
    AResponseBody.clear();
    QString Path, Query, Rest;
    if (!Dorvik::SplitUrl(ARequestUrl, Path, Query))
        return false;
    if (!StripBasePath(Path, Rest))
        return false;
    TDorvikParams Params;
    QString Error;
    const TDorvikResponse R = Dorvik::ParseQuery(Query, Params, Error)
                                  ? SafeDispatch(Dorvik::MethodText(AMethod), Path, Params, ARequestBody)
                                  : Dorvik::ErrorResponse(Error, 400);
    AResponseCode = R.StatusCode;
    AResponseBody = R.Binary.isEmpty() ? R.Text : Dorvik::BytesToBase64(R.Binary);
    return true;
}
