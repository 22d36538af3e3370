// GET /dataset of a 10,000-row table with every row delivered (max=0 under
// a cap of 0), against a plain forward-only SELECT of the same rows through
// Qt SQL that reads every value: the latter is the limit of what the
// endpoint can reach, since it reads its rows from the same database.

#include "BenchProcess.h"
#include "DataModule.h"
#include "DorvikAgent.h"
#include "Enumerators.h"
#include "SqlConnection.h"
#include "SqlDataSet.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// The number inserted, which both benchmarks check against.
constexpr int RowCount = 10000;
// One column order, shared by the insert and the select: its six names match the six placeholders
// and the six reads per row.
const QString Columns = QStringLiteral("Number, Description, Price, Stock, Blocked, Changed");

void Exec(QSqlQuery& AQuery, const QString& AStatement) {
    if (!AQuery.exec(AStatement))
        throw std::runtime_error("SQL failed: " + AStatement.toStdString());
}

struct TFixture {
    // Declared first, so its name is ready for the data set and it outlives every other member.
    TSqlConnection Connection;
    QWidget Form;
    // Has no parent; the destructor deletes it, and with it its child Set, before Connection goes.
    TDataModule* Module = new TDataModule;
    TSqlDataSet* Set = new TSqlDataSet(Module);
    TDorvikAgent* Agent = new TDorvikAgent(&Form);

    TFixture() {
        Module->setObjectName(QStringLiteral("BenchData"));
        Set->setObjectName(QStringLiteral("cdsBench"));
        Set->SetConnectionName(Connection.Name());
        Set->SetTableName(QStringLiteral("Bench"));
        Set->CreateTable({{QStringLiteral("Number"), ftInteger},
                          {QStringLiteral("Description"), ftString, 60},
                          {QStringLiteral("Price"), ftFMTBcd, 2, false, 12},
                          {QStringLiteral("Stock"), ftInteger},
                          {QStringLiteral("Blocked"), ftBoolean},
                          {QStringLiteral("Changed"), ftDateTime}});
        // Closed while the rows go in through plain SQL, and reopened after the commit so it sees
        // them all.
        Set->Close();
        QSqlDatabase Db = QSqlDatabase::database(Connection.Name());
        // One transaction around all 10,000 inserts, committed at the end.
        Db.transaction();
        QSqlQuery Insert(Db);
        Insert.prepare(QStringLiteral("INSERT INTO Bench (%1) VALUES (?, ?, ?, ?, ?, ?)").arg(Columns));
        for (int I = 0; I < RowCount; ++I) {
            Insert.bindValue(0, 100000 + I);
            Insert.bindValue(1, QStringLiteral("Article number %1, stainless steel").arg(I));
            // A price as text: row 5 gives "15.05" and row 123 gives "369.23".
            Insert.bindValue(2, QStringLiteral("%1.%2").arg(I * 3).arg(I % 100, 2, 10, QLatin1Char('0')));
            Insert.bindValue(3, I % 250);
            // Every seventh row is blocked: rows 0, 7, 14 and so on.
            Insert.bindValue(4, I % 7 == 0 ? 1 : 0);
            // The seconds cycle from 00 to 59: row 75 gives "…14:30:15.000".
            Insert.bindValue(5,
                             QStringLiteral("2026-09-27T14:30:%1.000").arg(I % 60, 2, 10, QLatin1Char('0')));
            if (!Insert.exec())
                throw std::runtime_error("insert failed");
        }
        Db.commit();
        Set->Open();
        // The agent's row cap is 0, which goes with max=0 in the URL.
        Agent->SetMaxDatasetRows(0);
    }
    ~TFixture() { delete Module; }
};

TFixture& Fixture() {
    static TFixture F;
    return F;
}

void BM_DatasetGetAllRows(benchmark::State& AState) {
    TFixture& F = Fixture();
    int Code = 0;
    QString Body;
    for (auto _ : AState) {
        F.Agent->Execute(rmGet, QStringLiteral("/dataset?name=cdsBench&max=0"), QString(), Code, Body);
        benchmark::DoNotOptimize(Body);
    }
    // The body must hold the exact text "count":10000, followed by a comma.
    if (Code != 200 || !Body.contains(QStringLiteral("\"count\":10000,")))
        AState.SkipWithError("the endpoint did not deliver every row");
    // Iteration-invariant rate: RowCount times the iterations, divided by the elapsed time, gives
    // rows per second.
    AState.counters["rows_per_s"] =
        benchmark::Counter(RowCount, benchmark::Counter::kIsIterationInvariantRate);
    AState.counters["answer_kb"] = double(Body.size()) / 1024.0;
}
BENCHMARK(BM_DatasetGetAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSqlSelect(benchmark::State& AState) {
    TFixture& F = Fixture();
    int Rows = 0;
    for (auto _ : AState) {
        // A new query in each iteration, so executing the statement is part of the timed work.
        QSqlQuery Select(QSqlDatabase::database(F.Connection.Name()));
        // Forward-only, so no rows are cached for moving back.
        Select.setForwardOnly(true);
        Exec(Select, QStringLiteral("SELECT %1 FROM Bench ORDER BY rowid").arg(Columns));
        // Reset in each iteration, so only the last pass's count is checked.
        Rows = 0;
        while (Select.next()) {
            for (int C = 0; C < 6; ++C)
                benchmark::DoNotOptimize(Select.value(C));
            ++Rows;
        }
    }
    if (Rows != RowCount)
        AState.SkipWithError("the select did not read every row");
    AState.counters["rows_per_s"] =
        benchmark::Counter(RowCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainSqlSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    return Process.RunHere();
}
