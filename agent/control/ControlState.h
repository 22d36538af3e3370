#pragma once
// What stands between a control and a user who wants to operate it: its own
// flags, a disabled container, a modal dialog. The window, key and mouse
// endpoints ask the same questions. Main thread only.

#include <QString>
#include <QWidget>

namespace Dorvik {

// The control's own enabled flag: false only when it was disabled itself,
// not when a container above it was.
bool OwnEnabled(const QWidget* AControl);
// The control's own visible flag: it was not hidden itself. A control on a
// tab page that is not in front keeps its flag (it is not on the screen,
// but a click still reaches it); a form is visible when it is shown.
bool OwnVisible(const QWidget* AControl);
// The form is kept from input by a modal dialog that is not its own.
bool BlockedByModal(const QWidget* AForm);

// Why a user could not operate the control now, empty when nothing stands in
// the way: "sits in P, which is disabled" for the nearest container that was
// disabled itself; "is behind a modal dialog (P) - answer that first" when
// its form is blocked (P: the active form, when that is another one).
QString BlockingReason(const QWidget* AControl);

} // namespace Dorvik
