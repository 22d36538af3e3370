// Clicks per second through /click on a plain button of Stock Manager's
// main form, next to /ping: both are one round trip to the main thread over
// one kept-alive connection, so the difference is what the click costs
// (finding the button, the checks, the click and its handler).

#include "BenchProcess.h"
#include "DemoClient.h"
#include "DemoData.h"
#include "DemoMain.h"
#include "DorvikAgent.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

namespace http = boost::beast::http;

int AgentPort = 0;

void Measure(benchmark::State& AState, http::verb AVerb, const char* ATarget) {
    try {
        TDemoClient Client(AgentPort);
        for (auto _ : AState) {
            const TDemoClient::TAnswer Answer = Client.Send(AVerb, ATarget);
            if (Answer.result_int() != 200)
                throw std::runtime_error(std::string(ATarget) + " answered " +
                                         std::to_string(Answer.result_int()) + ": " + Answer.body());
        }
        AState.SetItemsProcessed(AState.iterations());
    } catch (const std::exception& E) {
        AState.SkipWithError(E.what());
    }
}

void BM_Ping(benchmark::State& AState) {
    Measure(AState, http::verb::get, "/ping");
}
BENCHMARK(BM_Ping)->UseRealTime();

void BM_Click(benchmark::State& AState) {
    Measure(AState, http::verb::post, "/click?name=btnClear");
}
BENCHMARK(BM_Click)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    TStockData Data;
    TMainFormOptions Options;
    Options.AgentPort = 0;
    TMainForm Form(&Data, Options);
    // Only the click is measured: no request lines in the form's log.
    Form.Agent->SetLogRequests(false);
    Form.ShowPage(Form.tsLog);
    Form.show();
    AgentPort = Form.Agent->ListeningPort();
    // The main thread serves the requests.
    return Process.RunWhileServing();
}
