#pragma once
// GET and POST /window: a form's window state, whether the application is
// in front, and changing both.

#include "Core.h"

#include <QWidget>

#include <functional>

namespace Dorvik {

// The form a name means: empty for the main form (of the agent AAgent),
// else the first form that answers to it by name, class or path.
QWidget* WindowForm(const QObject* AAgent, const QString& AName);
// The window object of a form.
TJson WindowInfo(const QWidget* AForm);
// "normal", "minimized" or "maximized".
QString WindowStateName(Qt::WindowStates AState);
// A window of this application is the active one.
bool ApplicationInFront();
// Restores, activates and raises the window; whether the application is in
// front afterwards.
bool ForceForeground(QWidget* AForm);

// Serves the window system's events while AWaiting holds, a second at the
// most: a change is asked for at once but reported later.
void AwaitWindowSystem(const std::function<bool()>& AWaiting);
// Puts a window (a QWidget form or a QWindow) into a state: a shown one is
// shown so, a hidden one takes the state without being shown. Whether it was
// shown.
template <class TWindow> bool ShowInState(TWindow* AWindow, Qt::WindowState AState) {
    if (!AWindow->isVisible()) {
        AWindow->setWindowState(AState);
        return false;
    }
    if (AState == Qt::WindowMinimized)
        AWindow->showMinimized();
    else if (AState == Qt::WindowMaximized)
        AWindow->showMaximized();
    else
        AWindow->showNormal();
    return true;
}

TDorvikResponse HandleWindow(const QObject* AAgent, TDorvikMethod AMethod, const TDorvikParams& AParams);

} // namespace Dorvik
