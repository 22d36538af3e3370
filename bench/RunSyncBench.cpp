// Round trips from a worker thread to the main thread and back: RunSync next
// to Qt's own blocking queued call, which is the limit of what is possible.

#include "DorvikApplication.h"
#include "MainThread.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <thread>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TDorvikApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The benchmarks run on a worker thread; the main thread serves them.
    std::thread Worker([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    const int Result = App.exec();
    Worker.join();
    return Result;
}
