// What a client reads to see Stock Manager's main form, side by side: the
// snapshot (one line per element with its ref) against the component tree
// of /components, each a whole in-process request. The counters give the
// answer's size in bytes, and for the snapshot its text and elements.
// Run a Release build: bench_snapshot --benchmark_min_time=1.

#include "BenchProcess.h"
#include "DemoForm.h"
#include "DorvikAgent.h"
#include "Enumerators.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// The answer of the last call, for the counters.
QString Call(benchmark::State& AState, const QString& AUrl) {
    TMainForm& Form = *BenchDemo().Form;
    int Code = 0;
    QString Body;
    for (auto _ : AState) {
        Form.Agent->Execute(rmGet, AUrl, QString(), Code, Body);
        benchmark::DoNotOptimize(Body);
    }
    if (Code != 200)
        AState.SkipWithError(qPrintable(AUrl + QStringLiteral(" answered ") + QString::number(Code)));
    AState.counters["bytes"] = double(Body.toUtf8().size());
    return Body;
}

// The data of an answer, null when it has none.
nlohmann::json DataOf(const QString& ABody) {
    const nlohmann::json Answer = nlohmann::json::parse(ABody.toStdString(), nullptr, false);
    return Answer.is_object() ? Answer.value("data", nlohmann::json()) : nlohmann::json();
}

int CountNodes(const nlohmann::json& ANode) {
    int Count = 1;
    if (ANode.contains("children"))
        for (const nlohmann::json& Child : ANode["children"])
            Count += CountNodes(Child);
    return Count;
}

void BM_Snapshot(benchmark::State& AState) {
    const nlohmann::json Data = DataOf(Call(AState, QStringLiteral("/snapshot?form=MainForm")));
    if (!Data.is_object())
        return;
    AState.counters["text_bytes"] = double(Data.value("text", std::string()).size());
    AState.counters["elements"] = Data.value("elements", 0);
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_Components(benchmark::State& AState) {
    const nlohmann::json Data = DataOf(Call(AState, QStringLiteral("/components?name=MainForm")));
    int Nodes = 0;
    if (Data.is_object() && Data.contains("forms"))
        for (const nlohmann::json& Form : Data["forms"])
            Nodes += CountNodes(Form);
    AState.counters["elements"] = Nodes;
}
BENCHMARK(BM_Components)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    // The form exists before the first measurement, not inside it; no
    // request lines in its log: only the answer is measured.
    BenchDemo().Form->Agent->SetLogRequests(false);
    const int Result = Process.RunHere();
    // Gone before the application object is.
    BenchDemo().Form.reset();
    return Result;
}
