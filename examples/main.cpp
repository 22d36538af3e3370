// A window with the agent on it: port and token from the environment
// (EXAMPLE_PORT, 0 for a free one; EXAMPLE_TOKEN).
#include <DorvikAgent.h>

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QLabel Window(QStringLiteral("A program with the agent linked in"));
    auto* Agent = new TDorvikAgent(&Window);
    Agent->SetPort(qEnvironmentVariableIntValue("EXAMPLE_PORT"));
    Agent->SetAuthToken(qEnvironmentVariable("EXAMPLE_TOKEN"));
    Agent->SetActive(true);
    std::printf("agent on port %d\n", Agent->ListeningPort());
    std::fflush(stdout);
    Window.show();
    return App.exec();
}
