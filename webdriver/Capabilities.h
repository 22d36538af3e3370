#pragma once
// The capabilities of a new session: the protocol's alwaysMatch and
// firstMatch merged and checked, and what this driver reads of them
// (dorvik:program, dorvik:args, dorvik:open, dorvik:agentPort,
// dorvik:tokenVariable, dorvik:startTimeout, timeouts).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace WebDriver {

struct TTimeouts {
    long long Implicit = 0;
    long long PageLoad = 300000;
    std::optional<long long> Script = 30000; // null is allowed for script
};

struct TSessionRequest {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string Open;
    int AgentPort = 0;
    std::string TokenVariable;
    long long StartTimeoutMs = 60000;
    TTimeouts Timeouts;
    nlohmann::json Matched; // the merged capabilities that matched
};

// The timeouts object of a Set Timeouts command applied to ATimeouts;
// invalid argument for anything else than whole numbers 0..2^53-1.
void ApplyTimeouts(const nlohmann::json& AObject, TTimeouts& ATimeouts);
nlohmann::json TimeoutsJson(const TTimeouts& ATimeouts);

// The body of POST /session read into a request: "invalid argument" for a
// body or capability of the wrong shape, "session not created" when no set
// of capabilities matches what this driver is (platform linux, no browser,
// a program to start).
TSessionRequest ReadNewSession(const nlohmann::json& ABody);

// What the driver reports of itself and of a session it made.
nlohmann::json SessionCapabilities(const TSessionRequest& ARequest);

} // namespace WebDriver
