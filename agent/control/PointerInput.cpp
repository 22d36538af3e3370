#include "PointerInput.h"

#include "ControlState.h"
#include "MainThread.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

#include <vector>

#ifdef DORVIK_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None // X11's macros clash with Qt's names
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#endif

namespace Dorvik {

namespace {

#ifdef DORVIK_HAVE_XTEST
// Qt's own connection to the X server, when it has one with XTest.
Display* XTestDisplay() {
    auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* Connection = X11 ? X11->display() : nullptr;
    if (!Connection)
        return nullptr;
    static const bool Supported = [Connection] {
        int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 0;
        return XTestQueryExtension(Connection, &EventBase, &ErrorBase, &Major, &Minor) != 0;
    }();
    return Supported ? Connection : nullptr;
}

unsigned XButtonOf(Qt::MouseButton AButton) {
    switch (AButton) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

// The key codes of the modifier keys held for APress, in pressing order.
std::vector<unsigned> ModifierKeyCodes(Display* AConnection, Qt::KeyboardModifiers AModifiers) {
    std::vector<unsigned> Codes;
    for (const auto& [Modifier, Sym] :
         {std::pair{Qt::ControlModifier, XK_Control_L}, std::pair{Qt::ShiftModifier, XK_Shift_L},
          std::pair{Qt::AltModifier, XK_Alt_L}, std::pair{Qt::MetaModifier, XK_Super_L}})
        if (AModifiers.testFlag(Modifier))
            if (const unsigned Code = XKeysymToKeycode(AConnection, Sym))
                Codes.push_back(Code);
    return Codes;
}

void XTestClick(Display* AConnection, const TPointerPress& APress) {
    const std::vector<unsigned> Modifiers = ModifierKeyCodes(AConnection, APress.Modifiers);
    for (const unsigned Code : Modifiers)
        XTestFakeKeyEvent(AConnection, Code, 1, 0);
    // Two clicks without delay are well within the double-click interval:
    // Qt makes the double-click event itself.
    for (int Click = 0; Click < (APress.Double ? 2 : 1); ++Click) {
        XTestFakeButtonEvent(AConnection, XButtonOf(APress.Button), 1, 0);
        XTestFakeButtonEvent(AConnection, XButtonOf(APress.Button), 0, 0);
    }
    for (auto Code = Modifiers.rbegin(); Code != Modifiers.rend(); ++Code)
        XTestFakeKeyEvent(AConnection, *Code, 0, 0);
    XFlush(AConnection);
}
#endif

void SendButton(QWidget* AControl, QEvent::Type AType, QPoint APos, const TPointerPress& APress) {
    const QPointF Local(APos);
    const QPointF InWindow(AControl->mapTo(AControl->window(), APos));
    const QPointF Global(AControl->mapToGlobal(APos));
    const Qt::MouseButtons Held =
        AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(APress.Button);
    QMouseEvent Event(AType, Local, InWindow, Global, APress.Button, Held, APress.Modifiers);
    QApplication::sendEvent(AControl, &Event);
}

// After a right click Qt hands the widget a context-menu event; posted, so
// that a menu opened with exec() runs its loop after the caller returned.
void PostContextMenu(QWidget* AControl, QPoint APos, Qt::KeyboardModifiers AModifiers) {
    ForceQueue([Control = QPointer<QWidget>(AControl), APos, AModifiers] {
        if (!Control)
            return;
        QContextMenuEvent Event(QContextMenuEvent::Mouse, APos, Control->mapToGlobal(APos), AModifiers);
        QApplication::sendEvent(Control, &Event);
    });
}

void SynthesizedClick(const QPoint& AGlobal, const TPointerPress& APress) {
    QWidget* Target = QApplication::widgetAt(AGlobal);
    // Input to a window behind a modal dialog goes nowhere, as with real input.
    if (!Target || BlockedByModal(Target->window()))
        return;
    SendMouseClick(Target, Target->mapFromGlobal(AGlobal), APress);
}

} // namespace

bool HasRealPointerInput() {
#ifdef DORVIK_HAVE_XTEST
    return XTestDisplay() != nullptr;
#else
    return false;
#endif
}

void MovePointer(const QPoint& AGlobal) {
    QCursor::setPos(AGlobal);
}

void ClickPointer(const TPointerPress& APress) {
#ifdef DORVIK_HAVE_XTEST
    if (Display* Connection = XTestDisplay()) {
        // The pointer was moved on the same connection, so the server sees
        // the move first.
        XTestClick(Connection, APress);
        return;
    }
#endif
    const QPoint Where = QCursor::pos();
    ForceQueue([Where, APress] { SynthesizedClick(Where, APress); });
}

void ClickPointer(Qt::MouseButton AButton) {
    ClickPointer(TPointerPress{AButton});
}

void SendMouseClick(QWidget* AControl, QPoint APos, const TPointerPress& APress) {
    QPointer<QWidget> Guard(AControl);
    const QEvent::Type Sequence[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                     QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (int Step = 0; Step < (APress.Double ? 4 : 2); ++Step) {
        if (!Guard)
            return;
        SendButton(Guard, Sequence[Step], APos, APress);
    }
    if (Guard && APress.Button == Qt::RightButton)
        PostContextMenu(Guard, APos, APress.Modifiers);
}

} // namespace Dorvik
