/*
 * Serves GET and POST /window. HandleWindow gathers the name, state and foreground parameters into
 * a TWindowRequest and hands Answer to RunSyncResponse. Answer looks the name up first as a
 * QWidget form and then as a QQuickWindow, and wraps either one in a TWindowTarget. Each of the
 * target's four callables holds a QPointer, so later steps can tell that the window has been
 * destroyed. Each change is asked of the window system, and AwaitWindowSystem then serves
 * non-input events for up to a second until the change shows. Because the window can go during
 * those events, Answer checks Alive again after each change.
 */
#include "WindowEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "QuickWindow.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>
#include <QWindow>

#include <functional>

namespace Dorvik {

namespace {

// How long the window system may take to report a change it was asked for.
constexpr int WindowSystemWaitMs = 1000;

// A form with no native window yet counts as not exposed, because windowHandle() is null until the
// widget is created.
bool Exposed(const QWidget* AForm) {
    return AForm->windowHandle() && AForm->windowHandle()->isExposed();
}

// The three names match without ASCII case through SameText, so "Maximized" works. When nothing
// matches, AState is left as it was and false makes the caller answer 400.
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

// A form shown again is on the screen, where it will stay, before the
// answer tells where.
void SetWindowState(QWidget* AForm, Qt::WindowState AState) {
    // The guard lets the wait's condition end once the form is destroyed during the events it
    // serves. There is no wait when the form is minimized, because it is not meant to be exposed
    // then. There is also none when the form was hidden, because ShowInState did not show it.
    QPointer<QWidget> Form(AForm);
    if (ShowInState(AForm, AState) && AState != Qt::WindowMinimized)
        AwaitWindowSystem([&] { return Form && !Exposed(Form); });
}

// Filled on the request's thread and read by Answer. Reads is set for GET, which then ignores
// StateName and WantsFront.
struct TWindowRequest {
    QString Name;
    QString StateName;
    bool WantsFront = false;
    bool Reads = false;
};

// A form of either kind as /window handles it; Alive is false once it is gone.
struct TWindowTarget {
    std::function<bool()> Alive;
    std::function<TJson()> Info;
    std::function<void(Qt::WindowState)> SetState;
    std::function<bool()> Front;
};

// Each lambda captures the QPointer by value, so the target can outlive the form, and Alive then
// reports false.
TWindowTarget WidgetTarget(QWidget* AForm) {
    QPointer<QWidget> Form(AForm);
    return {[Form] { return !Form.isNull(); }, [Form] { return WindowInfo(Form); },
            [Form](Qt::WindowState AState) { SetWindowState(Form, AState); },
            [Form] { return ForceForeground(Form); }};
}

TWindowTarget QuickTarget(QQuickWindow* AWindow) {
    QPointer<QQuickWindow> Window(AWindow);
    return {[Window] { return !Window.isNull(); }, [Window] { return QuickWindowInfo(Window); },
            [Window](Qt::WindowState AState) { SetQuickWindowState(Window, AState); },
            [Window] { return ForceQuickForeground(Window); }};
}

TDorvikResponse Answer(const QObject* AAgent, const TWindowRequest& R) {
    // Waiting for the window system serves events, in which the form may go.
    TWindowTarget Target;
    // An empty name lets WindowForm pick the main or active form. A Qt Quick window is tried only
    // when no QWidget form matches, so a widget form wins a name they share.
    if (QWidget* Form = WindowForm(AAgent, R.Name))
        Target = WidgetTarget(Form);
    else if (QQuickWindow* Quick = QuickWindowNamed(R.Name))
        Target = QuickTarget(Quick);
    else
        return R.Name.isEmpty()
                   ? ErrorResponse(QStringLiteral("The application has no window to report on."), 404)
                   : NotFoundResponse(QStringLiteral("form"), R.Name);
    // GET only reports, even when state or foreground are also given.
    if (R.Reads) {
        TJson Info = Target.Info();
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
        // The state is set before the foreground is forced, so a form restored from minimized is
        // raised afterwards.
        Target.SetState(State);
    }
    // Alive is checked before Front because SetState may have served events in which the window
    // was destroyed. Without a foreground request, InFront is true.
    const bool InFront = !R.WantsFront || (Target.Alive() && Target.Front());
    // A window lost during the change is answered with 404, just like an unknown name.
    if (!Target.Alive())
        return NotFoundResponse(QStringLiteral("form"), R.Name);
    // The 409 carries the window's info under "data", so the client sees the state the window was
    // left in.
    if (!InFront)
        return TDorvikResponse::Json(
            FromAscii(ErrorJson(QStringLiteral("The window could not be brought to the front - the window "
                                               "system refused it. Anything typed now would go elsewhere."),
                                Target.Info())),
            409);
    TJson Info = Target.Info();
    return OkResponse(Info);
}

} // namespace

// When several forms match, the order of Forms() decides which one is returned.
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

// Minimized is tested first, so a state with both the minimized and maximized flags reads
// "minimized".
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
    // This describes the whole application, not whether this form is the active one.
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
    // Without a QApplication there are no widget windows, so the GUI focus window decides.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QGuiApplication::focusWindow() != nullptr;
    return QApplication::activeWindow() != nullptr;
}

bool ForceForeground(QWidget* AForm) {
    QPointer<QWidget> Form(AForm);
    if (!AForm)
        return false;
    Form->winId(); // the window, created when it does not exist yet
    // Only the minimized flag is cleared, so a maximized form comes back maximized.
    if (Form->isMinimized())
        Form->setWindowState(Form->windowState() & ~Qt::WindowMinimized);
    // A hidden form is not shown. The wait below then ends at once, and the result reflects
    // whatever window is active.
    if (Form->isVisible()) {
        Form->raise();
        Form->activateWindow();
    }
    // Waits while the form is visible but not yet both active and exposed, for one second at most.
    // The return value is the application-wide check, not whether this particular form became
    // active.
    AwaitWindowSystem(
        [&] { return Form && Form->isVisible() && !(Form->isActiveWindow() && Exposed(Form)); });
    return ApplicationInFront();
}

// The condition is tested before the deadline, so a condition that is already false returns
// without serving any events. User input is excluded, so the wait does not deliver clicks or keys
// into the application in the middle of a request. The 10 ms sleep keeps the loop from spinning.
void AwaitWindowSystem(const std::function<bool()>& AWaiting) {
    const QDeadlineTimer Deadline(WindowSystemWaitMs);
    while (AWaiting() && !Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}

TDorvikResponse HandleWindow(const QObject* AAgent, TDorvikMethod AMethod, const TDorvikParams& AParams) {
    TWindowRequest R;
    // TrimText also strips control characters. A foreground value that is absent or that
    // TryParseBool rejects counts as false.
    R.Name = TrimText(AParams.Value(QStringLiteral("name")));
    R.StateName = TrimText(AParams.Value(QStringLiteral("state")));
    R.WantsFront = ParamFlag(&AParams, QStringLiteral("foreground"));
    R.Reads = AMethod == rmGet;
    // R is captured by reference, which works because RunSyncResponse returns Answer's result
    // before HandleWindow returns.
    return RunSyncResponse([&] { return Answer(AAgent, R); });
}

} // namespace Dorvik
