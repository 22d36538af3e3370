// A small Qt Widgets program that knows nothing of the agent: a main window
// (unnamed controls, as in most programs), a button whose
// slot warns and throws, and its own handling of what leaves an event handler (its
// application object catches, counts and prints). With --self-test it
// presses the button twice itself, prints what a child process would inherit
// of the probe, and ends with exit code 3, so that a run with the probe can be
// compared with a run without it.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

class TCatchingApplication : public QApplication {
public:
    using QApplication::QApplication;
    int Caught = 0;
    QLabel* Counter = nullptr;

    bool notify(QObject* AReceiver, QEvent* AEvent) override {
        try {
            return QApplication::notify(AReceiver, AEvent);
        } catch (const std::exception& E) {
            ++Caught;
            std::printf("caught: %s (%d)\n", E.what(), Caught);
            std::fflush(stdout);
            if (Counter)
                Counter->setText(QStringLiteral("caught %1").arg(Caught));
            return true;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    TCatchingApplication App(argc, argv);
    // A start-up dialog first, as many programs have (a login, a choice):
    // the first window shown, gone before the main window comes.
    if (App.arguments().contains(QStringLiteral("--start-dialog"))) {
        auto* Start = new QDialog;
        Start->setAttribute(Qt::WA_DeleteOnClose);
        Start->setWindowTitle(QStringLiteral("Start"));
        auto* GoOn = new QPushButton(QStringLiteral("Go on"), Start);
        QObject::connect(GoOn, &QPushButton::clicked, Start, &QDialog::accept);
        Start->exec();
    }
    QWidget Window;
    Window.setObjectName(QStringLiteral("ThrowingWindow"));
    Window.setWindowTitle(QStringLiteral("Throwing program"));
    auto* Layout = new QVBoxLayout(&Window);
    auto* Button = new QPushButton(QStringLiteral("Throw"));
    auto* Text = new QLineEdit; // no object names, as in most programs
    App.Counter = new QLabel(QStringLiteral("caught 0"));
    Layout->addWidget(Button);
    Layout->addWidget(Text);
    Layout->addWidget(App.Counter);
    QObject::connect(Button, &QPushButton::clicked, [] {
        qWarning("the button is about to throw");
        throw std::runtime_error("thrown from a slot");
    });
    Window.show();
    if (App.arguments().contains(QStringLiteral("--self-test"))) {
        // What a program started from here would inherit of the probe.
        int ProbeTraces = 0;
        for (const QString& Entry : QProcessEnvironment::systemEnvironment().toStringList())
            if (Entry.startsWith(QLatin1String("DORVIK_PROBE_")) ||
                (Entry.startsWith(QLatin1String("LD_PRELOAD=")) &&
                 Entry.contains(QLatin1String("dorvikprobe"))))
                ++ProbeTraces;
        std::printf("probe traces in the environment: %d\n", ProbeTraces);
        QTimer::singleShot(300, Button, &QPushButton::click);
        QTimer::singleShot(600, Button, &QPushButton::click);
        QTimer::singleShot(900, [&App] {
            std::printf("after the self-test: %d caught\n", App.Caught);
            App.exit(3);
        });
    }
    return App.exec();
}
