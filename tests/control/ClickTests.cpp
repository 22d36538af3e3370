// /click on the fixture: what a click does to each kind of control, and
// what keeps it from happening.

#include "ControlFixture.h"

#include "ControlState.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using ClickTest = ControlTest;

} // namespace

TEST_F(ClickTest, ButtonIsClickedAndDescribed) {
    // The answer names the control by its full path and Qt class, alongside clicked: true.
    const TAgentAnswer A = Post(QStringLiteral("/click?name=btnGo"));
    EXPECT_EQ(A.Status, 200);
    EXPECT_EQ(
        A.Text,
        QStringLiteral(
            R"({"ok":true,"data":{"path":"frmMain.pnlTools.btnGo","class":"QPushButton","clicked":true}})"));
    EXPECT_EQ(App->Ran, QStringList{"btnGo"});
}

// Each click advances the state. A plain box alternates Checked and Unchecked. A tristate box goes
// Partially, Checked, Unchecked, Partially, as the rows expect from its starting state.
TEST_F(ClickTest, CheckBoxesStepThroughTheirStates) {
    const struct {
        const char* Name;
        QList<Qt::CheckState> States;
    } Cases[] = {
        {"chkPlain", {Qt::Checked, Qt::Unchecked, Qt::Checked}},
        {"chkTri", {Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked}},
    };
    for (const auto& Case : Cases) {
        const auto* Box = App->Main->findChild<QCheckBox*>(QString::fromLatin1(Case.Name));
        for (const Qt::CheckState Expected : Case.States) {
            EXPECT_EQ(Post(QStringLiteral("/click?name=") + QString::fromLatin1(Case.Name)).Status, 200);
            EXPECT_EQ(Box->checkState(), Expected) << Case.Name;
        }
    }
}

TEST_F(ClickTest, RadioButtonGetsChecked) {
    // The radio button is reached through its group's name first, then by its bare name.
    EXPECT_EQ(Post(QStringLiteral("/click?name=grpChoice.radB")).Status, 200);
    EXPECT_TRUE(App->radB->isChecked());
    EXPECT_FALSE(App->radA->isChecked());
    EXPECT_EQ(Post(QStringLiteral("/click?name=radB")).Status, 200);
    EXPECT_TRUE(App->radB->isChecked()) << "a second click leaves it checked";
    EXPECT_EQ(App->Ran, QStringList{"radB"}) << "only the click that changed it is one a user makes";
}

TEST_F(ClickTest, CheckableToolButtonIsPressedWithTheMouse) {
    // The tool button's class is reported, and the click checks it and gives it focus. A second
    // click unchecks it, and both clicks run the handler.
    const TAgentAnswer A = Post(QStringLiteral("/click?name=tbtBold"));
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["class"], "QToolButton");
    EXPECT_TRUE(App->tbtBold->isChecked());
    EXPECT_TRUE(App->tbtBold->hasFocus());
    EXPECT_EQ(Post(QStringLiteral("/click?name=tbtBold")).Status, 200);
    EXPECT_FALSE(App->tbtBold->isChecked());
    EXPECT_EQ(App->Ran, (QStringList{"tbtBold", "tbtBold"}));
}

TEST_F(ClickTest, OtherWidgetsGetPressAndReleaseAtTheirCentre) {
    // The expected point is the label's centre in its own coordinates, and the press and release
    // land at the same place.
    EXPECT_EQ(Post(QStringLiteral("/click?name=lblTarget")).Status, 200);
    EXPECT_EQ(App->lblTarget->Presses, QList<QPoint>{QPoint(40, 15)});
    EXPECT_EQ(App->lblTarget->Releases, QList<QPoint>{QPoint(40, 15)});
}

TEST_F(ClickTest, RefusalsNameTheControlAndTheReason) {
    // Page 0 is put in front first, so btnHidden is refused for its own hidden state. Each async
    // row gets the same immediate status and text as its synchronous twin. aclMain.actRun names an
    // action, which /click does not accept. Running the queue afterwards must execute nothing.
    App->tabPages->setCurrentIndex(0);
    const struct {
        const char* Url;
        int Status;
        const char* Error;
    } Cases[] = {
        {"/click", 400, "Parameter name is required."},
        {"/click?name=btnNope", 404, "No such control: btnNope"},
        {"/click?name=aclMain.actRun", 404, "No such control: aclMain.actRun"},
        {"/click?name=btnOff", 409, "Control btnOff is disabled"},
        {"/click?name=btnOff&async=1", 409, "Control btnOff is disabled"},
        {"/click?name=btnHidden", 409, "Control btnHidden is not visible"},
        {"/click?name=btnHidden&async=1", 409, "Control btnHidden is not visible"},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QString::fromLatin1(Case.Url));
        EXPECT_EQ(A.Status, Case.Status) << Case.Url;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Url;
    }
    RunQueuedWork();
    EXPECT_TRUE(App->Ran.isEmpty());
}

TEST_F(ClickTest, ControlInADisabledPanelNamesThePanel) {
    // The error names the disabled ancestor by its path, not the button, both directly and when
    // queued.
    App->pnlTools->setEnabled(false);
    for (const char* Url : {"/click?name=btnGo", "/click?name=btnGo&async=1"}) {
        const TAgentAnswer A = Post(QString::fromLatin1(Url));
        EXPECT_EQ(A.Status, 409) << Url;
        EXPECT_EQ(A.Error(), "Control btnGo sits in frmMain.pnlTools, which is disabled") << Url;
    }
    RunQueuedWork();
    EXPECT_TRUE(App->Ran.isEmpty());
}

// A page that is not in front leaves its controls' own visible flag alone:
// they are clicked, also through the later queue. Hiding the control itself
// is what refuses it, and a queued click checks that again when it runs.
TEST_F(ClickTest, ControlOnAPageNotInFrontIsClicked) {
    // With page 1 in front, btnFront reports not visible. The click still goes through, once
    // directly and once from the queue.
    App->tabPages->setCurrentIndex(1);
    ASSERT_FALSE(App->btnFront->isVisible());
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnFront")).Status, 200);
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnFront&async=1")).Status, 202);
    RunQueuedWork();
    EXPECT_EQ(App->Ran, (QStringList{"btnFront", "btnFront"}));

    // The click is queued while the button is shown, then the button is hidden before the queue
    // runs. Ran stays at two, and a direct click now gets the not-visible refusal.
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnFront&async=1")).Status, 202);
    App->btnFront->hide();
    RunQueuedWork();
    EXPECT_EQ(App->Ran.size(), 2) << "the queued click found the control hidden";
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnFront")).Error(), "Control btnFront is not visible");
}

TEST_F(ClickTest, ExceptionOfTheClickBecomes500) {
    // A settling click answers the same, and stops watching the application.
    for (const char* Url :
         {"/click?name=btnThrow", "/click?name=btnThrow&settle=20", "/click?name=btnThrow"}) {
        const TAgentAnswer A = Post(QString::fromLatin1(Url));
        EXPECT_EQ(A.Status, 500) << Url;
        EXPECT_EQ(A.Error(), "std::runtime_error: the click broke") << Url;
    }
}

// The dialog is open while the main thread sits in its loop: the requests
// come from another thread, as a client's would.
TEST_F(ClickTest, ModalDialogBlocksTheFormsBehindIt) {
    // async=1 lets the answer come back before the click opens the dialog.
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnAsk&async=1")).Status, 202);
    EXPECT_FALSE(App->dlgConfirm->isVisible()) << "the answer comes before the dialog";
    // RunWhileServing keeps the main thread in its event loop while the lambda's requests come in.
    // The waits make sure the dialog is really open, and later really closed, before the checks.
    TestSupport::RunWhileServing([this] {
        EXPECT_EQ(Get(QStringLiteral("/wait?name=dlgConfirm&state=visible")).Status, 200);
        const TAgentAnswer Blocked = Post(QStringLiteral("/click?name=btnGo"));
        EXPECT_EQ(Blocked.Status, 409);
        EXPECT_EQ(Blocked.Error(), "Control btnGo is behind a modal dialog (dlgConfirm) - answer that first");
        // A control on another form is blocked by the same dialog.
        EXPECT_EQ(Post(QStringLiteral("/click?name=frmSecond.btnSave")).Error(),
                  "Control frmSecond.btnSave is behind a modal dialog (dlgConfirm) - answer that first");
        EXPECT_EQ(Post(QStringLiteral("/click?name=btnOk")).Status, 200);
        EXPECT_EQ(Get(QStringLiteral("/wait?name=dlgConfirm&state=hidden")).Status, 200);
    });
    // "asking" comes before the dialog opens, and btnOk's handler runs before the "answered 1"
    // entry.
    EXPECT_EQ(App->Ran, (QStringList{"asking", "btnOk", "answered 1"}));
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnGo")).Status, 200) << "nothing blocks once it is answered";
}

TEST_F(ClickTest, BlockingReasonWithoutAnActiveDialogLeavesTheNameOut) {
    // The dialog is shown application-modal without its own loop, and the main form is activated
    // over it. The wait's result is not checked.
    App->dlgConfirm->setWindowModality(Qt::ApplicationModal);
    App->dlgConfirm->show();
    App->Main->activateWindow();
    TestSupport::ServeUntil([this] { return App->Main->isActiveWindow(); });
    // With no active dialog to name, the reason text leaves the parenthesised dialog name out.
    EXPECT_EQ(Dorvik::BlockingReason(App->btnGo),
              QStringLiteral("is behind a modal dialog - answer that first"));
    EXPECT_EQ(Dorvik::BlockingReason(App->btnOk), QString()) << "the dialog's own controls are free";
    App->dlgConfirm->hide();
    // Once the dialog is hidden, nothing blocks btnGo.
    EXPECT_EQ(Dorvik::BlockingReason(App->btnGo), QString());
}
