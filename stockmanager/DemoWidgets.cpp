/*
 * Implements the shared demo helpers. TShape is a focus-less widget that paints a circle or
 * rectangle, and each setter repaints it. The free functions turn a blue-green-red integer into a
 * QColor, build named panels with a filled background, set a widget's text colour, and keep a
 * button in step with a QAction.
 */
#include "DemoWidgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QPainter>
#include <QToolButton>

TShape::TShape(QWidget* AParent) : QWidget(AParent) {
    setFocusPolicy(Qt::NoFocus);
}

void TShape::SetShape(TShapeType AValue) {
    FShape = AValue;
    update();
}

void TShape::SetBrushColor(const QColor& AValue) {
    FBrushColor = AValue;
    update();
}

void TShape::SetPenColor(const QColor& AValue) {
    FPenColor = AValue;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    // Antialiasing is used only for the circle, so rectangle edges stay sharp on pixel boundaries.
    Painter.setRenderHint(QPainter::Antialiasing, FShape == stCircle);
    Painter.setBrush(FBrushColor);
    Painter.setPen(FPenColor);
    if (FShape == stCircle) {
        // The diameter is the shorter side less one, so the outline fits; a 100x60 widget gives
        // Side 59, drawn at (20,0).
        const int Side = std::min(width(), height()) - 1;
        Painter.drawEllipse(QRect((width() - Side) / 2, (height() - Side) / 2, Side, Side));
    } else if (height() <= 1 || width() <= 1) {
        Painter.fillRect(rect(), FPenColor);
    } else {
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

namespace Demo {

QColor ColourFromBgr(int ABgr) {
    // The low byte is red, the next green, the third blue; 0x0000FF gives pure red.
    return QColor(ABgr & 0xFF, (ABgr >> 8) & 0xFF, (ABgr >> 16) & 0xFF);
}

QColor HeaderColour() {
    return ColourFromBgr(4076869);
}

QFrame* NewPanel(QWidget* AParent, const QString& AName, const QColor& AColour) {
    auto* Panel = new QFrame(AParent);
    Panel->setObjectName(AName);
    // An invalid, default colour keeps the inherited palette and no filled background.
    if (AColour.isValid()) {
        QPalette Palette = Panel->palette();
        Palette.setColor(QPalette::Window, AColour);
        Panel->setPalette(Palette);
        Panel->setAutoFillBackground(true);
    }
    return Panel;
}

void SetTextColour(QWidget* AWidget, const QColor& AColour) {
    QPalette Palette = AWidget->palette();
    Palette.setColor(QPalette::WindowText, AColour);
    AWidget->setPalette(Palette);
}

void BindButton(QAbstractButton* AButton, QAction* AAction) {
    // Tool buttons follow their default action themselves, so none of the wiring below is needed.
    if (auto* Tool = qobject_cast<QToolButton*>(AButton)) {
        Tool->setDefaultAction(AAction);
        return;
    }
    auto Show = [AButton, AAction] {
        AButton->setText(AAction->text());
        AButton->setToolTip(AAction->toolTip());
        AButton->setEnabled(AAction->isEnabled());
        AButton->setVisible(AAction->isVisible());
    };
    Show();
    // Passing AButton as the context ends the connection when the button is destroyed.
    QObject::connect(AAction, &QAction::changed, AButton, Show);
    QObject::connect(AButton, &QAbstractButton::clicked, AAction, [AAction] { AAction->trigger(); });
}

} // namespace Demo
