// Widgets that paint through OpenGL, under a real X server (Xvfb): an
// OpenGL widget comes out with its own painting, and an embedded OpenGL
// window, which ordinary painting leaves empty, is taken from its own grab
// by the repair pass without painting over what lies above it.

#include "PixelSurface.h"
#include "TestSupport.h"
#include "WindowCapture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QOpenGLWindow>

#include <gtest/gtest.h>

using namespace Dorvik;

namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Green = 0xFF00FF00;

// Clears to one colour with a 20x20 square of another 10 pixels from the
// bottom-left corner (OpenGL counts rows from the bottom).
void PaintSquare(QOpenGLFunctions& AGl, QRgb AGround, QRgb ASquare) {
    AGl.glClearColor(qRed(AGround) / 255.f, qGreen(AGround) / 255.f, qBlue(AGround) / 255.f, 1);
    AGl.glClear(GL_COLOR_BUFFER_BIT);
    AGl.glEnable(GL_SCISSOR_TEST);
    AGl.glScissor(10, 10, 20, 20);
    AGl.glClearColor(qRed(ASquare) / 255.f, qGreen(ASquare) / 255.f, qBlue(ASquare) / 255.f, 1);
    AGl.glClear(GL_COLOR_BUFFER_BIT);
    AGl.glDisable(GL_SCISSOR_TEST);
}

class TSquareWidget : public QOpenGLWidget, protected QOpenGLFunctions {
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override { PaintSquare(*this, Red, Blue); }
};

class TSquareWindow : public QOpenGLWindow, protected QOpenGLFunctions {
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override { PaintSquare(*this, Green, Blue); }
};

class OpenGLCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
            GTEST_SKIP() << "OpenGL widgets need a display (this suite runs under Xvfb)";
        QOpenGLContext Probe;
        if (!Probe.create())
            GTEST_SKIP() << "the platform gives no OpenGL context";
    }

    // The pixel at (X, Y) of AChild, in the picture of its form.
    static QRgb At(const QImage& APicture, const QWidget* AForm, const QWidget* AChild, int X, int Y) {
        const QPoint Client = AForm->mapToGlobal(QPoint(0, 0)) - WindowRectOnScreen(AForm).topLeft();
        return APicture.pixel(Client + AChild->mapTo(AForm, QPoint(X, Y)));
    }
};

TEST_F(OpenGLCapture, OpenGLWidgetShowsItsOwnPainting) {
    QWidget Form;
    auto* Gl = new TSquareWidget;
    Gl->setParent(&Form);
    Gl->setGeometry(20, 20, 120, 80);
    Form.resize(200, 150);
    Form.show();
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return Gl->isValid(); }));
    const QImage Picture = CaptureWindow(&Form);
    EXPECT_EQ(At(Picture, &Form, Gl, 60, 20), Red);
    EXPECT_EQ(At(Picture, &Form, Gl, 15, Gl->height() - 15), Blue) << "the square, bottom-left";
    EXPECT_NE(At(Picture, &Form, Gl, 0, 0), At(Picture, &Form, &Form, 5, 5)) << "not the form's background";
}

TEST_F(OpenGLCapture, EmbeddedOpenGLWindowIsTakenFromItsOwnGrab) {
    QWidget Form;
    auto* Surface = new TSquareWindow;
    QWidget* Container = QWidget::createWindowContainer(Surface, &Form);
    Container->setGeometry(20, 20, 120, 80);
    // A label above the right part of the container.
    auto* Above = new QLabel(&Form);
    Above->setAutoFillBackground(true);
    Above->setStyleSheet(QStringLiteral("background: magenta"));
    Above->setGeometry(100, 30, 60, 30);
    Form.resize(200, 150);
    Form.show();
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return Surface->isValid() && Surface->isExposed(); }));
    ASSERT_FALSE(OwnPainting(Container).isNull()) << "the embedded window is found";

    // Ordinary painting leaves the container flat.
    QImage First(Form.size(), QImage::Format_RGB32);
    Form.render(&First);
    EXPECT_FALSE(HasStructure(First, QRect(Container->pos(), QSize(80, Container->height()))));

    const QImage Picture = CaptureWindow(&Form);
    EXPECT_EQ(At(Picture, &Form, Container, 60, 10), Green);
    EXPECT_EQ(At(Picture, &Form, Container, 15, Container->height() - 15), Blue);
    EXPECT_EQ(At(Picture, &Form, Above, 10, 10), 0xFFFF00FF) << "the label above is not painted over";
    EXPECT_EQ(At(Picture, &Form, Container, 110, 70), Green) << "below the label";
}

} // namespace
