// A window with an agent, for load from a second process:
//   bench_agent_server PORT [TOKEN [HEADER_TIMEOUT_MS]]

#include "DorvikAgent.h"
#include "DorvikApplication.h"
#include "http/HttpServer.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Without a platform in the environment, the window runs offscreen and needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TDorvikApplication App(argc, argv);
    QWidget Form;
    Form.setObjectName(QStringLiteral("frmBench"));
    auto* Agent = new TDorvikAgent(&Form);
    Agent->SetLogRequests(false);
    // atoi gives 0 for an argument that is not a number.
    Agent->SetPort(argc > 1 ? std::atoi(argv[1]) : 8377);
    // An empty token argument leaves the agent without a token.
    if (argc > 2 && argv[2][0])
        Agent->SetAuthToken(QString::fromLocal8Bit(argv[2]));
    const int HeaderTimeout = argc > 3 ? std::atoi(argv[3]) : 0;
    // The timeout is set only if positive, through the callback on each server the agent creates.
    if (HeaderTimeout > 0)
        Agent->SetOnCreateServer(
            [HeaderTimeout](QObject*, THttpServer* AServer) { AServer->HeaderTimeoutMs = HeaderTimeout; });
    Agent->SetOnLog([](QObject*, const QString& ALine) {
        // Each line is flushed at once, so a process reading the pipe sees it without delay.
        std::printf("%s\n", qPrintable(ALine));
        std::fflush(stdout);
    });
    Agent->SetActive(true);
    Form.show();
    return App.exec();
}
