// A find-and-click round trip through dorvik-webdriver against the same
// through the agent's REST calls directly, on Stock Manager (a program of
// its own, under the display the bench runs on; STOCKMANAGER names it,
// else it is looked for beside this program's build folder). The goal: the
// driver at most 1.5 times the direct calls.
//   bench_webdriver --benchmark_min_time=2s   (under xvfb-run with
//   QT_QPA_PLATFORM=xcb or offscreen)

#include "AgentLink.h"
#include "DriverServer.h"
#include "Program.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace WebDriver;

namespace {

std::string StockManagerPath() {
    if (const char* Given = std::getenv("STOCKMANAGER"))
        return Given;
    std::error_code Error;
    const auto Here = std::filesystem::read_symlink("/proc/self/exe", Error).parent_path();
    return (Here / ".." / "stockmanager" / "StockManager").string();
}

TProgramStart StockManager() {
    TProgramStart Start;
    Start.Program = StockManagerPath();
    Start.Arguments = {"-nobrowser"};
    Start.OwnAgentPort = 8080;
    Start.TokenVariable = "STOCKMANAGER_TOKEN";
    return Start;
}

TJson Checked(const TAgentAnswer& AAnswer) {
    if (AAnswer.Status != 200)
        throw std::runtime_error("HTTP " + std::to_string(AAnswer.Status) + ": " + AAnswer.Body);
    return TJson::parse(AAnswer.Body);
}

// The agent's own calls: find the button by what a person reads, click it
// by its ref.
void DirectFindAndClick(benchmark::State& AState) try {
    const TProgram Program(StockManager());
    TAgentLink Agent(Program.Host(), Program.Port(), Program.Token());
    for (auto _ : AState) {
        const TJson Found =
            Agent.Call("GET", "/find", {{"text", "Articles"}, {"role", "checkbox"}, {"max", "1"}});
        const std::string Line = Found["matches"][0]["line"];
        const std::size_t At = Line.find("[ref=");
        const std::string Ref = Line.substr(At + 5, Line.find(']', At) - At - 5);
        Agent.Call("POST", "/click", {{"ref", Ref}, {"async", "true"}});
    }
} catch (const std::exception& E) {
    AState.SkipWithError(E.what());
}

// The protocol's calls through the driver: find element by id, click it.
void DriverFindAndClick(benchmark::State& AState) try {
    const TDriverServer Server("127.0.0.1", 0, "");
    TAgentLink Driver("127.0.0.1", Server.Port(), "");
    const TProgramStart Start = StockManager();
    const TJson Session = Checked(Driver.Request("POST", "/session", {},
                                                 TJson{{"capabilities",
                                                        {{"alwaysMatch",
                                                          {{"dorvik:program", Start.Program},
                                                           {"dorvik:args", Start.Arguments},
                                                           {"dorvik:agentPort", Start.OwnAgentPort},
                                                           {"dorvik:tokenVariable", Start.TokenVariable}}}}}}
                                                     .dump()));
    const std::string Base = "/session/" + Session["value"]["sessionId"].get<std::string>();
    const std::string Find = TJson{{"using", "id"}, {"value", "btnArticles"}}.dump();
    for (auto _ : AState) {
        const TJson Element = Checked(Driver.Request("POST", Base + "/element", {}, Find));
        const std::string Id = Element["value"].begin().value();
        Checked(Driver.Request("POST", Base + "/element/" + Id + "/click", {}, "{}"));
    }
    Driver.Request("DELETE", Base);
} catch (const std::exception& E) {
    AState.SkipWithError(E.what());
}

BENCHMARK(DirectFindAndClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DriverFindAndClick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
