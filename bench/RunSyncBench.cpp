// Round trips from a worker thread to the main thread and back: RunSync next
// to Qt's own blocking queued call, which is the limit of what is possible.

#include "BenchProcess.h"
#include "MainThread.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>

static void BM_RunSync(benchmark::State& AState) {
    int Counter = 0;
    for (auto _ : AState)
        Dorvik::RunSync([&] { ++Counter; });
    benchmark::DoNotOptimize(Counter);
    AState.SetItemsProcessed(AState.iterations());
}
BENCHMARK(BM_RunSync)->UseRealTime();

static void BM_BlockingQueuedConnection(benchmark::State& AState) {
    int Counter = 0;
    for (auto _ : AState)
        QMetaObject::invokeMethod(
            qApp, [&] { ++Counter; }, Qt::BlockingQueuedConnection);
    benchmark::DoNotOptimize(Counter);
    AState.SetItemsProcessed(AState.iterations());
}
BENCHMARK(BM_BlockingQueuedConnection)->UseRealTime();

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    // The main thread serves the round trips.
    return Process.RunWhileServing();
}
