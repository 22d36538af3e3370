// /focus on a form of its own: refusals, composite controls that hand the
// focus on, and the scroll area that brings a control into view.

#include "AgentCalls.h"
#include "ComponentPaths.h"
#include "DataGrid.h"
#include "FocusEndpoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <memory>

namespace {

// Form built so that each focus case has its own control: a disabled edit, tabs with a hidden
// second page, a grid, an editable combo box, a scroll area holding an edit far down, an unnamed
// label, a frame with a focus proxy, and a plain frame.
class TFocusForm : public QWidget {
    Q_OBJECT

public:
    TFocusForm() {
        setObjectName(QStringLiteral("frmFocus"));
        setWindowTitle(QStringLiteral("Focus probe"));
        resize(600, 400);
        // Named sets the object name and returns the same pointer, so a control is built and named
        // in one expression.
        lblCaption = Named(new QLabel(QStringLiteral("Caption"), this), "lblCaption");
        edtOff = Named(new QLineEdit(this), "edtOff");
        edtOff->setEnabled(false);
        pgcPages = Named(new QTabWidget(this), "pgcPages");
        pgcPages->setGeometry(0, 40, 300, 120);
        // The page has no parent yet; addTab places it inside the tab widget's stacked widget,
        // which is why the paths run through qt_tabwidget_stackedwidget.
        tsFirst = Named(new QWidget, "tsFirst");
        edtFirst = Named(new QLineEdit(tsFirst), "edtFirst");
        pgcPages->addTab(tsFirst, QStringLiteral("First"));
        tsSecond = Named(new QWidget, "tsSecond");
        // edtHidden sits on the second tab, which is not shown, so it stays invisible.
        edtHidden = Named(new QLineEdit(tsSecond), "edtHidden");
        pgcPages->addTab(tsSecond, QStringLiteral("Second"));
        grdItems = Named(new TDataGrid(this), "grdItems");
        grdItems->setGeometry(0, 170, 300, 100);
        cboEditable = Named(new QComboBox(this), "cboEditable");
        cboEditable->setEditable(true);
        cboEditable->setGeometry(0, 280, 200, 24);
        scbBox = Named(new QScrollArea(this), "scbBox");
        scbBox->setGeometry(320, 0, 200, 150);
        auto* Long = Named(new QWidget, "pnlLong");
        // The panel is 1200 high and edtFar sits at 1100, well below the 150-high scroll area, so
        // it starts out of view.
        Long->setFixedSize(180, 1200);
        edtFar = Named(new QLineEdit(Long), "edtFar");
        edtFar->move(0, 1100);
        scbBox->setWidget(Long);
        // This unnamed label is reached only by a class-and-index path in the refusal cases.
        new QLabel(QStringLiteral("unnamed"), this);
        pnlSearch = Named(new QFrame(this), "pnlSearch");
        pnlSearch->setGeometry(0, 310, 200, 30);
        edtQuery = Named(new QLineEdit(pnlSearch), "edtQuery");
        // The frame hands any focus it is given on to edtQuery.
        pnlSearch->setFocusProxy(edtQuery);
        // pnlPlain gets no focus proxy, so it has to take the focus itself.
        pnlPlain = Named(new QFrame(this), "pnlPlain");
        pnlPlain->setGeometry(0, 350, 200, 30);
        new QLabel(QStringLiteral("inside"), pnlPlain);
    }

    QLabel* lblCaption;
    QLineEdit* edtOff;
    QTabWidget* pgcPages;
    QWidget* tsFirst;
    QLineEdit* edtFirst;
    QWidget* tsSecond;
    QLineEdit* edtHidden;
    TDataGrid* grdItems;
    QComboBox* cboEditable;
    QScrollArea* scbBox;
    QLineEdit* edtFar;
    QFrame* pnlSearch;
    QLineEdit* edtQuery;
    QFrame* pnlPlain;

private:
    template <class T> static T* Named(T* AWidget, const char* AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    }
};

// Form is declared before Agent, so it exists when the agent is built on it. The agent is a child
// of the form and goes with it when the unique_ptr deletes the form.
class Focus : public ::testing::Test {
protected:
    std::unique_ptr<TFocusForm> Form = std::make_unique<TFocusForm>();
    TDorvikAgent* Agent = new TDorvikAgent(Form.get());

    void ShowAndActivate() {
        Form->show();
        Form->activateWindow();
        // Waits until the form really is the active window. An ASSERT in this helper ends only the
        // helper, not the calling test.
        ASSERT_TRUE(TestSupport::ServeUntil([this] { return QApplication::activeWindow() == Form.get(); }));
    }

    TAgentAnswer Get() { return CallAgent(*Agent, rmGet, QStringLiteral("/focus")); }
    TAgentAnswer Post(const QString& AName) {
        return CallAgent(*Agent, rmPost, QStringLiteral("/focus?name=") + AName);
    }
};

// Nothing is shown in this test, so no window is active and the data is an empty object.
TEST_F(Focus, NoActiveWindowGivesAnEmptyObject) {
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    const TAgentAnswer A = Get();
    EXPECT_EQ(A.Status, 200);
    EXPECT_EQ(A.Text, QStringLiteral("{\"ok\":true,\"data\":{}}"));
}

// The parents run from the nearest container up to the form, each as name:class, and include the
// tab widget's inner stacked widget.
TEST_F(Focus, GetNamesTheActiveFormAndTheFocusedControlWithItsParents) {
    ShowAndActivate();
    Form->edtFirst->setFocus();
    const TAgentAnswer A = Get();
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& D = A.Data();
    EXPECT_EQ(KeysOf(D), (std::vector<std::string>{"activeForm", "activeFormClass", "activeFormCaption",
                                                   "focusedControl", "focusedControlClass",
                                                   "focusedControlPath", "parents"}));
    EXPECT_EQ(D["activeForm"], "frmFocus");
    EXPECT_EQ(D["activeFormCaption"], "Focus probe");
    EXPECT_EQ(D["focusedControl"], "edtFirst");
    EXPECT_EQ(D["focusedControlClass"], "QLineEdit");
    EXPECT_EQ(D["focusedControlPath"], "frmFocus.pgcPages.qt_tabwidget_stackedwidget.tsFirst.edtFirst");
    EXPECT_EQ(D["parents"], TJson::parse(R"(["tsFirst:QWidget","qt_tabwidget_stackedwidget:QStackedWidget",
                                            "pgcPages:QTabWidget","frmFocus:TFocusForm"])"));
}

// After each refused request, the focus must still be on edtFirst.
TEST_F(Focus, RefusalsLeaveTheFocusWhereItWas) {
    ShowAndActivate();
    Form->edtFirst->setFocus();
    struct TCase {
        QString Name;
        int Status;
        std::string Error;
    };
    const TCase Cases[] = {
        {QString(), 400, "Parameter name is required."},
        {QStringLiteral("edtNowhere"), 404, "No such control: edtNowhere"},
        {QStringLiteral("lblCaption"), 409,
         "Control lblCaption has no window of its own and cannot take the focus"},
        {QStringLiteral("frmFocus.(QLabel)[0]"), 409,
         "Control frmFocus.(QLabel)[0] has no window of its own and cannot take the focus"},
        {QStringLiteral("edtOff"), 409, "Control edtOff is invisible or disabled"},
        {QStringLiteral("edtHidden"), 409, "Control edtHidden is invisible or disabled"},
        {QStringLiteral("frmFocus.pgcPages.qt_tabwidget_stackedwidget.tsSecond.edtHidden"), 409,
         "Control frmFocus.pgcPages.qt_tabwidget_stackedwidget.tsSecond.edtHidden is invisible or disabled"},
    };
    for (const TCase& Case : Cases) {
        const TAgentAnswer A = Post(Case.Name);
        EXPECT_EQ(A.Status, Case.Status) << qPrintable(Case.Name);
        EXPECT_EQ(A.Error(), Case.Error);
        EXPECT_EQ(QApplication::focusWidget(), Form->edtFirst) << qPrintable(Case.Name);
    }
}

TEST_F(Focus, ReportsWhereTheFocusLanded) {
    ShowAndActivate();
    struct TCase {
        QString Name;
        QWidget* Landing;
        std::string Answer;
    };
    // A tab widget and a composite with a focus proxy hand the focus on to
    // an inner control. An editable combo box keeps it: its line edit hands
    // its own focus to the box, which passes the keys on. A panel without a
    // focus policy takes it itself.
    const TCase Cases[] = {
        {QStringLiteral("grdItems"), Form->grdItems,
         R"({"control":"frmFocus.grdItems","focused":true,"actualControl":"frmFocus.grdItems","within":true})"},
        {QStringLiteral("cboEditable"), Form->cboEditable,
         R"({"control":"frmFocus.cboEditable","focused":true,"actualControl":"frmFocus.cboEditable",)"
         R"("within":true})"},
        {QStringLiteral("pgcPages"), Form->pgcPages->tabBar(),
         R"({"control":"frmFocus.pgcPages","focused":false,)"
         R"("actualControl":"frmFocus.pgcPages.qt_tabwidget_tabbar","within":true})"},
        {QStringLiteral("pnlSearch"), Form->edtQuery,
         R"({"control":"frmFocus.pnlSearch","focused":false,"actualControl":"frmFocus.pnlSearch.edtQuery",)"
         R"("within":true})"},
        {QStringLiteral("pnlPlain"), Form->pnlPlain,
         R"({"control":"frmFocus.pnlPlain","focused":true,"actualControl":"frmFocus.pnlPlain","within":true})"},
    };
    // The focus is put back on edtFirst before each case, so the answer reflects only this move.
    // focused is false when the focus landed on another control, which actualControl names.
    for (const TCase& Case : Cases) {
        Form->edtFirst->setFocus();
        const TAgentAnswer A = Post(Case.Name);
        ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
        EXPECT_EQ(A.Data().dump(), Case.Answer);
        EXPECT_EQ(QApplication::focusWidget(), Case.Landing) << qPrintable(Case.Name);
    }
}

TEST_F(Focus, AFocusOutsideTheControlIsNotWithinIt) {
    ShowAndActivate();
    Form->edtFirst->setFocus();
    // FocusWithin is true for the focused control and for any control that contains it, false for
    // an unrelated one, and false for null.
    EXPECT_TRUE(Dorvik::FocusWithin(Form->pgcPages));
    EXPECT_TRUE(Dorvik::FocusWithin(Form->edtFirst));
    EXPECT_FALSE(Dorvik::FocusWithin(Form->pnlSearch));
    EXPECT_FALSE(Dorvik::FocusWithin(nullptr));
}

// The scroll bar starts at 0. After the focus request it must have moved, and edtFar's top-left
// corner must lie inside the viewport.
TEST_F(Focus, TheNearestScrollAreaBringsTheControlIntoView) {
    ShowAndActivate();
    QScrollBar* Bar = Form->scbBox->verticalScrollBar();
    ASSERT_EQ(Bar->value(), 0);
    const TAgentAnswer A = Post(QStringLiteral("edtFar"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["focused"], true);
    EXPECT_GT(Bar->value(), 0);
    const QPoint InViewport = Form->edtFar->mapTo(Form->scbBox->viewport(), QPoint(0, 0));
    EXPECT_TRUE(Form->scbBox->viewport()->rect().contains(InViewport)) << InViewport.y();
}

// The form is never shown, so even a visible-looking control is refused as invisible.
TEST_F(Focus, AControlOfAFormNotShownIsRefused) {
    const TAgentAnswer A = Post(QStringLiteral("edtFirst"));
    EXPECT_EQ(A.Status, 409);
    EXPECT_EQ(A.Error(), "Control edtFirst is invisible or disabled");
}

} // namespace

#include "FocusTests.moc"
