// TMainForm: its components, nested as they are parented, with their
// captions, hints and design-time settings, and the layouts that place them.

#include "DemoMain.h"

#include "DataCheckBox.h"
#include "DataEdit.h"
#include "DataGrid.h"
#include "DataNavigator.h"
#include "DemoWidgets.h"
#include "DorvikAgent.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name from a Latin-1 literal and returns the same pointer, so one expression can
// create, name and store a component.
template <class T> T* Named(T* AObject, const char* AName) {
    AObject->setObjectName(QString::fromLatin1(AName));
    return AObject;
}

QLabel* NewLabel(QWidget* AParent, const char* AName, const QString& ACaption) {
    return Named(new QLabel(ACaption, AParent), AName);
}

// A flat, text-only tool button for the navigation column. The Expanding horizontal policy lets it
// fill the column's width, while Fixed keeps its height at the size hint.
QToolButton* NewSectionButton(QWidget* AParent, const char* AName) {
    auto* Button = Named(new QToolButton(AParent), AName);
    Button->setAutoRaise(true);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return Button;
}

QIcon ColourIcon(const QColor& AColour) {
    QPixmap Swatch(16, 16);
    Swatch.fill(AColour);
    // The temporary painter draws a one-pixel border with its default pen around the 16 x 16
    // swatch. It is destroyed at the end of this statement, so painting has ended before the
    // pixmap becomes an icon.
    QPainter(&Swatch).drawRect(0, 0, 15, 15);
    return QIcon(Swatch);
}

} // namespace

// Builds the whole form, and the order of calls matters. The header, navigation and pages first
// create the buttons that CreateActions later binds to actions. aclMain must exist before
// CreateActions, because each action is parented to it. ArrangeControls runs last because it
// places every widget made before it.
void TMainForm::CreateComponents() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Stock Manager  -  demo for TDorvikAgent"));
    // Children inherit this 12 px font unless they set their own, as the title label and the log
    // do.
    QFont Font(QStringLiteral("Segoe UI"));
    Font.setPixelSize(12);
    setFont(Font);
    // With auto-fill on, the form paints its background in the palette's Base colour rather than
    // leaving it unpainted.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    CreateHeader();
    CreateNavigation();
    CreateFooter();
    CreatePages();
    // The timers only get their intervals here, one second and one and a half seconds. Nothing in
    // this file starts them.
    tmrClock = Named(new QTimer(this), "tmrClock");
    tmrClock->setInterval(1000);
    tmrWork = Named(new QTimer(this), "tmrWork");
    tmrWork->setInterval(1500);
    // A plain object that serves as parent and owner of every action NewAction creates.
    aclMain = Named(new QObject(this), "aclMain");
    CreateActions();
    CreateAgent();
    ArrangeControls();
    resize(1120, 700);
}

void TMainForm::CreateHeader() {
    pnlHeader = Demo::NewPanel(this, QStringLiteral("pnlHeader"), Demo::HeaderColour());
    // The fixed 72 px height keeps the header from growing, so extra window height goes to the
    // middle row.
    pnlHeader->setFixedHeight(72);
    lblTitle = NewLabel(pnlHeader, "lblTitle", QStringLiteral("Stock Manager"));
    QFont TitleFont(QStringLiteral("Segoe UI Semibold"));
    TitleFont.setPixelSize(21);
    TitleFont.setWeight(QFont::DemiBold);
    lblTitle->setFont(TitleFont);
    Demo::SetTextColour(lblTitle, Qt::white);
    lblSubtitle = NewLabel(pnlHeader, "lblSubtitle", QStringLiteral("Articles, stock levels and movements"));
    Demo::SetTextColour(lblSubtitle, QColor(0xD8, 0xD0, 0xD4));
    lblClock = NewLabel(pnlHeader, "lblClock", QStringLiteral("--"));
    lblClock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Demo::SetTextColour(lblClock, Qt::white);
    lblAgent = NewLabel(pnlHeader, "lblAgent", QStringLiteral("REST"));
    lblAgent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Demo::SetTextColour(lblAgent, QColor(0xA8, 0xE6, 0xA0));
}

void TMainForm::CreateNavigation() {
    pnlNav = Demo::NewPanel(this, QStringLiteral("pnlNav"), QColor(0xF3, 0xF1, 0xF2));
    // The fixed 190 px width keeps the navigation column steady, and the tab widget beside it
    // takes all extra width.
    pnlNav->setFixedWidth(190);
    lblNav = NewLabel(pnlNav, "lblNav", QStringLiteral("SECTIONS"));
    // Starts from the label's current font, the form's inherited one, so only the weight changes.
    QFont Bold = lblNav->font();
    Bold.setBold(true);
    lblNav->setFont(Bold);
    btnArticles = NewSectionButton(pnlNav, "btnArticles");
    btnMovements = NewSectionButton(pnlNav, "btnMovements");
    btnSettings = NewSectionButton(pnlNav, "btnSettings");
    btnLog = NewSectionButton(pnlNav, "btnLog");
    shpDivider = Named(new TShape(pnlNav), "shpDivider");
    // One pixel tall, so the shape shows as a thin line between the section buttons and the note.
    shpDivider->setFixedHeight(1);
    shpDivider->SetPenColor(QColor(0xC8, 0xC8, 0xC8));
    lblNote =
        NewLabel(pnlNav, "lblNote",
                 QStringLiteral("This application knows nothing about being driven from outside. It has one "
                                "component on the form - everything else is ordinary Qt code."));
    lblNote->setWordWrap(true);
}

void TMainForm::CreateFooter() {
    pnlFooter = Demo::NewPanel(this, QStringLiteral("pnlFooter"), QColor(0xF3, 0xF1, 0xF2));
    pnlFooter->setFixedHeight(30);
    lblStatus = NewLabel(pnlFooter, "lblStatus", QStringLiteral("Ready"));
    lblRecords = NewLabel(pnlFooter, "lblRecords", QStringLiteral("--"));
    lblRecords->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbWork = Named(new QProgressBar(pnlFooter), "pbWork");
    // The bar runs from 0 to 100 and starts empty.
    pbWork->setRange(0, 100);
    pbWork->setValue(0);
    pbWork->setFixedWidth(160);
}

void TMainForm::CreatePages() {
    pgcMain = Named(new QTabWidget(this), "pgcMain");
    CreateArticlesPage();
    CreateMovementsPage();
    CreateSettingsPage();
    CreateLogPage();
    // Opens on the Articles tab, matching actArticles, which CreateActions checks.
    pgcMain->setCurrentWidget(tsArticles);
}

void TMainForm::CreateArticlesPage() {
    // Created without a parent: addTab hands the page to the tab widget, which then owns it. Each
    // page is made this way.
    tsArticles = Named(new QWidget, "tsArticles");
    pgcMain->addTab(tsArticles, QStringLiteral("Articles"));

    pnlArticlesTop = Demo::NewPanel(tsArticles, QStringLiteral("pnlArticlesTop"));
    lblSearch = NewLabel(pnlArticlesTop, "lblSearch", QStringLiteral("Search"));
    edtSearch = Named(new QLineEdit(pnlArticlesTop), "edtSearch");
    edtSearch->setPlaceholderText(QStringLiteral("description or number"));
    lblGroup = NewLabel(pnlArticlesTop, "lblGroup", QStringLiteral("Group"));
    cboGroup = Named(new QComboBox(pnlArticlesTop), "cboGroup");
    chkLowOnly = Named(new QCheckBox(QStringLiteral("only low stock"), pnlArticlesTop), "chkLowOnly");
    btnNew = Named(new QPushButton(pnlArticlesTop), "btnNew");
    btnDelete = Named(new QPushButton(pnlArticlesTop), "btnDelete");

    grdArticles = Named(new TDataGrid(tsArticles), "grdArticles");

    pnlArticlesBottom = Demo::NewPanel(tsArticles, QStringLiteral("pnlArticlesBottom"));
    navArticles = Named(new TDataNavigator(pnlArticlesBottom), "navArticles");
    using N = TDataNavigator;
    navArticles->SetVisibleButtons(N::nbFirst | N::nbPrior | N::nbNext | N::nbLast | N::nbEdit | N::nbPost |
                                   N::nbCancel);
    lblDescription = NewLabel(pnlArticlesBottom, "lblDescription", QStringLiteral("Description"));
    edtDescription = Named(new TDataEdit(pnlArticlesBottom), "edtDescription");
    // Binds the editor to the field named Description. The Price, Stock and Blocked controls below
    // do the same with their own fields.
    edtDescription->SetDataField(QStringLiteral("Description"));
    lblPrice = NewLabel(pnlArticlesBottom, "lblPrice", QStringLiteral("Price"));
    edtPrice = Named(new TDataEdit(pnlArticlesBottom), "edtPrice");
    edtPrice->SetDataField(QStringLiteral("Price"));
    lblStock = NewLabel(pnlArticlesBottom, "lblStock", QStringLiteral("Stock"));
    edtStock = Named(new TDataEdit(pnlArticlesBottom), "edtStock");
    edtStock->SetDataField(QStringLiteral("Stock"));
    chkBlocked = Named(new TDataCheckBox(pnlArticlesBottom), "chkBlocked");
    chkBlocked->setText(QStringLiteral("blocked"));
    chkBlocked->SetDataField(QStringLiteral("Blocked"));
    // The texts of the Blocked field that the checkbox pairs with its checked and unchecked
    // states.
    chkBlocked->SetValueChecked(QStringLiteral("True"));
    chkBlocked->SetValueUnchecked(QStringLiteral("False"));
    shpSignal = Named(new TShape(pnlArticlesBottom), "shpSignal");
    // A 22 x 22 circle that starts grey, beside lblSignal, which starts as --.
    shpSignal->SetShape(TShape::stCircle);
    shpSignal->SetBrushColor(QColor(192, 192, 192));
    shpSignal->setFixedSize(22, 22);
    lblSignal = NewLabel(pnlArticlesBottom, "lblSignal", QStringLiteral("--"));
}

void TMainForm::CreateMovementsPage() {
    tsMovements = Named(new QWidget, "tsMovements");
    pgcMain->addTab(tsMovements, QStringLiteral("Movements"));
    pnlMovementsTop = Demo::NewPanel(tsMovements, QStringLiteral("pnlMovementsTop"));
    lblMovements =
        NewLabel(pnlMovementsTop, "lblMovements", QStringLiteral("Receipts and issues of the last weeks"));
    grdMovements = Named(new TDataGrid(tsMovements), "grdMovements");
}

void TMainForm::CreateSettingsPage() {
    tsSettings = Named(new QWidget, "tsSettings");
    pgcMain->addTab(tsSettings, QStringLiteral("Settings"));

    grpDisplay = Named(new QGroupBox(QStringLiteral(" Display "), tsSettings), "grpDisplay");
    chkGrid = Named(new QCheckBox(QStringLiteral("Grid lines in the table"), grpDisplay), "chkGrid");
    // Grid lines and the status bar start checked; bold starts unchecked.
    chkGrid->setChecked(true);
    chkBold = Named(new QCheckBox(QStringLiteral("Table in bold"), grpDisplay), "chkBold");
    chkStatusBar = Named(new QCheckBox(QStringLiteral("Show status bar"), grpDisplay), "chkStatusBar");
    chkStatusBar->setChecked(true);

    grpPrinter = Named(new QGroupBox(QStringLiteral(" Label printer "), tsSettings), "grpPrinter");
    // The three radio buttons are neither named nor stored in members. grpPrinter owns them, and
    // findChildren finds them again, listing them in creation order.
    for (const QString& Item :
         {QStringLiteral("LX-50 (standard)"), QStringLiteral("LX-90 wide"), QStringLiteral("PDF output")})
        new QRadioButton(Item, grpPrinter);
    // front() is the first one created, the standard printer. Radio buttons sharing a parent are
    // auto-exclusive, so the other two stay unchecked.
    grpPrinter->findChildren<QRadioButton*>().front()->setChecked(true);

    lblThreshold = NewLabel(tsSettings, "lblThreshold", QStringLiteral("Warning threshold for stock"));
    trkThreshold = Named(new QSlider(Qt::Horizontal, tsSettings), "trkThreshold");
    // The slider runs from 0 to 50 and starts at 10. lblThresholdValue is set separately to the
    // matching 10 pieces text.
    trkThreshold->setRange(0, 50);
    trkThreshold->setValue(10);
    lblThresholdValue = NewLabel(tsSettings, "lblThresholdValue", QStringLiteral("10 pieces"));
    lblColour = NewLabel(tsSettings, "lblColour", QStringLiteral("Title colour"));
    cboColour = Named(new QComboBox(tsSettings), "cboColour");
    for (const char* Name : {"black", "maroon", "green", "olive", "navy", "purple", "teal", "gray", "silver",
                             "red", "lime", "yellow", "blue", "fuchsia", "aqua", "white"}) {
        // Each item shows a colour swatch and the colour's name, and carries the QColor itself as
        // item data. A handler can then read the colour without parsing the text.
        const QColor Colour = QColor::fromString(QLatin1String(Name));
        cboColour->addItem(ColourIcon(Colour), QString::fromLatin1(Name), Colour);
    }
    // Selects the item whose text is white. If no item matched, this non-editable combo would keep
    // its first item, black.
    cboColour->setCurrentText(QStringLiteral("white"));
    btnApply = Named(new QPushButton(tsSettings), "btnApply");
}

void TMainForm::CreateLogPage() {
    tsLog = Named(new QWidget, "tsLog");
    pgcMain->addTab(tsLog, QStringLiteral("Log"));
    pnlLogTop = Demo::NewPanel(tsLog, QStringLiteral("pnlLogTop"));
    btnClear = Named(new QPushButton(pnlLogTop), "btnClear");
    btnAbout = Named(new QPushButton(pnlLogTop), "btnAbout");
    memLog = Named(new QPlainTextEdit(tsLog), "memLog");
    memLog->setReadOnly(true);
    // A log is never undone: with the history on, every line added and
    // every old line dropped would stay in memory for good.
    memLog->setUndoRedoEnabled(false);
    // No wrapping and both scroll bars always on, so each log line stays one row and the viewport
    // width stays the same as content grows.
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Consolas is requested by name. The Monospace style hint lets font matching fall back to
    // another fixed-width font where Consolas is absent.
    QFont Mono(QStringLiteral("Consolas"));
    Mono.setStyleHint(QFont::Monospace);
    Mono.setPixelSize(12);
    memLog->setFont(Mono);
}

// Creates an action owned by aclMain and uses AHint as both tooltip and status tip. triggered
// carries a checked flag that is dropped, because the handlers take no arguments.
QAction* TMainForm::NewAction(const QString& AName, const QString& ACaption, const QString& AHint,
                              void (TMainForm::*AHandler)()) {
    auto* Action = new QAction(ACaption, aclMain);
    Action->setObjectName(AName);
    Action->setToolTip(AHint);
    Action->setStatusTip(AHint);
    connect(Action, &QAction::triggered, this, AHandler);
    return Action;
}

void TMainForm::CreateActions() {
    actNew = NewAction(QStringLiteral("actNew"), QStringLiteral("New"),
                       QStringLiteral("Create a new article"), &TMainForm::actNewExecute);
    actDelete = NewAction(QStringLiteral("actDelete"), QStringLiteral("Delete"),
                          QStringLiteral("Remove the selected article"), &TMainForm::actDeleteExecute);
    actSave = NewAction(QStringLiteral("actSave"), QStringLiteral("Save"), QStringLiteral("Commit changes"),
                        &TMainForm::actSaveExecute);
    actBlock = NewAction(QStringLiteral("actBlock"), QStringLiteral("Block"),
                         QStringLiteral("Block or release the article"), &TMainForm::actBlockExecute);
    actAbout = NewAction(QStringLiteral("actAbout"), QStringLiteral("About ..."),
                         QStringLiteral("Program information"), &TMainForm::actAboutExecute);
    actClear = NewAction(QStringLiteral("actClear"), QStringLiteral("Clear"), QStringLiteral("Clear the log"),
                         &TMainForm::actClearExecute);
    actArticles = NewAction(QStringLiteral("actArticles"), QStringLiteral("Articles"),
                            QStringLiteral("Show the article list"), &TMainForm::actArticlesExecute);
    actMovements = NewAction(QStringLiteral("actMovements"), QStringLiteral("Movements"),
                             QStringLiteral("Show the movements"), &TMainForm::actMovementsExecute);
    actSettings = NewAction(QStringLiteral("actSettings"), QStringLiteral("Settings"),
                            QStringLiteral("Show the settings"), &TMainForm::actSettingsExecute);
    actLog = NewAction(QStringLiteral("actLog"), QStringLiteral("Log"), QStringLiteral("Show the log"),
                       &TMainForm::actLogExecute);
    actApply = NewAction(QStringLiteral("actApply"), QStringLiteral("Apply"),
                         QStringLiteral("Apply the settings to the grid"), &TMainForm::actApplyExecute);

    // The section actions are one group: exactly one is checked.
    FSections = std::make_unique<QActionGroup>(nullptr);
    // The group has no QObject parent, so the unique_ptr member owns it. QActionGroup is exclusive
    // by default, and only checkable actions take part in exclusion, hence setCheckable before
    // adding.
    for (QAction* Section : {actArticles, actMovements, actSettings, actLog}) {
        Section->setCheckable(true);
        FSections->addAction(Section);
    }
    // Articles starts checked to match the tab that pgcMain shows first.
    actArticles->setChecked(true);

    Demo::BindButton(btnArticles, actArticles);
    Demo::BindButton(btnMovements, actMovements);
    Demo::BindButton(btnSettings, actSettings);
    Demo::BindButton(btnLog, actLog);
    Demo::BindButton(btnNew, actNew);
    Demo::BindButton(btnDelete, actDelete);
    Demo::BindButton(btnApply, actApply);
    Demo::BindButton(btnClear, actClear);
    Demo::BindButton(btnAbout, actAbout);
}

// Creates the agent, owned by the form, and sets its stored properties from FOptions.
void TMainForm::CreateAgent() {
    Agent = Named(new TDorvikAgent(this), "Agent");
    Agent->SetOnLogBatch(
        [this](QObject* ASender, const QStringList& ALines) { AgentLogLines(ASender, ALines); });
    const QString PageOrigin = QStringLiteral("http://127.0.0.1:%1").arg(FOptions.PagePort);
    // Every property is set between BeginLoading and Loaded, and Loaded must come last.
    Agent->BeginLoading();
    Agent->ReadStoredProperty(QStringLiteral("Port"), FOptions.AgentPort);
    Agent->ReadStoredProperty(QStringLiteral("AuthMode"), QVariant::fromValue(Dorvik::amToken));
    Agent->ReadStoredProperty(QStringLiteral("AuthToken"), FOptions.Token);
    Agent->ReadStoredProperty(QStringLiteral("AllowOrigin"), PageOrigin);
    // Inspect, control, dataset and diagnostic access get acFull; the next loop gives file and
    // lifecycle access acDenied.
    for (const char* Area : {"InspectAccess", "ControlAccess", "DatasetAccess", "DiagnosticAccess"})
        Agent->ReadStoredProperty(QString::fromLatin1(Area), QVariant::fromValue(Dorvik::acFull));
    for (const char* Area : {"FileAccess", "LifecycleAccess"})
        Agent->ReadStoredProperty(QString::fromLatin1(Area), QVariant::fromValue(Dorvik::acDenied));
    // The request log can be switched off for load measurements.
    Agent->ReadStoredProperty(QStringLiteral("LogRequests"),
                              qEnvironmentVariable("STOCKMANAGER_LOG_REQUESTS") != QStringLiteral("0"));
    // LogRequests above is off only when STOCKMANAGER_LOG_REQUESTS is exactly 0; unset or any
    // other text leaves it on. Exceptions are always logged.
    Agent->ReadStoredProperty(QStringLiteral("LogExceptions"), true);
    Agent->Loaded();
}

// Installs the layouts. Each widget is already parented to its panel, and a layout constructed
// with a widget becomes that widget's layout.
void TMainForm::ArrangeControls() {
    // Each label names the editor beside it, for screen readers and clients
    // that read the accessibility layer.
    for (const auto& [Label, Editor] :
         std::initializer_list<std::pair<QLabel*, QWidget*>>{{lblSearch, edtSearch},
                                                             {lblGroup, cboGroup},
                                                             {lblDescription, edtDescription},
                                                             {lblPrice, edtPrice},
                                                             {lblStock, edtStock},
                                                             {lblThreshold, trkThreshold},
                                                             {lblColour, cboColour}})
        Label->setBuddy(Editor);
    auto* Header = new QHBoxLayout(pnlHeader);
    Header->setContentsMargins(20, 8, 20, 8);
    // Created without a parent: addLayout below takes the inner layouts into Header.
    auto* Titles = new QVBoxLayout;
    Titles->addWidget(lblTitle);
    Titles->addWidget(lblSubtitle);
    auto* Status = new QVBoxLayout;
    Status->addWidget(lblClock);
    Status->addWidget(lblAgent);
    Header->addLayout(Titles);
    // The stretch pushes the clock and agent labels to the header's right edge.
    Header->addStretch();
    Header->addLayout(Status);

    auto* Nav = new QVBoxLayout(pnlNav);
    Nav->setContentsMargins(12, 14, 12, 12);
    for (QWidget* W : std::initializer_list<QWidget*>{lblNav, btnArticles, btnMovements, btnSettings, btnLog,
                                                      shpDivider, lblNote})
        Nav->addWidget(W);
    // The trailing stretch keeps the buttons at the top instead of spreading them over the
    // column's height.
    Nav->addStretch();

    auto* Footer = new QHBoxLayout(pnlFooter);
    Footer->setContentsMargins(10, 2, 10, 2);
    Footer->addWidget(lblStatus);
    // Status text stays on the left; the stretch pushes the progress bar and record count to the
    // right.
    Footer->addStretch();
    Footer->addWidget(pbWork);
    Footer->addWidget(lblRecords);

    auto* Top = new QHBoxLayout(pnlArticlesTop);
    for (QWidget* W : std::initializer_list<QWidget*>{lblSearch, edtSearch, lblGroup, cboGroup, chkLowOnly})
        Top->addWidget(W);
    Top->addStretch();
    Top->addWidget(btnNew);
    Top->addWidget(btnDelete);
    auto* Bottom = new QHBoxLayout(pnlArticlesBottom);
    for (QWidget* W :
         std::initializer_list<QWidget*>{navArticles, lblDescription, edtDescription, lblPrice, edtPrice,
                                         lblStock, edtStock, chkBlocked, shpSignal, lblSignal})
        Bottom->addWidget(W);
    // Keeps the description editor from shrinking below 220 px in the crowded bottom row.
    edtDescription->setMinimumWidth(220);
    auto* Articles = new QVBoxLayout(tsArticles);
    Articles->addWidget(pnlArticlesTop);
    // With stretch factor 1 the grid takes all spare height, while both panels keep their size
    // hints.
    Articles->addWidget(grdArticles, 1);
    Articles->addWidget(pnlArticlesBottom);

    (new QHBoxLayout(pnlMovementsTop))->addWidget(lblMovements);
    auto* Movements = new QVBoxLayout(tsMovements);
    Movements->addWidget(pnlMovementsTop);
    Movements->addWidget(grdMovements, 1);

    auto* Display = new QVBoxLayout(grpDisplay);
    for (QWidget* W : std::initializer_list<QWidget*>{chkGrid, chkBold, chkStatusBar})
        Display->addWidget(W);
    auto* Printer = new QVBoxLayout(grpPrinter);
    // findChildren returns the radio buttons in creation order, so they stack in the order they
    // were made.
    for (QRadioButton* Radio : grpPrinter->findChildren<QRadioButton*>())
        Printer->addWidget(Radio);
    // Both group boxes span three columns in rows 0 and 1. Rows 2 and 3 hold label, control and
    // value. The empty row 5 takes all spare height so the rows above stay at the top, and column
    // 1 stretches so the slider and colour combo widen.
    auto* Settings = new QGridLayout(tsSettings);
    Settings->addWidget(grpDisplay, 0, 0, 1, 3);
    Settings->addWidget(grpPrinter, 1, 0, 1, 3);
    Settings->addWidget(lblThreshold, 2, 0);
    Settings->addWidget(trkThreshold, 2, 1);
    Settings->addWidget(lblThresholdValue, 2, 2);
    Settings->addWidget(lblColour, 3, 0);
    Settings->addWidget(cboColour, 3, 1);
    Settings->addWidget(btnApply, 4, 0);
    Settings->setRowStretch(5, 1);
    Settings->setColumnStretch(1, 1);

    auto* LogTop = new QHBoxLayout(pnlLogTop);
    LogTop->addWidget(btnClear);
    LogTop->addWidget(btnAbout);
    LogTop->addStretch();
    auto* Log = new QVBoxLayout(tsLog);
    Log->addWidget(pnlLogTop);
    Log->addWidget(memLog, 1);

    // Navigation column and tabs sit side by side with no gap between them.
    auto* Middle = new QHBoxLayout;
    Middle->setSpacing(0);
    Middle->addWidget(pnlNav);
    Middle->addWidget(pgcMain, 1);
    // With no margins or spacing, header, middle row and footer meet each other and the window
    // edges. Only the middle row, at stretch 1, grows with the window.
    auto* Form = new QVBoxLayout(this);
    Form->setContentsMargins(0, 0, 0, 0);
    Form->setSpacing(0);
    Form->addWidget(pnlHeader);
    Form->addLayout(Middle, 1);
    Form->addWidget(pnlFooter);
}
