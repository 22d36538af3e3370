// The main form: its components, actions, agent settings, start lines,
// the stock signal, the actions' behaviour, the log, the timers and the
// about box.

#include "DataCheckBox.h"
#include "DataEdit.h"
#include "DataGrid.h"
#include "DataNavigator.h"
#include "DataSetActions.h"
#include "DemoAbout.h"
#include "DemoTestForm.h"
#include "DemoWidgets.h"
#include "DorvikAgent.h"
#include "TestSupport.h"

#include <boost/asio.hpp>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {

// Tries text, then title, then windowTitle. The first property that exists wins, so a label gives
// its text and a group box its title. property() gives an invalid QVariant for an unknown name, so
// an object with none of the three gives an empty string.
QString TextOf(const QObject* AObject) {
    for (const char* Property : {"text", "title", "windowTitle"}) {
        const QVariant V = AObject->property(Property);
        if (V.isValid())
            return V.toString();
    }
    return {};
}

} // namespace

// Each control is checked for its class, its parent's object name and, where one is given, its
// caption. Tab pages have qt_tabwidget_stackedwidget as parent, because QTabWidget puts its pages
// into an inner stacked widget. The data edits show the first article's values, since the article
// dataset starts on its first record.
TEST_F(DemoFormTest, HasEveryControlWithItsClassParentAndCaption) {
    EXPECT_EQ(Form->objectName(), QStringLiteral("MainForm"));
    EXPECT_STREQ(Form->metaObject()->className(), "TMainForm");
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Stock Manager  -  demo for TDorvikAgent"));
    EXPECT_EQ(Form->size(), QSize(1120, 700));
    const struct {
        const char* Name;
        const char* Class;
        const char* Parent;
        const char* Caption; // null: not checked
    } Controls[] = {
        {"pnlHeader", "QFrame", "MainForm", nullptr},
        {"lblTitle", "QLabel", "pnlHeader", "Stock Manager"},
        {"lblSubtitle", "QLabel", "pnlHeader", "Articles, stock levels and movements"},
        {"lblClock", "QLabel", "pnlHeader", "--"},
        {"lblAgent", "QLabel", "pnlHeader", nullptr},
        {"pnlNav", "QFrame", "MainForm", nullptr},
        {"lblNav", "QLabel", "pnlNav", "SECTIONS"},
        {"btnArticles", "QToolButton", "pnlNav", "Articles"},
        {"btnMovements", "QToolButton", "pnlNav", "Movements"},
        {"btnSettings", "QToolButton", "pnlNav", "Settings"},
        {"btnLog", "QToolButton", "pnlNav", "Log"},
        {"shpDivider", "TShape", "pnlNav", nullptr},
        {"lblNote", "QLabel", "pnlNav",
         "This application knows nothing about being driven from outside. It has one component on the form - "
         "everything else is ordinary Qt code."},
        {"pnlFooter", "QFrame", "MainForm", nullptr},
        {"lblStatus", "QLabel", "pnlFooter", nullptr},
        {"lblRecords", "QLabel", "pnlFooter", "Record 1 of 20"},
        {"pbWork", "QProgressBar", "pnlFooter", nullptr},
        {"pgcMain", "QTabWidget", "MainForm", nullptr},
        {"tsArticles", "QWidget", "qt_tabwidget_stackedwidget", nullptr},
        {"pnlArticlesTop", "QFrame", "tsArticles", nullptr},
        {"lblSearch", "QLabel", "pnlArticlesTop", "Search"},
        {"edtSearch", "QLineEdit", "pnlArticlesTop", ""},
        {"lblGroup", "QLabel", "pnlArticlesTop", "Group"},
        {"cboGroup", "QComboBox", "pnlArticlesTop", nullptr},
        {"chkLowOnly", "QCheckBox", "pnlArticlesTop", "only low stock"},
        {"btnNew", "QPushButton", "pnlArticlesTop", "New"},
        {"btnDelete", "QPushButton", "pnlArticlesTop", "Delete"},
        {"grdArticles", "TDataGrid", "tsArticles", nullptr},
        {"pnlArticlesBottom", "QFrame", "tsArticles", nullptr},
        {"navArticles", "TDataNavigator", "pnlArticlesBottom", nullptr},
        {"lblDescription", "QLabel", "pnlArticlesBottom", "Description"},
        {"edtDescription", "TDataEdit", "pnlArticlesBottom", "Weighing pan, stainless steel 300x300"},
        {"lblPrice", "QLabel", "pnlArticlesBottom", "Price"},
        {"edtPrice", "TDataEdit", "pnlArticlesBottom", "89.5"},
        {"lblStock", "QLabel", "pnlArticlesBottom", "Stock"},
        {"edtStock", "TDataEdit", "pnlArticlesBottom", "42"},
        {"chkBlocked", "TDataCheckBox", "pnlArticlesBottom", "blocked"},
        {"shpSignal", "TShape", "pnlArticlesBottom", nullptr},
        {"lblSignal", "QLabel", "pnlArticlesBottom", "available"},
        {"tsMovements", "QWidget", "qt_tabwidget_stackedwidget", nullptr},
        {"pnlMovementsTop", "QFrame", "tsMovements", nullptr},
        {"lblMovements", "QLabel", "pnlMovementsTop", "Receipts and issues of the last weeks"},
        {"grdMovements", "TDataGrid", "tsMovements", nullptr},
        {"tsSettings", "QWidget", "qt_tabwidget_stackedwidget", nullptr},
        {"grpDisplay", "QGroupBox", "tsSettings", " Display "},
        {"chkGrid", "QCheckBox", "grpDisplay", "Grid lines in the table"},
        {"chkBold", "QCheckBox", "grpDisplay", "Table in bold"},
        {"chkStatusBar", "QCheckBox", "grpDisplay", "Show status bar"},
        {"grpPrinter", "QGroupBox", "tsSettings", " Label printer "},
        {"lblThreshold", "QLabel", "tsSettings", "Warning threshold for stock"},
        {"trkThreshold", "QSlider", "tsSettings", nullptr},
        {"lblThresholdValue", "QLabel", "tsSettings", "10 pieces"},
        {"lblColour", "QLabel", "tsSettings", "Title colour"},
        {"cboColour", "QComboBox", "tsSettings", nullptr},
        {"btnApply", "QPushButton", "tsSettings", "Apply"},
        {"tsLog", "QWidget", "qt_tabwidget_stackedwidget", nullptr},
        {"pnlLogTop", "QFrame", "tsLog", nullptr},
        {"btnClear", "QPushButton", "pnlLogTop", "Clear"},
        {"btnAbout", "QPushButton", "pnlLogTop", "About ..."},
        {"memLog", "QPlainTextEdit", "tsLog", nullptr},
    };
    // findChild searches the whole tree, so the first widget of that name is the one checked. Each
    // name must be unique on the form.
    for (const auto& C : Controls) {
        const auto* W = Form->findChild<QWidget*>(QString::fromLatin1(C.Name));
        ASSERT_NE(W, nullptr) << C.Name;
        EXPECT_STREQ(W->metaObject()->className(), C.Class) << C.Name;
        ASSERT_NE(W->parentWidget(), nullptr) << C.Name;
        EXPECT_EQ(W->parentWidget()->objectName(), QString::fromLatin1(C.Parent)) << C.Name;
        if (C.Caption) {
            EXPECT_EQ(TextOf(W), QString::fromUtf8(C.Caption)) << C.Name;
        }
    }
    // The order in which the form owns its top-level components.
    QStringList Own;
    // Children without an object name are skipped. The expected list also fixes that the timers,
    // the action list and the agent come after the four panels.
    for (const QObject* Child : Form->children())
        if (!Child->objectName().isEmpty())
            Own << Child->objectName();
    EXPECT_EQ(Own, (QStringList{"pnlHeader", "pnlNav", "pnlFooter", "pgcMain", "tmrClock", "tmrWork",
                                "aclMain", "Agent"}));
    // The form opens on the article page. Tab index 3, counted from 0, is the log.
    EXPECT_EQ(Form->pgcMain->currentWidget(), Form->tsArticles);
    EXPECT_EQ(Form->pgcMain->tabText(3), QStringLiteral("Log"));
}

// The group list starts with "(all)". The colour combo carries its QColor as item data. Both
// timers already run, and the Blocked check box writes the strings True and False.
TEST_F(DemoFormTest, ControlsStartWithTheirDesignedSettings) {
    EXPECT_EQ(Form->edtSearch->placeholderText(), QStringLiteral("description or number"));
    QStringList Groups;
    for (int I = 0; I < Form->cboGroup->count(); ++I)
        Groups << Form->cboGroup->itemText(I);
    EXPECT_EQ(Groups,
              (QStringList{"(all)", "Accessory", "Device", "Part", "Service", "Supply", "Test gear"}));
    EXPECT_EQ(Form->cboGroup->currentIndex(), 0);
    EXPECT_TRUE(Form->chkGrid->isChecked());
    EXPECT_FALSE(Form->chkBold->isChecked());
    EXPECT_TRUE(Form->chkStatusBar->isChecked());
    // findChildren lists the radios in the order they were created, so this also fixes their
    // order. The asterisk marks the checked one.
    QStringList Printers;
    for (const QRadioButton* Radio : Form->grpPrinter->findChildren<QRadioButton*>())
        Printers << Radio->text() + (Radio->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(Printers, (QStringList{"LX-50 (standard)*", "LX-90 wide", "PDF output"}));
    EXPECT_EQ(Form->trkThreshold->minimum(), 0);
    EXPECT_EQ(Form->trkThreshold->maximum(), 50);
    EXPECT_EQ(Form->trkThreshold->value(), 10);
    EXPECT_EQ(Form->cboColour->currentText(), QStringLiteral("white"));
    EXPECT_EQ(Form->cboColour->currentData().value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(Form->memLog->isReadOnly());
    EXPECT_EQ(Form->pbWork->minimum(), 0);
    EXPECT_EQ(Form->pbWork->maximum(), 100);
    EXPECT_EQ(Form->shpSignal->Shape(), TShape::stCircle);
    EXPECT_EQ(Form->pnlHeader->height(), 72);
    EXPECT_EQ(Form->pnlNav->width(), 190);
    EXPECT_EQ(Form->pnlFooter->height(), 30);
    EXPECT_EQ(Form->tmrClock->interval(), 1000);
    EXPECT_EQ(Form->tmrWork->interval(), 1500);
    EXPECT_TRUE(Form->tmrClock->isActive());
    EXPECT_TRUE(Form->tmrWork->isActive());
    EXPECT_TRUE(Form->btnArticles->isChecked());
    EXPECT_EQ(Form->chkBlocked->ValueChecked(), QStringLiteral("True"));
    EXPECT_EQ(Form->chkBlocked->ValueUnchecked(), QStringLiteral("False"));
    EXPECT_EQ(Form->chkBlocked->DataField(), QStringLiteral("Blocked"));
    EXPECT_FALSE(Form->chkBlocked->isChecked());
    using N = TDataNavigator;
    // Only these seven navigator buttons are visible, so insert, delete and refresh are not
    // offered there.
    EXPECT_EQ(Form->navArticles->VisibleButtons(),
              N::nbFirst | N::nbPrior | N::nbNext | N::nbLast | N::nbEdit | N::nbPost | N::nbCancel);
    // Both grids are bound to their sources and hold all rows: 20 articles and 10 movements.
    EXPECT_EQ(Form->grdArticles->DataSource(), Data.dsArticle);
    EXPECT_EQ(Form->grdArticles->model()->rowCount(), 20);
    EXPECT_EQ(Form->grdMovements->DataSource(), Data.dsMovement);
    EXPECT_EQ(Form->grdMovements->model()->rowCount(), 10);
    for (const TDataEdit* Edit : {Form->edtDescription, Form->edtPrice, Form->edtStock})
        EXPECT_EQ(Edit->DataSource(), Data.dsArticle);
    EXPECT_EQ(Form->navArticles->DataSource(), Data.dsArticle);
}

// The action list is a plain QObject whose direct children are the actions. The first eleven, in
// this order, have handlers on the form. The twelfth is a standard next-record action.
TEST_F(DemoFormTest, ActionListHoldsTheActionsWithCaptionsHintsAndHandlers) {
    EXPECT_STREQ(Form->aclMain->metaObject()->className(), "QObject");
    const struct {
        const char* Name;
        const char* Caption;
        const char* Hint;
        bool Checked;
    } Actions[] = {
        {"actNew", "New", "Create a new article", false},
        {"actDelete", "Delete", "Remove the selected article", false},
        {"actSave", "Save", "Commit changes", false},
        {"actBlock", "Block", "Block or release the article", false},
        {"actAbout", "About ...", "Program information", false},
        {"actClear", "Clear", "Clear the log", false},
        {"actArticles", "Articles", "Show the article list", true},
        {"actMovements", "Movements", "Show the movements", false},
        {"actSettings", "Settings", "Show the settings", false},
        {"actLog", "Log", "Show the log", false},
        {"actApply", "Apply", "Apply the settings to the grid", false},
    };
    const QList<QAction*> Listed = Form->aclMain->findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(Listed.size(), 12);
    // Only the eleven handled actions are compared with the table. The twelfth is checked
    // separately below.
    for (int I = 0; I < 11; ++I) {
        const auto& A = Actions[I];
        const QAction* Action = Listed[I];
        EXPECT_EQ(Action->objectName(), QString::fromLatin1(A.Name));
        EXPECT_EQ(Action->text(), QString::fromLatin1(A.Caption)) << A.Name;
        EXPECT_EQ(Action->toolTip(), QString::fromLatin1(A.Hint)) << A.Name;
        EXPECT_EQ(Action->isChecked(), A.Checked) << A.Name;
        // A handler of the form is connected (and taken away: this test ends here for it).
        EXPECT_TRUE(QObject::disconnect(Action, &QAction::triggered, Form.get(), nullptr)) << A.Name;
    }
    // qobject_cast gives null unless the twelfth child is a TDataSetNextAction. Triggering it,
    // with no handler, moves the article dataset one record on. The footer and the signal then
    // follow on their own to the second article.
    auto* Next = qobject_cast<TDataSetNextAction*>(Listed[11]);
    ASSERT_NE(Next, nullptr);
    EXPECT_EQ(Next->objectName(), QStringLiteral("actNextArticle"));
    EXPECT_EQ(Next->text(), QStringLiteral("Next article"));
    EXPECT_EQ(Next->toolTip(), QStringLiteral("One record on - a standard action, no handler"));
    EXPECT_EQ(Next->DataSource(), Data.dsArticle);
    EXPECT_FALSE(Next->HasTriggeredHandler());
    Next->trigger();
    EXPECT_EQ(Data.cdsArticle->FieldByName(QStringLiteral("Number"))->AsInteger(), 1002);
    EXPECT_EQ(Form->lblRecords->text(), QStringLiteral("Record 2 of 20"));
    EXPECT_EQ(Form->lblSignal->text(), QStringLiteral("below minimum"));
}

// The agent as the form sets it up: a child of the form, active on a free port, using token
// authentication. The dataset, control, inspect and diagnostic areas have full access, while files
// and lifecycle are denied.
TEST_F(DemoFormTest, AgentCarriesTheFormSettingsAndRuns) {
    const TDorvikAgent* Agent = Form->Agent;
    ASSERT_NE(Agent, nullptr);
    EXPECT_EQ(Agent->objectName(), QStringLiteral("Agent"));
    EXPECT_EQ(Agent->parent(), Form.get());
    EXPECT_TRUE(Agent->Active());
    EXPECT_GT(Agent->ListeningPort(), 0);
    EXPECT_EQ(Agent->AuthMode(), amToken);
    EXPECT_EQ(Agent->AuthToken(), QStringLiteral("kelp"));
    EXPECT_EQ(Agent->AllowOrigin(), QStringLiteral("http://127.0.0.1:8081"));
    for (TDorvikArea Area : {arInspect, arControl, arDataset, arDiagnostic})
        EXPECT_EQ(Agent->GetAreaAccess(Area), acFull) << Area;
    for (TDorvikArea Area : {arFiles, arLifecycle})
        EXPECT_EQ(Agent->GetAreaAccess(Area), acDenied) << Area;
    EXPECT_EQ(Agent->GetAreaAccess(arCustom), acFull); // not set on the form: the default
    EXPECT_TRUE(Agent->LogRequests());
    EXPECT_TRUE(Agent->LogExceptions());
    EXPECT_EQ(Agent->BindAddress(), QStringLiteral("127.0.0.1"));

    // RunWhileServing makes both requests while events are processed, so the agent on this thread
    // can answer them. The wrong token is refused with 401.
    TestSupport::THttpAnswer Ping, Refused;
    TestSupport::RunWhileServing([&] {
        Ping = TestSupport::Get(Agent->ListeningPort(), "/ping?token=kelp");
        Refused = TestSupport::Get(Agent->ListeningPort(), "/ping?token=wrong");
    });
    EXPECT_EQ(Ping.Status, 200);
    EXPECT_NE(Ping.Body.find("\"mainForm\":\"MainForm\""), std::string::npos) << Ping.Body;
    EXPECT_EQ(Refused.Status, 401);
    // The agent's request lines reach the log.
    EXPECT_TRUE(TestSupport::ServeUntil([&] {
        return LogLines()
                   .filter(QRegularExpression(QStringLiteral("REST: GET /ping\\?token=\\*\\*\\* from")))
                   .size() >= 1;
    }));
}

// The first four lines are written by the form at start and show the configured port 0. The fifth,
// written by the agent, names the port it actually listens on. Unstamped removes the time stamp so
// only the message is compared.
TEST_F(DemoFormTest, StartLinesAreStampedAndTheAgentLogsItsStart) {
    const QStringList Lines = LogLines();
    ASSERT_GE(Lines.size(), 5);
    EXPECT_EQ(Unstamped(Lines[0]), QStringLiteral("Application started."));
    EXPECT_EQ(Unstamped(Lines[1]), QStringLiteral("REST interface on port 0."));
    EXPECT_EQ(Unstamped(Lines[2]), QStringLiteral("Web client: http://127.0.0.1:8081/"));
    EXPECT_EQ(Unstamped(Lines[3]),
              QStringLiteral("MCP for an AI client: http://127.0.0.1:0/mcp, token \"kelp\""));
    // The agent's own line names the free port it took.
    EXPECT_TRUE(Unstamped(Lines[4]).startsWith(
        QStringLiteral("REST: REST service started: http://127.0.0.1:%1, MCP at ")
            .arg(Form->Agent->ListeningPort())))
        << qPrintable(Lines[4]);
    // The header label also shows the configured port, not the port the agent took.
    EXPECT_EQ(Form->lblAgent->text(), QStringLiteral("REST + MCP live on port 0"));
}

namespace {

// Changes only the token in the base fixture's options and keeps everything else.
class DemoOwnTokenTest : public DemoFormTest {
protected:
    TMainFormOptions Options() const override {
        TMainFormOptions O = DemoFormTest::Options();
        O.Token = QStringLiteral("my-own-token");
        return O;
    }
};

} // namespace

// The agent uses the given token, but the start line shows it as three asterisks, and the whole
// log never contains it.
TEST_F(DemoOwnTokenTest, ATokenOfOnesOwnIsUsedButNotShown) {
    EXPECT_EQ(Form->Agent->AuthToken(), QStringLiteral("my-own-token"));
    const QStringList Lines = LogLines();
    ASSERT_GE(Lines.size(), 4);
    EXPECT_EQ(Unstamped(Lines[3]),
              QStringLiteral("MCP for an AI client: http://127.0.0.1:0/mcp, token \"***\""));
    EXPECT_FALSE(Form->memLog->toPlainText().contains(QStringLiteral("my-own-token")));
}

// The acceptor binds port 0, takes a free port and holds it, and the form is built on that port.
// The agent cannot start and stays inactive, and the label drops the MCP part. Exactly five lines
// are logged, the fifth saying why. mid(10) skips the ten characters in front of the message. The
// form still shows its data.
TEST(DemoFormAgentPort, ATakenPortLeavesTheFormRunningAndSaysWhy) {
    boost::asio::io_context Io;
    boost::asio::ip::tcp::acceptor Taken(Io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    TStockData Data;
    TMainFormOptions Options;
    Options.AgentPort = Taken.local_endpoint().port();
    TMainForm Form(&Data, Options);
    EXPECT_FALSE(Form.Agent->Active());
    EXPECT_EQ(Form.lblAgent->text(), QStringLiteral("REST"));
    const QStringList Lines = Form.memLog->toPlainText().split(u'\n');
    ASSERT_EQ(Lines.size(), 5);
    EXPECT_TRUE(Lines[4].mid(10).startsWith(QStringLiteral("REST: Not started: "))) << qPrintable(Lines[4]);
    EXPECT_EQ(Form.lblRecords->text(), QStringLiteral("Record 1 of 20"));
}

// Each locate moves the cursor, and the signal's colour and text and the footer follow it: red for
// out of stock, yellow below minimum, grey blocked, green available. The cases jump back and
// forth, so each move must update them.
TEST_F(DemoFormTest, SignalShowsTheStockStateOfTheCurrentArticle) {
    const struct {
        int Number;
        QColor Colour;
        const char* Text;
        const char* Records;
    } Cases[] = {
        {1011, QColor(255, 0, 0), "out of stock", "Record 4 of 20"},
        {1002, QColor(255, 255, 0), "below minimum", "Record 2 of 20"},
        {1501, QColor(128, 128, 128), "blocked", "Record 15 of 20"},
        {1001, QColor(0, 255, 0), "available", "Record 1 of 20"},
        {1700, QColor(255, 0, 0), "out of stock", "Record 18 of 20"},
    };
    for (const auto& C : Cases) {
        ASSERT_TRUE(Data.cdsArticle->Locate(QStringLiteral("Number"), C.Number));
        EXPECT_EQ(Form->shpSignal->BrushColor(), C.Colour) << C.Number;
        EXPECT_EQ(Form->lblSignal->text(), QString::fromLatin1(C.Text)) << C.Number;
        EXPECT_EQ(Form->lblRecords->text(), QString::fromLatin1(C.Records)) << C.Number;
    }
}

// actBlock flips Blocked on the current article and posts at once, leaving dsBrowse. The first
// trigger blocks, the second lifts, and each adds exactly one log line.
TEST_F(DemoFormTest, BlockTwiceBlocksAndLifts) {
    ASSERT_TRUE(Data.cdsArticle->Locate(QStringLiteral("Number"), 1001));
    const int Before = LogLineCount();
    Form->actBlock->trigger();
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("Article blocked."));
    EXPECT_EQ(Form->shpSignal->BrushColor(), QColor(128, 128, 128));
    EXPECT_EQ(Form->lblSignal->text(), QStringLiteral("blocked"));
    EXPECT_TRUE(Form->chkBlocked->isChecked());
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);
    Form->actBlock->trigger();
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("Block lifted."));
    EXPECT_EQ(Form->lblSignal->text(), QStringLiteral("available"));
    EXPECT_FALSE(Data.cdsArticle->FieldByName(QStringLiteral("Blocked"))->AsBoolean());
    EXPECT_EQ(LogLineCount(), Before + 2);
}

// Deleting article 1011, the fourth record, logs its description. The footer still reads record 4,
// now of 19. Once the table is empty, the delete button does nothing: no log line and no record
// change.
TEST_F(DemoFormTest, DeleteRemovesTheArticleAndOnAnEmptyTableDoesNothing) {
    ASSERT_TRUE(Data.cdsArticle->Locate(QStringLiteral("Number"), 1011));
    Form->actDelete->trigger();
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("Article deleted: Load cell 30 kg"));
    EXPECT_EQ(Data.cdsArticle->RecordCount(), 19);
    EXPECT_EQ(Form->lblRecords->text(), QStringLiteral("Record 4 of 19"));

    while (!Data.cdsArticle->IsEmpty())
        Data.cdsArticle->Delete();
    const QStringList Before = LogLines();
    Form->btnDelete->click();
    EXPECT_EQ(LogLines(), Before);
    EXPECT_EQ(Data.cdsArticle->RecordCount(), 0);
}

// Save logs even with nothing pending. With a pending stock change it posts it. The edit shows 41,
// and after Refresh the stored record still holds 41, so the value was written, not kept only in
// the buffer.
TEST_F(DemoFormTest, SaveLogsAlsoWithoutAnEditAndPostsAPendingOne) {
    Form->actSave->trigger();
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("Saved."));
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);

    Data.cdsArticle->Edit();
    Data.cdsArticle->FieldByName(QStringLiteral("Stock"))->SetAsInteger(41);
    Form->actSave->trigger();
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);
    EXPECT_EQ(Form->edtStock->text(), QStringLiteral("41"));
    Data.cdsArticle->Refresh();
    EXPECT_EQ(Data.cdsArticle->FieldByName(QStringLiteral("Stock"))->AsInteger(), 41);
}

// Each new article is appended as the last record with the next number, 1801 then 1802. The
// footer, the description edit and the grid row, counted from 0, all move to it.
TEST_F(DemoFormTest, NewCreatesTheNextNumbersAndShowsThem) {
    Form->btnNew->click();
    EXPECT_EQ(Data.cdsArticle->FieldByName(QStringLiteral("Number"))->AsInteger(), 1801);
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("New article created."));
    EXPECT_EQ(Form->lblRecords->text(), QStringLiteral("Record 21 of 21"));
    EXPECT_EQ(Form->edtDescription->text(), QStringLiteral("New article"));
    EXPECT_EQ(Form->grdArticles->currentIndex().row(), 20);
    Form->actNew->trigger();
    EXPECT_EQ(Data.cdsArticle->FieldByName(QStringLiteral("Number"))->AsInteger(), 1802);
    EXPECT_EQ(Form->lblRecords->text(), QStringLiteral("Record 22 of 22"));
}

TEST_F(DemoFormTest, AgentLogKeepsTheLast400Lines) {
    for (int I = 1; I <= 401; ++I)
        Form->Agent->Log(QStringLiteral("line %1").arg(I));
    EXPECT_EQ(LogLineCount(), 400);
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("REST: line 401"));
    EXPECT_EQ(Unstamped(LogLines().first()), QStringLiteral("REST: line 2"));
    EXPECT_EQ(Form->memLog->document()->availableUndoSteps(), 0) << "what is dropped is not kept for an undo";
    // Only the agent's lines trim the log.
    Form->AddLog(QStringLiteral("one more"));
    EXPECT_EQ(LogLineCount(), 401);
}

TEST_F(DemoFormTest, AgentLogBatchesKeepTheNewest400LinesInOrder) {
    for (const int Size : {150, 300, 1000}) {
        QStringList Batch;
        for (int I = 1; I <= Size; ++I)
            Batch.append(QStringLiteral("batch %1 line %2").arg(Size).arg(I));
        Form->AgentLogLines(Form->Agent, Batch);
    }
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 400);
    for (int I = 0; I < 400; ++I)
        EXPECT_EQ(Unstamped(Lines[I]), QStringLiteral("REST: batch 1000 line %1").arg(601 + I));

    // A batch that fits: the older lines move up, the newest come last.
    Form->AgentLogLines(Form->Agent, {QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(LogLineCount(), 400);
    EXPECT_EQ(Unstamped(LogLines()[0]), QStringLiteral("REST: batch 1000 line 603"));
    EXPECT_EQ(Unstamped(LogLines()[399]), QStringLiteral("REST: b"));
}

// Clear empties the log and then writes a single line reporting that.
TEST_F(DemoFormTest, ClearEmptiesTheLogAndSaysSo) {
    Form->btnClear->click();
    ASSERT_EQ(LogLineCount(), 1);
    EXPECT_EQ(Unstamped(LogLines().first()), QStringLiteral("Log cleared."));
}

// The form must be shown, because isVisible is true only when every ancestor is visible. Apply
// with the status bar unchecked hides the footer and also applies the grid lines, bold font and
// title colour. The work timer keeps running and keeps changing the hidden status text. Checking
// the box again and applying shows the footer once more.
TEST_F(DemoFormTest, ApplyWithoutStatusBarHidesTheFooterWhileTheJobGoesOn) {
    Form->show();
    ASSERT_TRUE(Form->lblStatus->isVisible());
    Form->chkStatusBar->setChecked(false);
    Form->chkGrid->setChecked(false);
    Form->chkBold->setChecked(true);
    Form->cboColour->setCurrentText(QStringLiteral("red"));
    Form->actApply->trigger();
    EXPECT_EQ(Unstamped(LogLines().last()), QStringLiteral("Settings applied."));
    EXPECT_FALSE(Form->pnlFooter->isVisible());
    EXPECT_FALSE(Form->lblStatus->isVisible());
    EXPECT_FALSE(Form->grdArticles->showGrid());
    EXPECT_TRUE(Form->grdArticles->font().bold());
    EXPECT_EQ(Form->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::red));

    const QString Before = Form->lblStatus->text();
    EXPECT_TRUE(Form->tmrWork->isActive());
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return Form->lblStatus->text() != Before; }));
    EXPECT_TRUE(Form->lblStatus->text().startsWith(QStringLiteral("Background sync ")));

    Form->chkStatusBar->setChecked(true);
    Form->btnApply->click();
    EXPECT_TRUE(Form->lblStatus->isVisible());
}

// Each tick adds 7 modulo 101: 98 + 7 = 105 gives 4, then 11. The status label shows the last
// value as a percentage.
TEST_F(DemoFormTest, WorkTimerCountsInSevensModulo101) {
    QStringList Seen;
    for (int I = 0; I < 16; ++I) {
        Form->tmrWorkTimer();
        Seen << QString::number(Form->pbWork->value());
    }
    EXPECT_EQ(Seen.join(u' '), QStringLiteral("7 14 21 28 35 42 49 56 63 70 77 84 91 98 4 11"));
    EXPECT_EQ(Form->lblStatus->text(), QStringLiteral("Background sync 11 %"));
}

// Only the form is checked: day.month.year, three spaces, then hours, minutes and seconds. The
// value changes with the clock.
TEST_F(DemoFormTest, ClockShowsDateAndTime) {
    Form->tmrClockTimer();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}   \\d\\d:\\d\\d:\\d\\d$"))
                    .match(Form->lblClock->text())
                    .hasMatch())
        << qPrintable(Form->lblClock->text());
}

// The order starts with Log, so the initial Articles state cannot pass the first check by chance.
// After each click only that section's action and button are checked. ShowPage called directly
// updates the actions too.
TEST_F(DemoFormTest, SectionActionsShowTheirPagesAndStayExclusive) {
    const struct {
        QAction* Action;
        QWidget* Page;
        QToolButton* Button;
    } Sections[] = {{Form->actLog, Form->tsLog, Form->btnLog},
                    {Form->actSettings, Form->tsSettings, Form->btnSettings},
                    {Form->actMovements, Form->tsMovements, Form->btnMovements},
                    {Form->actArticles, Form->tsArticles, Form->btnArticles}};
    for (const auto& S : Sections) {
        S.Button->click();
        EXPECT_EQ(Form->pgcMain->currentWidget(), S.Page) << qPrintable(S.Page->objectName());
        for (const auto& Other : Sections) {
            EXPECT_EQ(Other.Action->isChecked(), Other.Action == S.Action);
            EXPECT_EQ(Other.Button->isChecked(), Other.Action == S.Action);
        }
    }
    Form->ShowPage(Form->tsSettings);
    EXPECT_TRUE(Form->actSettings->isChecked());
    EXPECT_FALSE(Form->actArticles->isChecked());
}

// The slider's label follows its value. The signal for the first article stays "available".
TEST_F(DemoFormTest, ThresholdShowsItsPosition) {
    Form->trkThreshold->setValue(25);
    EXPECT_EQ(Form->lblThresholdValue->text(), QStringLiteral("25 pieces"));
    EXPECT_EQ(Form->lblSignal->text(), QStringLiteral("available")); // the signal ignores it
}

// The about box is modal, so the click does not return until it closes. The checks are therefore
// queued with singleShot(0) and run inside the dialog's own loop, once closing by button and once
// by Escape. Checked proves they ran. Afterwards the AboutForm pointer is null and no dialog is
// left under the form. The version line names today's date in the locale's format.
TEST_F(DemoFormTest, AboutBoxIsModalWithItsTextsAndCloses) {
    const QString Today = QLocale().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    for (const bool ByEscape : {false, true}) {
        bool Checked = false;
        QTimer::singleShot(0, [&] {
            TAboutForm* Box = AboutForm;
            ASSERT_NE(Box, nullptr);
            Checked = true;
            EXPECT_EQ(Box->objectName(), QStringLiteral("AboutForm"));
            EXPECT_STREQ(Box->metaObject()->className(), "TAboutForm");
            EXPECT_TRUE(Box->isVisible());
            EXPECT_TRUE(Box->isModal());
            EXPECT_NE(Box->windowModality(), Qt::NonModal);
            EXPECT_EQ(Box->parent(), Form.get());
            EXPECT_EQ(Box->windowTitle(), QStringLiteral("About Stock Manager"));
            EXPECT_EQ(Box->size(), QSize(460, 260));
            EXPECT_EQ(Box->lblName->text(), QStringLiteral("Stock Manager"));
            EXPECT_EQ(Box->lblVersion->text(), QStringLiteral("Demo, built on ") + Today);
            EXPECT_EQ(
                Box->lblText->text(),
                QStringLiteral("This window is modal. While it is open the agent keeps answering: the tree "
                               "shows it, /property reads its captions, and /click on the button closes it - "
                               "without anybody here touching the mouse."));
            EXPECT_EQ(Box->btnClose->text(), QStringLiteral("Close"));
            EXPECT_TRUE(Box->btnClose->isDefault());
            EXPECT_EQ(Box->actClose->toolTip(), QStringLiteral("Close this dialog"));
            EXPECT_EQ(Box->actClose->parent(), Box->aclAbout);
            EXPECT_EQ(Box->aclAbout->objectName(), QStringLiteral("aclAbout"));
            if (ByEscape) {
                QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(Box, &Escape);
            } else {
                Box->btnClose->click();
            }
        });
        Form->btnAbout->click();
        EXPECT_TRUE(Checked);
        EXPECT_EQ(AboutForm, nullptr);
        EXPECT_TRUE(Form->findChildren<TAboutForm*>().isEmpty());
    }
}

// The form is destroyed first. The data module does not depend on it: moving the cursor and adding
// an article still work, giving 21 records.
TEST_F(DemoFormTest, DestroyingTheFormLeavesTheDataModuleWorking) {
    Form.reset();
    Data.cdsArticle->Next();
    Data.NewArticle();
    EXPECT_EQ(Data.cdsArticle->RecordCount(), 21);
}
