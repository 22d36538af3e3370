// Operating Stock Manager's main form: actions, clicks on its kinds of
// controls, and the about box round trip over HTTP while the box is modal.

#include "DataGrid.h"
#include "DataSetActions.h"
#include "DemoAbout.h"
#include "DemoTestForm.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

class DemoControl : public DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        ShowActive();
    }

    // A request over the network with the form's token.
    TAgentAnswer Http(const char* AMethod, const std::string& ATarget) {
        const std::string Request =
            std::string(AMethod) + ' ' + ATarget + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
            TMainFormOptions::DefaultToken + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        const TestSupport::THttpAnswer Raw =
            TestSupport::SendRaw("127.0.0.1", Form->Agent->ListeningPort(), Request);
        TAgentAnswer A;
        A.Status = Raw.Status;
        A.Text = QString::fromStdString(Raw.Body);
        A.Json = TJson::parse(Raw.Body, nullptr, false);
        return A;
    }

    int Articles() const { return Data.cdsArticle->RecordCount(); }
};

const TJson* FindForm(const TJson& AForms, const std::string& AName) {
    for (const TJson& F : AForms)
        if (F["name"] == AName)
            return &F;
    return nullptr;
}

} // namespace

TEST_F(DemoControl, NewActionCreatesAnArticleAndTheFormFollows) {
    const int Before = Articles();
    const TAgentAnswer A = Post(QStringLiteral("/action?name=actNew"));
    EXPECT_EQ(A.Status, 200);
    EXPECT_EQ(A.Text, QStringLiteral(R"({"ok":true,"data":{"name":"actNew","executed":true}})"));
    EXPECT_EQ(Articles(), Before + 1);
    EXPECT_EQ(Form->grdArticles->model()->rowCount(), Before + 1);
    EXPECT_EQ(Form->lblRecords->text(),
              QStringLiteral("Record %1 of %2").arg(Data.cdsArticle->RecNo()).arg(Before + 1));
}

TEST_F(DemoControl, DatasetActionCarriesItselfOutUntilItSwitchesItselfOff) {
    Data.cdsArticle->First();
    const TAgentAnswer A = Post(QStringLiteral("/action?name=actNextArticle"));
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(Data.cdsArticle->RecNo(), 2);
    Data.cdsArticle->Last();
    EXPECT_EQ(Post(QStringLiteral("/action?name=actNextArticle")).Error(),
              "Action actNextArticle is disabled");
}

TEST_F(DemoControl, SectionToolButtonShowsItsPage) {
    const TAgentAnswer A = Post(QStringLiteral("/click?name=btnSettings"));
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["class"], "QToolButton");
    EXPECT_EQ(Form->pgcMain->currentWidget(), Form->tsSettings);
    EXPECT_TRUE(Form->actSettings->isChecked());
    EXPECT_TRUE(Form->btnSettings->isChecked());
}

// The Settings page is not in front at the start: its radio button is
// visible in its own right, and a click reaches it as it would a button.
TEST_F(DemoControl, PrinterRadioButtonOnAPageNotInFront) {
    const QList<QRadioButton*> Radios = Form->grpPrinter->findChildren<QRadioButton*>();
    ASSERT_EQ(Radios.size(), 3);
    ASSERT_NE(Form->pgcMain->currentWidget(), Form->tsSettings);
    const TAgentAnswer A = Post(QStringLiteral("/click?name=grpPrinter.(QRadioButton)[2]"));
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["path"],
              "MainForm.pgcMain.qt_tabwidget_stackedwidget.tsSettings.grpPrinter.(QRadioButton)[2]");
    EXPECT_EQ(A.Data()["class"], "QRadioButton");
    EXPECT_TRUE(Radios[2]->isChecked());
    EXPECT_FALSE(Radios[0]->isChecked());
}

TEST_F(DemoControl, CheckBoxTogglesAndDisabledButtonIsRefused) {
    EXPECT_EQ(Post(QStringLiteral("/click?name=chkLowOnly")).Status, 200);
    EXPECT_TRUE(Form->chkLowOnly->isChecked());
    Form->actNew->setEnabled(false);
    for (const char* Url : {"/click?name=btnNew", "/click?name=btnNew&async=1"})
        EXPECT_EQ(Post(QString::fromLatin1(Url)).Error(), "Control btnNew is disabled") << Url;
}

// The box is modal: the main thread sits in its loop while the client's
// requests arrive over the network and are served there. The about button
// sits on the Log page, which is not in front at the start.
TEST_F(DemoControl, AboutBoxRoundTripOverHttp) {
    ASSERT_NE(Form->pgcMain->currentWidget(), Form->tsLog);
    const TAgentAnswer Queued = Post(QStringLiteral("/click?name=btnAbout&async=1"));
    EXPECT_EQ(Queued.Status, 202);
    EXPECT_EQ(Queued.Text, QStringLiteral(R"({"ok":true,"data":{"name":"btnAbout","queued":true}})"));
    EXPECT_EQ(AboutForm, nullptr) << "the answer comes before the box";

    TAgentAnswer Shown, Tree, Caption, Blocked, Closed, Gone, Active;
    TestSupport::RunWhileServing([&] {
        Shown = Http("GET", "/wait?name=AboutForm&state=visible");
        Tree = Http("GET", "/components");
        Caption = Http("GET", "/property?name=lblText&prop=text");
        Blocked = Http("POST", "/click?name=btnClear");
        Closed = Http("POST", "/click?name=btnClose");
        Gone = Http("GET", "/wait?name=AboutForm&state=gone");
        Active = Http("GET", "/wait?name=MainForm&state=focused&timeout=2000");
    });
    EXPECT_EQ(Shown.Status, 200) << qPrintable(Shown.Text);
    const TJson* About = FindForm(Tree.Data()["forms"], "AboutForm");
    ASSERT_NE(About, nullptr) << qPrintable(Tree.Text.left(400));
    EXPECT_EQ((*About)["modal"], true);
    EXPECT_EQ(
        Caption.Data()["value"],
        "This window is modal. While it is open the agent keeps answering: the tree shows it, /property "
        "reads its captions, and /click on the button closes it - without anybody here touching the "
        "mouse.");
    EXPECT_EQ(Blocked.Status, 409);
    EXPECT_EQ(Blocked.Error(), "Control btnClear is behind a modal dialog (AboutForm) - answer that first");
    EXPECT_EQ(Closed.Status, 200) << qPrintable(Closed.Text);
    EXPECT_EQ(Closed.Data()["path"], "AboutForm.btnClose");
    EXPECT_EQ(Gone.Status, 200) << qPrintable(Gone.Text);
    EXPECT_EQ(Active.Status, 200) << qPrintable(Active.Text);
    EXPECT_EQ(AboutForm, nullptr);
}

// A double click on a cell moves to its record and opens the cell's editor,
// and a right click moves there too and opens no menu (the demo has none),
// as by hand.
TEST_F(DemoControl, DoubleAndRightClicksOnTheGridBehaveAsByHand) {
    const struct {
        int Row;
        const char* Press;
    } Cases[] = {{2, "&double=true"}, {0, "&button=right"}, {3, "&double=1&button=right"}};
    for (const auto& Case : Cases) {
        const QRect Cell = Form->grdArticles->visualRect(Form->grdArticles->model()->index(Case.Row, 1));
        const QPoint At = Form->grdArticles->viewport()->mapTo(Form->grdArticles, Cell.center());
        const TAgentAnswer A = Post(QStringLiteral("/click?name=grdArticles&x=%1&y=%2%3")
                                        .arg(At.x())
                                        .arg(At.y())
                                        .arg(QLatin1String(Case.Press)));
        ASSERT_EQ(A.Status, 200) << Case.Press << qPrintable(A.Text);
        TestSupport::ServeUntil([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(Data.cdsArticle->RecNo(), Case.Row + 1) << Case.Press;
        EXPECT_EQ(Form->grdArticles->currentIndex().row(), Case.Row) << Case.Press;
        // A left double click edits the cell, as the grid's edit triggers say; the editor is left with
        // Escape.
        const QString Press = QString::fromLatin1(Case.Press);
        QPointer<QLineEdit> Editor = Form->grdArticles->viewport()->findChild<QLineEdit*>();
        EXPECT_EQ(Editor != nullptr, Press.contains("double") && !Press.contains("right")) << Case.Press;
        if (Editor) {
            QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(Editor, &Escape);
            EXPECT_TRUE(TestSupport::ServeUntil([&Editor] { return Editor.isNull(); })) << Case.Press;
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << Case.Press;
        EXPECT_EQ(Get(QStringLiteral("/menus")).Data()["contextMenu"], nullptr) << Case.Press;
    }
}
