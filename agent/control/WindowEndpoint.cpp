#include "WindowEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

namespace Dorvik {

namespace {

// How long the window system may take to report the activation.
constexpr int ActivationWaitMs = 1000;

bool ReadStateName(const QString& AName, Qt::WindowState& AState) {
    for (const auto& [Name, State] :
         {std::pair{u"normal", Qt::WindowNoState}, std::pair{u"minimized", Qt::WindowMinimized},
          std::pair{u"maximized", Qt::WindowMaximized}})
        if (SameText(AName, QStringView(Name))) {
            AState = State;
            return true;
        }
    return false;
}

// A hidden form takes the state without being shown.
void SetWindowState(QWidget* AForm, Qt::WindowState AState) {
    if (!AForm->isVisible()) {
        AForm->setWindowState(AState);
        return;
    }
    switch (AState) {
    case Qt::WindowMinimized:
        AForm->showMinimized();
        break;
    case Qt::WindowMaximized:
        AForm->showMaximized();
        break;
    default:
        AForm->showNormal();
        break;
    }
}

struct TWindowRequest {
    QString Name;
    QString StateName;
    bool WantsFront = false;
    bool Reads = false;
};

TDorvikResponse Answer(const QObject* AAgent, const TWindowRequest& R) {
    QWidget* Form = WindowForm(AAgent, R.Name);
    if (!Form)
        return R.Name.isEmpty()
                   ? ErrorResponse(QStringLiteral("The application has no window to report on."), 404)
                   : NotFoundResponse(QStringLiteral("form"), R.Name);
    if (R.Reads) {
        TJson Info = WindowInfo(Form);
        return OkResponse(Info);
    }
    if (R.StateName.isEmpty() && !R.WantsFront)
        return ErrorResponse(QStringLiteral("Nothing to do - state or foreground is required."), 400);
    if (!R.StateName.isEmpty()) {
        Qt::WindowState State = Qt::WindowNoState;
        if (!ReadStateName(R.StateName, State))
            return ErrorResponse(QStringLiteral("Unknown state: ") + R.StateName +
                                     QStringLiteral(" (allowed: normal, minimized, maximized)"),
                                 400);
        SetWindowState(Form, State);
    }
    if (R.WantsFront && !ForceForeground(Form))
        return TDorvikResponse::Json(
            FromAscii(ErrorJson(QStringLiteral("The window could not be brought to the front - the window "
                                               "system refused it. Anything typed now would go elsewhere."),
                                WindowInfo(Form))),
            409);
    TJson Info = WindowInfo(Form);
    return OkResponse(Info);
}

} // namespace

QWidget* WindowForm(const QObject* AAgent, const QString& AName) {
    if (AName.isEmpty()) {
        QWidget* Main = MainForm(AAgent);
        return Main ? Main : ActiveForm();
    }
    for (QWidget* Form : Forms())
        if (FormMatches(Form, AName))
            return Form;
    return nullptr;
}

QString WindowStateName(Qt::WindowStates AState) {
    if (AState & Qt::WindowMinimized)
        return QStringLiteral("minimized");
    if (AState & Qt::WindowMaximized)
        return QStringLiteral("maximized");
    return QStringLiteral("normal");
}

TJson WindowInfo(const QWidget* AForm) {
    TJson Info = TJson::object();
    Info["form"] = Utf8(AForm->objectName());
    Info["class"] = Utf8(ClassNameOf(AForm));
    Info["caption"] = Utf8(AForm->windowTitle());
    Info["state"] = Utf8(WindowStateName(AForm->windowState()));
    Info["visible"] = AForm->isVisible();
    Info["foreground"] = ApplicationInFront();
    // Reading the id of a window that does not exist yet would create it.
    if (AForm->testAttribute(Qt::WA_WState_Created))
        Info["handle"] = static_cast<unsigned long long>(AForm->winId());
    else
        Info["handle"] = nullptr;
    Info["bounds"] = ControlBoundsJson(AForm);
    return Info;
}

bool ApplicationInFront() {
    return QApplication::activeWindow() != nullptr;
}

bool ForceForeground(QWidget* AWindow) {
    QPointer<QWidget> AForm(AWindow);
    if (!AForm)
        return false;
    AForm->winId(); // the window, created when it does not exist yet
    if (AForm->isMinimized())
        AForm->setWindowState(AForm->windowState() & ~Qt::WindowMinimized);
    if (AForm->isVisible()) {
        AForm->raise();
        AForm->activateWindow();
    }
    // The window system reports the activation a little later.
    const QDeadlineTimer Deadline(ActivationWaitMs);
    while (AForm && AForm->isVisible() && !AForm->isActiveWindow() && !Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    return ApplicationInFront();
}

TDorvikResponse HandleWindow(const QObject* AAgent, const QString& AMethod, const TDorvikParams& AParams) {
    TWindowRequest R;
    R.Name = TrimText(AParams.Value(QStringLiteral("name")));
    R.StateName = TrimText(AParams.Value(QStringLiteral("state")));
    R.WantsFront = ParamFlag(&AParams, QStringLiteral("foreground"));
    R.Reads = SameText(AMethod, u"GET");
    return RunSyncResponse([&] { return Answer(AAgent, R); });
}

} // namespace Dorvik
