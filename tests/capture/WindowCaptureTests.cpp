// Window pictures painted off the screen, and cut-outs of them.

#include "CaptureFixture.h"
#include "PixelSurface.h"
#include "TestSupport.h"
#include "WindowCapture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Dorvik;

namespace {

// Finds where the client area sits inside the frame picture: the client's screen origin minus the
// frame's top-left. For example, a frame at (100, 50) with the client origin at (108, 81) gives a
// client rectangle at (8, 31) of the form's size.
QRect ClientRectInPicture(const QWidget* AForm) {
    return QRect(AForm->mapToGlobal(QPoint(0, 0)) - AForm->frameGeometry().topLeft(), AForm->size());
}

// The rectangle of a child in the picture of its form.
QRect InFormPicture(const QWidget* AForm, const QWidget* AChild) {
    // Maps the child into form coordinates, then shifts it by the client offset, giving its
    // rectangle in the frame-sized picture.
    return QRect(AChild->mapTo(AForm, QPoint(0, 0)) + ClientRectInPicture(AForm).topLeft(), AChild->size());
}

TEST_F(CaptureTest, FormPictureCoversItsFrameRectangle) {
    const QImage Picture = CaptureWindow(Form.get());
    ASSERT_EQ(Picture.size(), Form->frameGeometry().size());
    EXPECT_EQ(Picture.format(), QImage::Format_RGB32);
    // The client area as the form draws itself, at its offset.
    const QRect Client = ClientRectInPicture(Form.get());
    // The client part of the capture must match what the form paints itself via grab, converted to
    // the same RGB32 format.
    EXPECT_EQ(Picture.copy(Client), Form->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Whatever frame the window system adds keeps the button colour.
    const QRgb ButtonFace = Form->palette().color(QPalette::Button).rgb();
    // Every pixel outside the client rectangle must be the palette's button colour, so the frame
    // the capture draws has no other pixels.
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X)
            if (!Client.contains(X, Y)) {
                ASSERT_EQ(Picture.pixel(X, Y), ButtonFace) << X << "," << Y;
            }
    EXPECT_TRUE(HasStructure(Picture, InFormPicture(Form.get(), Button))) << "the button is drawn";
}

TEST_F(CaptureTest, CoveredMovedAndMinimizedFormsLookAsInFront) {
    const QImage Front = CaptureWindow(Form.get());

    // The magenta cover overhangs the form by 20 pixels on each side and is raised and activated.
    // Any screen pixels read back would therefore show magenta.
    QWidget Cover;
    Cover.setObjectName(QStringLiteral("frmCover"));
    Cover.setStyleSheet(QStringLiteral("background: magenta"));
    Cover.setGeometry(Form->geometry().adjusted(-20, -20, 20, 20));
    ShowAndWait(&Cover);
    Cover.raise();
    Cover.activateWindow();
    EXPECT_EQ(CaptureWindow(Form.get()), Front) << "covered";
    Cover.hide();

    // The form is moved partly off the screen. The wait ensures the move has taken effect before
    // capturing.
    Form->move(-250, -150);
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return Form->pos() == QPoint(-250, -150); }));
    EXPECT_EQ(CaptureWindow(Form.get()), Front) << "partly off the screen";

    // Minimized, the capture keeps the full frame size and the same pixels.
    Form->showMinimized();
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return Form->isMinimized(); }));
    const QImage Minimized = CaptureWindow(Form.get());
    EXPECT_EQ(Minimized.size(), Front.size()) << "full size";
    EXPECT_EQ(Minimized, Front) << "minimized";

    Form->hide();
    EXPECT_EQ(CaptureWindow(Form.get()), Front) << "hidden";
}

// A widget that was never shown still gets laid out and painted by CaptureWindow. The button's
// width above 100 proves the layout ran.
TEST_F(CaptureTest, FormNeverShownIsLaidOutAndDrawn) {
    QWidget Fresh;
    Fresh.setObjectName(QStringLiteral("frmFresh"));
    auto* Layout = new QVBoxLayout(&Fresh);
    auto* Go = new QPushButton(QStringLiteral("Go"));
    Layout->addWidget(Go);
    Fresh.resize(200, 100);
    const QImage Hidden = CaptureWindow(&Fresh);
    // Before it is shown, there is no frame yet, so the picture is just the 200 × 100 client.
    EXPECT_EQ(Hidden.size(), QSize(200, 100)) << "no frame before the window system knows it";
    EXPECT_GT(Go->width(), 100) << "the layout has placed the button";
    EXPECT_TRUE(HasStructure(Hidden, InFormPicture(&Fresh, Go)));
    ShowAndWait(&Fresh);
    // Shown, it has a frame around the same client area.
    EXPECT_EQ(CaptureWindow(&Fresh).copy(ClientRectInPicture(&Fresh)), Hidden);
}

// A child window's picture is its own rectangle. It matches the same rectangle cut from its form's
// picture.
TEST_F(CaptureTest, ChildWindowPictureIsItsOwnRectangle) {
    const QImage Picture = CaptureWindow(Panel);
    EXPECT_EQ(Picture.size(), Panel->size());
    EXPECT_EQ(WindowRectOnScreen(Panel), QRect(Panel->mapToGlobal(QPoint(0, 0)), Panel->size()));
    EXPECT_EQ(Picture, CaptureWindow(Form.get()).copy(InFormPicture(Form.get(), Panel)));
}

TEST_F(CaptureTest, NoWindowIsAnError) {
    // A null window is refused with EDorvikCaptureError rather than an empty image.
    EXPECT_THROW(CaptureWindow(nullptr), EDorvikCaptureError);
}

TEST_F(CaptureTest, VisiblePartFollowsScrolling) {
    const QRect Viewport(Scroll->viewport()->mapToGlobal(QPoint(0, 0)), Scroll->viewport()->size());
    EXPECT_EQ(VisibleRectOnScreen(Near), QRect(Near->mapToGlobal(QPoint(0, 0)), Near->size()));
    EXPECT_TRUE(VisibleRectOnScreen(Far).isEmpty());
    // Scrolled to the end, the far label is in view and the near one is not.
    Scroll->verticalScrollBar()->setValue(Scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(VisibleRectOnScreen(Near).isEmpty());
    // Far's visible part is its screen rectangle clipped to the viewport.
    EXPECT_EQ(VisibleRectOnScreen(Far), QRect(Far->mapToGlobal(QPoint(0, 0)), Far->size()) & Viewport);
}

struct TCutCase {
    const char* Name;
    QRect Window;
    QRect Element;
    QRect Expected; // in the picture; empty: no pixels
};

TEST(CutOut, TakesThePartInsideThePicture) {
    // Each pixel's red and green hold its own x and y, so a cut taken at the wrong offset shows up
    // as different pixels.
    QImage Picture(100, 50, QImage::Format_RGB32);
    for (int Y = 0; Y < 50; ++Y)
        for (int X = 0; X < 100; ++X)
            Picture.setPixel(X, Y, qRgb(X, Y, 7));
    // Window and Element are screen rectangles; the cut is the element shifted by the window's
    // top-left and clipped to the picture. In "above the top", the element maps to (10, -10, 20,
    // 30), which clips to (10, 0, 20, 20). In "touching the edge", the element starts at x 100,
    // one past the last column, so nothing is cut.
    const TCutCase Cases[] = {
        {"inside", QRect(200, 300, 100, 50), QRect(210, 320, 30, 10), QRect(10, 20, 30, 10)},
        {"over the right edge", QRect(200, 300, 100, 50), QRect(290, 310, 30, 10), QRect(90, 10, 10, 10)},
        {"above the top", QRect(-50, -50, 100, 50), QRect(-40, -60, 20, 30), QRect(10, 0, 20, 20)},
        {"beside it", QRect(200, 300, 100, 50), QRect(400, 300, 30, 10), QRect()},
        {"touching the edge", QRect(0, 0, 100, 50), QRect(100, 0, 5, 5), QRect()},
    };
    for (const TCutCase& C : Cases) {
        const QImage Cut = CutOut(Picture, C.Window, C.Element);
        // An empty expected rectangle means the cut must be a null image, not an empty but valid
        // one.
        if (C.Expected.isEmpty())
            EXPECT_TRUE(Cut.isNull()) << C.Name;
        else
            EXPECT_EQ(Cut, Picture.copy(C.Expected)) << C.Name;
    }
}

} // namespace
