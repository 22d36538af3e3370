/*
 * Serves the window endpoint for Qt Quick forms: it finds a form by name, reports its members as
 * JSON, changes its state and brings it to the front. Each change goes through the QWindow API and
 * then calls AwaitWindowSystem with a condition that stays true while the window has not yet
 * reached the result. A QPointer makes that condition false once the window is deleted.
 */
#include "QuickWindow.h"

#include "ComponentPaths.h"
#include "Core.h"
#include "QuickItems.h"
#include "WindowEndpoint.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

namespace Dorvik {

// An empty name picks the first Quick form. Any other name is resolved through FindQuickElement
// and is accepted only if the element found is itself one of the forms, so a name that means an
// item inside a form yields null.
QQuickWindow* QuickWindowNamed(const QString& AName) {
    const QList<QQuickWindow*> Forms = QuickForms();
    if (AName.isEmpty())
        return Forms.isEmpty() ? nullptr : Forms.front();
    const QObject* Found = FindQuickElement(AName);
    for (QQuickWindow* Window : Forms)
        if (Window == Found)
            return Window;
    return nullptr;
}

TJson QuickWindowInfo(const QQuickWindow* AWindow) {
    TJson Info = TJson::object();
    Info["form"] = Utf8(QuickName(AWindow));
    Info["class"] = Utf8(QmlTypeName(AWindow));
    Info["caption"] = Utf8(AWindow->title());
    Info["state"] = Utf8(WindowStateName(AWindow->windowStates()));
    Info["visible"] = AWindow->isVisible();
    Info["foreground"] = ApplicationInFront();
    // Reading the id of a window that does not exist yet would create it.
    if (AWindow->handle())
        Info["handle"] = static_cast<unsigned long long>(AWindow->winId());
    else
        Info["handle"] = nullptr;
    // The bounds writer produces text, so it is parsed back into a JSON value that can be stored
    // under "bounds".
    std::string Text;
    TJsonWriter Writer(Text);
    WriteQuickBounds(Writer, AWindow);
    TJson Bounds;
    ParseJson(Text, Bounds);
    Info["bounds"] = Bounds;
    return Info;
}

void SetQuickWindowState(QQuickWindow* AWindow, Qt::WindowState AState) {
    QPointer<QQuickWindow> Window(AWindow);
    // The wait is skipped for minimized windows, which do not become exposed, and runs only when
    // ShowInState returns true.
    if (ShowInState(AWindow, AState) && AState != Qt::WindowMinimized)
        AwaitWindowSystem([&] { return Window && !Window->isExposed(); });
}

bool ForceQuickForeground(QQuickWindow* AWindow) {
    QPointer<QQuickWindow> Window(AWindow);
    // The raw pointer is tested here; the QPointer guards every later step, since raising and
    // waiting may run events that delete the window.
    if (!AWindow)
        return false;
    // Only the minimized bit is cleared, so a maximized or full-screen state survives the restore.
    if (Window->windowStates() & Qt::WindowMinimized)
        Window->setWindowStates(Window->windowStates() & ~Qt::WindowMinimized);
    if (Window->isVisible()) {
        Window->raise();
        Window->requestActivate();
    }
    // The wait goes on while the window is visible but not both active and exposed; a hidden or
    // deleted window ends it. The answer is whether the application is in front, not whether this
    // window is.
    AwaitWindowSystem(
        [&] { return Window && Window->isVisible() && !(Window->isActive() && Window->isExposed()); });
    return ApplicationInFront();
}

} // namespace Dorvik
