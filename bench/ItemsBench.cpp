// Item views read and searched, side by side in one process: /items of 50
// rows from a 100-row and a 100,000-row model (first page and last), and
// of Stock Manager's article grid; /items/find through all 100,000 rows and
// through the grid; /ping as the floor of an in-process request.
// Run a Release build: bench_items --benchmark_min_time=1.

#include "BenchProcess.h"
#include "DemoForm.h"
#include "DorvikAgent.h"
#include "Enumerators.h"
#include "GeneratedModel.h"

#include <QTableView>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A form of two tables beside the demo's main form.
struct TModelsForm {
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    TModelsForm() {
        Form->setObjectName(QStringLiteral("frmModels"));
        Form->resize(900, 400);
        for (const auto& [Name, Rows, Left] :
             {std::tuple{"tblSmall", 100, 0}, std::tuple{"tblBig", 100000, 450}}) {
            auto* View = new QTableView(Form.get());
            View->setObjectName(QString::fromLatin1(Name));
            View->setGeometry(Left, 0, 440, 400);
            View->setModel(new TGeneratedModel(Rows, 0, View));
        }
        Form->show();
        QCoreApplication::processEvents();
    }
};

TModelsForm& Models() {
    static TModelsForm Instance;
    return Instance;
}

void Call(benchmark::State& AState, const char* AUrl) {
    TMainForm& Form = *BenchDemo().Form;
    const QString Url = QString::fromLatin1(AUrl);
    int Code = 0;
    QString Body;
    for (auto _ : AState) {
        Form.Agent->Execute(rmGet, Url, QString(), Code, Body);
        benchmark::DoNotOptimize(Body);
    }
    if (Code != 200)
        AState.SkipWithError(
            qPrintable(Url + QStringLiteral(" answered ") + QString::number(Code) + u' ' + Body));
    AState.counters["bytes"] = double(Body.toUtf8().size());
}

void BM_Ping(benchmark::State& S) {
    Call(S, "/ping");
}
void BM_Items_Demo_Grid(benchmark::State& S) {
    Call(S, "/items?name=grdArticles&limit=50");
}
void BM_Items_50_Of_100(benchmark::State& S) {
    Call(S, "/items?name=frmModels.tblSmall&limit=50");
}
void BM_Items_50_Of_100000(benchmark::State& S) {
    Call(S, "/items?name=frmModels.tblBig&limit=50");
}
void BM_Items_Last_50_Of_100000(benchmark::State& S) {
    Call(S, "/items?name=frmModels.tblBig&limit=50&offset=99950");
}
void BM_Find_Demo_Grid(benchmark::State& S) {
    Call(S, "/items/find?name=grdArticles&text=1402&match=exact");
}
void BM_Find_Through_100000(benchmark::State& S) {
    Call(S, "/items/find?name=frmModels.tblBig&text=Article%2099999&match=exact");
}

BENCHMARK(BM_Ping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Items_Demo_Grid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Items_50_Of_100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Items_50_Of_100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Items_Last_50_Of_100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Find_Demo_Grid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Find_Through_100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    BenchDemo().Form->Agent->SetLogRequests(false);
    Models();
    const int Result = Process.RunHere();
    Models().Form.reset();
    BenchDemo().Form.reset();
    return Result;
}
