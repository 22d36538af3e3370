// Clicks per second through /click on a plain button of Stock Manager's
// main form, next to /ping: both are one round trip to the main thread over
// one kept-alive connection, so the difference is what the click costs
// (finding the button, the checks, the click and its handler).

#include "BenchProcess.h"
#include "DemoData.h"
#include "DemoMain.h"
#include "DorvikAgent.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <stdexcept>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::asio::ip::tcp;

int AgentPort = 0;

// One kept-alive connection to the agent.
class TClient {
public:
    TClient() : FSocket(FIoc) {
        tcp::resolver Resolver(FIoc);
        boost::asio::connect(FSocket, Resolver.resolve("127.0.0.1", std::to_string(AgentPort)));
    }

    void Request(http::verb AVerb, const char* ATarget) {
        http::request<http::empty_body> Req(AVerb, ATarget, 11);
        Req.set(http::field::host, "127.0.0.1");
        Req.set(http::field::authorization, std::string("Bearer ") + TMainFormOptions::DefaultToken);
        Req.keep_alive(true);
        Req.prepare_payload();
        http::write(FSocket, Req);
        http::response<http::string_body> Res;
        http::read(FSocket, FBuffer, Res);
        if (Res.result_int() != 200)
            throw std::runtime_error(std::string(ATarget) + " answered " + std::to_string(Res.result_int()) +
                                     ": " + Res.body());
    }

private:
    boost::asio::io_context FIoc;
    tcp::socket FSocket;
    beast::flat_buffer FBuffer;
};

void Measure(benchmark::State& AState, http::verb AVerb, const char* ATarget) {
    try {
        TClient Client;
        for (auto _ : AState)
            Client.Request(AVerb, ATarget);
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
