#pragma once
// The protocol's commands by method and path template
// ("/session/{sessionId}/element/{elementId}/click") and their handlers; the
// command groups add their rows.

#include "Session.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WebDriver {

struct TCall {
    TSessions& Sessions;
    std::shared_ptr<TSession> Session; // for paths below /session/{sessionId}
    std::map<std::string, std::string> Params;
    nlohmann::json Body;

    const std::string& Param(const std::string& AName) const { return Params.at(AName); }
    // A member of the body of a given type; invalid argument when missing or
    // of another type.
    const nlohmann::json& Member(const std::string& AName, nlohmann::json::value_t AType) const;
};

using THandler = std::function<nlohmann::json(TCall&)>;

struct TAnswer {
    int Status = 200;
    nlohmann::json Value; // {"value": ...}
};

class TCommandTable {
public:
    void Add(const std::string& AMethod, const std::string& APath, THandler AHandler);
    // The answer of a request: the command's value, or the protocol's error
    // (unknown command, unknown method, and what the handler throws).
    TAnswer Dispatch(TSessions& ASessions, const std::string& AMethod, const std::string& APath,
                     const std::string& ABody) const;

private:
    struct TRow {
        std::string Method;
        std::vector<std::string> Segments;
        THandler Handler;
    };
    std::vector<TRow> FRows;
};

// The command groups.
void AddSessionCommands(TCommandTable& ATable);
void AddWindowCommands(TCommandTable& ATable);
void AddFindCommands(TCommandTable& ATable);
void AddElementCommands(TCommandTable& ATable);
void AddActionCommands(TCommandTable& ATable);
void AddAlertCommands(TCommandTable& ATable);
void AddScriptCommands(TCommandTable& ATable);

// Every command of this driver.
const TCommandTable& Commands();

} // namespace WebDriver
