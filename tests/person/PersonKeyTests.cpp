// /key with keys=: chords delivered after the answer as from the keyboard,
// so that shortcuts fire once, a sequence fires its action, an edit with
// the focus keeps the chords it overrides, and a shortcut that opens a
// modal dialog does not hold the request.

#include "PersonFixture.h"

#include "TestSupport.h"

#include <QApplication>
#include <QUrl>

namespace {

using TestSupport::ServeUntil;

using PersonKeys = PersonTest;

// Each case pairs the chord as sent with the form the answer writes back: "ctrl+s" becomes
// "Ctrl+S", and "Ctrl+K,Ctrl+C" becomes "Ctrl+K, Ctrl+C". Counter is a pointer to member that
// selects the count the chord should raise.
TEST_F(PersonKeys, ShortcutsFireOnceAsFromTheKeyboard) {
    const struct {
        const char* Keys;
        const char* Written;
        int TPersonForm::*Counter;
    } Cases[] = {
        {"Ctrl+S", "Ctrl+S", &TPersonForm::Saves},
        {"ctrl+s", "Ctrl+S", &TPersonForm::Saves},
        {"Ctrl+K, Ctrl+C", "Ctrl+K, Ctrl+C", &TPersonForm::Chords},
        {"Ctrl+K,Ctrl+C", "Ctrl+K, Ctrl+C", &TPersonForm::Chords},
    };
    // With no name given, the chord goes to the focus widget, which the answer reports as target.
    // The list does not consume these chords.
    Form->lstLeft->setFocus();
    for (const auto& Case : Cases) {
        // Before sums four counters. Exactly one more at the end catches a chord that fires twice
        // or also fires some other action.
        const int Before = Form->Saves + Form->Chords + Form->Opens + Form->Alls;
        const int Own = Form.get()->*Case.Counter;
        const TAgentAnswer A = Post(QStringLiteral("/key?keys=") + QUrl::toPercentEncoding(Case.Keys));
        ASSERT_EQ(A.Status, 200) << Case.Keys << qPrintable(A.Text);
        EXPECT_EQ(A.Data(), TJson({{"sent", true},
                                   {"keys", Case.Written},
                                   {"target", "frmPerson.pnlCentral.lstLeft"},
                                   {"delivery", "after the answer"}}));
        EXPECT_EQ(Form.get()->*Case.Counter, Own) << Case.Keys << ": after the answer";
        EXPECT_TRUE(ServeUntil([&] { return Form.get()->*Case.Counter == Own + 1; })) << Case.Keys;
        // Serves 20 ms longer, so a late second delivery would still be counted.
        ServeUntil([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(Form->Saves + Form->Chords + Form->Opens + Form->Alls, Before + 1) << Case.Keys << ": once";
    }
}

// The steps add up in one edit. "Shift+B, c" types two chords, B then c. Ctrl+A selects all inside
// the edit instead of firing actAll. Backspace deletes the selection, which leaves the edit empty.
TEST_F(PersonKeys, AnEditWithTheFocusKeepsWhatItOverridesAndTypesThePlainKeys) {
    const struct {
        const char* Keys;
        const char* Text;
        const char* Selected;
    } Steps[] = {
        {"a", "a", ""},
        {"Shift+B, c", "aBc", ""},
        {"Ctrl+A", "aBc", "aBc"},
        {"Backspace", "", ""},
    };
    for (const auto& Step : Steps) {
        ASSERT_EQ(Post(QStringLiteral("/key?name=edtLine&keys=") + QUrl::toPercentEncoding(Step.Keys)).Status,
                  200)
            << Step.Keys;
        // The result is ignored; the two checks below report any mismatch.
        ServeUntil([&] {
            return Form->edtLine->text() == QLatin1String(Step.Text) &&
                   Form->edtLine->selectedText() == QLatin1String(Step.Selected);
        });
        EXPECT_EQ(Form->edtLine->text(), QLatin1String(Step.Text)) << Step.Keys;
        EXPECT_EQ(Form->edtLine->selectedText(), QLatin1String(Step.Selected)) << Step.Keys;
    }
    EXPECT_EQ(QApplication::focusWidget(), Form->edtLine) << "the named edit took the focus";
    EXPECT_EQ(Form->Alls, 0) << "the edit took Ctrl+A for itself";
    // Elsewhere Ctrl+A is the form's shortcut.
    ASSERT_EQ(Post(QStringLiteral("/key?name=btnTip&keys=Ctrl%2BA")).Status, 200);
    EXPECT_TRUE(ServeUntil([&] { return Form->Alls == 1; }));
}

// An unknown control gives 404 even with a valid chord. text= without name= is refused with the
// rule that the name is required.
TEST_F(PersonKeys, Refusals) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"keys=Ctrl%2BBogus", 400,
         "Parameter keys is no key chord in Qt's portable text (for instance Ctrl+S, F5 or Ctrl+K, Ctrl+C): "
         "Ctrl+Bogus"},
        {"keys=Ctrl%2BS&text=x", 400,
         "Parameter keys goes alone: text and key are typed at once, chords after the answer."},
        {"keys=S&ctrl=1", 400,
         "With keys the modifiers are part of the chord: write Ctrl+S rather than ctrl=1."},
        {"keys=F5&name=nosuch", 404, "No such control: nosuch"},
        {"text=x", 400,
         "Parameter name is required - say which element the keystrokes are for. This interface does not "
         "type "
         "into whatever window happens to be in front."},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/key?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, Case.Status) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
    // Serves a little, so a chord wrongly queued by a refused request (Ctrl+S) would have fired
    // before Saves is checked.
    ServeUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(Form->Saves, 0);
}

TEST_F(PersonKeys, AShortcutThatOpensAModalDialogDoesNotHoldTheRequest) {
    TAgentAnswer Sent, Shown, Closed;
    // All three requests go over HTTP from a side thread while the main thread serves. Ctrl+N
    // reaches actNew after the answer, and RunDialog's exec then runs. /wait blocks up to 10 s
    // until dlgNew shows, and Escape ends its loop.
    TestSupport::RunWhileServing([&] {
        Sent = Send("POST", "/key?keys=Ctrl%2BN");
        Shown = Send("GET", "/wait?name=dlgNew&state=visible&timeout=10000");
        Closed = Send("POST", "/key?name=dlgNew&key=Escape");
    });
    EXPECT_EQ(Sent.Status, 200) << qPrintable(Sent.Text);
    EXPECT_EQ(Shown.Status, 200) << qPrintable(Shown.Text);
    EXPECT_EQ(Closed.Status, 200) << qPrintable(Closed.Text);
    EXPECT_EQ(Form->News, 1);
}

} // namespace
