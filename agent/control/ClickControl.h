#pragma once
// A click as a user's would land: what it does depends on the kind of
// control. The press and release themselves are SendMouseClick's
// (PointerInput.h). Main thread only.

#include "PointerInput.h"

#include <QPoint>
#include <QWidget>

namespace Dorvik {

// A check box moves to its next state (unchecked, then partially checked
// where it allows that, then checked); a radio button gets checked; another
// checkable button gets the focus and a left press and release at its
// centre; other buttons are clicked; anything else gets the press and
// release at its centre.
void ClickControl(QWidget* AControl);
// ClickControl for a whole control (AChild -1); one of its accessible
// children (a tab, a menu bar entry) gets the press and release at its
// centre.
void ClickElement(QWidget* AControl, int AChild);
// A press as a person's at APos of AControl (its coordinates): the widget
// under the point gets it, after the focus moved as a click moves it.
void ClickAt(QWidget* AControl, QPoint APos, const TPointerPress& APress);

} // namespace Dorvik
