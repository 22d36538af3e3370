#include "ClickControl.h"

#include "Element.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>

namespace Dorvik {

namespace {

void SendMouse(QWidget* AControl, QEvent::Type AType, QPoint APos, Qt::MouseButtons AHeld) {
    const QPointF Local(APos);
    const QPointF InWindow(AControl->mapTo(AControl->window(), APos));
    const QPointF Global(AControl->mapToGlobal(APos));
    QMouseEvent Event(AType, Local, InWindow, Global, Qt::LeftButton, AHeld, Qt::NoModifier);
    QApplication::sendEvent(AControl, &Event);
}

bool CanTakeFocus(const QWidget* AControl) {
    return AControl->isEnabled() && AControl->isVisible() &&
           (AControl->focusPolicy() != Qt::NoFocus || AControl->focusProxy());
}

} // namespace

void SendMouseClick(QWidget* AControl, QPoint APos) {
    QPointer<QWidget> Guard(AControl);
    SendMouse(AControl, QEvent::MouseButtonPress, APos, Qt::LeftButton);
    if (Guard)
        SendMouse(AControl, QEvent::MouseButtonRelease, APos, Qt::NoButton);
}

void ClickControl(QWidget* AControl) {
    if (!AControl)
        return;
    if (auto* Check = qobject_cast<QCheckBox*>(AControl)) {
        // The box's own next state: a tri-state box passes through partially checked.
        Check->click();
        return;
    }
    if (auto* Radio = qobject_cast<QRadioButton*>(AControl)) {
        // Checking is all a click does to a radio button; one already checked stays so.
        if (!Radio->isChecked())
            Radio->click();
        return;
    }
    auto* Button = qobject_cast<QAbstractButton*>(AControl);
    if (Button && !Button->isCheckable()) {
        Button->click();
        return;
    }
    if (Button) {
        const QWidget* Form = Button->window();
        if (Form && Form->isVisible() && CanTakeFocus(Button))
            Button->setFocus(Qt::MouseFocusReason);
    }
    SendMouseClick(AControl, QPoint(AControl->width() / 2, AControl->height() / 2));
}

void ClickElement(QWidget* AControl, int AChild) {
    if (AChild < 0)
        ClickControl(AControl);
    else if (AControl)
        SendMouseClick(AControl, ClickPoint(TElement{AControl, AChild}));
}

} // namespace Dorvik
