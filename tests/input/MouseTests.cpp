// GET and POST /mouse on the fixture (offscreen: the click is delivered to
// the widget under the point after the answer, as real input would be).

#include "InputFixture.h"

#include "TestSupport.h"

#include <QCursor>

namespace {

using TestSupport::ServeUntil;

using MouseEndpoint = InputTest;

QPoint CentreOf(const QWidget* AWidget) {
    // Half the width and height give the local centre, which is then mapped to screen coordinates.
    // For example, an 80x30 button gives local point (40,15).
    return AWidget->mapToGlobal(QPoint(AWidget->width() / 2, AWidget->height() / 2));
}

TEST_F(MouseEndpoint, ReadsThePointerAndTheControlUnderIt) {
    QCursor::setPos(CentreOf(App->btnOk));
    // GET reports the pointer position and the widget under it, by name, class and path.
    const TAgentAnswer A = Get(QStringLiteral("/mouse"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["x"], CentreOf(App->btnOk).x());
    EXPECT_EQ(A.Data()["y"], CentreOf(App->btnOk).y());
    EXPECT_EQ(A.Data()["control"], "btnOk");
    EXPECT_EQ(A.Data()["controlClass"], "QPushButton");
    EXPECT_EQ(A.Data()["controlPath"], "frmInput.btnOk");
}

TEST_F(MouseEndpoint, ADisabledControlUnderThePointerCountsToo) {
    QCursor::setPos(CentreOf(App->edtOff));
    // A disabled widget is still reported, though a click on it is refused.
    EXPECT_EQ(Get(QStringLiteral("/mouse")).Data()["control"], "edtOff");
}

TEST_F(MouseEndpoint, NothingOfOursUnderThePointer) {
    QCursor::setPos(QPoint(1500, 700));
    const TAgentAnswer A = Get(QStringLiteral("/mouse"));
    // Away from the app's windows, the answer holds only x and y, with no control fields.
    EXPECT_EQ(A.Data(), TJson::parse(R"({"x":1500,"y":700})"));
}

TEST_F(MouseEndpoint, ClickOnANamedButtonPressesIt) {
    // The pointer moves to the button's centre, and the click name comes back in lower case. The
    // click itself arrives only after the answer, so ServeUntil runs events until it shows up.
    const TAgentAnswer A = Post(QStringLiteral("/mouse?name=btnOk&click=Left"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const QPoint Centre = CentreOf(App->btnOk);
    EXPECT_EQ(A.Data(), TJson({{"x", Centre.x()}, {"y", Centre.y()}, {"click", "left"}}));
    EXPECT_EQ(QCursor::pos(), Centre);
    EXPECT_TRUE(ServeUntil([&] { return App->OkClicks == 1; }));
}

TEST_F(MouseEndpoint, MoveOnlyAndClickWhereThePointerIs) {
    const QPoint Centre = CentreOf(App->btnOk);
    // Coordinates without a click only move the pointer, and the answer's click is empty.
    const TAgentAnswer A = Post(QStringLiteral("/mouse?x=%1&y=%2").arg(Centre.x()).arg(Centre.y()));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["click"], "");
    EXPECT_EQ(QCursor::pos(), Centre);
    // The condition is always false, so this only serves events for 50 ms, giving a stray click
    // time to arrive.
    ServeUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(App->OkClicks, 0);

    // Without a position or name, the click lands where the pointer already is.
    ASSERT_EQ(Post(QStringLiteral("/mouse?click=left")).Status, 200);
    EXPECT_TRUE(ServeUntil([&] { return App->OkClicks == 1; }));
}

TEST_F(MouseEndpoint, ARightClickDoesNotPressAButton) {
    // Right and middle clicks are accepted but do not emit clicked.
    ASSERT_EQ(Post(QStringLiteral("/mouse?name=btnOk&click=right")).Status, 200);
    ASSERT_EQ(Post(QStringLiteral("/mouse?name=btnOk&click=middle")).Status, 200);
    ServeUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(App->OkClicks, 0);
}

TEST_F(MouseEndpoint, AFormsCentreCountsItsFrame) {
    const TAgentAnswer A = Post(QStringLiteral("/mouse?name=frmInput"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    // For a form, the centre comes from the frame geometry, title bar included, not from the
    // client area.
    const QRect Frame = App->Main->frameGeometry();
    EXPECT_EQ(A.Data()["x"], Frame.left() + Frame.width() / 2);
    EXPECT_EQ(A.Data()["y"], Frame.top() + Frame.height() / 2);
}

TEST_F(MouseEndpoint, AClickThatOpensAModalDialogDoesNotHoldTheAnswer) {
    // One "no" answer is queued for the next question. The click's answer returns before the
    // question runs, and the question is then answered with No while events are served.
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=no&times=1")).Status, 200);
    ASSERT_EQ(Post(QStringLiteral("/mouse?name=btnAsk&click=left")).Status, 200);
    EXPECT_EQ(App->AskResult, -1);
    EXPECT_TRUE(ServeUntil([&] { return App->AskResult != -1; }));
    EXPECT_EQ(App->AskResult, QMessageBox::No);
}

// A bad x is ignored when the name does not resolve, so the 404 comes first. The click name is
// reported in lower case. No refused request moves the pointer.
TEST_F(MouseEndpoint, Refusals) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"x=10", 400, "x and y go together, and both are whole numbers - got x=10, y=."},
        {"y=4&x=a", 400, "x and y go together, and both are whole numbers - got x=a, y=4."},
        {"x=1.5&y=2", 400, "x and y go together, and both are whole numbers - got x=1.5, y=2."},
        {"x=1&y=2&click=Double", 400, "Unknown click: double (allowed: left, right, middle)"},
        {"name=nosuch&x=bad", 404, "No such control: nosuch"},
        {"name=edtHidden&click=left", 409, "Control edtHidden is not on the screen"},
        {"name=edtOff&click=left", 409, "Control edtOff is disabled"},
        {"name=edtInside&click=left", 409, "Control edtInside sits in frmInput.pnlOff, which is disabled"},
        {"name=frmLater", 409, "Control frmLater is not on the screen"},
    };
    const QPoint Before = QCursor::pos();
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/mouse?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
    EXPECT_EQ(QCursor::pos(), Before);
}

TEST_F(MouseEndpoint, AClickBehindAModalDialogGoesNowhere) {
    App->dlgEdit->setWindowModality(Qt::ApplicationModal);
    App->dlgEdit->show();
    // A named control behind a modal dialog is refused outright.
    const TAgentAnswer A = Post(QStringLiteral("/mouse?name=btnOk&click=left"));
    EXPECT_EQ(A.Status, 409);
    EXPECT_TRUE(A.Error().starts_with("Control btnOk is behind a modal dialog")) << A.Error();

    // At the same point given as coordinates, the click is lost as real input would be.
    const QPoint Centre = CentreOf(App->btnOk);
    // Raw coordinates are accepted, but modality blocks the click on the way in.
    ASSERT_EQ(Post(QStringLiteral("/mouse?click=left&x=%1&y=%2").arg(Centre.x()).arg(Centre.y())).Status,
              200);
    ServeUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(App->OkClicks, 0);
}

} // namespace
