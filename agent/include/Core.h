#pragma once
// The vocabulary every part of the agent speaks: methods, areas, access
// levels, the answer of a handler, the per-request context and the small
// readers and builders that go with them.

#include "Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

namespace Dorvik {
Q_NAMESPACE

enum TDorvikMethod { rmGet, rmPost, rmPut, rmDelete, rmHead, rmOptions };
Q_ENUM_NS(TDorvikMethod)

enum TDorvikArea { arSystem, arInspect, arControl, arDataset, arFiles, arDiagnostic, arLifecycle, arCustom };
Q_ENUM_NS(TDorvikArea)

// Ordered: code compares levels by value.
enum TDorvikAccess { acDenied, acReadOnly, acFull };
Q_ENUM_NS(TDorvikAccess)

enum TDorvikAuthMode { amNone, amToken, amBasic };
Q_ENUM_NS(TDorvikAuthMode)

// A set of protocols; the values are bits so that Qt can show the set.
enum TDorvikProtocol { prRest = 0x1, prMcp = 0x2 };
Q_DECLARE_FLAGS(TDorvikProtocols, TDorvikProtocol)
Q_FLAG_NS(TDorvikProtocols)

} // namespace Dorvik

Q_DECLARE_OPERATORS_FOR_FLAGS(Dorvik::TDorvikProtocols)

using Dorvik::TDorvikAccess;
using Dorvik::TDorvikArea;
using Dorvik::TDorvikAuthMode;
using Dorvik::TDorvikMethod;
using Dorvik::TDorvikProtocol;
using Dorvik::TDorvikProtocols;

constexpr int DorvikAreaCount = Dorvik::arCustom + 1;

// Raised where an operation is not valid in the object's current state.
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answer of every handler.
struct TDorvikResponse {
    int StatusCode = 0;
    QString ContentType; // empty: none
    QString Text;
    QByteArray Binary; // sent instead of Text when it holds a byte
    QString AllowedMethods;
    int RetryAfterSeconds = 0; // sent as Retry-After when above 0

    static TDorvikResponse Json(const QString& AText, int AStatus);
    static TDorvikResponse Raw(const QByteArray& ABytes, const QString& AContentType);
    static TDorvikResponse Png(const QByteArray& ABytes);
};

// The decoded query parameters in request order. Lookups ignore the case of
// the name; the first occurrence wins; an absent parameter reads as empty.
class TDorvikParams {
public:
    void Add(const QString& AName, const QString& AValue) { FItems.append({AName, AValue}); }
    QString Value(const QString& AName) const;
    bool Has(const QString& AName) const;
    int Count() const { return FItems.size(); }
    const QList<QPair<QString, QString>>& Items() const { return FItems; }
    QStringList Lines() const; // name=value

private:
    QList<QPair<QString, QString>> FItems;
};

struct TDorvikListOptions {
    QString ClassFilter;
    bool Derived = false;
    int MaxDepth = 0;
    int Limit = 0;
    bool WithProperties = false;
    bool WithPublic = false;
};

struct TDorvikExceptionEntry {
    QDateTime Time;
    QString ExceptionClass;
    QString Message;
};

struct TDorvikDialogEntry {
    QDateTime Time;
    QString FormClass;
    QString Caption;
    QString Text;
    QString Answer;
};

// Work queued for later holds this instead of the agent and does nothing
// once the agent is gone.
struct TDorvikLifeline {
    std::atomic<bool> Alive{true};
};
using TDorvikLifeRef = std::shared_ptr<TDorvikLifeline>;

// Event and callback types; the sender comes first.
using TDorvikLogEvent = std::function<void(QObject* Sender, const QString& AMessage)>;
// The lines that arrived since the last delivery, oldest first, in one call.
using TDorvikLogBatchEvent = std::function<void(QObject* Sender, const QStringList& ALines)>;
using TDorvikExceptionEvent = std::function<void(QObject* Sender, std::exception_ptr E, QString& AInfo)>;
using TDorvikCustomRequestEvent = std::function<void(
    QObject* Sender, const QString& AMethod, const QString& APath, const TDorvikParams& AParams,
    const QString& ABody, QString& AResponse, int& AStatusCode, bool& AHandled)>;
using TDorvikLogProc = std::function<void(const QString& ALine)>;
using TDorvikDispatchFunc = std::function<TDorvikResponse(
    const QString& AMethod, const QString& APath, const TDorvikParams& AParams, const QString& ABody)>;

namespace Dorvik {

QString MethodText(TDorvikMethod AMethod);
// The method a text names (trimmed, any case), or none.
std::optional<TDorvikMethod> MethodFromText(QStringView AText);

// The running program's file name, without its directory.
QString ProgramFileName();

// Replaces %s and %d in order with the arguments' text.
QString FormatText(QStringView AFormat, std::span<const QString> AArgs);
inline QString ArgText(const QString& A) {
    return A;
}
inline QString ArgText(const char* A) {
    return QString::fromUtf8(A);
}
inline QString ArgText(const std::string& A) {
    return QString::fromStdString(A);
}
template <class T>
requires std::is_integral_v<T> QString ArgText(T A) {
    return QString::number(A);
}
template <class... A> QString Format(const QString& AFormat, const A&... AArgs) {
    // No list to allocate: request lines are formatted on every request.
    const std::array<QString, sizeof...(A)> Args{ArgText(AArgs)...};
    return FormatText(AFormat, Args);
}

// Class name and message of a thrown object; the class is the demangled
// dynamic type, "(unknown exception)" for objects that are no std::exception.
QString ExceptionClassName(std::exception_ptr E);
QString ExceptionMessage(std::exception_ptr E);

} // namespace Dorvik

// A fresh copy of the configuration for one request, with the callbacks the
// handlers need.
struct TDorvikContext {
    QObject* Sender = nullptr;
    std::array<TDorvikAccess, DorvikAreaCount> Access{};
    int MaxItems = 0;
    int MaxDatasetRows = 0;
    int MaxFileBytes = 0;
    QString FileRoot;
    QString BaseUrl;
    QString BasePath;
    TDorvikAuthMode AuthMode = Dorvik::amNone;
    TDorvikProtocols Protocols;
    bool LogRequests = false;
    bool HasCustomHandler = false;
    TDorvikLogProc OnLog;
    TDorvikDispatchFunc OnDispatch;
    std::function<void()> OnRequest;
    std::function<bool()> IsStopping;

    bool Stopping() const { return IsStopping && IsStopping(); }
    TDorvikAccess EffectiveAccess(TDorvikArea AArea) const { return Access[AArea]; }
    int ItemLimit(const TDorvikParams* AParams) const;
    TDorvikListOptions ListOptions(const TDorvikParams& AParams) const;
    void Log(const QString& AMessage) const;
    template <class... A> void Log(const QString& AFormat, const A&... AArgs) const {
        Log(Dorvik::Format(AFormat, AArgs...));
    }
    TDorvikResponse Dispatch(const QString& AMethod, const QString& APath, const TDorvikParams& AParams,
                             const QString& ABody) const;
    void CountRequest() const;
    // Answers an exception caught by a handler; with onerror=raise (and
    // AMayReraise, on the main thread) also hands it to the application's
    // handler for unhandled exceptions.
    TDorvikResponse ExceptionResponse(std::exception_ptr E, const QString& AContext, int AStatus,
                                      const TDorvikParams* AParams, bool AMayReraise) const;
};

namespace Dorvik {

// The JSON envelope and the usual answers.
std::string OkJson();
std::string OkJson(const TJson& AData);
std::string ErrorJson(const QString& AMessage);
std::string ErrorJson(const QString& AMessage, const TJson& AData);
TDorvikResponse OkResponse(TJson& AData, int AStatus = 200);
TDorvikResponse ErrorResponse(const QString& AMessage, int AStatus);
TDorvikResponse NotFoundResponse(const QString& AWhat, const QString& AName);
TDorvikResponse ConflictResponse(const QString& A, const QString& B, const QString& C);
QString WithOptions(const QString& AMethods);
TDorvikResponse OptionsResponse(const QString& AMethods);

// Parameter readers.
bool TryParseBool(const QString& AText, bool& AValue);
bool ParamFlag(const TDorvikParams* AParams, const QString& AName);
int ParamMax(const TDorvikParams* AParams, int ACap);

// Trims blanks and control characters from both ends.
QString TrimText(const QString& AText);

// Comparisons that ignore the case of ASCII letters only.
bool SameText(QStringView A, QStringView B);
bool StartsText(QStringView APrefix, QStringView AText);

bool IsBase64Text(const QString& AText);
QString BytesToBase64(const QByteArray& ABytes);

} // namespace Dorvik
