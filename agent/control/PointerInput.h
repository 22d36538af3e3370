#pragma once
// The pointer and its buttons. On X11 a click is real input (the XTest
// extension), so it lands on whatever window is visible at that point;
// where the platform has no real pointer (offscreen) the events go to this
// application's widget under the point. Main thread only.

#include <QPoint>
#include <QWidget>

#include <Qt>

namespace Dorvik {

// What a person does with a button: which one, once or twice, and the
// modifier keys held meanwhile.
struct TPointerPress {
    Qt::MouseButton Button = Qt::LeftButton;
    bool Double = false;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// Clicks are real input on this platform.
bool HasRealPointerInput();
// Moves the pointer to a point on the screen.
void MovePointer(const QPoint& AGlobal);
// Presses and releases the button where the pointer is (twice for a double
// click), with the modifier keys held around it. Like real input, the click
// is handled after the caller returns: an application that opens a modal
// dialog on it does not hold the caller.
void ClickPointer(const TPointerPress& APress);
void ClickPointer(Qt::MouseButton AButton);

// Presses the button at AFrom (screen points), moves the pointer to ATo in
// steps, so that Qt's drag start distance and a drag's own loop see the
// way, and releases it there, the modifiers held throughout. After the
// caller returns, as a click. Synthesized, the moves and the release go to
// the widget that took the press, as Qt's implicit grab sends them.
void DragPointer(const QPoint& AFrom, const QPoint& ATo, const TPointerPress& APress);
// Brings the pointer to rest over a point: the widget there sees it enter
// and move, and shows its tooltip after Qt's wake-up delay.
void HoverPointer(const QPoint& AGlobal);

// The click sent to AControl at APos (its coordinates) as Qt delivers a real
// one to a widget: press and release, for a double click then a
// MouseButtonDblClick and a release, the modifiers on every event. The
// events are handled when this returns; it stops when a handler freed the
// control. A right click then gets the context-menu event (reason Mouse),
// posted, so that a menu's own event loop does not hold the caller.
void SendMouseClick(QWidget* AControl, QPoint APos, const TPointerPress& APress = {});

} // namespace Dorvik
