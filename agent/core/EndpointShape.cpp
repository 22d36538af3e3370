/*
 * Answers questions about the endpoint table that EndpointShapes returns: which row serves a path,
 * which summary, parameters, body and tool apply to a method, and which methods an access level
 * may use. Lookups are linear scans. Where a row lists several entries, an entry naming the method
 * beats the first entry that lists no methods, whatever their order. Changing methods are what
 * access hinges on, because read-only access drops them from the allowed list.
 */
#include "EndpointShape.h"

#include <string_view>

namespace Dorvik {

namespace {

// Table paths are lower case, which the table's checks make sure of.
bool SamePath(QStringView APath, std::string_view ARowPath) {
    // Only the request path is lowered, and only its ASCII letters. Lengths compare UTF-16 units
    // against bytes.
    if (APath.size() != qsizetype(ARowPath.size()))
        return false;
    for (qsizetype I = 0; I < APath.size(); ++I) {
        char16_t C = APath[I].unicode();
        if (C >= u'A' && C <= u'Z')
            C += u'a' - u'A';
        if (C != char16_t(ARowPath[std::size_t(I)]))
            return false;
    }
    return true;
}

bool Given(const TDorvikParams& AParams, const char* AName) {
    // A parameter given empty counts as not given, and a null name, such as an unset StandIn,
    // never counts as given.
    return AName && !AParams.Value(QString::fromLatin1(AName)).isEmpty();
}

} // namespace

const TDorvikEndpointShape* FindShape(QStringView APath) {
    // The first matching row wins.
    for (const TDorvikEndpointShape& Row : EndpointShapes())
        if (SamePath(APath, Row.Path))
            return &Row;
    return nullptr;
}

// GET and POST with AWithout holding POST give "GET".
QString MethodsText(const TDorvikMethods& AMethods, const TDorvikMethods& AWithout) {
    QString Result;
    for (const TDorvikMethod M : AMethods) {
        if (AWithout.Contains(M))
            continue;
        if (!Result.isEmpty())
            Result += u',';
        Result += MethodText(M);
    }
    return Result;
}

bool Changes(const TDorvikEndpointShape& ARow, std::optional<TDorvikMethod> AMethod) {
    // With Changing set to any, every method counts as changing, even an unknown one (nullopt).
    return ARow.Changing.IsAny() || (AMethod && ARow.Changing.Contains(*AMethod));
}

QString MethodsForAccess(const TDorvikEndpointShape& ARow, TDorvikAccess AAccess) {
    switch (AAccess) {
    case acDenied:
        return {};
    case acFull:
        return MethodsText(ARow.Methods);
    case acReadOnly:
        break;
    }
    return MethodsText(ARow.Methods, ARow.Changing);
}

QString SummaryFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    // A text for the method wins over an earlier default.
    const char* Default = nullptr;
    for (const TDorvikSummary& Summary : ARow.Summaries) {
        if (Summary.Methods.IsEmpty()) {
            if (!Default)
                Default = Summary.Text;
        } else if (Summary.Methods.Contains(AMethod)) {
            return QString::fromUtf8(Summary.Text);
        }
    }
    return QString::fromUtf8(Default);
}

QList<TDorvikParam> ParamsFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    QList<TDorvikParam> Result;
    for (const TDorvikParam& Param : ARow.Params)
        if (Param.Methods.TakesIn(AMethod))
            Result.append(Param);
    return Result;
}

const TDorvikBody* BodyFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    return ARow.Body.Methods.Contains(AMethod) ? &ARow.Body : nullptr;
}

const TDorvikToolShape* ToolFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    // A tool named for the method wins over an earlier default.
    const TDorvikToolShape* Default = nullptr;
    for (const TDorvikToolShape& Tool : ARow.Tools) {
        if (Tool.Methods.IsEmpty()) {
            if (!Default)
                Default = &Tool;
        } else if (Tool.Methods.Contains(AMethod)) {
            return &Tool;
        }
    }
    return Default;
}

const TDorvikParam* MissingParam(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod,
                                 const TDorvikParams& AParams) {
    // A required parameter is missing only when neither it nor its StandIn has a non-empty value.
    // The first missing one in row order is returned.
    for (const TDorvikParam& Param : ARow.Params)
        if (Param.Need == ndRequired && Param.Methods.TakesIn(AMethod) && !Given(AParams, Param.Name) &&
            !Given(AParams, Param.StandIn))
            return &Param;
    return nullptr;
}

const char* ParamTypeName(TDorvikParamType AType) {
    switch (AType) {
    case ptInteger:
        return "integer";
    case ptBoolean:
        return "boolean";
    case ptString:
        break;
    }
    return "string";
}

const char* ContentTypeName(TDorvikContentType AContent) {
    // Every content type other than JSON is reported as plain text.
    return AContent == ctJson ? "application/json" : "text/plain";
}

} // namespace Dorvik
