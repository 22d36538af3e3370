// A Qt Quick program that knows nothing of the agent: a window of QML
// controls from its resources. With --widget the same controls sit in a
// QQuickWidget inside a widgets main window, with --container in a Quick
// window held by a window container there.

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QQmlApplicationEngine>
#include <QQuickView>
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

// The controls below a caption in a widgets main window, shown by AQuick
// (a QQuickWidget or a window container).
int RunInWidgets(QApplication& AApp, QWidget* AQuick) {
    QMainWindow Window;
    Window.setObjectName(QStringLiteral("QuickHost"));
    Window.setWindowTitle(QStringLiteral("Quick in widgets"));
    auto* Central = new QWidget(&Window);
    auto* Layout = new QVBoxLayout(Central);
    auto* Caption = new QLabel(QStringLiteral("Controls below are Qt Quick"), Central);
    Caption->setObjectName(QStringLiteral("caption"));
    Layout->addWidget(Caption);
    AQuick->setParent(Central);
    AQuick->setMinimumSize(480, 640);
    Layout->addWidget(AQuick);
    Window.setCentralWidget(Central);
    Window.show();
    return AApp.exec();
}

int RunInQuickWidget(int argc, char** argv) {
    QApplication App(argc, argv);
    auto* Quick = new QQuickWidget;
    Quick->setObjectName(QStringLiteral("quickControls"));
    Quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    Quick->setSource(QUrl(QStringLiteral("qrc:/quick/Controls.qml")));
    return RunInWidgets(App, Quick);
}

int RunInContainer(int argc, char** argv) {
    QApplication App(argc, argv);
    auto* View = new QQuickView;
    View->setResizeMode(QQuickView::SizeRootObjectToView);
    View->setSource(QUrl(QStringLiteral("qrc:/quick/Controls.qml")));
    QWidget* Container = QWidget::createWindowContainer(View);
    Container->setObjectName(QStringLiteral("quickContainer"));
    return RunInWidgets(App, Container);
}

} // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--widget"))
        return RunInQuickWidget(argc, argv);
    if (HasArgument(argc, argv, "--container"))
        return RunInContainer(argc, argv);
    return RunQuickWindow(argc, argv);
}
