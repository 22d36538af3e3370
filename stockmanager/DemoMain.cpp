// TMainForm: what happens at creation, on the timers, on data changes and
// when the actions run.

#include "DemoMain.h"

#include "DataCheckBox.h"
#include "DataEdit.h"
#include "DataGrid.h"
#include "DataNavigator.h"
#include "DataSetActions.h"
#include "DemoAbout.h"
#include "DemoWidgets.h"
#include "DorvikAgent.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// AgentLogLines keeps the memo at no more than this many lines.
constexpr int MaxLogLines = 400;

} // namespace

TMainForm::TMainForm(TStockData* AData, const TMainFormOptions& AOptions, QWidget* AParent)
    : QWidget(AParent), FData(AData), FOptions(AOptions) {
    // CreateComponents builds the widgets and timers, so it must run before the connects below use
    // them.
    CreateComponents();
    connect(tmrClock, &QTimer::timeout, this, &TMainForm::tmrClockTimer);
    connect(tmrWork, &QTimer::timeout, this, &TMainForm::tmrWorkTimer);
    connect(trkThreshold, &QSlider::valueChanged, this, &TMainForm::trkThresholdChange);
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    // FormCreate runs before the timers start, so their first ticks find the form filled.
    FormCreate();
    tmrClock->start();
    tmrWork->start();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::FormCreate() {
    // 1. QRandomGenerator::global() is seeded by the system: nothing to seed.
    // 2. The groups to choose from.
    cboGroup->addItems({QStringLiteral("(all)"), QStringLiteral("Accessory"), QStringLiteral("Device"),
                        QStringLiteral("Part"), QStringLiteral("Service"), QStringLiteral("Supply"),
                        QStringLiteral("Test gear")});
    cboGroup->setCurrentIndex(0);

    // 3. The data-aware controls and the data-change event.
    if (FData) {
        // Binding happens only with a data module; FData is a QPointer, so it also reads null once
        // the module is deleted.
        grdArticles->SetDataSource(FData->dsArticle);
        navArticles->SetDataSource(FData->dsArticle);
        edtDescription->SetDataSource(FData->dsArticle);
        edtPrice->SetDataSource(FData->dsArticle);
        edtStock->SetDataSource(FData->dsArticle);
        chkBlocked->SetDataSource(FData->dsArticle);
        grdMovements->SetDataSource(FData->dsMovement);
        // The lambda captures this; FormDestroy clears the handler again so the data source cannot
        // call into a destroyed form.
        FData->dsArticle->SetOnDataChange(
            [this](QObject* ASender, TField* AField) { DataChanged(ASender, AField); });
    }

    // 4. A standard action that moves the dataset by itself.
    FNextArticle = new TDataSetNextAction(aclMain);
    FNextArticle->setObjectName(QStringLiteral("actNextArticle"));
    FNextArticle->setText(QStringLiteral("Next article"));
    FNextArticle->setToolTip(QStringLiteral("One record on - a standard action, no handler"));
    FNextArticle->setStatusTip(FNextArticle->toolTip());
    if (FData)
        FNextArticle->SetDataSource(FData->dsArticle);

    // 5. Where to reach the program; a token of the user's own stays hidden.
    const int Port = Agent->Port();
    // The token is shown only when it equals the built-in default; any other token is logged as
    // three asterisks.
    const QString Token = FOptions.Token == QLatin1String(TMainFormOptions::DefaultToken)
                              ? FOptions.Token
                              : QStringLiteral("***");
    AddLog(QStringLiteral("Application started."));
    AddLog(QStringLiteral("REST interface on port %1.").arg(Port));
    AddLog(QStringLiteral("Web client: http://127.0.0.1:%1/").arg(FOptions.PagePort));
    AddLog(
        QStringLiteral("MCP for an AI client: http://127.0.0.1:%1/mcp, token \"%2\"").arg(Port).arg(Token));

    // 6. and 7.
    try {
        Agent->SetActive(true);
        lblAgent->setText(QStringLiteral("REST + MCP live on port %1").arg(Port));
    } catch (const std::exception& E) {
        Agent->Log(QStringLiteral("Not started: %1").arg(QString::fromUtf8(E.what())));
    }

    // 8.
    UpdateSignal();
    // ArticleChanged also sets the record counter for the row the dataset stands on.
    ArticleChanged();
}

void TMainForm::FormDestroy() {
    // The agent stops first, while everything it may still log to exists.
    delete Agent;
    Agent = nullptr;
    // Removing the handler before the form's members go keeps later data changes from reaching
    // this object.
    if (FData)
        FData->dsArticle->SetOnDataChange({});
}

void TMainForm::AddLog(const QString& AText) {
    memLog->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") +
                            AText);
}

void TMainForm::AgentLog(QObject* ASender, const QString& AMessage) {
    // A single message takes the batch path, so it gets the same stamp and trimming.
    AgentLogLines(ASender, QStringList{AMessage});
}

void TMainForm::AgentLogLines(QObject*, const QStringList& ALines) {
    // One edit for the whole batch: under load the memo lays its text out
    // once, not once a line. Only the newest lines that fit are added.
    const QString Stamp =
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  REST: ");
    QStringList Stamped;
    for (qsizetype I = std::max<qsizetype>(0, ALines.size() - MaxLogLines); I < ALines.size(); ++I)
        Stamped.append(Stamp + ALines[I]);
    memLog->appendPlainText(Stamped.join(u'\n'));
    QTextDocument* Document = memLog->document();
    // Blocks are the memo's lines; with 420 blocks after the append, Excess is 20.
    const int Excess = Document->blockCount() - MaxLogLines;
    if (Excess > 0) {
        // Selected by position: moving block by block would lay out every
        // line on the way, only to remove it.
        QTextCursor Cursor(Document);
        // The cursor starts at position 0 and the selection ends where block 20 begins, so blocks
        // 0 to 19 go and 400 remain.
        Cursor.setPosition(Document->findBlockByNumber(Excess).position(), QTextCursor::KeepAnchor);
        Cursor.removeSelectedText();
    }
}

void TMainForm::UpdateSignal() {
    // With no data module or a closed article table the signal keeps its last colour and text.
    if (!FData || !FData->cdsArticle->Active())
        return;
    const TDataSet& Articles = *FData->cdsArticle;
    const int Stock = Articles.FieldByName(QStringLiteral("Stock"))->AsInteger();
    const int Minimum = Articles.FieldByName(QStringLiteral("Minimum"))->AsInteger();
    const bool Blocked = Articles.FieldByName(QStringLiteral("Blocked"))->AsBoolean();
    QColor Colour(0, 255, 0);
    QString Text = QStringLiteral("available");
    // Blocked wins over everything, then zero stock, then below minimum: article 1011, stock 0 and
    // minimum 4, shows red out of stock rather than yellow; 1501, blocked with stock 5, shows
    // grey.
    if (Blocked) {
        Colour = QColor(128, 128, 128);
        Text = QStringLiteral("blocked");
    } else if (Stock == 0) {
        Colour = QColor(255, 0, 0);
        Text = QStringLiteral("out of stock");
    } else if (Stock < Minimum) {
        Colour = QColor(255, 255, 0);
        Text = QStringLiteral("below minimum");
    }
    shpSignal->SetBrushColor(Colour);
    lblSignal->setText(Text);
}

void TMainForm::ArticleChanged() {
    UpdateSignal();
    // The counter reads RecNo and RecordCount, giving text such as Record 3 of 20.
    if (FData && FData->cdsArticle->Active())
        lblRecords->setText(QStringLiteral("Record %1 of %2")
                                .arg(FData->cdsArticle->RecNo())
                                .arg(FData->cdsArticle->RecordCount()));
}

// Sender and field are ignored: any data change on the article source refreshes signal and
// counter.
void TMainForm::DataChanged(QObject*, TField*) {
    ArticleChanged();
}

void TMainForm::tmrClockTimer() {
    lblClock->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy   hh:mm:ss")));
}

void TMainForm::tmrWorkTimer() {
    // Steps by 7 and wraps modulo 101, so the value stays within 0 to 100: 98 is followed by 105 %
    // 101 = 4.
    FWork = (FWork + 7) % 101;
    pbWork->setValue(FWork);
    lblStatus->setText(QStringLiteral("Background sync %1 %").arg(FWork));
}

void TMainForm::trkThresholdChange(int APosition) {
    lblThresholdValue->setText(QStringLiteral("%1 pieces").arg(APosition));
}

void TMainForm::ShowPage(QWidget* APage) {
    // Switches the tab and checks the action of the same section; a page not in the list only
    // switches the tab.
    pgcMain->setCurrentWidget(APage);
    const std::pair<QWidget*, QAction*> Sections[] = {
        {tsArticles, actArticles}, {tsMovements, actMovements}, {tsSettings, actSettings}, {tsLog, actLog}};
    for (const auto& [Page, Action] : Sections)
        if (Page == APage)
            Action->setChecked(true);
}

void TMainForm::actArticlesExecute() {
    ShowPage(tsArticles);
}

void TMainForm::actMovementsExecute() {
    ShowPage(tsMovements);
}

void TMainForm::actSettingsExecute() {
    ShowPage(tsSettings);
}

void TMainForm::actLogExecute() {
    ShowPage(tsLog);
}

void TMainForm::actNewExecute() {
    if (!FData)
        return;
    // NewArticle posts the new row and leaves the dataset on it, so the counter then shows that
    // row.
    FData->NewArticle();
    AddLog(QStringLiteral("New article created."));
    ArticleChanged();
}

void TMainForm::actDeleteExecute() {
    if (!FData)
        return;
    TDataSet& Articles = *FData->cdsArticle;
    // Nothing happens on a closed or empty table, or when the cursor is at both Bof and Eof.
    if (!Articles.Active() || Articles.IsEmpty() || (Articles.Bof() && Articles.Eof()))
        return;
    // The description is read before Delete, while the row to go is still the current one.
    AddLog(QStringLiteral("Article deleted: ") +
           Articles.FieldByName(QStringLiteral("Description"))->AsString());
    Articles.Delete();
    ArticleChanged();
}

void TMainForm::actSaveExecute() {
    if (!FData)
        return;
    TDataSet& Articles = *FData->cdsArticle;
    const TDataSetState State = Articles.State();
    // Post runs only in an editing state; otherwise nothing is posted, yet the save is still
    // logged.
    if (State == dsEdit || State == dsInsert || State == dsSetKey)
        Articles.Post();
    AddLog(QStringLiteral("Saved."));
}

void TMainForm::actBlockExecute() {
    if (!FData)
        return;
    TDataSet& Articles = *FData->cdsArticle;
    if (!Articles.Active() || Articles.IsEmpty() || (Articles.Bof() && Articles.Eof()))
        return;
    TField* Blocked = Articles.FieldByName(QStringLiteral("Blocked"));
    // The old value is read before Edit and its inverse written, so each run toggles Blocked.
    const bool WasBlocked = Blocked->AsBoolean();
    Articles.Edit();
    Blocked->SetAsBoolean(!WasBlocked);
    Articles.Post();
    AddLog(WasBlocked ? QStringLiteral("Block lifted.") : QStringLiteral("Article blocked."));
    UpdateSignal();
}

void TMainForm::actAboutExecute() {
    // Freed and forgotten however the box ends.
    std::unique_ptr<TAboutForm> Box(new TAboutForm(this));
    AboutForm = Box.get();
    // Forget is declared after Box, so it is destroyed first: AboutForm is back to null before the
    // dialog is deleted.
    struct TForget {
        ~TForget() { AboutForm = nullptr; }
    } Forget;
    // exec runs a nested event loop until the box is done, so timers and other events keep being
    // handled meanwhile.
    Box->exec();
    // Back to this form, also where no window manager hands the activation back.
    activateWindow();
}

void TMainForm::actClearExecute() {
    memLog->clear();
    AddLog(QStringLiteral("Log cleared."));
}

void TMainForm::actApplyExecute() {
    grdArticles->setShowGrid(chkGrid->isChecked());
    QFont GridFont = grdArticles->font();
    GridFont.setBold(chkBold->isChecked());
    grdArticles->setFont(GridFont);
    pnlFooter->setVisible(chkStatusBar->isChecked());
    // The colour comes from the current item's data; an item without a QColor gives an invalid
    // colour.
    Demo::SetTextColour(lblTitle, cboColour->currentData().value<QColor>());
    AddLog(QStringLiteral("Settings applied."));
}
