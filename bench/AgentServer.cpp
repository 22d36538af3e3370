// A window with an agent, for load tests: bench_agent_server PORT

#include "DorvikAgent.h"
#include "DorvikApplication.h"

#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TDorvikApplication App(argc, argv);
    QWidget Form;
    Form.setObjectName(QStringLiteral("frmBench"));
    auto* Agent = new TDorvikAgent(&Form);
    Agent->SetLogRequests(false);
    Agent->SetPort(argc > 1 ? std::atoi(argv[1]) : 8377);
    Agent->SetOnLog([](QObject*, const QString& ALine) {
        std::printf("%s\n", qPrintable(ALine));
        std::fflush(stdout);
    });
    Agent->SetActive(true);
    Form.show();
    return App.exec();
}
