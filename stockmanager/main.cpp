// A minimal window carrying the agent, until the Stock Manager forms exist.

#include "DorvikAgent.h"
#include "DorvikApplication.h"

#include <QLabel>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv) {
    TDorvikApplication App(argc, argv);
    App.setApplicationName(QStringLiteral("StockManager"));

    QMainWindow Main;
    Main.setObjectName(QStringLiteral("MainForm"));
    Main.setWindowTitle(QStringLiteral("Stock Manager"));
    auto* Note = new QLabel(QStringLiteral("The agent listens on 127.0.0.1:8080."), &Main);
    Main.setCentralWidget(Note);
    Main.resize(640, 400);

    auto* Agent = new TDorvikAgent(&Main);
    Agent->setObjectName(QStringLiteral("Agent"));
    Agent->SetOnLog([](QObject*, const QString& ALine) {
        std::printf("%s\n", qPrintable(ALine));
        std::fflush(stdout);
    });
    Agent->BeginLoading();
    Agent->ReadStoredProperty(QStringLiteral("Active"), true);
    Agent->ReadStoredProperty(QStringLiteral("Port"), 8080);
    Agent->Loaded();

    Main.show();
    return App.exec();
}
