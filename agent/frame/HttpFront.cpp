// The HTTP front: what happens between a request's arrival on a connection
// thread and the bytes of its answer, routing aside.

#include "AgentPrivate.h"
#include "http/HttpServer.h"

#include "Encoding.h"
#include "EventStream.h"
#include "EventsEndpoint.h"
#include "MainThreadLimit.h"
#include "McpServer.h"
#include "RequestRules.h"
#include "UrlCodec.h"

#include <QElapsedTimer>

#include <chrono>

namespace {

const char* const JsonContentType = "application/json; charset=utf-8";
const char* const AllowHeaders = "Authorization, Content-Type, MCP-Protocol-Version, Mcp-Method, Mcp-Name";
// Put into a missing Host header by HeadersAvailable, so HandleCommand can tell an absent Host
// from any real one.
const char* const NoHost = "(none)";

// An absent header and an empty one both give an empty text.
QString HeaderValue(const THttpHeaders& AHeaders, const char* AName) {
    const auto It = AHeaders.find(AName);
    return It == AHeaders.end() ? QString() : QString::fromStdString(std::string(It->value()));
}

// Lets the client read a refusal instead of seeing its upload reset.
void DrainAndClose(THttpConnection& AConnection) {
    try {
        AConnection.ShutdownSend();
        const auto Start = std::chrono::steady_clock::now();
        long long Read = 0;
        while (std::chrono::steady_clock::now() - Start < std::chrono::milliseconds(2000) && Read < 8388608) {
            const long long N = AConnection.DiscardIncoming(50, 8388608 - Read);
            if (N < 0)
                break;
            Read += N;
        }
    } catch (...) {
    }
}

// The body as text: the 8-bit code page when the request names another
// charset than UTF-8, else strict UTF-8.
bool ReadBody(const THttpRequestInfo& ARequest, QString& ABody, QString& AError) {
    const QByteArray Bytes = QByteArray::fromStdString(ARequest.Body);
    const QString CharSet = QString::fromStdString(ARequest.CharSet).trimmed();
    if (!CharSet.isEmpty() && !Dorvik::SameText(CharSet, u"utf-8") && !Dorvik::SameText(CharSet, u"utf8")) {
        ABody = Dorvik::DecodeAnsi(Bytes);
        return true;
    }
    return Dorvik::DecodeUtf8Strict(Bytes, ABody, &AError);
}

} // namespace

// These statics hand the same checks the server uses to the application.
bool TDorvikAgent::HostAccepted(const QString& AHost, const QString& ABindAddress,
                                const QString& AAllowHost) {
    return Dorvik::HostAccepted(AHost, ABindAddress, AAllowHost);
}

bool TDorvikAgent::OriginAccepted(const QString& AOrigin, const QString& AAllowOrigin) {
    return Dorvik::OriginAccepted(AOrigin, AAllowOrigin);
}

QString TDorvikAgent::BearerToken(const QString& AAuthorizationHeader) {
    return Dorvik::BearerToken(AAuthorizationHeader);
}

bool TDorvikAgent::CredentialsAccepted(TDorvikAuthMode AMode, const QString& AExpectedToken,
                                       const QString& AExpectedUser, const QString& AExpectedPassword,
                                       const QString& AGivenToken, const QString& AGivenUser,
                                       const QString& AGivenPassword) {
    return Dorvik::CredentialsAccepted(AMode, AExpectedToken, AExpectedUser, AExpectedPassword, AGivenToken,
                                       AGivenUser, AGivenPassword);
}

// Zero means no limit. MaxFileBytes 10485760 gives 2 * 10485760 + 1048576 = 22020096 bytes.
long long TDorvikAgentPrivate::BodyLimit() const {
    const long long MaxFile = Read(&TSettings::MaxFileBytes);
    return MaxFile <= 0 ? 0 : 2 * MaxFile + 1048576;
}

// Returns true when the headers are refused, with status and message filled; the checks run in
// this order and the first that fails wins. Without a body limit, chunked bodies and any
// Content-Length pass, and an unreadable Content-Length is not checked here.
bool TDorvikAgentPrivate::CheckHeaders(const THttpHeaders& AHeaders, int& AStatus, QString& AMessage) const {
    const QString TE = HeaderValue(AHeaders, "Transfer-Encoding").trimmed();
    const QString EX = HeaderValue(AHeaders, "Expect").trimmed();
    const long long L = BodyLimit();
    // A substring test: gzip, chunked counts as chunked and passes the first check.
    const bool Chunked = TE.contains(QStringLiteral("chunked"), Qt::CaseInsensitive);
    if (!TE.isEmpty() && !Dorvik::SameText(TE, u"identity") && !Chunked) {
        AStatus = 400;
        AMessage = Dorvik::Format(
            QStringLiteral(
                "Transfer-Encoding %s is not taken - send the body as it is, with Content-Length."),
            TE);
        return true;
    }
    if (!EX.isEmpty() && !Dorvik::SameText(EX, u"100-continue")) {
        AStatus = 417;
        AMessage = Dorvik::Format(
            QStringLiteral("Expect: %s cannot be met - 100-continue is the one this server knows."), EX);
        return true;
    }
    if (L > 0 && Chunked) {
        AStatus = 411;
        AMessage = QStringLiteral("A body has to come with Content-Length - chunked is not taken.");
        return true;
    }
    bool Readable = false;
    const long long Length = HeaderValue(AHeaders, "Content-Length").trimmed().toLongLong(&Readable);
    if (L > 0 && Readable && Length > L) {
        AStatus = 413;
        AMessage =
            Dorvik::Format(QStringLiteral("The body is larger than %d bytes, more than any request here can "
                                          "use (twice MaxFileBytes and a megabyte)."),
                           L);
        return true;
    }
    return false;
}

bool TDorvikAgentPrivate::HeadersAvailable(THttpConnection& AConnection, THttpHeaders& AHeaders) {
    Q_UNUSED(AConnection);
    // Marks a missing or blank Host with NoHost so HandleCommand can refuse an HTTP/1.1 request
    // without one.
    if (HeaderValue(AHeaders, "Host").trimmed().isEmpty())
        AHeaders.set(boost::beast::http::field::host, NoHost);
    int Status = 0;
    QString Message;
    // False when CheckHeaders refuses the request.
    return !CheckHeaders(AHeaders, Status, Message);
}

// Answers a refused request itself: CheckHeaders is run again for the status, the answer is
// written raw with Connection: close, then the rest of the upload is drained and
// EHttpConnectionClosed ends the connection. If the headers now pass, only the generic 400 goes
// back through the out parameters.
void TDorvikAgentPrivate::HeadersBlocked(THttpConnection& AConnection, const THttpHeaders& AHeaders,
                                         int& AStatus, std::string& AText, std::string& AContent) {
    int Status = 0;
    QString Message;
    if (!CheckHeaders(AHeaders, Status, Message)) {
        AStatus = 400;
        AText.clear();
        AContent = Dorvik::ErrorJson(QStringLiteral("The request was refused on its headers."));
        return;
    }
    const std::string Body = Dorvik::ErrorJson(Message);
    const QString AllowOriginValue = Read(&TSettings::AllowOrigin);
    std::string Answer = Dorvik::Utf8(
        Dorvik::Format(QStringLiteral("HTTP/1.1 %d %s\r\n"), Status, Dorvik::ReasonPhrase(Status)));
    Answer += "Content-Type: application/json; charset=utf-8\r\n";
    Answer += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
    if (!AllowOriginValue.isEmpty())
        Answer += "Access-Control-Allow-Origin: " + Dorvik::Utf8(AllowOriginValue) + "\r\n";
    Answer += "Connection: close\r\n\r\n";
    Answer += Body;
    try {
        // A failed write is ignored; the log and the close still follow.
        AConnection.WriteRaw(Answer);
    } catch (...) {
    }
    Log(QStringLiteral("REFUSED on its headers: %d %s"), Status, Message);
    DrainAndClose(AConnection);
    throw EHttpConnectionClosed("Refused on its headers.");
}

void TDorvikAgentPrivate::ParseAuthentication(const std::string& AScheme, const std::string& AData,
                                              std::string& AUser, std::string& APassword, bool& AHandled) {
    Q_UNUSED(AData);
    Q_UNUSED(AUser);
    Q_UNUSED(APassword);
    // Basic is decoded by the server; any other scheme (Bearer) is ours.
    AHandled = !Dorvik::SameText(QString::fromStdString(AScheme), u"Basic");
}

// Fills the answer with a JSON error and no binary content, and logs the request with the peer and
// ALogSuffix.
void TDorvikAgentPrivate::Reject(const THttpRequestInfo& ARequest, THttpResponseInfo& AResponse,
                                 const QString& APeer, int AStatus, const QString& AMessage,
                                 const QString& ALogSuffix) {
    AResponse.StatusCode = AStatus;
    AResponse.ContentType = JsonContentType;
    AResponse.ContentText = Dorvik::ErrorJson(AMessage);
    AResponse.ContentBytes.clear();
    AResponse.HasBody = true;
    Log(QStringLiteral("REJECTED %s %s from %s%s"), QString::fromStdString(ARequest.Command),
        QString::fromStdString(ARequest.Document), APeer, ALogSuffix);
}

// A Bearer token from the header wins over a token query parameter. The server's decoded user and
// password are used, except in amBasic mode, where they are read from the header again.
bool TDorvikAgentPrivate::Authorized(const TSettings& ASettings, const THttpRequestInfo& ARequest,
                                     const TDorvikParams& AParams) const {
    const QString Authorization = HeaderValue(ARequest.Headers, "Authorization");
    QString Token = Dorvik::BearerToken(Authorization);
    if (Token.isEmpty())
        Token = AParams.Value(QStringLiteral("token"));
    QString User = QString::fromStdString(ARequest.AuthUsername);
    QString Password = QString::fromStdString(ARequest.AuthPassword);
    if (ASettings.AuthMode == amBasic)
        Dorvik::ParseBasicCredentials(Authorization, User, Password);
    return Dorvik::CredentialsAccepted(ASettings.AuthMode, ASettings.AuthToken, ASettings.AuthUser,
                                       ASettings.AuthPassword, Token, User, Password);
}

// A new MCP server over the agent's context for each request.
TDorvikResponse TDorvikAgentPrivate::HandleMcp(const QString& AMethod, const QStringList& AHeaders,
                                               const QString& ABody) {
    TDorvikMcpServer Server(FAgent.Context());
    return Server.McpTransport(AMethod, &AHeaders, ABody);
}

// The order matters: CORS headers, query parsing, Host, Origin, authorization, body decoding, then
// dispatch to MCP, event stream or REST routing, logging and writing. The access checks answer at
// once; a query or body error is held until they pass.
void TDorvikAgentPrivate::HandleCommand(THttpConnection& AConnection, THttpRequestInfo& ARequest,
                                        THttpResponseInfo& AResponse) {
    QElapsedTimer Stopwatch;
    Stopwatch.start();
    const std::string PeerIP = AConnection.PeerIP();
    const QString Peer = PeerIP.empty() ? QStringLiteral("?") : QString::fromStdString(PeerIP);
    const TSettings S = Settings();
    // Held for the whole call, with the timeout from this request's copy of the settings.
    const Dorvik::TMainThreadLimit MainThreadLimit(S.MainThreadTimeout);
    const QString Method = QString::fromStdString(ARequest.Command);
    const QString Path = QString::fromStdString(ARequest.Document);
    const QString RawQuery = QString::fromStdString(ARequest.QueryParams);

    // CORS headers go on every answer, refusals included, when AllowOrigin is set.
    if (!S.AllowOrigin.isEmpty()) {
        AResponse.CustomHeaders.set("Access-Control-Allow-Origin", Dorvik::Utf8(S.AllowOrigin));
        AResponse.CustomHeaders.set("Access-Control-Allow-Headers", AllowHeaders);
    }
    // OPTIONS skips authorization only when AllowOrigin is set.
    const bool Preflight = Dorvik::SameText(Method, u"OPTIONS") && !S.AllowOrigin.isEmpty();

    TDorvikParams Params;
    QString Error;
    Dorvik::ParseQuery(RawQuery, Params, Error);

    QString Rest;
    // MCP only when that protocol is on and the path below BasePath is /mcp in any case.
    const bool Mcp = S.Protocols.testFlag(prMcp) && StripBasePath(S.BasePath, Path, Rest) &&
                     Dorvik::SameText(Rest, u"/mcp");

    QString Host = HeaderValue(ARequest.Headers, "Host");
    if (Host == QLatin1String(NoHost)) {
        // Version 11 and above is HTTP/1.1 or later, which needs a Host; an older request goes on
        // with an empty host.
        if (ARequest.Version >= 11) {
            Reject(ARequest, AResponse, Peer, 400, QStringLiteral("An HTTP/1.1 request needs a Host header."),
                   QStringLiteral(": no host"));
            return;
        }
        Host.clear();
    }
    if (!Dorvik::HostAccepted(Host, S.BindAddress, S.AllowHost)) {
        Reject(ARequest, AResponse, Peer, 403,
               Dorvik::Format(
                   QStringLiteral("Host %s is not a name this interface answers to - set AllowHost for a "
                                  "name of your own, a TLS tunnel for instance."),
                   Host),
               QStringLiteral(": host ") + Host);
        return;
    }
    const QString Origin = HeaderValue(ARequest.Headers, "Origin");
    // Passes when AllowOrigin admits the origin or it matches the host being served.
    if (!Dorvik::OriginAccepted(Origin, S.AllowOrigin) &&
        !Dorvik::SameOriginAccepted(Origin, Host, S.BindAddress, S.AllowHost)) {
        Reject(ARequest, AResponse, Peer, 403,
               Dorvik::Format(
                   QStringLiteral("Origin %s is not allowed on %s - set AllowOrigin to let a browser tool "
                                  "in."),
                   Origin, Path),
               QStringLiteral(": origin ") + Origin);
        return;
    }
    if (!Preflight && !Authorized(S, ARequest, Params)) {
        Reject(ARequest, AResponse, Peer, 401, QStringLiteral("Not authorized."), QString());
        // Only amBasic asks the browser for a login.
        if (S.AuthMode == amBasic)
            AResponse.CustomHeaders.set("WWW-Authenticate", "Basic realm=\"DorvikAgent\"");
        return;
    }

    QString Body;
    // The body is decoded only when the query parsed, so the first error is the one reported.
    if (Error.isEmpty()) {
        QString DecodeError;
        if (!ReadBody(ARequest, Body, DecodeError)) {
            const QString CharSet = QString::fromStdString(ARequest.CharSet).trimmed();
            Error = QStringLiteral("The body is not valid ") +
                    (CharSet.isEmpty() ? QStringLiteral("UTF-8") : CharSet) + QStringLiteral(": ") +
                    DecodeError;
        }
    }

    TDorvikResponse R;
    // Under /mcp a query or body error is answered in MCP's parse error form, elsewhere as 400.
    if (!Error.isEmpty() && Mcp) {
        R = Dorvik::McpParseErrorResponse(Error);
    } else if (!Error.isEmpty()) {
        R = Dorvik::ErrorResponse(Error, 400);
    } else if (Mcp) {
        QStringList McpHeaders;
        // Only the MCP headers that are present are passed, each as Name=value.
        for (const char* Name : {"MCP-Protocol-Version", "Mcp-Method", "Mcp-Name"}) {
            const QString Value = HeaderValue(ARequest.Headers, Name);
            if (!Value.isEmpty())
                McpHeaders << QString::fromLatin1(Name) + u'=' + Value;
        }
        R = HandleMcp(Method, McpHeaders, Body);
    } else if (S.Protocols.testFlag(prRest)) {
        // An event stream request returns through an exception; when ServeEventStream declines,
        // the request is dispatched as usual, with all its parameters.
        if (!ServeEventStream(AConnection, ARequest, S, Path, Params, Peer, R))
            R = FAgent.SafeDispatch(Method, Path, Params, Body);
    } else {
        // With neither protocol every path answers 404.
        R = Dorvik::NotFoundResponse(QStringLiteral("endpoint"), Path);
    }

    if (S.LogRequests) {
        try {
            // The query is logged through MaskedQuery, and a failing log line does not stop the
            // answer.
            Log(QStringLiteral("%s %s%s%s from %s -> %d (%d ms)"), Method, Path,
                RawQuery.isEmpty() ? QString() : QStringLiteral("?"), Dorvik::MaskedQuery(RawQuery), Peer,
                R.StatusCode, Stopwatch.elapsed());
        } catch (...) {
        }
    }
    WriteResponse(AResponse, R, S.AllowOrigin);
}

// Serves GET /events below BasePath as a stream when the client asks for one. The same request
// without its wait parameter is dispatched first so access and parameter checks apply; anything
// but 200 returns false. The stream runs until StreamEvents returns, with FAgent.Stopping() as its
// stop signal, and then throws so no further answer is written.
bool TDorvikAgentPrivate::ServeEventStream(THttpConnection& AConnection, const THttpRequestInfo& ARequest,
                                           const TSettings& ASettings, const QString& APath,
                                           const TDorvikParams& AParams, const QString& APeer,
                                           TDorvikResponse& AResponse) {
    QString Rest;
    if (!Dorvik::WantsEventStream(ARequest.Headers) ||
        !Dorvik::SameText(QString::fromStdString(ARequest.Command), u"GET") ||
        !StripBasePath(ASettings.BasePath, APath, Rest) || !Dorvik::SameText(Rest, u"/events"))
        return false;
    // The checks of a plain request without its wait: access, parameters.
    TDorvikParams Check;
    for (const auto& [Name, Value] : AParams.Items())
        if (!Dorvik::SameText(Name, u"wait"))
            Check.Add(Name, Value);
    AResponse = FAgent.SafeDispatch(QStringLiteral("GET"), APath, Check, QString());
    if (AResponse.StatusCode != 200)
        return false;
    // Starts after the since parameter, or 0 without one.
    quint64 Since = Dorvik::SinceParam(AParams).value_or(0);
    // A client that reconnects says where it was.
    bool Ok = false;
    const quint64 LastId = HeaderValue(ARequest.Headers, "Last-Event-ID").trimmed().toULongLong(&Ok, 10);
    // Last-Event-ID wins when it parses as a decimal number: 42 gives 42, abc keeps since.
    if (Ok)
        Since = LastId;
    if (ASettings.LogRequests)
        Log(QStringLiteral("GET %s as an event stream from %s, after event %d"), APath, APeer, qint64(Since));
    std::string Extra;
    if (!ASettings.AllowOrigin.isEmpty())
        Extra = "Access-Control-Allow-Origin: " + Dorvik::Utf8(ASettings.AllowOrigin) + "\r\n";
    Dorvik::StreamEvents(AConnection, Since, Extra, [this] { return FAgent.Stopping(); });
    throw EHttpConnectionClosed("The event stream ended.");
}

// Copies status and type, adds Allow (and its CORS twin when AllowOrigin is set) and a positive
// Retry-After. Binary content wins over text; an empty 204 or 304 has no body, and another empty
// answer without a type is marked as plain text.
void TDorvikAgentPrivate::WriteResponse(THttpResponseInfo& AResponse, const TDorvikResponse& R,
                                        const QString& AAllowOrigin) {
    AResponse.StatusCode = R.StatusCode;
    AResponse.ContentType = Dorvik::Utf8(R.ContentType);
    if (!R.AllowedMethods.isEmpty()) {
        AResponse.CustomHeaders.set("Allow", Dorvik::Utf8(R.AllowedMethods));
        if (!AAllowOrigin.isEmpty())
            AResponse.CustomHeaders.set("Access-Control-Allow-Methods", Dorvik::Utf8(R.AllowedMethods));
    }
    if (R.RetryAfterSeconds > 0)
        AResponse.CustomHeaders.set("Retry-After", std::to_string(R.RetryAfterSeconds));
    AResponse.HasBody = true;
    AResponse.ContentBytes.clear();
    AResponse.ContentText.clear();
    if (!R.Binary.isEmpty()) {
        AResponse.ContentBytes = R.Binary.toStdString();
    } else if (!R.Text.isEmpty()) {
        AResponse.ContentText = Dorvik::Utf8(R.Text);
    } else if (R.StatusCode == 204 || R.StatusCode == 304) {
        AResponse.HasBody = false;
    } else if (R.ContentType.isEmpty()) {
        AResponse.ContentType = "text/plain; charset=utf-8";
    }
}

// Logs the exception's class and message and answers with a generic 500 that reveals neither.
void TDorvikAgentPrivate::CommandError(THttpConnection& AConnection, THttpRequestInfo& ARequest,
                                       THttpResponseInfo& AResponse, std::exception_ptr E) {
    Q_UNUSED(AConnection);
    Log(QStringLiteral("Error on %s %s: %s: %s"), QString::fromStdString(ARequest.Command),
        QString::fromStdString(ARequest.Document), Dorvik::ExceptionClassName(E),
        Dorvik::ExceptionMessage(E));
    AResponse.StatusCode = 500;
    AResponse.ContentType = JsonContentType;
    AResponse.ContentText = Dorvik::ErrorJson(
        QStringLiteral("Internal error while answering - the log of the application says more."));
    AResponse.ContentBytes.clear();
    AResponse.HasBody = true;
}
