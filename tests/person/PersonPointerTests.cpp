// /mouse op=hover and op=drag, and GET /tooltip: the tooltip that a rest of
// the pointer shows, a drag that selects in a list, and the refusals. A
// drag through Qt's drag and drop needs a platform that runs one: that case
// runs under Xvfb (PersonX11Tests.cpp).

#include "PersonFixture.h"

#include "TestSupport.h"

#include <QCursor>
#include <QToolTip>

namespace {

using TestSupport::ServeUntil;

using PersonPointer = PersonTest;

TEST_F(PersonPointer, AHoverShowsTheTooltipThatTooltipReads) {
    EXPECT_EQ(Get(QStringLiteral("/tooltip")).Data(), TJson({{"visible", false}, {"text", nullptr}}));
    const TAgentAnswer A = Post(QStringLiteral("/mouse?op=hover&name=btnTip"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const QPoint Centre = Form->btnTip->mapToGlobal(Form->btnTip->rect().center());
    EXPECT_EQ(A.Data(), TJson({{"x", Centre.x()}, {"y", Centre.y()}, {"op", "hover"}}));
    ASSERT_TRUE(ServeUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(Http("GET", "/tooltip").Data(), TJson({{"visible", true}, {"text", "Shows a tip"}}));

    // Over a widget without one, none shows.
    QToolTip::hideText();
    ASSERT_EQ(Post(QStringLiteral("/mouse?op=hover&name=edtLine")).Status, 200);
    ServeUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(Get(QStringLiteral("/tooltip")).Data()["visible"], false);
}

TEST_F(PersonPointer, ADragWithinAListSelectsTheRowsOnItsWay) {
    // Without drag and drop of its own, a list selects what the pointer
    // passes with the button down.
    Form->lstLeft->setDragEnabled(false);
    const std::string From = ScreenPoint(Form->lstLeft, RowCentre(Form->lstLeft, 0));
    const std::string To = ScreenPoint(Form->lstLeft, RowCentre(Form->lstLeft, 2));
    const TAgentAnswer A = Http("POST", "/mouse?op=drag&from=" + From + "&to=" + To);
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["op"], "drag");
    // The last step moves the pointer to its end and releases the button there.
    const QPoint End = Form->lstLeft->mapToGlobal(RowCentre(Form->lstLeft, 2));
    EXPECT_TRUE(ServeUntil([&] { return QCursor::pos() == End; }));
    EXPECT_EQ(Selected(Form->lstLeft), QStringList({"Apple", "Banana", "Cherry"}));
}

TEST_F(PersonPointer, Refusals) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"op=fly", 400, "Unknown op: fly (allowed: drag, hover)"},
        {"op=hover", 400, "op=hover needs name, ref or x and y."},
        {"op=drag&from=lstLeft", 400,
         "op=drag needs from and to: each a control's name, path or ref, or a screen point x,y."},
        {"op=drag&from=lstLeft&to=lstRight&button=thumb", 400,
         "Unknown button: thumb (allowed: left, right, middle)"},
        {"op=drag&from=lstLeft&to=lstRight&modifiers=hyper", 400,
         "Unknown modifier: hyper (allowed: ctrl, shift, alt, meta)"},
        {"op=drag&from=nosuch&to=lstRight", 404, "No such control: nosuch"},
        {"op=drag&from=lstLeft&to=e999999", 404, "No such control: e999999"},
        {"op=hover&name=nosuch", 404, "No such control: nosuch"},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/mouse?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
}

} // namespace
