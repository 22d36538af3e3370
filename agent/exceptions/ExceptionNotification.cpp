// The notification about a held exception: its JSON body and the one POST
// that carries it.

#include "ExceptionMonitor.h"

#include "http/HttpClient.h"

#include <QUrl>

namespace {

// Each step of the POST is bounded to 3 seconds, so a notification holds up the hold only briefly.
constexpr std::chrono::milliseconds NotifyConnectTimeout{3000};
constexpr std::chrono::milliseconds NotifyReadTimeout{3000};

// The URL as the log shows it: a password in it stays out.
QString LoggedUrl(const QUrl& AUrl, const QString& AText) {
    // The text is logged as given unless the URL carries a password.
    return AUrl.password().isEmpty() ? AText : AUrl.toString(QUrl::RemovePassword);
}

// Throws EHttpClientError when the URL is invalid, has no host, or is not plain http.
// SendNotification catches and logs it.
THttpPostRequest PostRequestFor(const QUrl& AUrl) {
    if (!AUrl.isValid() || AUrl.host().isEmpty())
        throw EHttpClientError("Not a valid URL");
    if (AUrl.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) != 0)
        throw EHttpClientError("Only plain http:// URLs are supported");
    THttpPostRequest Request;
    Request.Host = AUrl.host(QUrl::FullyEncoded).toStdString();
    // Port 80 unless the URL names one.
    Request.Port = AUrl.port(80);
    const QByteArray Target =
        AUrl.path(QUrl::FullyEncoded).toUtf8() +
        (AUrl.hasQuery() ? '?' + AUrl.query(QUrl::FullyEncoded).toUtf8() : QByteArray());
    Request.Target = Target.isEmpty() ? std::string("/") : Target.toStdString();
    Request.ContentType = "application/json; charset=utf-8";
    Request.ConnectTimeout = NotifyConnectTimeout;
    Request.ReadTimeout = NotifyReadTimeout;
    return Request;
}

} // namespace

TJson TDorvikExceptionMonitor::InfoValue(const QString& AInfo) {
    TJson Value;
    // Info that parses as JSON is embedded as JSON; anything else becomes a JSON string.
    if (Dorvik::ParseJson(Dorvik::Utf8(AInfo), Value))
        return Value;
    return Dorvik::Utf8(AInfo);
}

std::string TDorvikExceptionMonitor::NotificationBody(std::exception_ptr E, const QString& AInfo,
                                                      int ATimeout) {
    TJson Body = TJson::object();
    Body["application"] = Dorvik::Utf8(Dorvik::ProgramFileName());
    Body["exceptionClass"] = Dorvik::Utf8(Dorvik::ExceptionClassName(E));
    Body["exceptionMessage"] = Dorvik::Utf8(Dorvik::ExceptionMessage(E));
    Body["time"] =
        Dorvik::Utf8(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    Body["holdIdleTimeout"] = ATimeout;
    // A blank info leaves the "info" member out.
    if (!AInfo.trimmed().isEmpty())
        Body["info"] = InfoValue(AInfo);
    return Dorvik::JsonText(Body);
}

void TDorvikExceptionMonitor::SendNotification(const std::string& ABody) {
    const QString Text = ExceptionNotifyUrl().trimmed();
    // With no URL set, nothing is sent and nothing is logged.
    if (Text.isEmpty())
        return;
    const QUrl Url(Text, QUrl::StrictMode);
    try {
        THttpPostRequest Request = PostRequestFor(Url);
        Request.Body = ABody;
        THttpClient::Post(Request);
        Log(QStringLiteral("Exception notification sent to %s"), LoggedUrl(Url, Text));
    } catch (...) {
        const std::exception_ptr Failure = std::current_exception();
        Log(QStringLiteral("Exception notification to %s failed: %s: %s"), LoggedUrl(Url, Text),
            Dorvik::ExceptionClassName(Failure), Dorvik::ExceptionMessage(Failure));
    }
}
