#pragma once
// The pointer and its buttons. On X11 a click is real input (the XTest
// extension), so it lands on whatever window is visible at that point;
// where the platform has no real pointer (offscreen) the press and release
// go to this application's widget under the point. Main thread only.

#include <QPoint>

#include <Qt>

namespace Dorvik {

// Clicks are real input on this platform.
bool HasRealPointerInput();
// Moves the pointer to a point on the screen.
void MovePointer(const QPoint& AGlobal);
// Presses and releases AButton where the pointer is. Like real input, the
// click is handled after the caller returns: an application that opens a
// modal dialog on it does not hold the caller.
void ClickPointer(Qt::MouseButton AButton);

} // namespace Dorvik
