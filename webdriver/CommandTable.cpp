/*
 * Matches each request's method and path against the registered rows, runs the first handler that
 * fits, and turns any exception into the protocol's error JSON. Add splits a path template into
 * segments once. Dispatch splits the request path the same way and compares it segment by segment,
 * binding each {name} segment into the call's parameters. It then parses a POST body, fetches and
 * locks the session, and wraps the handler's result as {"value": ...}. Commands builds the one
 * shared table on first use from the command groups.
 */
#include "CommandTable.h"

#include "Errors.h"
#include "XPath.h"

namespace WebDriver {

namespace {

// Empty segments are dropped, so "/session//x/" and "session/x" both give ["session", "x"].
std::vector<std::string> SplitPath(const std::string& APath) {
    std::vector<std::string> Segments;
    std::string Part;
    // The appended "/" flushes the last segment; without it a path not ending in "/" would lose
    // its final part.
    for (const char C : APath + "/") {
        if (C != '/') {
            Part += C;
        } else if (!Part.empty()) {
            Segments.push_back(Part);
            Part.clear();
        }
    }
    return Segments;
}

bool IsPlaceholder(const std::string& ASegment) {
    // The size check keeps "{}" literal, so a placeholder always has a name of at least one
    // character.
    return ASegment.size() > 2 && ASegment.front() == '{' && ASegment.back() == '}';
}

nlohmann::json ErrorValue(const std::string& ACode, const std::string& AMessage) {
    return {{"error", ACode}, {"message", AMessage}, {"stacktrace", ""}};
}

} // namespace

const nlohmann::json& TCall::Member(const std::string& AName, nlohmann::json::value_t AType) const {
    if (!Body.is_object() || !Body.contains(AName))
        throw EWebDriverError(InvalidArgument, "The body lacks " + AName);
    const nlohmann::json& Value = Body[AName];
    // A float request accepts any number (3 passes as well as 3.5), and an integer request accepts
    // signed or unsigned integers, since 5 parses as number_unsigned; any other type must match
    // exactly.
    const bool Fits = Value.type() == AType ||
                      (AType == nlohmann::json::value_t::number_float && Value.is_number()) ||
                      (AType == nlohmann::json::value_t::number_integer && Value.is_number_integer());
    if (!Fits)
        throw EWebDriverError(InvalidArgument, AName + " has the wrong type");
    return Value;
}

void TCommandTable::Add(const std::string& AMethod, const std::string& APath, THandler AHandler) {
    FRows.push_back({AMethod, SplitPath(APath), std::move(AHandler)});
}

TAnswer TCommandTable::Dispatch(TSessions& ASessions, const std::string& AMethod, const std::string& APath,
                                const std::string& ABody) const {
    const std::vector<std::string> Segments = SplitPath(APath);
    bool PathKnown = false;
    // The handlers below catch from most to least specific: the error's own status, then 400
    // invalid selector for XPath errors, 400 invalid argument for JSON errors such as a wrong
    // get<>, and 500 unknown error for anything else.
    try {
        // Rows are tried in the order they were added, and the first that fits wins.
        for (const TRow& Row : FRows) {
            if (Row.Segments.size() != Segments.size())
                continue;
            std::map<std::string, std::string> Params;
            bool Fits = true;
            for (std::size_t I = 0; I < Segments.size() && Fits; ++I) {
                if (IsPlaceholder(Row.Segments[I]))
                    Params[Row.Segments[I].substr(1, Row.Segments[I].size() - 2)] = Segments[I];
                else
                    Fits = Row.Segments[I] == Segments[I];
            }
            if (!Fits)
                continue;
            // Set before the method check, so a path that only fits under another method gives
            // unknown method (405) rather than unknown command (404).
            PathKnown = true;
            if (Row.Method != AMethod)
                continue;
            nlohmann::json Body;
            if (AMethod == "POST") {
                // An empty POST body counts as {}. Parsing without exceptions yields a discarded
                // value for malformed JSON, which is then refused as invalid argument.
                Body = nlohmann::json::parse(ABody.empty() ? std::string("{}") : ABody, nullptr, false);
                if (Body.is_discarded() || !Body.is_object())
                    throw EWebDriverError(InvalidArgument, "The body is no JSON object");
            }
            TCall Call{ASessions, nullptr, std::move(Params), std::move(Body)};
            // Declared outside the if so the session lock, when taken, stays held until the
            // handler returns and the answer is built.
            std::unique_lock<std::mutex> Guard;
            if (Call.Params.count("sessionId")) {
                Call.Session = ASessions.Get(Call.Params["sessionId"]);
                // Deleting the session itself (/session/{id}, two segments) is the one session
                // request that runs without the lock, so it does not wait for a handler that holds
                // it.
                if (!(AMethod == "DELETE" && Segments.size() == 2))
                    Guard = std::unique_lock<std::mutex>(Call.Session->Lock);
            }
            return {200, {{"value", Row.Handler(Call)}}};
        }
        if (PathKnown)
            throw EWebDriverError(UnknownMethod, AMethod + " is not a method of " + APath);
        throw EWebDriverError(UnknownCommand, "No command " + AMethod + " " + APath);
    } catch (const EWebDriverError& E) {
        return {E.HttpStatus(), {{"value", ErrorValue(E.Code(), E.what())}}};
    } catch (const EXPathError& E) {
        return {400, {{"value", ErrorValue(InvalidSelector, E.what())}}};
    } catch (const nlohmann::json::exception& E) {
        return {400, {{"value", ErrorValue(InvalidArgument, E.what())}}};
    } catch (const std::exception& E) {
        return {500, {{"value", ErrorValue(UnknownError, E.what())}}};
    }
}

const TCommandTable& Commands() {
    // A function-local static is initialized once, and thread-safely, on the first call.
    static const TCommandTable Table = [] {
        TCommandTable T;
        AddSessionCommands(T);
        AddWindowCommands(T);
        AddFindCommands(T);
        AddElementCommands(T);
        AddActionCommands(T);
        AddAlertCommands(T);
        AddScriptCommands(T);
        return T;
    }();
    return Table;
}

} // namespace WebDriver
