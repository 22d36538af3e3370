// Events, side by side in one process with Stock Manager's main form: how
// soon an emission reaches a client that waits in /events (the median of
// many, as a counter), and what an emission costs the emitting thread with
// a subscription and without one; /ping as the floor of a request.
// Run a Release build: bench_events --benchmark_min_time=1.

#include "BenchProcess.h"
#include "DemoForm.h"
#include "DorvikAgent.h"
#include "Enumerators.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// A plain object whose name changes: its objectNameChanged is the signal.
QObject& Source() {
    static QObject* Object = [] {
        auto* O = new QObject(BenchDemo().Form.get());
        O->setObjectName(QStringLiteral("benchSource"));
        return O;
    }();
    return *Object;
}

QString Execute(TDorvikMethod AMethod, const QString& AUrl) {
    int Code = 0;
    QString Body;
    BenchDemo().Form->Agent->Execute(AMethod, AUrl, QString(), Code, Body);
    return Body;
}

quint64 LastSerial() {
    const auto Data =
        nlohmann::json::parse(Execute(rmGet, QStringLiteral("/subscriptions")).toStdString())["data"];
    return Data.value("lastSerial", quint64(0));
}

int Subscribe() {
    const auto Answer = nlohmann::json::parse(
        Execute(rmPost, QStringLiteral("/subscriptions?name=benchSource&signal=objectNameChanged"))
            .toStdString());
    return Answer["data"].value("id", 0);
}

void Unsubscribe(int AId) {
    Execute(rmDelete, QStringLiteral("/subscriptions?id=") + QString::number(AId));
}

void BM_Ping(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(Execute(rmGet, QStringLiteral("/ping")));
}
BENCHMARK(BM_Ping)->Unit(benchmark::kMicrosecond);

// A client waits in /events on its own thread; the emission's time to its answer.
void BM_EmissionToWaitingClient(benchmark::State& AState) {
    QObject& Object = Source();
    const int Id = Subscribe();
    std::vector<double> Latencies;
    int Turn = 0;
    for (auto _ : AState) {
        const quint64 Since = LastSerial();
        std::atomic<bool> Answered{false};
        TClock::time_point Emitted, Received;
        std::thread Client([&] {
            Execute(rmGet, QStringLiteral("/events?wait=5000&since=") + QString::number(Since));
            Received = TClock::now();
            Answered = true;
        });
        // The client is in its wait before the emission.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Emitted = TClock::now();
        Object.setObjectName(QStringLiteral("benchSource%1").arg(++Turn % 2));
        Client.join();
        const double Microseconds = std::chrono::duration<double, std::micro>(Received - Emitted).count();
        Latencies.push_back(Microseconds);
        AState.SetIterationTime(Microseconds / 1e6);
        Object.setObjectName(QStringLiteral("benchSource"));
    }
    Unsubscribe(Id);
    std::sort(Latencies.begin(), Latencies.end());
    if (!Latencies.empty())
        AState.counters["median_us"] = Latencies[Latencies.size() / 2];
}
BENCHMARK(BM_EmissionToWaitingClient)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// One emission of the signal, without and with a subscription to it.
void Emissions(benchmark::State& AState, bool ASubscribed) {
    QObject& Object = Source();
    const int Id = ASubscribed ? Subscribe() : 0;
    int Turn = 0;
    for (auto _ : AState)
        Object.setObjectName((++Turn & 1) ? QStringLiteral("benchSourceA") : QStringLiteral("benchSourceB"));
    Object.setObjectName(QStringLiteral("benchSource"));
    if (ASubscribed)
        Unsubscribe(Id);
}
void BM_Emit_Unsubscribed(benchmark::State& AState) {
    Emissions(AState, false);
}
void BM_Emit_Subscribed(benchmark::State& AState) {
    Emissions(AState, true);
}
BENCHMARK(BM_Emit_Unsubscribed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Emit_Subscribed)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    BenchDemo().Form->Agent->SetLogRequests(false);
    Source();
    const int Result = Process.RunHere();
    BenchDemo().Form.reset();
    return Result;
}
