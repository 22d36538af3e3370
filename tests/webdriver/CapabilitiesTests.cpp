// The capabilities of a new session: merging, matching, the dorvik:
// capabilities and timeouts, and the refusals.

#include "Capabilities.h"
#include "Errors.h"

#include <gtest/gtest.h>

using namespace WebDriver;
using TJson = nlohmann::json;

namespace {

TJson Body(TJson AAlways, TJson AFirst = nullptr) {
    TJson Capabilities = {{"alwaysMatch", std::move(AAlways)}};
    if (!AFirst.is_null())
        Capabilities["firstMatch"] = std::move(AFirst);
    return {{"capabilities", Capabilities}};
}

std::string RefusalOf(const TJson& ABody) {
    try {
        ReadNewSession(ABody);
    } catch (const EWebDriverError& E) {
        return E.Code();
    }
    return "accepted";
}

TEST(Capabilities, ReadsTheProgramAndItsSettings) {
    const TSessionRequest R = ReadNewSession(Body({{"browserName", ""},
                                                   {"platformName", "Linux"},
                                                   {"dorvik:program", "/usr/bin/prog"},
                                                   {"dorvik:args", {"-a", "b c"}},
                                                   {"dorvik:open", {"control", "files=readonly"}},
                                                   {"dorvik:startTimeout", 5000},
                                                   {"timeouts", {{"implicit", 250}, {"script", nullptr}}},
                                                   {"se:name", "extension keys pass"}}));
    EXPECT_EQ(R.Program, "/usr/bin/prog");
    EXPECT_EQ(R.Arguments, (std::vector<std::string>{"-a", "b c"}));
    EXPECT_EQ(R.Open, "control,files=readonly");
    EXPECT_EQ(R.StartTimeoutMs, 5000);
    EXPECT_EQ(R.Timeouts.Implicit, 250);
    EXPECT_FALSE(R.Timeouts.Script.has_value());
    EXPECT_EQ(R.AgentPort, 0);
    const TJson Reported = SessionCapabilities(R);
    EXPECT_EQ(Reported["platformName"], "linux");
    EXPECT_EQ(Reported["browserName"], "");
    EXPECT_EQ(Reported["dorvik:program"], "/usr/bin/prog");
    EXPECT_EQ(Reported["timeouts"], (TJson{{"script", nullptr}, {"pageLoad", 300000}, {"implicit", 250}}));
}

TEST(Capabilities, FirstMatchPicksTheFirstThatFits) {
    const TSessionRequest R =
        ReadNewSession(Body({{"dorvik:args", {"-x"}}}, {{{"browserName", "chrome"}, {"dorvik:program", "/a"}},
                                                        {{"dorvik:program", "/b"}}}));
    EXPECT_EQ(R.Program, "/b");
    EXPECT_EQ(R.Arguments, (std::vector<std::string>{"-x"}));
}

TEST(Capabilities, OwnAgentProgram) {
    const TSessionRequest R = ReadNewSession(
        Body({{"dorvik:program", "/p"}, {"dorvik:agentPort", 8080}, {"dorvik:tokenVariable", "APP_TOKEN"}}));
    EXPECT_EQ(R.AgentPort, 8080);
    EXPECT_EQ(R.TokenVariable, "APP_TOKEN");
    EXPECT_EQ(SessionCapabilities(R)["dorvik:agentPort"], 8080);
}

TEST(Capabilities, Refusals) {
    const std::pair<TJson, const char*> Cases[] = {
        {TJson::array(), "invalid argument"},
        {TJson{{"capabilities", 1}}, "invalid argument"},
        {Body(1), "invalid argument"},
        {Body({{"dorvik:program", "/p"}}, TJson::array()), "invalid argument"},
        {Body({{"dorvik:program", "/p"}}, {{{"dorvik:program", "/q"}}}), "invalid argument"}, // in both
        {Body({{"dorvik:program", 3}}), "invalid argument"},
        {Body({{"dorvik:program", ""}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:args", "-a"}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:args", {1}}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:open", 1}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:agentPort", 70000}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:agentPort", 1.5}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"dorvik:tokenVariable", "T"}}),
         "invalid argument"}, // without a port
        {Body({{"dorvik:program", "/p"}, {"timeouts", {{"implicit", -1}}}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"timeouts", {{"soon", 1}}}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"browserName", 1}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"acceptInsecureCerts", "yes"}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"unknownCapability", 1}}), "invalid argument"},
        {Body({{"dorvik:program", "/p"}, {"browserName", "firefox"}}), "session not created"},
        {Body({{"dorvik:program", "/p"}, {"platformName", "windows"}}), "session not created"},
        {Body({{"dorvik:program", "/p"}, {"acceptInsecureCerts", true}}), "session not created"},
        {Body({{"browserName", ""}}), "session not created"},
    };
    for (const auto& [BodyValue, Code] : Cases)
        EXPECT_EQ(RefusalOf(BodyValue), Code) << BodyValue.dump();
}

TEST(Capabilities, SetTimeouts) {
    TTimeouts T;
    ApplyTimeouts({{"implicit", 1000}, {"pageLoad", 2000}, {"script", 3000}}, T);
    EXPECT_EQ(TimeoutsJson(T), (TJson{{"script", 3000}, {"pageLoad", 2000}, {"implicit", 1000}}));
    for (const TJson& Bad : {TJson(1), TJson{{"implicit", "1"}}, TJson{{"implicit", 9007199254740992.0}}})
        EXPECT_THROW(ApplyTimeouts(Bad, T), EWebDriverError) << Bad.dump();
    EXPECT_EQ(T.Implicit, 1000); // a refused change leaves the values
}

} // namespace
