/*
 * Sets up a benchmark process. The constructor picks the offscreen platform before the application
 * object exists, then hands the command line to Google Benchmark. RunHere or RunWhileServing then
 * runs the chosen benchmarks.
 */
#include "BenchProcess.h"

#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <thread>

int& TBenchProcess::ChooseOffscreen(int& AArgc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return AArgc;
}

// The platform is chosen before the application object exists.
TBenchProcess::TBenchProcess(int& AArgc, char** AArgv) : FApp(ChooseOffscreen(AArgc), AArgv) {
    benchmark::Initialize(&AArgc, AArgv);
}

int TBenchProcess::RunHere() {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int TBenchProcess::RunWhileServing() {
    std::thread Worker([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The quit is queued onto the main thread, so exec returns there and the join can follow.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    const int Result = FApp.exec();
    Worker.join();
    return Result;
}
