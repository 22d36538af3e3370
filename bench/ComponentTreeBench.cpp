// The inspection endpoints on a large form: /components with and without
// the designable properties of every control, and /objects. A generated form
// holds 5000 widgets: 100 panels with 49 controls each, named buttons and
// unnamed labels in turn.

#include "BenchProcess.h"
#include "DorvikAgent.h"
#include "Enumerators.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 100 panels × 49 controls gives 4900 controls. With the panels, that makes 5000 widgets under the
// form.
constexpr int Panels = 100;
constexpr int ControlsPerPanel = 49;

std::unique_ptr<QWidget> BuildForm() {
    auto Form = std::make_unique<QWidget>();
    Form->setObjectName(QStringLiteral("frmLarge"));
    Form->resize(1200, 900);
    for (int P = 0; P < Panels; ++P) {
        auto* Panel = new QFrame(Form.get());
        Panel->setObjectName(QStringLiteral("pnl%1").arg(P));
        // Panels sit on a 10 × 10 grid of 120 × 90 cells: panel 23 lands at (360, 180).
        Panel->setGeometry((P % 10) * 120, (P / 10) * 90, 118, 88);
        for (int C = 0; C < ControlsPerPanel; ++C) {
            QWidget* Control = nullptr;
            // Even C gives a named button and odd C an unnamed label: 25 buttons and 24 labels per
            // panel.
            if (C % 2 == 0) {
                auto* Button = new QPushButton(QStringLiteral("Button %1").arg(C), Panel);
                Button->setObjectName(QStringLiteral("btn%1_%2").arg(P).arg(C));
                Control = Button;
            } else {
                Control = new QLabel(QStringLiteral("Label %1").arg(C), Panel);
            }
            // Controls sit in seven columns: control 23 lands at (32, 36).
            Control->setGeometry((C % 7) * 16, (C / 7) * 12, 15, 11);
        }
    }
    return Form;
}

struct TFixture {
    // Form is declared before Agent, so Form.get() is valid when the agent is made. The agent is
    // its child and goes with it.
    std::unique_ptr<QWidget> Form = BuildForm();
    TDorvikAgent* Agent = new TDorvikAgent(Form.get());
    TFixture() { Agent->SetMaxItems(0); }
};

TFixture& Fixture() {
    // Built on the first call and shared by every benchmark in this process.
    static TFixture F;
    return F;
}

void Call(benchmark::State& AState, const QString& AUrl) {
    TFixture& F = Fixture();
    int Code = 0;
    QString Body;
    for (auto _ : AState) {
        // The request runs in process, without HTTP. Code and Body keep only the last iteration's
        // answer.
        F.Agent->Execute(rmGet, AUrl, QString(), Code, Body);
        benchmark::DoNotOptimize(Body);
    }
    // Only the final answer's code is checked.
    if (Code != 200)
        AState.SkipWithError("the endpoint did not answer 200");
    // QString::size counts UTF-16 units, not bytes.
    AState.counters["answer_kb"] = double(Body.size()) / 1024.0;
}

void BM_ComponentsTree(benchmark::State& AState) {
    Call(AState, QStringLiteral("/components?name=frmLarge"));
}
BENCHMARK(BM_ComponentsTree)->Unit(benchmark::kMillisecond);

void BM_ComponentsWithProperties(benchmark::State& AState) {
    Call(AState, QStringLiteral("/components?name=frmLarge&props=1"));
}
BENCHMARK(BM_ComponentsWithProperties)->Unit(benchmark::kMillisecond);

void BM_Objects(benchmark::State& AState) {
    Call(AState, QStringLiteral("/objects?owner=frmLarge"));
}
BENCHMARK(BM_Objects)->Unit(benchmark::kMillisecond);

void BM_FindByParentPath(benchmark::State& AState) {
    // A lookup through the last panel built, pnl99.
    Call(AState, QStringLiteral("/property?name=pnl99.(QLabel)[23]&prop=text"));
}
BENCHMARK(BM_FindByParentPath)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TBenchProcess Process(argc, argv);
    return Process.RunHere();
}
