#pragma once
// Stock Manager's main form with its data, shown, for the benchmarks that
// measure it in this process; its agent listens on a free port and takes
// the token "bench".

#include "DemoData.h"
#include "DemoMain.h"

#include <QCoreApplication>

#include <memory>

struct TBenchDemo {
    TStockData Data;
    std::unique_ptr<TMainForm> Form;
    TBenchDemo() {
        TMainFormOptions Options;
        Options.AgentPort = 0;
        Options.Token = QStringLiteral("bench");
        Form = std::make_unique<TMainForm>(&Data, Options);
        Form->show();
        QCoreApplication::processEvents();
    }
};

// Made on first use, kept for the process.
inline TBenchDemo& BenchDemo() {
    static TBenchDemo Instance;
    return Instance;
}
