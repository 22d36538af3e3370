/*
 * Holds the plumbing the endpoints share: building TDorvikResponse values, reading TDorvikParams,
 * forwarding TDorvikContext calls to its callbacks, and small text helpers. Answers are JSON
 * objects shaped {"ok":true,...} or {"ok":false,"error":...}. They are built as UTF-8 std::string
 * and passed through FromAscii before TDorvikResponse::Json wraps them with a status. Names are
 * compared with SameText, which folds only ASCII letters, so parameter names, methods and flags
 * match without case. ExceptionResponse turns an exception into such an answer, and when the
 * request asks, it also passes the exception to the installed handler.
 */
#include "Core.h"

#include "DorvikApplication.h"
#include "JsonWriter.h"
#include "RefName.h"

#include <QCoreApplication>

#include <cxxabi.h>

#include <typeinfo>

// A JSON response carries its text in Text. Raw and Png carry bytes in Binary instead and always
// use status 200.
TDorvikResponse TDorvikResponse::Json(const QString& AText, int AStatus) {
    TDorvikResponse R;
    R.StatusCode = AStatus;
    R.ContentType = QStringLiteral("application/json; charset=utf-8");
    R.Text = AText;
    return R;
}

TDorvikResponse TDorvikResponse::Raw(const QByteArray& ABytes, const QString& AContentType) {
    TDorvikResponse R;
    R.StatusCode = 200;
    R.ContentType = AContentType;
    R.Binary = ABytes;
    return R;
}

TDorvikResponse TDorvikResponse::Png(const QByteArray& ABytes) {
    return Raw(ABytes, QStringLiteral("image/png"));
}

// The first item whose name matches without ASCII case wins, so a repeated parameter yields its
// first value. A missing parameter yields an empty string, the same as one given empty.
QString TDorvikParams::Value(const QString& AName) const {
    for (const auto& Item : FItems)
        if (Dorvik::SameText(Item.first, AName))
            return Item.second;
    return {};
}

bool TDorvikParams::Has(const QString& AName) const {
    for (const auto& Item : FItems)
        if (Dorvik::SameText(Item.first, AName))
            return true;
    return false;
}

// Keeps every item, duplicates included, in the order received.
QStringList TDorvikParams::Lines() const {
    QStringList Result;
    for (const auto& Item : FItems)
        Result.append(Item.first + u'=' + Item.second);
    return Result;
}

int TDorvikContext::ItemLimit(const TDorvikParams* AParams) const {
    return Dorvik::ParamMax(AParams, MaxItems);
}

TDorvikListOptions TDorvikContext::ListOptions(const TDorvikParams& AParams) const {
    TDorvikListOptions Result;
    Result.ClassFilter = AParams.Value(QStringLiteral("class")).trimmed();
    Result.Derived = Dorvik::ParamFlag(&AParams, QStringLiteral("derived"));
    Result.Limit = ItemLimit(&AParams);
    return Result;
}

void TDorvikContext::Log(const QString& AMessage) const {
    if (OnLog)
        OnLog(AMessage);
}

TDorvikResponse TDorvikContext::Dispatch(const QString& AMethod, const QString& APath,
                                         const TDorvikParams& AParams, const QString& ABody) const {
    return OnDispatch(AMethod, APath, AParams, ABody);
}

void TDorvikContext::CountRequest() const {
    if (OnRequest)
        OnRequest();
}

TDorvikResponse TDorvikContext::ExceptionResponse(std::exception_ptr E, const QString& AContext, int AStatus,
                                                  const TDorvikParams* AParams, bool AMayReraise) const {
    const QString ClassName = Dorvik::ExceptionClassName(E);
    const QString Message = Dorvik::ExceptionMessage(E);
    Log(QStringLiteral("%s: %s: %s"), AContext, ClassName, Message);
    TJson Answer = TJson::object();
    Answer["ok"] = false;
    Answer["error"] = Dorvik::Utf8(AContext + QStringLiteral(": ") + Message);
    Answer["exceptionClass"] = Dorvik::Utf8(ClassName);
    Answer["exceptionMessage"] = Dorvik::Utf8(Message);
    // The exception goes to the handler only when the caller allows it and the request says
    // onerror=raise (trimmed, any case). The JSON answer is returned either way, once the handler
    // has returned.
    if (AMayReraise && AParams &&
        Dorvik::SameText(AParams->Value(QStringLiteral("onerror")).trimmed(), u"raise"))
        Dorvik::HandleException(Sender, E);
    return TDorvikResponse::Json(Dorvik::FromAscii(Dorvik::JsonText(Answer)), AStatus);
}

namespace Dorvik {

namespace {
// In the order of TDorvikMethod.
const char* const MethodTexts[] = {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS"};
} // namespace

// Indexes MethodTexts by the enumerator's value, which is why that array must follow
// TDorvikMethod's order.
QString MethodText(TDorvikMethod AMethod) {
    return QString::fromLatin1(MethodTexts[AMethod]);
}

// The text is trimmed and upper-cased first, so " post " gives the method at index 1. Unknown text
// gives nullopt.
std::optional<TDorvikMethod> MethodFromText(QStringView AText) {
    const QString Text = AText.trimmed().toString().toUpper();
    for (std::size_t I = 0; I < std::size(MethodTexts); ++I)
        if (Text == QLatin1StringView(MethodTexts[I]))
            return static_cast<TDorvikMethod>(I);
    return std::nullopt;
}

QString ProgramFileName() {
    // Asked on every ping: the path is absolute and clean, its last part is
    // the name.
    const QString Path = QCoreApplication::applicationFilePath();
    // Without a slash, lastIndexOf returns -1 and the whole path is returned.
    return Path.sliced(Path.lastIndexOf(u'/') + 1);
}

// Replaces each %s or %d, left to right, with the next argument; %d is not checked to be a number.
// Once the arguments run out, the remaining placeholders are copied as they are, and surplus
// arguments are ignored. For example, "%s: %d" with {"a","5"} gives "a: 5".
QString FormatText(QStringView AFormat, std::span<const QString> AArgs) {
    // Format length plus all argument lengths is an upper bound, because the two characters of
    // each placeholder are dropped.
    qsizetype Size = AFormat.size();
    for (const QString& Arg : AArgs)
        Size += Arg.size();
    QString Result;
    Result.reserve(Size);
    // The text between placeholders is copied in runs: request lines are
    // formatted on every request.
    qsizetype RunStart = 0;
    std::size_t Next = 0;
    // I + 1 < size keeps AFormat[I + 1] in range, so a % as the last character is copied
    // literally.
    for (qsizetype I = 0; I + 1 < AFormat.size() && Next < AArgs.size(); ++I) {
        if (AFormat[I] != u'%' || (AFormat[I + 1] != u's' && AFormat[I + 1] != u'd'))
            continue;
        Result.append(AFormat.sliced(RunStart, I - RunStart));
        Result.append(AArgs[Next++]);
        RunStart = I + 2;
        // Steps over the placeholder's letter, so "%s%s" is read as two placeholders.
        ++I;
    }
    Result.append(AFormat.sliced(RunStart));
    return Result;
}

// Rethrowing is the only way to look inside an exception_ptr. Exceptions not derived from
// std::exception get a fixed name.
QString ExceptionClassName(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& Ex) {
        const char* Mangled = typeid(Ex).name();
        int Status = 0;
        // __cxa_demangle allocates its result with malloc, hence std::free. When it fails, Status
        // is nonzero and Demangled is null, so the mangled name is used and free(nullptr) does
        // nothing.
        char* Demangled = abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status);
        const QString Name = QString::fromUtf8(Status == 0 && Demangled ? Demangled : Mangled);
        std::free(Demangled);
        return Name;
    } catch (...) {
        return QStringLiteral("(unknown exception)");
    }
}

QString ExceptionMessage(std::exception_ptr E) {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& Ex) {
        // An exception not derived from std::exception has an empty message, and ShowException
        // then falls back to the class name.
        return QString::fromUtf8(Ex.what());
    } catch (...) {
        return {};
    }
}

std::string OkJson() {
    return "{\"ok\":true}";
}

std::string OkJson(const TJson& AData) {
    TJsonAnswer Answer;
    Answer.Data().Value(AData);
    return Answer.Text();
}

std::string ErrorJson(const QString& AMessage) {
    std::string Out = "{\"ok\":false,\"error\":";
    AppendJsonString(Out, Utf8(AMessage));
    Out += '}';
    return Out;
}

// Like the one-argument form plus a "data" member, as the 409 of /window uses to report the window
// after a failure.
std::string ErrorJson(const QString& AMessage, const TJson& AData) {
    std::string Out = "{\"ok\":false,\"error\":";
    AppendJsonString(Out, Utf8(AMessage));
    Out += ",\"data\":";
    AppendJson(Out, AData);
    Out += '}';
    return Out;
}

// AData is taken by non-const reference and left as an empty TJson, so the caller must not read it
// afterwards. Moving avoids copying a large tree.
TDorvikResponse OkResponse(TJson& AData, int AStatus) {
    TJson Data = std::move(AData);
    AData = TJson();
    return TDorvikResponse::Json(FromAscii(OkJson(Data)), AStatus);
}

TDorvikResponse ErrorResponse(const QString& AMessage, int AStatus) {
    return TDorvikResponse::Json(FromAscii(ErrorJson(AMessage)), AStatus);
}

TDorvikResponse NotFoundResponse(const QString& AWhat, const QString& AName) {
    return ErrorResponse(QStringLiteral("No such ") + AWhat + QStringLiteral(": ") + RefText(AName), 404);
}

TDorvikResponse ConflictResponse(const QString& A, const QString& B, const QString& C) {
    return ErrorResponse(A + u' ' + RefText(B) + u' ' + C, 409);
}

// OPTIONS is always appended, so an empty list yields "OPTIONS" alone, with no leading comma.
QString WithOptions(const QString& AMethods) {
    return AMethods.isEmpty() ? QStringLiteral("OPTIONS") : AMethods + QStringLiteral(",OPTIONS");
}

// 204 has no body; only the allowed methods are filled in.
TDorvikResponse OptionsResponse(const QString& AMethods) {
    TDorvikResponse R;
    R.StatusCode = 204;
    R.AllowedMethods = WithOptions(AMethods);
    return R;
}

// Unlike QString::trimmed, this strips every code unit up to 32, so NUL and other control
// characters go too, while Unicode spaces above 32 stay.
QString TrimText(const QString& AText) {
    qsizetype Start = 0;
    qsizetype End = AText.size();
    while (Start < End && AText[Start].unicode() <= 32)
        ++Start;
    while (End > Start && AText[End - 1].unicode() <= 32)
        --End;
    return AText.mid(Start, End - Start);
}

namespace {
char16_t AsciiLower(char16_t C) {
    // Only A–Z fold, so "É" and "é" still differ.
    return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}
} // namespace

bool SameText(QStringView A, QStringView B) {
    // Comparing lengths first is sound because ASCII folding never changes length.
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I)
        if (AsciiLower(A[I].unicode()) != AsciiLower(B[I].unicode()))
            return false;
    return true;
}

bool StartsText(QStringView APrefix, QStringView AText) {
    // Takes the prefix first and the text second.
    return AText.size() >= APrefix.size() && SameText(APrefix, AText.left(APrefix.size()));
}

// Words match without case after trimming. For any other text AValue is still set to false and the
// result is false, so "2" and "" both fail.
bool TryParseBool(const QString& AText, bool& AValue) {
    const QString T = TrimText(AText);
    for (const char16_t* Yes : {u"1", u"true", u"yes", u"on"})
        if (SameText(T, Yes)) {
            AValue = true;
            return true;
        }
    AValue = false;
    for (const char16_t* No : {u"0", u"false", u"no", u"off"})
        if (SameText(T, No))
            return true;
    return false;
}

bool ParamFlag(const TDorvikParams* AParams, const QString& AName) {
    bool Value = false;
    // Only a parsed true counts, so "maybe" and a missing parameter are both false.
    return AParams && TryParseBool(AParams->Value(AName), Value) && Value;
}

int ParamMax(const TDorvikParams* AParams, int ACap) {
    if (!AParams)
        return ACap;
    bool Ok = false;
    // A max that does not parse or is not positive falls back to the cap. With ACap 100: max=20
    // gives 20, max=500 gives 100 and max=abc gives 100. With ACap 0 there is no cap, so max=500
    // gives 500.
    int V = TrimText(AParams->Value(QStringLiteral("max"))).toInt(&Ok, 10);
    if (!Ok)
        V = 0;
    return V > 0 && (ACap < 1 || V < ACap) ? V : ACap;
}

// Checks shape only, not whether the text decodes. Whitespace is ignored, '=' may come only at the
// end and at most twice, and the count of other characters plus padding must be a positive
// multiple of 4. "QQ==" passes, "QQ=A" fails at the A, and "QQ" fails on its count.
bool IsBase64Text(const QString& AText) {
    int Count = 0;
    int Padding = 0;
    for (const QChar C : AText) {
        const char16_t U = C.unicode();
        if (U == u'\t' || U == u'\n' || U == u'\r' || U == u' ')
            continue;
        if (U == u'=') {
            ++Padding;
            ++Count;
            continue;
        }
        if (Padding > 0)
            return false;
        const bool Valid = U == u'+' || U == u'/' || (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') ||
                           (U >= u'a' && U <= u'z');
        if (!Valid)
            return false;
        ++Count;
    }
    return Count > 0 && Count % 4 == 0 && Padding <= 2;
}

QString BytesToBase64(const QByteArray& ABytes) {
    return QString::fromLatin1(ABytes.toBase64());
}

} // namespace Dorvik
