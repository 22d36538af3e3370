#include "QuickInput.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "Core.h"
#include "KeyNames.h"
#include "KeyTyping.h"
#include "QuickItems.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

namespace Dorvik {

namespace {

// The item above (or at) AItem that turned the flag off itself: its parent
// still has it on.
const QQuickItem* SwitchedOff(const QQuickItem* AItem, bool (QQuickItem::*AFlag)() const) {
    const QQuickItem* Result = AItem;
    for (const QQuickItem* P = AItem->parentItem(); P && !(P->*AFlag)(); P = P->parentItem())
        Result = P;
    return Result;
}

bool IsAncestorOrSelf(const QQuickItem* AAncestor, const QQuickItem* AItem) {
    for (const QQuickItem* I = AItem; I; I = I->parentItem())
        if (I == AAncestor)
            return true;
    return false;
}

// An open modal popup of the item's window that does not hold the item: the
// overlay above the content holds the items of open popups, each a child
// of its popup object.
const QObject* ModalPopupAbove(const QQuickItem* AItem) {
    QQuickWindow* Window = AItem->window();
    if (!Window)
        return nullptr;
    for (const QQuickItem* Layer : Window->contentItem()->childItems()) {
        if (!Layer->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem* Shown : Layer->childItems()) {
            const QObject* Popup = Shown->parent();
            if (Popup && Popup->inherits("QQuickPopup") && Popup->property("modal").toBool() &&
                Popup->property("visible").toBool() && !IsAncestorOrSelf(Shown, AItem))
                return Popup;
        }
    }
    return nullptr;
}

// The object that takes the item's input events and the item's point in its
// coordinates.
QObject* EventTarget(const QQuickItem* AItem) {
    QObject* Host = QuickHostOf(AItem);
    if (qobject_cast<QQuickWidget*>(Host))
        return Host;
    return AItem->window();
}

// A point of the event target on the screen.
QPointF TargetToGlobal(const QObject* ATarget, const QPointF& APoint) {
    if (const auto* Window = qobject_cast<const QWindow*>(ATarget))
        return Window->mapToGlobal(APoint);
    if (const auto* Widget = qobject_cast<const QWidget*>(ATarget))
        return Widget->mapToGlobal(APoint);
    return APoint;
}

void SendMouse(QObject* ATarget, QEvent::Type AType, const QPointF& APoint, const TPointerPress& APress) {
    const QPointF Global = TargetToGlobal(ATarget, APoint);
    const Qt::MouseButtons Held =
        AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(APress.Button);
    QMouseEvent Event(AType, APoint, APoint, Global, APress.Button, Held, APress.Modifiers,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(ATarget, &Event);
}

} // namespace

QString QuickRefusal(const QQuickItem* AItem) {
    if (!AItem->isEnabled()) {
        const QQuickItem* Off = SwitchedOff(AItem, &QQuickItem::isEnabled);
        if (Off == AItem)
            return QStringLiteral("is disabled");
        return Format(QStringLiteral("sits in %s, which is disabled"), QuickPath(Off, true));
    }
    const QObject* Host = QuickHostOf(AItem);
    if (!AItem->isVisible() || !Host || !Host->property("visible").toBool())
        return QStringLiteral("is not visible");
    if (const QObject* Popup = ModalPopupAbove(AItem)) {
        const QString Name = QuickName(Popup);
        return QStringLiteral("is behind a modal dialog (") + (Name.isEmpty() ? QmlTypeName(Popup) : Name) +
               QStringLiteral(") - answer that first");
    }
    if (Host->isWidgetType())
        return BlockingReason(static_cast<const QWidget*>(Host));
    const QWindow* Modal = QGuiApplication::modalWindow();
    if (Modal && Modal != Host && IsQuickForm(Modal))
        return QStringLiteral("is behind a modal dialog (") + QuickPath(Modal, true) +
               QStringLiteral(") - answer that first");
    return QString();
}

void ClickQuickItem(QQuickItem* AItem, const TPointerPress& APress, std::optional<QPointF> APoint) {
    QPointer<QObject> Target(EventTarget(AItem));
    if (!Target)
        return;
    const QPointF Point =
        QuickEventPoint(AItem, APoint.value_or(QPointF(AItem->width() / 2, AItem->height() / 2)));
    // Press and release, and for a double click Qt's double-click event and a second release.
    const QEvent::Type Events[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                   QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (int I = 0; I < (APress.Double ? 4 : 2) && Target; ++I)
        SendMouse(Target, Events[I], Point, APress);
}

QPoint QuickCentreOnScreen(const QQuickItem* AItem) {
    const QPointF Centre = QuickEventPoint(AItem, QPointF(AItem->width() / 2, AItem->height() / 2));
    return TargetToGlobal(EventTarget(AItem), Centre).toPoint();
}

bool TypeIntoQuickItem(QQuickItem* AItem, const QString& AText, int ACode) {
    QPointer<QObject> Target(EventTarget(AItem));
    if (!Target)
        return false;
    AItem->forceActiveFocus(Qt::OtherFocusReason);
    if (auto* Widget = qobject_cast<QWidget*>(Target.data()))
        Widget->setFocus(Qt::OtherFocusReason);
    TypeText(Target, AText);
    if (ACode != 0 && Target) {
        const TQtKey Key = QtKeyOf(ACode);
        // Where Qt has no key of its own, the code travels as the native key.
        SendKey(Target, Key.Key, Key.Modifiers, Key.Text, Key.Key == Qt::Key_unknown ? quint32(ACode) : 0);
    }
    return true;
}

} // namespace Dorvik
