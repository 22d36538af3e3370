#pragma once
// GET and POST /window: a form's window state, whether the application is
// in front, and changing both.

#include "Core.h"

#include <QWidget>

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

TDorvikResponse HandleWindow(const QObject* AAgent, TDorvikMethod AMethod, const TDorvikParams& AParams);

} // namespace Dorvik
