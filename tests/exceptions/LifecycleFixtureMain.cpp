// A small program for the lifecycle tests, set up through its environment
// (a restart starts it again without arguments, but with the environment):
//   DORVIK_FIXTURE_INFO      file that receives "pid port" once it listens
//   DORVIK_FIXTURE_LIFECYCLE "full" opens /terminate and /restart
//   DORVIK_FIXTURE_REFUSE    "1": the window refuses to close
//   DORVIK_FIXTURE_HOLD      "1": an exception at start holds the program
//   DORVIK_FIXTURE_PLAIN     "1": a plain QApplication, which reports an
//                            exception itself at start

#include "DorvikAgent.h"
#include "DorvikApplication.h"

#include <QCloseEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

class EStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFixtureWindow : public QWidget {
public:
    bool Refuse = false;

protected:
    void closeEvent(QCloseEvent* AEvent) override {
        if (Refuse)
            AEvent->ignore();
        else
            QWidget::closeEvent(AEvent);
    }
};

bool EnvIs(const char* AName, const char* AValue) {
    return qgetenv(AName) == AValue;
}

void WriteInfo(int APort) {
    const QString Path = qEnvironmentVariable("DORVIK_FIXTURE_INFO");
    if (Path.isEmpty())
        return;
    // Written aside and renamed, so that a reader never sees half a line.
    QFile File(Path + QStringLiteral(".part"));
    if (!File.open(QIODevice::WriteOnly))
        return;
    File.write(QByteArray::number(qint64(::getpid())) + ' ' + QByteArray::number(APort) + '\n');
    File.close();
    QFile::remove(Path);
    File.rename(Path);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool Plain = EnvIs("DORVIK_FIXTURE_PLAIN", "1");
    std::unique_ptr<QApplication> App =
        Plain ? std::make_unique<QApplication>(argc, argv) : std::make_unique<TDorvikApplication>(argc, argv);
    TFixtureWindow Window;
    Window.setObjectName(QStringLiteral("frmFixture"));
    Window.Refuse = EnvIs("DORVIK_FIXTURE_REFUSE", "1");
    auto* Agent = new TDorvikAgent(&Window);
    Agent->SetOnLog([](QObject*, const QString& ALine) { std::fprintf(stderr, "%s\n", qPrintable(ALine)); });
    Agent->SetPort(0);
    Agent->SetLogExceptions(true);
    if (EnvIs("DORVIK_FIXTURE_LIFECYCLE", "full"))
        Agent->SetLifecycleAccess(Dorvik::acFull);
    if (EnvIs("DORVIK_FIXTURE_HOLD", "1")) {
        Agent->SetHoldOnException(true);
        Agent->SetHoldIdleTimeout(-1);
        QTimer::singleShot(0, &Window, [] { throw EStartupError("held at start"); });
    }
    Agent->SetActive(true);
    if (Plain)
        Agent->ReportException(std::make_exception_ptr(EStartupError("reported at start")));
    Window.resize(200, 100);
    Window.show();
    WriteInfo(Agent->ListeningPort());
    return App->exec();
}
