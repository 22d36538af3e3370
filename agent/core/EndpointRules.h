#pragma once
// The rules every declared row keeps. The endpoint table checks them while
// compiling, so a row that breaks one does not build.

#include "EndpointShape.h"

#include <string_view>

namespace Dorvik::Rules {

constexpr bool Named(const char* AText) {
    return AText && *AText;
}

constexpr bool Within(const TDorvikMethods& APart, const TDorvikMethods& AWhole) {
    if (APart.IsAny())
        return false;
    for (const TDorvikMethod M : APart)
        if (!AWhole.Contains(M))
            return false;
    return true;
}

// Lower case below a leading slash: lookups compare without case against it.
constexpr bool PathIsSound(const TDorvikEndpointShape& ARow) {
    const std::string_view Path = ARow.Path ? ARow.Path : "";
    if (Path.size() < 2 || Path.front() != '/')
        return false;
    for (const char C : Path)
        if (C >= 'A' && C <= 'Z')
            return false;
    return true;
}

// Methods listed, each with a summary, and every summary for some of them.
constexpr bool SummariesAreSound(const TDorvikEndpointShape& ARow) {
    if (ARow.Methods.IsEmpty() || ARow.Methods.IsAny())
        return false;
    for (const TDorvikSummary& Summary : ARow.Summaries)
        if (!Named(Summary.Text) || !Within(Summary.Methods, ARow.Methods))
            return false;
    for (const TDorvikMethod M : ARow.Methods) {
        bool Found = false;
        for (const TDorvikSummary& Summary : ARow.Summaries)
            Found = Found || Summary.Methods.TakesIn(M);
        if (!Found)
            return false;
    }
    return true;
}

constexpr bool Declares(const TDorvikEndpointShape& ARow, const char* AName) {
    for (const TDorvikParam& Param : ARow.Params)
        if (Named(Param.Name) && Named(AName) && std::string_view(Param.Name) == AName)
            return true;
    return false;
}

constexpr bool ParamsAreSound(const TDorvikEndpointShape& ARow) {
    for (const TDorvikParam& Param : ARow.Params) {
        if (!Named(Param.Name) || !Param.Description || !Within(Param.Methods, ARow.Methods))
            return false;
        // A stand-in is a parameter of the row itself.
        if (Param.StandIn &&
            (!Declares(ARow, Param.StandIn) || std::string_view(Param.StandIn) == Param.Name))
            return false;
    }
    return true;
}

// The changing methods are the row's own or any; a body's methods are the
// row's, and a JSON body names its schema.
constexpr bool BodyAndChangesAreSound(const TDorvikEndpointShape& ARow) {
    if (!ARow.Changing.IsAny() && !Within(ARow.Changing, ARow.Methods))
        return false;
    const TDorvikBody& Body = ARow.Body;
    if (Body.Methods.IsEmpty())
        return true;
    return Within(Body.Methods, ARow.Methods) && Body.Description &&
           (Body.Content != ctJson || Named(Body.Schema));
}

constexpr bool ToolsAreSound(const TDorvikEndpointShape& ARow) {
    for (const TDorvikToolShape& Tool : ARow.Tools) {
        if (!Named(Tool.Name) || !Within(Tool.Methods, ARow.Methods))
            return false;
        for (const TDorvikFixedArg& Arg : Tool.Fixed)
            if (!Named(Arg.Name))
                return false;
    }
    return true;
}

} // namespace Dorvik::Rules
