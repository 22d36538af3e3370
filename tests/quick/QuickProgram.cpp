// A Qt Quick program that knows nothing of the agent: a window of QML
// controls from its resources. With --widget the same controls sit in a
// QQuickWidget inside a widgets main window.

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QQmlApplicationEngine>
#include <QQuickWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

bool HasArgument(int argc, char** argv, const char* AWanted) {
    for (int I = 1; I < argc; ++I)
        if (std::strcmp(argv[I], AWanted) == 0)
            return true;
    return false;
}

int RunQuickWindow(int argc, char** argv) {
    QGuiApplication App(argc, argv);
    QQmlApplicationEngine Engine;
    Engine.load(QUrl(QStringLiteral("qrc:/quick/Main.qml")));
    if (Engine.rootObjects().isEmpty())
        return 1;
    return App.exec();
}

int RunInWidgets(int argc, char** argv) {
    QApplication App(argc, argv);
    QMainWindow Window;
    Window.setObjectName(QStringLiteral("QuickHost"));
    Window.setWindowTitle(QStringLiteral("Quick in widgets"));
    auto* Central = new QWidget(&Window);
    auto* Layout = new QVBoxLayout(Central);
    auto* Caption = new QLabel(QStringLiteral("Controls below are Qt Quick"), Central);
    Caption->setObjectName(QStringLiteral("caption"));
    Layout->addWidget(Caption);
    auto* Quick = new QQuickWidget(Central);
    Quick->setObjectName(QStringLiteral("quickControls"));
    Quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    Quick->setSource(QUrl(QStringLiteral("qrc:/quick/Controls.qml")));
    Quick->setMinimumSize(480, 640);
    Layout->addWidget(Quick);
    Window.setCentralWidget(Central);
    Window.show();
    return App.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--widget"))
        return RunInWidgets(argc, argv);
    return RunQuickWindow(argc, argv);
}
