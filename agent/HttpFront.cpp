// The HTTP front: what happens between a request's arrival on a connection
// thread and the bytes of its answer, routing aside.

#include "DorvikAgent.h"

#include "HttpFront.h"
#include "UrlCodec.h"

#include <QElapsedTimer>

namespace Dorvik {

// Splits the query on '&' and, in each piece that has a '=', decodes the name before it, cuts the
// decoded name at its own first '=', trims it and compares it with SameText against "token". A
// matching piece keeps its name as sent and gets "***" as its value, so "token=abc&x=1" becomes
// "token=***&x=1". All other pieces are joined back unchanged.
QString MaskedQuery(const QString& AQuery) {
    QStringList Pieces = AQuery.split(u'&');
    for (QString& Piece : Pieces) {
        const qsizetype Eq = Piece.indexOf(u'=');
        // A piece with no '=' has no value to hide.
        if (Eq < 0)
            continue;
        QString Name;
        // The name is compared in decoded form, so an escaped spelling of the name is still
        // matched.
        UrlDecode(Piece.left(Eq), true, Name);
        const qsizetype NameEq = Name.indexOf(u'=');
        if (NameEq >= 0)
            Name.truncate(NameEq);
        if (SameText(Name.trimmed(), u"token"))
            Piece = Piece.left(Eq + 1) + QStringLiteral("***");
    }
    return Pieces.join(u'&');
}

} // namespace Dorvik

// Every request passes the header stage, because this always returns true.
bool TDorvikAgent::HeadersAvailable(THttpConnection& AConnection, THttpHeaders& AHeaders) {
    Q_UNUSED(AConnection);
    Q_UNUSED(AHeaders);
    return true;
}

void TDorvikAgent::HeadersBlocked(THttpConnection& AConnection, const THttpHeaders& AHeaders, int& AStatus,
                                  std::string& AText, std::string& AContent) {
    Q_UNUSED(AConnection);
    Q_UNUSED(AHeaders);
    // Any refusal on headers becomes 400 with a JSON error body, and the status text is cleared.
    AStatus = 400;
    AText.clear();
    AContent = Dorvik::ErrorJson(QStringLiteral("The request was refused on its headers."));
}

void TDorvikAgent::ParseAuthentication(const std::string& AScheme, const std::string& AData,
                                       std::string& AUser, std::string& APassword, bool& AHandled) {
    Q_UNUSED(AData);
    Q_UNUSED(AUser);
    Q_UNUSED(APassword);
    // Basic is decoded by the server; any other scheme (Bearer) is ours.
    AHandled = !Dorvik::SameText(QString::fromStdString(AScheme), u"Basic");
}

// Parses the query, then checks that the body is UTF-8, then dispatches. The first error found
// becomes a 400, and a disabled REST protocol becomes a not-found answer. The request is logged
// with its token masked before the response is written.
void TDorvikAgent::HandleCommand(THttpConnection& AConnection, THttpRequestInfo& ARequest,
                                 THttpResponseInfo& AResponse) {
    // The timer is started first, so the logged milliseconds include parsing and dispatch.
    QElapsedTimer Stopwatch;
    Stopwatch.start();
    const std::string PeerIP = AConnection.PeerIP();
    const QString Peer = PeerIP.empty() ? QStringLiteral("?") : QString::fromStdString(PeerIP);
    // A local copy, so the protocol test, the logging switch and the allowed origin all come from
    // one reading of the settings.
    const TSettings S = Settings();
    const QString Method = QString::fromStdString(ARequest.Command);
    const QString Path = QString::fromStdString(ARequest.Document);
    const QString RawQuery = QString::fromStdString(ARequest.QueryParams);

    TDorvikParams Params;
    QString Error;
    Dorvik::ParseQuery(RawQuery, Params, Error);
    QString Body;
    // The body is decoded only when the query parsed cleanly, so a query error is the one
    // reported.
    if (Error.isEmpty() && !Dorvik::DecodeUtf8Strict(QByteArray::fromStdString(ARequest.Body), Body))
        Error = QStringLiteral("The body is not valid UTF-8: invalid byte sequence.");

    TDorvikResponse R;
    if (!Error.isEmpty())
        R = Dorvik::ErrorResponse(Error, 400);
    else if (S.Protocols.testFlag(prRest))
        R = SafeDispatch(Method, Path, Params, Body);
    else
        R = Dorvik::NotFoundResponse(QStringLiteral("endpoint"), Path);

    if (S.LogRequests) {
        // A failure while logging is swallowed, so the answer is still written.
        try {
            Log(QStringLiteral("%s %s%s%s from %s -> %d (%d ms)"), Method, Path,
                RawQuery.isEmpty() ? QString() : QStringLiteral("?"), Dorvik::MaskedQuery(RawQuery), Peer,
                R.StatusCode, Stopwatch.elapsed());
        } catch (...) {
        }
    }
    WriteResponse(AResponse, R, S.AllowOrigin);
}

// Binary content wins over text. With neither, 204 and 304 are sent without a body, and any other
// status gets an empty body typed text/plain when the response named no type.
void TDorvikAgent::WriteResponse(THttpResponseInfo& AResponse, const TDorvikResponse& R,
                                 const QString& AAllowOrigin) {
    AResponse.StatusCode = R.StatusCode;
    AResponse.ContentType = Dorvik::Utf8(R.ContentType);
    if (!R.AllowedMethods.isEmpty()) {
        AResponse.CustomHeaders.set("Allow", Dorvik::Utf8(R.AllowedMethods));
        // The method list goes into Allow every time, but into the CORS header only when an
        // allowed origin is configured.
        if (!AAllowOrigin.isEmpty())
            AResponse.CustomHeaders.set("Access-Control-Allow-Methods", Dorvik::Utf8(R.AllowedMethods));
    }
    AResponse.HasBody = true;
    // Both buffers are cleared, so only one of them carries content.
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

// Logs the exception's class and message, but the 500 body holds only a generic JSON message, so
// no exception text reaches the client.
void TDorvikAgent::CommandError(THttpConnection& AConnection, THttpRequestInfo& ARequest,
                                THttpResponseInfo& AResponse, std::exception_ptr E) {
    Q_UNUSED(AConnection);
    Log(QStringLiteral("Error on %s %s: %s: %s"), QString::fromStdString(ARequest.Command),
        QString::fromStdString(ARequest.Document), Dorvik::ExceptionClassName(E),
        Dorvik::ExceptionMessage(E));
    AResponse.StatusCode = 500;
    AResponse.ContentType = "application/json; charset=utf-8";
    AResponse.ContentText = Dorvik::ErrorJson(
        QStringLiteral("Internal error while answering - the log of the application says more."));
    AResponse.HasBody = true;
}
