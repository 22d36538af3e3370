#pragma once
// The declared shape of every endpoint: methods, parameters, request body,
// summaries and MCP tools as typed constants. The table itself is a constexpr
// array (EndpointTable.cpp) whose consistency the compiler checks; routing,
// the OpenAPI document and the MCP tools read it, and the public text form
// (Endpoints.h) is written from it. Texts are UTF-8; names and paths ASCII.

#include "Core.h"
#include "Enumerators.h"

#include <QList>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>

// A list of at most N items written inline in the table. More than N items
// throw, which in the constexpr table is a compile error.
template <class T, std::size_t N> class TShortList {
public:
    constexpr TShortList() = default;
    constexpr TShortList(std::initializer_list<T> AItems) {
        if (AItems.size() > N)
            throw std::length_error("more items than the list holds");
        for (const T& Item : AItems)
            FItems[FCount++] = Item;
    }
    constexpr const T* begin() const { return FItems; }
    constexpr const T* end() const { return FItems + FCount; }
    constexpr std::size_t size() const { return FCount; }
    constexpr bool empty() const { return FCount == 0; }
    constexpr const T& operator[](std::size_t AIndex) const { return FItems[AIndex]; }

private:
    T FItems[N]{};
    std::size_t FCount = 0;
};

// Methods in declared order (the order of the document and of Allow), or
// every method there is, named by a row or not.
class TDorvikMethods {
public:
    constexpr TDorvikMethods() = default;
    constexpr TDorvikMethods(std::initializer_list<TDorvikMethod> AMethods) : FList(AMethods) {}
    static constexpr TDorvikMethods Any() {
        TDorvikMethods Result;
        Result.FAny = true;
        return Result;
    }
    constexpr bool IsAny() const { return FAny; }
    constexpr bool IsEmpty() const { return !FAny && FList.empty(); }
    constexpr bool Contains(TDorvikMethod AMethod) const {
        if (FAny)
            return true;
        for (const TDorvikMethod M : FList)
            if (M == AMethod)
                return true;
        return false;
    }
    // An empty list names every method of the row.
    constexpr bool TakesIn(TDorvikMethod AMethod) const { return IsEmpty() || Contains(AMethod); }
    constexpr const TDorvikMethod* begin() const { return FList.begin(); }
    constexpr const TDorvikMethod* end() const { return FList.end(); }

private:
    TShortList<TDorvikMethod, 4> FList{};
    bool FAny = false;
};

enum TDorvikParamType { ptString, ptInteger, ptBoolean };

// Whether a request may leave a parameter out, and who refuses it when it does.
enum TDorvikNeed {
    ndOptional,
    // Routing refuses a request without it (400 "Parameter X is required.")
    // before the handler runs.
    ndRequired,
    // Documented as required; the handler words the refusal itself.
    ndRequiredByHandler,
};

// One query parameter.
struct TDorvikParam {
    const char* Name = nullptr;
    TDorvikParamType Type = ptString;
    TDorvikNeed Need = ndOptional;
    const char* Description = nullptr;
    TDorvikMethods Methods{}; // empty: every method of the row
    // A parameter that, given instead, satisfies ndRequired.
    const char* StandIn = nullptr;
    // What an MCP tool call sends when the argument is left out.
    const char* ToolDefault = nullptr;

    // Required in the document and the tool schemas, whoever refuses it.
    constexpr bool Required() const { return Need != ndOptional; }
};

// A summary, for the methods named or, with none named, for the others.
struct TDorvikSummary {
    const char* Text = nullptr;
    TDorvikMethods Methods{};
};

enum TDorvikContentType { ctText, ctJson };

// The request body some methods take.
struct TDorvikBody {
    TDorvikMethods Methods{}; // empty: no body at all
    TDorvikContentType Content = ctText;
    bool Required = false;
    const char* Description = nullptr;
    const char* Schema = nullptr; // below components/schemas; JSON bodies need one
};

// An argument a tool leaves out of its input schema; with a value, the tool
// sends that value itself.
struct TDorvikFixedArg {
    const char* Name = nullptr;
    const char* Value = nullptr;
};

// The MCP tool of the methods named or, with none named, of the others.
struct TDorvikToolShape {
    const char* Name = nullptr;
    TDorvikMethods Methods{};
    TShortList<TDorvikFixedArg, 3> Fixed{};
};

struct TDorvikEndpointShape {
    const char* Path = nullptr; // below the base path, lower case
    TDorvikMethods Methods{};
    TDorvikArea Area = arSystem;
    TDorvikMethods Changing{}; // the methods that change the application
    TShortList<TDorvikSummary, 4> Summaries{};
    TShortList<TDorvikParam, 12> Params{};
    TDorvikBody Body{};
    TShortList<TDorvikToolShape, 4> Tools{};
};

namespace Dorvik {

// Every row, in table order.
std::span<const TDorvikEndpointShape> EndpointShapes();
// The row of APath (any case), or null.
const TDorvikEndpointShape* FindShape(QStringView APath);

// Method texts joined by commas, in declared order, leaving out AWithout.
QString MethodsText(const TDorvikMethods& AMethods, const TDorvikMethods& AWithout = {});

// Whether AMethod changes the application on ARow; a row that changes it
// whatever the method counts methods it does not name too, and unknown ones.
bool Changes(const TDorvikEndpointShape& ARow, std::optional<TDorvikMethod> AMethod);
// The methods AAccess leaves usable, as the text of Allow and the refusals.
QString MethodsForAccess(const TDorvikEndpointShape& ARow, TDorvikAccess AAccess);

// What a row declares for one of its methods.
QString SummaryFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod);
QList<TDorvikParam> ParamsFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod);
const TDorvikBody* BodyFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod);
const TDorvikToolShape* ToolFor(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod);

// The first ndRequired parameter of AMethod that AParams lack (an empty value
// counts as none, and so does a stand-in's), or null.
const TDorvikParam* MissingParam(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod,
                                 const TDorvikParams& AParams);

const char* ParamTypeName(TDorvikParamType AType);
const char* ContentTypeName(TDorvikContentType AContent);

} // namespace Dorvik
