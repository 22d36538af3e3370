// Scripts: a Qt program runs none. Clients send two of their helpers as
// scripts, though (selenium-webdriver's isDisplayed and getAttribute, named
// by a leading comment); those are answered as the element commands would.

#include "CommandTable.h"
#include "Errors.h"

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// The helper's name from "/* isDisplayed */return (...)", empty for others.
std::string HelperName(const std::string& AScript) {
    if (AScript.rfind("/* ", 0) != 0)
        return {};
    const std::size_t End = AScript.find(" */", 3);
    return End == std::string::npos ? std::string() : AScript.substr(3, End - 3);
}

TJson Execute(TCall& C) {
    const std::string Script = C.Member("script", TJson::value_t::string);
    const TJson Args = C.Member("args", TJson::value_t::array);
    const std::string Helper = HelperName(Script);
    if (Helper == "isDisplayed" && Args.size() == 1)
        return C.Session->Element(ElementRefOf(Args[0]))->Flag("visible");
    if (Helper == "getAttribute" && Args.size() == 2 && Args[1].is_string()) {
        const std::optional<std::string> Value =
            C.Session->Element(ElementRefOf(Args[0]))->Attribute(Args[1]);
        return Value ? TJson(*Value) : TJson();
    }
    throw EWebDriverError(UnsupportedOperation, "A Qt program runs no scripts");
}

} // namespace

void AddScriptCommands(TCommandTable& T) {
    T.Add("POST", "/session/{sessionId}/execute/sync", Execute);
    T.Add("POST", "/session/{sessionId}/execute/async", Execute);
}

} // namespace WebDriver
