/*
 * Before each test, builds a 400x220 form holding three groups: a framed panel with a title and a
 * Save button; a scroll area whose 180x1000 content has one label at the top and one 900 pixels
 * down; and a two-page tab widget with a label on the hidden page. It then shows the form and
 * waits until it has a native window. TearDown destroys the form, and its children with it, so
 * each test starts from a new one.
 */
#include "CaptureFixture.h"

#include "TestSupport.h"

#include <QVBoxLayout>

void CaptureTest::SetUp() {
    Form = std::make_unique<QWidget>();
    Form->setObjectName(QStringLiteral("frmShot"));
    Form->setWindowTitle(QStringLiteral("Pictures"));

    Panel = new QFrame(Form.get());
    Panel->setObjectName(QStringLiteral("pnlHead"));
    Panel->setFrameShape(QFrame::Box);
    Panel->setGeometry(10, 10, 300, 60);
    Title = new QLabel(QStringLiteral("Stock of the week"), Panel);
    Title->setObjectName(QStringLiteral("lblTitle"));
    Title->setGeometry(8, 8, 160, 20);
    Button = new QPushButton(QStringLiteral("Save"), Panel);
    Button->setObjectName(QStringLiteral("btnSave"));
    Button->setGeometry(200, 8, 80, 30);

    Scroll = new QScrollArea(Form.get());
    Scroll->setObjectName(QStringLiteral("sbxList"));
    Scroll->setGeometry(10, 80, 200, 120);
    // Has no parent until setWidget gives it to the scroll area.
    auto* Content = new QWidget;
    Content->setObjectName(QStringLiteral("pnlContent"));
    Content->setFixedSize(180, 1000);
    Near = new QLabel(QStringLiteral("near"), Content);
    Near->setObjectName(QStringLiteral("lblNear"));
    Near->setGeometry(5, 5, 60, 20);
    Far = new QLabel(QStringLiteral("far"), Content);
    Far->setObjectName(QStringLiteral("lblFar"));
    // At y 900 inside a view only 120 pixels high, so it stays out of view unless scrolled.
    Far->setGeometry(5, 900, 60, 20);
    Scroll->setWidget(Content);

    Tabs = new QTabWidget(Form.get());
    Tabs->setObjectName(QStringLiteral("pgcPages"));
    Tabs->setGeometry(220, 80, 170, 120);
    auto* First = new QWidget;
    First->setObjectName(QStringLiteral("tabFirst"));
    auto* Second = new QWidget;
    Second->setObjectName(QStringLiteral("tabSecond"));
    Behind = new QLabel(QStringLiteral("behind"), Second);
    Behind->setObjectName(QStringLiteral("lblBehind"));
    Behind->setGeometry(5, 5, 60, 20);
    // The first tab added becomes the current one, which keeps Second and its label hidden.
    Tabs->addTab(First, QStringLiteral("First"));
    Tabs->addTab(Second, QStringLiteral("Second"));

    Form->setGeometry(100, 100, 400, 220);
    ShowAndWait(Form.get());
}

void CaptureTest::TearDown() {
    Form.reset();
}

void CaptureTest::ShowAndWait(QWidget* AForm) {
    AForm->show();
    // A failing ASSERT here leaves only this helper, but the test is still marked as failed.
    ASSERT_TRUE(TestSupport::ServeUntil([AForm] { return AForm->isVisible() && AForm->windowHandle(); }));
}
