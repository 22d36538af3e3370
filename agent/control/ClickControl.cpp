#include "ClickControl.h"

#include "Element.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>

namespace Dorvik {

namespace {

bool CanTakeFocus(const QWidget* AControl) {
    return AControl->isEnabled() && AControl->isVisible() &&
           (AControl->focusPolicy() != Qt::NoFocus || AControl->focusProxy());
}

} // namespace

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

void ClickAt(QWidget* AControl, QPoint APos, const TPointerPress& APress) {
    if (!AControl)
        return;
    QWidget* Target = AControl->childAt(APos);
    if (!Target)
        Target = AControl;
    // Qt gives the focus to the first widget up from the one clicked that
    // takes it by a click, within the window.
    for (QWidget* Taker = Target; Taker; Taker = Taker->parentWidget()) {
        if (Taker->focusPolicy() & Qt::ClickFocus) {
            if (Taker->window()->isVisible() && CanTakeFocus(Taker))
                Taker->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (Taker->isWindow())
            break;
    }
    SendMouseClick(Target, Target->mapFrom(AControl, APos), APress);
}

} // namespace Dorvik
