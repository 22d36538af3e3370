// POST /key on the fixture: the control road and the dialog road, the
// refusals in their order, and every key name reaching a recording editor
// as its Qt key.

#include "InputFixture.h"

#include "ComponentPaths.h"

#include <QApplication>
#include <QDialogButtonBox>

namespace {

using KeyEndpoint = InputTest;

// With text only, each character is typed into the named control. The answer counts the
// characters, reports an empty key, gives the full target path and says the delivery road was
// "control".
TEST_F(KeyEndpoint, TextGoesToTheEditAsCharacters) {
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtName&text=abc"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data(), TJson::parse(R"({"sent":true,"characters":3,"key":"","target":"frmInput.edtName",)"
                                     R"("delivery":"control"})"));
    EXPECT_EQ(App->edtName->text(), QStringLiteral("abc"));
}

TEST_F(KeyEndpoint, BlanksAreTypedAndSurrogatePairsCountAsTwo) {
    // The three blanks and the letter count as four. The last escaped sequence decodes to the one
    // character the expectation builds with fromUcs4, and that character takes two UTF-16 units,
    // which gives 5.
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtName&text=%20a%20%F0%9F%98%80"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["characters"], 5);
    EXPECT_EQ(App->edtName->text(), QStringLiteral(" a ") + QString::fromUcs4(U"\U0001F600", 1));
}

TEST_F(KeyEndpoint, MinimizedWindowStillTakesText) {
    App->Main->showMinimized();
    ASSERT_TRUE(App->Main->isMinimized());
    // Minimizing does not change the road: the text and the End key both go straight to the
    // control.
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtCity&text=Linz&key=End"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(App->edtCity->text(), QStringLiteral("Linz"));
    EXPECT_EQ(A.Data()["delivery"], "control");
}

TEST_F(KeyEndpoint, TabFromAnEditMovesTheFocusOn) {
    // The text is typed first. Tab from a plain edit then takes the "dialog" road, and focus moves
    // to the next widget in tab order.
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtName&text=Ann&key=Tab"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["delivery"], "dialog");
    EXPECT_EQ(App->edtName->text(), QStringLiteral("Ann"));
    EXPECT_EQ(App->Main->focusWidget(), App->edtCity);
}

TEST_F(KeyEndpoint, TabIntoAnEditorThatTakesTabsIsTyped) {
    // A QPlainTextEdit takes Tab by default, so the key is typed into it and the answer reports
    // "control".
    const TAgentAnswer A = Post(QStringLiteral("/key?name=memNotes&text=a&key=Tab"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["delivery"], "control");
    EXPECT_EQ(App->memNotes->toPlainText(), QStringLiteral("a\t"));

    // Told to pass tabs on, the same editor leaves Tab to its form.
    App->memNotes->setTabChangesFocus(true);
    // With tabChangesFocus set, the same key takes the "dialog" road. The text stays unchanged and
    // focus moves on to recKeys.
    const TAgentAnswer B = Post(QStringLiteral("/key?name=memNotes&key=Tab"));
    EXPECT_EQ(B.Data()["delivery"], "dialog");
    EXPECT_EQ(App->memNotes->toPlainText(), QStringLiteral("a\t"));
    EXPECT_EQ(App->Main->focusWidget(), App->recKeys);
}

TEST_F(KeyEndpoint, LineBreaksInTextReachAnEditor) {
    // A tab inside text is typed as a character and does not move the focus, unlike key=Tab.
    ASSERT_EQ(Post(QStringLiteral("/key?name=memNotes&text=one%0Atwo%09x")).Status, 200);
    EXPECT_EQ(App->memNotes->toPlainText(), QStringLiteral("one\ntwo\tx"));
}

TEST_F(KeyEndpoint, ReturnOnTheFormPressesTheDefaultButton) {
    App->dlgEdit->show();
    // Return sent to the dialog itself goes to its default button, Apply, not to OK. The target is
    // the dialog's own path.
    const TAgentAnswer A = Post(QStringLiteral("/key?name=dlgEdit&key=Return"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["delivery"], "dialog");
    EXPECT_EQ(A.Data()["target"], "dlgEdit");
    EXPECT_EQ(App->dlgEdit->Applied, 1);
    EXPECT_EQ(App->dlgEdit->OkClicks, 0);
}

TEST_F(KeyEndpoint, ReturnOnAFocusedAutoDefaultButtonPressesThatOne) {
    App->dlgEdit->show();
    auto* Ok = App->dlgEdit->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // The named OK button takes the focus. As an auto-default button it then becomes the default,
    // so Return presses OK, and OK accepts the dialog.
    ASSERT_EQ(Post(QStringLiteral("/key?key=Return&name=") + Dorvik::ParentPath(Ok)).Status, 200);
    EXPECT_EQ(App->dlgEdit->focusWidget(), Ok);
    EXPECT_EQ(App->dlgEdit->OkClicks, 1);
    EXPECT_EQ(App->dlgEdit->Accepted, 1);
}

TEST_F(KeyEndpoint, EscapeClosesADialogThroughItsRejectButton) {
    App->dlgEdit->show();
    // The text reaches edtValue first. Escape then closes the dialog through Cancel, and the draft
    // text stays.
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtValue&text=draft&key=Escape"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["delivery"], "dialog");
    EXPECT_EQ(A.Data()["target"], "dlgEdit.edtValue");
    EXPECT_EQ(App->dlgEdit->edtValue->text(), QStringLiteral("draft"));
    EXPECT_EQ(App->dlgEdit->CancelClicks, 1);
    EXPECT_EQ(App->dlgEdit->Rejected, 1);
    EXPECT_FALSE(App->dlgEdit->isVisible());
}

// Each name must reach recKeys as exactly one press and one release, with no modifiers. Aliases
// arrive as the same key: Enter as Return, and "09" and "65" as codes. Tab stays on the "control"
// road because the editor takes tabs.
TEST_F(KeyEndpoint, EveryKeyNameArrivesAsItsQtKey) {
    const struct {
        const char* Name;
        Qt::Key Key;
        const char* Text;
    } Cases[] = {
        {"Enter", Qt::Key_Return, "\r"},
        {"Return", Qt::Key_Return, "\r"},
        {"Tab", Qt::Key_Tab, "\t"},
        {"Escape", Qt::Key_Escape, "\x1b"},
        {"Esc", Qt::Key_Escape, "\x1b"},
        {"Space", Qt::Key_Space, ""},
        {"Backspace", Qt::Key_Backspace, "\b"},
        {"Back", Qt::Key_Backspace, "\b"},
        {"Delete", Qt::Key_Delete, ""},
        {"Insert", Qt::Key_Insert, ""},
        {"Home", Qt::Key_Home, ""},
        {"End", Qt::Key_End, ""},
        {"Up", Qt::Key_Up, ""},
        {"Down", Qt::Key_Down, ""},
        {"Left", Qt::Key_Left, ""},
        {"Right", Qt::Key_Right, ""},
        {"PageUp", Qt::Key_PageUp, ""},
        {"Prior", Qt::Key_PageUp, ""},
        {"PgUp", Qt::Key_PageUp, ""},
        {"PageDown", Qt::Key_PageDown, ""},
        {"Next", Qt::Key_PageDown, ""},
        {"PgDn", Qt::Key_PageDown, ""},
        {"F1", Qt::Key_F1, ""},
        {"F13", Qt::Key_F13, ""},
        {"F24", Qt::Key_F24, ""},
        {"x", Qt::Key_X, ""},
        {"9", Qt::Key_9, ""},
        {"09", Qt::Key_Tab, "\t"},
        {"65", Qt::Key_A, ""},
    };
    for (const auto& Case : Cases) {
        // The recorder is reset for each case, so the counts belong to that case alone.
        App->recKeys->Presses.clear();
        App->recKeys->Releases = 0;
        const TAgentAnswer A =
            Post(QStringLiteral("/key?name=recKeys&key=") + QString::fromLatin1(Case.Name));
        ASSERT_EQ(A.Status, 200) << Case.Name << " " << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["delivery"], "control") << Case.Name;
        EXPECT_EQ(A.Data()["key"], Case.Name);
        ASSERT_EQ(App->recKeys->Presses.size(), 1) << Case.Name;
        EXPECT_EQ(App->recKeys->Presses[0].Key, Case.Key) << Case.Name;
        EXPECT_EQ(App->recKeys->Presses[0].Text, QString::fromLatin1(Case.Text)) << Case.Name;
        EXPECT_EQ(App->recKeys->Presses[0].Modifiers, Qt::NoModifier) << Case.Name;
        EXPECT_EQ(App->recKeys->Releases, 1) << Case.Name;
    }
}

// The order shows in the cases: the text-or-key and name checks come first, then modifiers and
// unknown keys. These are refused even for a control that does not exist, so they come before the
// lookup and its 404. The state checks come last, with 409.
TEST_F(KeyEndpoint, RefusalsInTheirOrder) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"name=edtName", 400, "Parameter text or key is required."},
        {"text=abc", 400,
         "Parameter name is required - say which element the keystrokes are for. This interface does not "
         "type into whatever window happens to be in front."},
        {"name=nosuch&text=a&ctrl=1", 400,
         "Modifiers are not supported: a modifier is a key state and a message carries none. Ctrl, Shift "
         "and Alt needed real keyboard input, and that road is gone."},
        {"name=nosuch&key=Shift&alt=true", 400,
         "Modifiers are not supported: a modifier is a key state and a message carries none. Ctrl, Shift "
         "and Alt needed real keyboard input, and that road is gone."},
        {"name=nosuch&key=F25", 400, "Unknown key: F25"},
        {"name=edtName&key=255", 400, "Unknown key: 255"},
        {"name=nosuch&text=a", 404, "No such control: nosuch"},
        {"name=lblTitle&text=a", 409, "Control lblTitle has no window of its own and cannot be typed into"},
        {"name=edtOff&text=a", 409, "Control edtOff is disabled"},
        {"name=edtInside&text=a", 409, "Control edtInside sits in frmInput.pnlOff, which is disabled"},
        {"name=edtHidden&key=Tab", 409,
         "Control edtHidden cannot take the focus, so Tab, Return or Escape from it would mean nothing - "
         "name the form instead"},
        {"name=frmLater.(QLineEdit)[0]&key=Tab", 409,
         "Form frmLater is not shown, so there is no focus to move"},
    };
    // This gives frmLater a child, so the path frmLater.(QLineEdit)[0] resolves. Later owns the
    // edit and deletes it.
    new QLineEdit(App->Later);
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/key?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
    // No refused request typed anything, not even those naming edtName.
    EXPECT_EQ(App->edtName->text(), QString());
}

TEST_F(KeyEndpoint, NothingIsTypedBehindAModalDialog) {
    // With an application-modal dialog shown, the form behind it refuses keys. Only the start and
    // end of the message are checked.
    App->dlgEdit->setWindowModality(Qt::ApplicationModal);
    App->dlgEdit->show();
    const TAgentAnswer A = Post(QStringLiteral("/key?name=edtName&text=a"));
    EXPECT_EQ(A.Status, 409);
    EXPECT_TRUE(A.Error().starts_with("Control edtName is behind a modal dialog")) << A.Error();
    EXPECT_TRUE(A.Error().ends_with(" - answer that first")) << A.Error();
    EXPECT_EQ(App->edtName->text(), QString());
    // The dialog itself takes keys.
    EXPECT_EQ(Post(QStringLiteral("/key?name=edtValue&text=a")).Status, 200);
}

} // namespace
