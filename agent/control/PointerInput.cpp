#include "PointerInput.h"

#include "ControlState.h"
#include "MainThread.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <memory>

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

void FakeModifiers(Display* AConnection, const std::vector<unsigned>& ACodes, bool APress) {
    if (APress)
        for (const unsigned Code : ACodes)
            XTestFakeKeyEvent(AConnection, Code, 1, 0);
    else
        for (auto Code = ACodes.rbegin(); Code != ACodes.rend(); ++Code)
            XTestFakeKeyEvent(AConnection, *Code, 0, 0);
}

void XTestClick(Display* AConnection, const TPointerPress& APress) {
    const std::vector<unsigned> Modifiers = ModifierKeyCodes(AConnection, APress.Modifiers);
    FakeModifiers(AConnection, Modifiers, true);
    // Two clicks without delay are well within the double-click interval:
    // Qt makes the double-click event itself.
    for (int Click = 0; Click < (APress.Double ? 2 : 1); ++Click) {
        XTestFakeButtonEvent(AConnection, XButtonOf(APress.Button), 1, 0);
        XTestFakeButtonEvent(AConnection, XButtonOf(APress.Button), 0, 0);
    }
    FakeModifiers(AConnection, Modifiers, false);
    XFlush(AConnection);
}
#endif

// The pause between the steps of a drag, paced here: the window system
// folds moves that wait together into one, and a drag's own loop and the
// application's timers get their turn between them, as with a hand.
constexpr int DragStepMs = 20;

// Points from AFrom to ATo: the first beyond Qt's drag start distance, the
// last ATo.
QList<QPoint> DragWay(const QPoint& AFrom, const QPoint& ATo) {
    const QPoint Span = ATo - AFrom;
    const int Length = Span.manhattanLength();
    const int Steps = std::clamp(Length / 20, 8, 40);
    QList<QPoint> Way;
    for (int Step = 1; Step <= Steps; ++Step)
        Way.append(AFrom + Span * Step / Steps);
    // A short way still starts the drag, through its first step.
    const int Start = QApplication::startDragDistance() + 2;
    if (Length > 0 && (Way.front() - AFrom).manhattanLength() < Start && Length > Start)
        Way.front() = AFrom + Span * Start / Length;
    return Way;
}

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

void SendMove(QWidget* AControl, const QPoint& AGlobal, Qt::MouseButtons AHeld,
              Qt::KeyboardModifiers AModifiers) {
    const QPointF Global(AGlobal);
    QMouseEvent Event(QEvent::MouseMove, AControl->mapFromGlobal(Global),
                      AControl->window()->mapFromGlobal(Global), Global, Qt::NoButton, AHeld, AModifiers);
    QApplication::sendEvent(AControl, &Event);
}

// A drag under way: the way left, and the widget that took the press
// (synthesized) or the modifier keys held (real input).
struct TDragRun {
    QList<QPoint> Way;
    TPointerPress Press;
    QPointer<QWidget> Grabber;
    bool Real = false;
    std::vector<unsigned> Modifiers;
};

void DragStep(std::shared_ptr<TDragRun> ARun) {
    const QPoint Where = ARun->Way.takeFirst();
    const bool Last = ARun->Way.isEmpty();
#ifdef DORVIK_HAVE_XTEST
    if (Display* Connection = ARun->Real ? XTestDisplay() : nullptr) {
        XTestFakeMotionEvent(Connection, -1, Where.x(), Where.y(), 0);
        if (Last) {
            XTestFakeButtonEvent(Connection, XButtonOf(ARun->Press.Button), 0, 0);
            FakeModifiers(Connection, ARun->Modifiers, false);
        }
        XFlush(Connection);
    } else
#endif
    {
        if (!ARun->Grabber)
            return;
        QCursor::setPos(Where);
        if (Last)
            SendButton(ARun->Grabber, QEvent::MouseButtonRelease, ARun->Grabber->mapFromGlobal(Where),
                       ARun->Press);
        else
            SendMove(ARun->Grabber, Where, ARun->Press.Button, ARun->Press.Modifiers);
    }
    // From a timer, so that a drag loop the application runs meanwhile
    // delivers the next steps too.
    if (!Last)
        QTimer::singleShot(DragStepMs, qApp, [ARun] { DragStep(ARun); });
}

// What Qt's tooltip timer does when the pointer has rested: a tooltip
// request to the widget under it, handed up until one takes it.
void RequestToolTip(const QPoint& AGlobal) {
    for (QWidget* Widget = QApplication::widgetAt(AGlobal); Widget; Widget = Widget->parentWidget()) {
        QHelpEvent Event(QEvent::ToolTip, Widget->mapFromGlobal(AGlobal), AGlobal);
        if (QApplication::sendEvent(Widget, &Event) && Event.isAccepted())
            return;
        if (Widget->isWindow())
            return;
    }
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

void DragPointer(const QPoint& AFrom, const QPoint& ATo, const TPointerPress& APress) {
    auto Run = std::make_shared<TDragRun>();
    Run->Way = DragWay(AFrom, ATo);
    Run->Press = APress;
    MovePointer(AFrom);
#ifdef DORVIK_HAVE_XTEST
    if (Display* Connection = XTestDisplay()) {
        Run->Real = true;
        Run->Modifiers = ModifierKeyCodes(Connection, APress.Modifiers);
        FakeModifiers(Connection, Run->Modifiers, true);
        XTestFakeButtonEvent(Connection, XButtonOf(APress.Button), 1, 0);
        XFlush(Connection);
        QTimer::singleShot(DragStepMs, qApp, [Run] { DragStep(Run); });
        return;
    }
#endif
    // As a click: the press after the caller returns, to the widget under
    // the point, unless a modal dialog keeps it from there.
    ForceQueue([AFrom, Run] {
        QWidget* Target = QApplication::widgetAt(AFrom);
        if (!Target || BlockedByModal(Target->window()))
            return;
        Run->Grabber = Target;
        SendButton(Target, QEvent::MouseButtonPress, Target->mapFromGlobal(AFrom), Run->Press);
        QTimer::singleShot(DragStepMs, qApp, [Run] { DragStep(Run); });
    });
}

void HoverPointer(const QPoint& AGlobal) {
    MovePointer(AGlobal);
    // Real input: the window system reports the move, and Qt's own timer
    // shows the tooltip.
    if (HasRealPointerInput())
        return;
    ForceQueue([AGlobal] {
        QWidget* Target = QApplication::widgetAt(AGlobal);
        if (!Target || BlockedByModal(Target->window()))
            return;
        QPointer<QWidget> Guard(Target);
        QEnterEvent Enter(Target->mapFromGlobal(QPointF(AGlobal)),
                          Target->window()->mapFromGlobal(QPointF(AGlobal)), QPointF(AGlobal));
        QApplication::sendEvent(Target, &Enter);
        if (Guard)
            SendMove(Guard, AGlobal, Qt::NoButton, Qt::NoModifier);
        if (!Guard)
            return;
        const int Delay = Guard->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, Guard);
        QTimer::singleShot(Delay, Guard, [AGlobal] {
            if (QCursor::pos() == AGlobal)
                RequestToolTip(AGlobal);
        });
    });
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
