/*
 * Reads the body of a new-session request. Each capability's shape is checked, then alwaysMatch is
 * merged with each firstMatch entry in turn, and the first merge that fits this driver is read
 * into a TSessionRequest. A bad shape throws invalid argument at once. When no merge fits, session
 * not created carries the reason of the last one tried. ApplyTimeouts serves the timeouts
 * capability and timeout updates alike, and SessionCapabilities reports this driver's fixed values
 * with what the request chose.
 */
#include "Capabilities.h"

#include "Errors.h"

#include <set>

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// 2^53-1, the largest integer a JSON double holds exactly.
constexpr long long MaxSafeInteger = 9007199254740991LL;

[[noreturn]] void Invalid(const std::string& AWhy) {
    throw EWebDriverError(InvalidArgument, AWhy);
}

// Accepts integer JSON numbers and floats with no fraction, so 5.0 gives 5 while 5.5 fails.
// Negatives, values above 2^53-1 and non-numbers, null included, fail too.
long long WholeNumber(const TJson& AValue, const std::string& AName) {
    if (!AValue.is_number_integer() && !AValue.is_number_unsigned() &&
        !(AValue.is_number_float() &&
          AValue.get<double>() == double(static_cast<long long>(AValue.get<double>()))))
        Invalid(AName + " must be a whole number");
    const double N = AValue.get<double>();
    if (N < 0 || N > double(MaxSafeInteger))
        Invalid(AName + " must be from 0 to 2^53-1");
    return static_cast<long long>(N);
}

// A standard capability checked for its shape; extension keys have a colon.
void CheckShape(const std::string& AKey, const TJson& AValue) {
    static const std::set<std::string> Strings = {"browserName", "browserVersion", "platformName",
                                                  "pageLoadStrategy", "unhandledPromptBehavior"};
    static const std::set<std::string> Bools = {"acceptInsecureCerts", "strictFileInteractability",
                                                "setWindowRect", "webSocketUrl"};
    // A null value passes unchecked, and Checked leaves its key out.
    if (AValue.is_null())
        return;
    if (Strings.count(AKey)) {
        if (!AValue.is_string())
            Invalid("Capability " + AKey + " must be a string");
    } else if (Bools.count(AKey)) {
        if (!AValue.is_boolean())
            Invalid("Capability " + AKey + " must be true or false");
    } else if (AKey == "timeouts") {
        // Parsed into a throw-away TTimeouts only so that a bad shape is refused here.
        TTimeouts Ignored;
        ApplyTimeouts(AValue, Ignored);
    } else if (AKey == "proxy") {
        if (!AValue.is_object())
            Invalid("Capability proxy must be an object");
    } else if (AKey.find(':') == std::string::npos) {
        Invalid("Unknown capability " + AKey);
    }
}

// Null stands for an absent object and gives {}. Keys with a null value are checked but dropped
// from the result.
TJson Checked(const TJson& AObject, const char* AWhat) {
    if (AObject.is_null())
        return TJson::object();
    if (!AObject.is_object())
        Invalid(std::string(AWhat) + " must be an object");
    TJson Result = TJson::object();
    for (const auto& [Key, Value] : AObject.items()) {
        CheckShape(Key, Value);
        if (!Value.is_null())
            Result[Key] = Value;
    }
    return Result;
}

// Why the capabilities do not describe this driver; empty when they do.
std::string Mismatch(const TJson& ACapabilities) {
    // CheckShape has made browserName and platformName strings when present, so value() meets no
    // other type here. Any non-empty browser name fails.
    const std::string Browser = ACapabilities.value("browserName", std::string());
    if (!Browser.empty())
        return "this driver starts Qt programs, not the browser " + Browser;
    // Compared in lower case, so "Linux" matches; an absent platform counts as linux.
    std::string Platform = ACapabilities.value("platformName", std::string("linux"));
    for (char& C : Platform)
        C = char(std::tolower(static_cast<unsigned char>(C)));
    if (Platform != "linux" && Platform != "any")
        return "this driver runs on linux, not " + Platform;
    if (ACapabilities.value("acceptInsecureCerts", false))
        return "acceptInsecureCerts has no meaning here";
    if (!ACapabilities.contains("dorvik:program"))
        return "dorvik:program (the program to start) is missing";
    return {};
}

TSessionRequest ReadMatched(const TJson& AMatched) {
    TSessionRequest R;
    R.Matched = AMatched;
    // Mismatch has made sure this key is present.
    const TJson& Program = AMatched["dorvik:program"];
    if (!Program.is_string() || Program.get<std::string>().empty())
        Invalid("dorvik:program must be the path of a program");
    R.Program = Program;
    if (AMatched.contains("dorvik:args")) {
        const TJson& Args = AMatched["dorvik:args"];
        if (!Args.is_array())
            Invalid("dorvik:args must be an array of strings");
        for (const TJson& A : Args) {
            if (!A.is_string())
                Invalid("dorvik:args must be an array of strings");
            R.Arguments.push_back(A);
        }
    }
    if (AMatched.contains("dorvik:open")) {
        const TJson& Open = AMatched["dorvik:open"];
        if (Open.is_string()) {
            R.Open = Open;
        } else if (Open.is_array()) {
            for (const TJson& Area : Open) {
                if (!Area.is_string())
                    Invalid("dorvik:open must be a string or an array of strings");
                // An array is joined with commas, so ["control", "files=readonly"] gives
                // "control,files=readonly". A string is kept as given.
                if (!R.Open.empty())
                    R.Open += ',';
                R.Open += Area.get<std::string>();
            }
        } else {
            Invalid("dorvik:open must be a string such as \"control,files=readonly\" or an array");
        }
    }
    if (AMatched.contains("dorvik:agentPort")) {
        const long long Port = WholeNumber(AMatched["dorvik:agentPort"], "dorvik:agentPort");
        if (Port < 1 || Port > 65535)
            Invalid("dorvik:agentPort must be a port from 1 to 65535");
        R.AgentPort = int(Port);
    }
    // AgentPort is read first, so this check sees it: a token variable without a port is refused.
    if (AMatched.contains("dorvik:tokenVariable")) {
        if (!AMatched["dorvik:tokenVariable"].is_string() || R.AgentPort == 0)
            Invalid("dorvik:tokenVariable is the name of a variable, and goes with dorvik:agentPort");
        R.TokenVariable = AMatched["dorvik:tokenVariable"];
    }
    if (AMatched.contains("dorvik:startTimeout"))
        R.StartTimeoutMs = WholeNumber(AMatched["dorvik:startTimeout"], "dorvik:startTimeout");
    if (AMatched.contains("timeouts"))
        ApplyTimeouts(AMatched["timeouts"], R.Timeouts);
    return R;
}

} // namespace

// Keys are applied one by one, so an error on a later key leaves the earlier ones already set.
// Only script may be null, which clears it; a null pageLoad or implicit fails as not a whole
// number.
void ApplyTimeouts(const TJson& AObject, TTimeouts& ATimeouts) {
    if (!AObject.is_object())
        Invalid("timeouts must be an object");
    for (const auto& [Key, Value] : AObject.items()) {
        if (Key == "script" && Value.is_null())
            ATimeouts.Script.reset();
        else if (Key == "script")
            ATimeouts.Script = WholeNumber(Value, "timeouts.script");
        else if (Key == "pageLoad")
            ATimeouts.PageLoad = WholeNumber(Value, "timeouts.pageLoad");
        else if (Key == "implicit")
            ATimeouts.Implicit = WholeNumber(Value, "timeouts.implicit");
        else
            Invalid("Unknown timeout " + Key);
    }
}

TJson TimeoutsJson(const TTimeouts& ATimeouts) {
    return {{"script", ATimeouts.Script ? TJson(*ATimeouts.Script) : TJson()},
            {"pageLoad", ATimeouts.PageLoad},
            {"implicit", ATimeouts.Implicit}};
}

TSessionRequest ReadNewSession(const TJson& ABody) {
    if (!ABody.is_object() || !ABody.contains("capabilities") || !ABody["capabilities"].is_object())
        Invalid("The body must be an object with capabilities");
    const TJson& Capabilities = ABody["capabilities"];
    const TJson Always = Checked(Capabilities.value("alwaysMatch", TJson()), "alwaysMatch");
    // A missing firstMatch counts as one empty entry, so alwaysMatch alone is tried.
    TJson FirstMatch = Capabilities.value("firstMatch", TJson::array({TJson::object()}));
    if (!FirstMatch.is_array() || FirstMatch.empty())
        Invalid("firstMatch must be a non-empty array");
    std::string Why;
    for (const TJson& First : FirstMatch) {
        TJson Merged = Always;
        const TJson Entry = Checked(First, "firstMatch entry");
        for (const auto& [Key, Value] : Entry.items()) {
            // Checked has dropped null values on both sides, so only keys with values can clash.
            if (Always.contains(Key))
                Invalid("Capability " + Key + " is both in alwaysMatch and in firstMatch");
            Merged[Key] = Value;
        }
        // Why keeps only the last entry's reason, which goes into the error when none fits.
        Why = Mismatch(Merged);
        if (Why.empty())
            return ReadMatched(Merged);
    }
    throw EWebDriverError(SessionNotCreated, "No capabilities match: " + Why);
}

TJson SessionCapabilities(const TSessionRequest& ARequest) {
    TJson Result = {{"browserName", ""},
                    {"browserVersion", ""},
                    {"platformName", "linux"},
                    {"acceptInsecureCerts", false},
                    {"pageLoadStrategy", "normal"},
                    {"setWindowRect", false},
                    {"strictFileInteractability", false},
                    {"unhandledPromptBehavior", "ignore"},
                    {"proxy", TJson::object()},
                    {"timeouts", TimeoutsJson(ARequest.Timeouts)},
                    {"dorvik:program", ARequest.Program},
                    {"dorvik:args", ARequest.Arguments},
                    {"dorvik:open", ARequest.Open}};
    // The agent port is reported only when one was given; 0 means none.
    if (ARequest.AgentPort > 0)
        Result["dorvik:agentPort"] = ARequest.AgentPort;
    return Result;
}

} // namespace WebDriver
