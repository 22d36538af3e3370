/*
 * Builds a small two-window Qt application for the control tests and the gtest fixture that
 * creates it fresh for each test. TControlApp's constructor makes the widgets, a modal dialog and
 * a set of actions. Most handlers append a label to Ran, so a test can compare Ran with the
 * sequence it expects. ControlTest::SetUp installs an exception handler that writes "class:
 * message" lines into Exceptions, builds the app and waits until the main window is active.
 * TearDown drains queued work first, then destroys the app, then restores the previous handler.
 */
#include "ControlFixture.h"

#include "DorvikApplication.h"
#include "LaterQueue.h"
#include "TestSupport.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <stdexcept>

// Positions are in the label's own coordinates, rounded to whole pixels by toPoint, so a test can
// check where a synthetic click landed.
void TClickLabel::mousePressEvent(QMouseEvent* AEvent) {
    Presses.append(AEvent->position().toPoint());
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* AEvent) {
    Releases.append(AEvent->position().toPoint());
}

namespace {

// Parents the action to a plain container object, so the action is freed along with it. It returns
// the same pointer so it can be assigned in one line.
QAction* MakeAction(QAction* AAction, QObject* AList, const char* AName) {
    AAction->setParent(AList);
    AAction->setObjectName(QString::fromLatin1(AName));
    return AAction;
}

} // namespace

TControlApp::TControlApp() {
    Main = new QWidget;
    Main->setObjectName(QStringLiteral("frmMain"));
    Main->setGeometry(100, 80, 640, 480);
    // Makes a slot that appends AWhat to Ran. Each connect passes Main, Second or dlgConfirm as
    // the context, so the slot is dropped once that widget is deleted and never touches a dead
    // Ran.
    const auto Note = [this](const QString& AWhat) { return [this, AWhat] { Ran << AWhat; }; };

    pnlTools = MakeWidget<QFrame>(Main, "pnlTools", 10, 10, 300, 120);
    btnGo = MakeWidget<QPushButton>(pnlTools, "btnGo", 5, 5, 80, 24);
    QObject::connect(btnGo, &QPushButton::clicked, Main, Note(QStringLiteral("btnGo")));
    chkPlain = MakeWidget<QCheckBox>(pnlTools, "chkPlain", 5, 35, 120, 20);
    chkTri = MakeWidget<QCheckBox>(pnlTools, "chkTri", 5, 60, 120, 20);
    // A tristate box moves through three states on successive clicks, not two.
    chkTri->setTristate(true);
    tbtBold = MakeWidget<QToolButton>(pnlTools, "tbtBold", 130, 5, 60, 24);
    tbtBold->setCheckable(true);
    QObject::connect(tbtBold, &QToolButton::clicked, Main, Note(QStringLiteral("tbtBold")));

    grpChoice = MakeWidget<QGroupBox>(Main, "grpChoice", 10, 140, 200, 80);
    radA = MakeWidget<QRadioButton>(grpChoice, "radA", 5, 20, 100, 20);
    // radA starts checked, and both radio buttons share grpChoice, so clicking radB unchecks radA.
    radA->setChecked(true);
    radB = MakeWidget<QRadioButton>(grpChoice, "radB", 5, 45, 100, 20);
    QObject::connect(radB, &QRadioButton::clicked, Main, Note(QStringLiteral("radB")));

    btnOff = MakeWidget<QPushButton>(Main, "btnOff", 320, 10, 80, 24);
    // Disabled from the start, so clicks on it can be refused and waits for "enabled" have
    // something to wait for.
    btnOff->setEnabled(false);
    btnThrow = MakeWidget<QPushButton>(Main, "btnThrow", 320, 40, 80, 24);
    // Throws out of the slot; the queue tests expect this to arrive at the fixture's handler as
    // "std::runtime_error: the click broke".
    QObject::connect(btnThrow, &QPushButton::clicked, Main,
                     [] { throw std::runtime_error("the click broke"); });
    btnSave = MakeWidget<QPushButton>(Main, "btnSave", 320, 70, 80, 24);
    // The second form also has a button named btnSave; the "frmMain." prefix in the label shows
    // which of the two ran.
    QObject::connect(btnSave, &QPushButton::clicked, Main, Note(QStringLiteral("frmMain.btnSave")));
    lblTarget = MakeWidget<TClickLabel>(Main, "lblTarget", 320, 100, 81, 31);
    btnHidden = MakeWidget<QPushButton>(Main, "btnHidden", 320, 170, 80, 24);
    QObject::connect(btnHidden, &QPushButton::clicked, Main, Note(QStringLiteral("btnHidden")));
    // Hidden explicitly, so it stays hidden when Main is shown later.
    btnHidden->hide();

    tabPages = MakeWidget<QTabWidget>(Main, "tabPages", 10, 230, 300, 150);
    // The pages start without a parent and addTab reparents them. The first page added is current,
    // which leaves btnBack on a page that is not in front.
    auto* tsFront = new QWidget;
    tsFront->setObjectName(QStringLiteral("tsFront"));
    btnFront = MakeWidget<QPushButton>(tsFront, "btnFront", 5, 5, 80, 24);
    QObject::connect(btnFront, &QPushButton::clicked, Main, Note(QStringLiteral("btnFront")));
    auto* tsBack = new QWidget;
    tsBack->setObjectName(QStringLiteral("tsBack"));
    btnBack = MakeWidget<QPushButton>(tsBack, "btnBack", 5, 5, 80, 24);
    tabPages->addTab(tsFront, QStringLiteral("Front"));
    tabPages->addTab(tsBack, QStringLiteral("Back"));

    dlgConfirm = new QDialog(Main);
    dlgConfirm->setObjectName(QStringLiteral("dlgConfirm"));
    dlgConfirm->resize(200, 100);
    btnOk = MakeWidget<QPushButton>(dlgConfirm, "btnOk", 10, 10, 80, 24);
    // accept ends the dialog's exec with 1, which btnAsk's handler records as "answered 1".
    QObject::connect(btnOk, &QPushButton::clicked, dlgConfirm, [this] {
        Ran << QStringLiteral("btnOk");
        dlgConfirm->accept();
    });
    btnAsk = MakeWidget<QPushButton>(Main, "btnAsk", 320, 140, 80, 24);
    QObject::connect(btnAsk, &QPushButton::clicked, Main, [this] {
        Ran << QStringLiteral("asking");
        // exec runs a nested event loop, so queued work can run while this handler is still inside
        // it.
        const int Result = dlgConfirm->exec();
        Ran << QStringLiteral("answered %1").arg(Result);
    });

    // A plain QObject holds the actions, so they are deleted together with Main.
    auto* aclMain = new QObject(Main);
    aclMain->setObjectName(QStringLiteral("aclMain"));
    actRun = MakeAction(new QAction, aclMain, "actRun");
    QObject::connect(actRun, &QAction::triggered, Main, Note(QStringLiteral("actRun")));
    actOff = MakeAction(new QAction, aclMain, "actOff");
    QObject::connect(actOff, &QAction::triggered, Main, Note(QStringLiteral("actOff")));
    actOff->setEnabled(false);
    actSelfOff = MakeAction(new TSelfDisablingAction, aclMain, "actSelfOff");
    QObject::connect(actSelfOff, &QAction::triggered, Main, Note(QStringLiteral("actSelfOff")));
    actToggle = MakeAction(new QAction, aclMain, "actToggle");
    actToggle->setCheckable(true);
    // Nothing is connected to actIdle, so triggering it adds nothing to Ran.
    actIdle = MakeAction(new QAction, aclMain, "actIdle");
    actThrow = MakeAction(new QAction, aclMain, "actThrow");
    QObject::connect(actThrow, &QAction::triggered, Main, [] { throw std::logic_error("the action broke"); });

    // The menu and the group have no parent. The destructor frees them explicitly, after the
    // forms.
    mnuMain = std::make_unique<QMenu>();
    grpActions = std::make_unique<QActionGroup>(nullptr);
    grpActions->setExclusive(false);
    actShown = MakeAction(new QAction, aclMain, "actShown");
    QObject::connect(actShown, &QAction::triggered, Main, Note(QStringLiteral("actShown")));
    actShownIdle = MakeAction(new QAction, aclMain, "actShownIdle");
    auto* tbtShown = MakeWidget<QToolButton>(Main, "tbtShown", 420, 10, 60, 24);
    // Each of the two actions goes into the menu, the group and the tool button, so it is held in
    // three places at once.
    for (QAction* Shown : {actShown, actShownIdle}) {
        mnuMain->addAction(Shown);
        grpActions->addAction(Shown);
        tbtShown->addAction(Shown);
    }
    tbtShown->setDefaultAction(actShownIdle);

    Second = new QWidget;
    Second->setObjectName(QStringLiteral("frmSecond"));
    Second->setGeometry(300, 300, 200, 100);
    btnSaveSecond = MakeWidget<QPushButton>(Second, "btnSave", 1, 2, 80, 24);
    QObject::connect(btnSaveSecond, &QPushButton::clicked, Second, Note(QStringLiteral("frmSecond.btnSave")));
    auto* aclSecond = new QObject(Second);
    aclSecond->setObjectName(QStringLiteral("aclSecond"));
    actOther = MakeAction(new QAction, aclSecond, "actOther");
    QObject::connect(actOther, &QAction::triggered, Second, Note(QStringLiteral("actOther")));

    Agent = new TDorvikAgent(Main);
    Agent->setObjectName(QStringLiteral("Agent"));

    // Second is shown first and Main last, then activated, so Main ends up as the active window
    // that SetUp waits for.
    Second->show();
    Main->show();
    Main->activateWindow();
}

// Main's children (the dialog, agent, tool button and action containers) go with it. A destroyed
// QAction removes itself from any menu and group that hold it. Tests that delete Second set it to
// null first, and deleting null does nothing.
TControlApp::~TControlApp() {
    delete Second;
    delete Main;
    mnuMain.reset();
    grpActions.reset();
}

void ControlTest::SetUp() {
    // The previous handler is kept so TearDown can restore it.
    FOldHandler = Dorvik::ExceptionHandler();
    Dorvik::SetExceptionHandler([this](QObject*, std::exception_ptr E) {
        Exceptions << Dorvik::ExceptionClassName(E) + QStringLiteral(": ") + Dorvik::ExceptionMessage(E);
    });
    App = std::make_unique<TControlApp>();
    // ServeUntil reports failure if Main never becomes active, and the ASSERT then stops the test
    // before any request is made.
    ASSERT_TRUE(TestSupport::ServeUntil([this] { return App->Main->isActiveWindow(); }));
}

void ControlTest::TearDown() {
    // Runs any leftover queued work while the app's widgets still exist, so nothing queued in one
    // test runs after the app is gone or during the next test.
    RunQueuedWork();
    App.reset();
    Dorvik::SetExceptionHandler(FOldHandler);
}

TAgentAnswer ControlTest::Call(TDorvikMethod AMethod, const QString& AUrl) {
    return CallAgent(*App->Agent, AMethod, AUrl);
}

TAgentAnswer ControlTest::CallAside(TDorvikMethod AMethod, const QString& AUrl) {
    TAgentAnswer A;
    // A is captured by reference and read only after RunWhileServing returns.
    TestSupport::RunWhileServing([&] { A = Call(AMethod, AUrl); });
    return A;
}

void ControlTest::RunQueuedWork() {
    // The forced queue hands the work on first.
    QCoreApplication::processEvents();
    // Serves events until the later queue is empty or has no instance at all. The final
    // processEvents then delivers events that the last item posted.
    TestSupport::ServeUntil([] {
        const TDorvikLater* Queue = TDorvikLater::Instance();
        return !Queue || Queue->WaitingCount() == 0;
    });
    QCoreApplication::processEvents();
}
