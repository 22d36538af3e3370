#pragma once
// /window on a Qt Quick form: the same members and changes as for a widget
// form, through QWindow. Main thread only.

#include "Json.h"

#include <Qt>

class QQuickWindow;
class QString;

namespace Dorvik {

// The Quick form a name means (empty: the first), when no widget form does.
QQuickWindow* QuickWindowNamed(const QString& AName);
TJson QuickWindowInfo(const QQuickWindow* AWindow);
void SetQuickWindowState(QQuickWindow* AWindow, Qt::WindowState AState);
// Restores, raises and activates the window; whether it is active afterwards.
bool ForceQuickForeground(QQuickWindow* AWindow);

} // namespace Dorvik
