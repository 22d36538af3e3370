#include "PointerInput.h"

#include "ControlState.h"
#include "MainThread.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#ifdef DORVIK_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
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
#endif

void SendButton(QWidget* ATarget, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButton AButton) {
    const QPointF Local = ATarget->mapFromGlobal(QPointF(AGlobal));
    const QPointF InWindow = ATarget->window()->mapFromGlobal(QPointF(AGlobal));
    const Qt::MouseButtons Held =
        AType == QEvent::MouseButtonPress ? Qt::MouseButtons(AButton) : Qt::NoButton;
    QMouseEvent Event(AType, Local, InWindow, QPointF(AGlobal), AButton, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(ATarget, &Event);
}

void SynthesizedClick(const QPoint& AGlobal, Qt::MouseButton AButton) {
    QPointer<QWidget> Target(QApplication::widgetAt(AGlobal));
    // Input to a window behind a modal dialog goes nowhere, as with real input.
    if (!Target || BlockedByModal(Target->window()))
        return;
    SendButton(Target, QEvent::MouseButtonPress, AGlobal, AButton);
    if (Target)
        SendButton(Target, QEvent::MouseButtonRelease, AGlobal, AButton);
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

void ClickPointer(Qt::MouseButton AButton) {
#ifdef DORVIK_HAVE_XTEST
    if (Display* Connection = XTestDisplay()) {
        // The pointer was moved on the same connection, so the server sees
        // the move first.
        XTestFakeButtonEvent(Connection, XButtonOf(AButton), 1, 0);
        XTestFakeButtonEvent(Connection, XButtonOf(AButton), 0, 0);
        XFlush(Connection);
        return;
    }
#endif
    const QPoint Where = QCursor::pos();
    ForceQueue([Where, AButton] { SynthesizedClick(Where, AButton); });
}

} // namespace Dorvik
