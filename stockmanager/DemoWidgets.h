#pragma once
// Small pieces the demo's forms share: a painted shape, panels with a
// background colour, buttons bound to actions, and colours written as the
// numbers the forms were designed with.

#include <QColor>
#include <QFrame>
#include <QWidget>

class QAbstractButton;
class QAction;

// A rectangle or circle filled with a brush colour and outlined with a pen
// colour; it takes no focus and has no children.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TShapeType Shape READ Shape WRITE SetShape)
    Q_PROPERTY(QColor BrushColor READ BrushColor WRITE SetBrushColor)
    Q_PROPERTY(QColor PenColor READ PenColor WRITE SetPenColor)

public:
    enum TShapeType { stRectangle, stCircle };
    Q_ENUM(TShapeType)

    explicit TShape(QWidget* AParent = nullptr);

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType AValue);
    QColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(const QColor& AValue);
    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TShapeType FShape = stRectangle;
    QColor FBrushColor = Qt::white;
    QColor FPenColor = Qt::black;
};

namespace Demo {

// A colour given as 0xBBGGRR (blue in the high byte).
QColor ColourFromBgr(int ABgr);
// The background colour the headers of the forms share.
QColor HeaderColour();

// A named panel; with a colour, it paints its background.
QFrame* NewPanel(QWidget* AParent, const QString& AName, const QColor& AColour = QColor());
// A widget's text colour (the foreground role of its palette).
void SetTextColour(QWidget* AWidget, const QColor& AColour);
// A button that shows the action's caption, hint and enabled and checked
// states, and triggers the action when clicked.
void BindButton(QAbstractButton* AButton, QAction* AAction);

} // namespace Demo
