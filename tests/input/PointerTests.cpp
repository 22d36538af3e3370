// The pointer primitive on a widget that records what reaches it: the
// events of a click, a double click, modifiers held and the context-menu
// event of a right click, sent to the widget directly and through the
// pointer (offscreen: synthesized at the widget under it, after the call).

#include "PointerInput.h"
#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Dorvik::TPointerPress;
using TestSupport::ServeUntil;

// One recorded event. The defaulted comparison checks all four fields at once.
struct TSeen {
    QEvent::Type Type;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
    QPoint Pos;
    bool operator==(const TSeen&) const = default;
};

// Records every mouse button event and context-menu event it gets.
class TPointerRecorder : public QWidget {
public:
    QList<TSeen> Seen;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override { Record(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { Record(AEvent); }
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override { Record(AEvent); }
    void contextMenuEvent(QContextMenuEvent* AEvent) override {
        // The event must come from the mouse, and its global position must match its local one.
        EXPECT_EQ(AEvent->reason(), QContextMenuEvent::Mouse);
        EXPECT_EQ(AEvent->globalPos(), mapToGlobal(AEvent->pos()));
        // A context-menu event carries no button, so it is recorded as NoButton.
        Seen.append({AEvent->type(), Qt::NoButton, AEvent->modifiers(), AEvent->pos()});
    }

private:
    void Record(QMouseEvent* AEvent) {
        // The float position is rounded to a point, so it can be compared with whole-number
        // coordinates.
        Seen.append({AEvent->type(), AEvent->button(), AEvent->modifiers(), AEvent->position().toPoint()});
    }
};

class PointerPrimitive : public ::testing::Test {
protected:
    void SetUp() override {
        Widget = std::make_unique<TPointerRecorder>();
        Widget->setGeometry(200, 200, 120, 80);
        Widget->show();
        // Events are served until the widget is visible, so the first click has a mapped window to
        // reach.
        ASSERT_TRUE(ServeUntil([&] { return Widget->isVisible(); }));
    }
    std::unique_ptr<TPointerRecorder> Widget;
};

TEST_F(PointerPrimitive, ClicksReachTheWidgetAsQtDeliversThem) {
    using enum QEvent::Type;
    const auto Ctrl = Qt::ControlModifier;
    const auto CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char* What;
        TPointerPress Press;
        QList<QEvent::Type> Types;
    } Cases[] = {
        {"left", {}, {MouseButtonPress, MouseButtonRelease}},
        {"ctrl+shift left", {Qt::LeftButton, false, CtrlShift}, {MouseButtonPress, MouseButtonRelease}},
        {"double",
         {Qt::LeftButton, true, {}},
         {MouseButtonPress, MouseButtonRelease, MouseButtonDblClick, MouseButtonRelease}},
        {"middle", {Qt::MiddleButton, false, {}}, {MouseButtonPress, MouseButtonRelease}},
        {"right", {Qt::RightButton, false, {}}, {MouseButtonPress, MouseButtonRelease, ContextMenu}},
        {"ctrl right", {Qt::RightButton, false, Ctrl}, {MouseButtonPress, MouseButtonRelease, ContextMenu}},
    };
    // Every case runs twice: once sent straight to the widget, and once as a pointer move and
    // click at the same local point (30,20). A double click yields press, release, double click
    // and release. A right click adds a context-menu event.
    const QPoint At(30, 20);
    for (const bool ThroughPointer : {false, true})
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.What) + (ThroughPointer ? " through the pointer" : " sent"));
            Widget->Seen.clear();
            if (ThroughPointer) {
                Dorvik::MovePointer(Widget->mapToGlobal(At));
                Dorvik::ClickPointer(Case.Press);
                // Like real input, nothing arrives before the caller returns.
                EXPECT_TRUE(Widget->Seen.isEmpty());
            } else
                Dorvik::SendMouseClick(Widget.get(), At, Case.Press);
            ASSERT_TRUE(ServeUntil([&] { return Widget->Seen.size() == Case.Types.size(); }));
            for (int I = 0; I < Case.Types.size(); ++I) {
                const TSeen& Seen = Widget->Seen[I];
                EXPECT_EQ(Seen.Type, Case.Types[I]) << I;
                // The context-menu entry is recorded without a button, so the expected button is
                // switched for it.
                const Qt::MouseButton Button = Seen.Type == ContextMenu ? Qt::NoButton : Case.Press.Button;
                EXPECT_EQ(Seen, (TSeen{Case.Types[I], Button, Case.Press.Modifiers, At})) << I;
            }
        }
}

TEST_F(PointerPrimitive, TheContextMenuEventComesAfterTheCallerReturns) {
    Dorvik::SendMouseClick(Widget.get(), QPoint(5, 5), TPointerPress{Qt::RightButton});
    // The press and release are delivered before SendMouseClick returns, but the context-menu
    // event is posted and arrives only once events are served.
    ASSERT_EQ(Widget->Seen.size(), 2);
    EXPECT_TRUE(ServeUntil([&] { return Widget->Seen.size() == 3; }));
}

TEST_F(PointerPrimitive, AWidgetFreedByItsPressGetsNothingMore) {
    // Frees itself on the press, as a handler that closes a window may.
    class TFreedOnPress : public QWidget {
    public:
        explicit TFreedOnPress(QList<QEvent::Type>& ASeen) : FSeen(ASeen) {}

    protected:
        // Every event type is recorded. The press deletes the widget and returns at once, because
        // touching members after delete this is not allowed.
        bool event(QEvent* AEvent) override {
            FSeen.append(AEvent->type());
            if (AEvent->type() == QEvent::MouseButtonPress) {
                delete this;
                return true;
            }
            return QWidget::event(AEvent);
        }

    private:
        QList<QEvent::Type>& FSeen;
    };
    QList<QEvent::Type> Seen;
    QPointer<QWidget> Freed = new TFreedOnPress(Seen);
    Freed->show();
    // Showing the widget produces events of its own, so the list is cleared to count only those of
    // the click.
    Seen.clear();
    Dorvik::SendMouseClick(Freed, QPoint(1, 1), TPointerPress{Qt::RightButton, true, {}});
    // QPointer turns null once the widget deletes itself. The release, double click and context
    // menu of the right double click must then never arrive.
    EXPECT_TRUE(Freed.isNull());
    ServeUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(Seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
}

} // namespace
