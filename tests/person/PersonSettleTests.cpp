// settle=: the answer waits until the application is quiet and says what
// happened - the dialog a click, a menu entry or a shortcut opened (its own
// loop waiting for input counts as quiet), the windows that closed, where
// the focus went - and the refusals of a bad settle.

#include "PersonFixture.h"

#include "TestSupport.h"

namespace {

using PersonSettle = PersonTest;

// Builds the entry the "opened" list should hold for a modal dialog, so each case compares whole
// objects and not single fields.
TJson Dialog(const char* AName, const char* ACaption) {
    return {{"name", AName}, {"class", "QDialog"}, {"caption", ACaption}, {"modal", true}};
}

TEST_F(PersonSettle, ReportsTheDialogAnOperationOpenedAndWhereTheFocusWent) {
    // Dialog names the dialog to close with Escape; null means the operation opens nothing, and
    // the focus is then expected on edtLine.
    const struct {
        const char* Operation;
        int Status;
        TJson Opened;
        const char* Dialog; // closed again with Escape afterwards
    } Cases[] = {
        {"/click?name=btnDialog&async=1&settle=150", 202, {Dialog("dlgFind", "Find")}, "dlgFind"},
        {"/menu?path=File/New&settle=150", 200, {Dialog("dlgNew", "New Form")}, "dlgNew"},
        {"/key?keys=Ctrl%2BN&settle=150", 200, {Dialog("dlgNew", "New Form")}, "dlgNew"},
        {"/key?name=edtLine&keys=Ctrl%2BS&settle=100", 200, TJson::array(), nullptr},
        {"/action?name=actSave&settle=100", 200, TJson::array(), nullptr},
    };
    // Both sends run inside RunWhileServing, so the Escape can reach a dialog whose own loop is
    // still waiting for input. The click case asks for async=1 and so expects 202, not 200.
    for (const auto& Case : Cases) {
        TAgentAnswer A, Closed;
        TestSupport::RunWhileServing([&] {
            A = Send("POST", Case.Operation);
            // The Escape names the dialog by its name. Its answer must list that same dialog as
            // closed and put the focus back on frmPerson.
            if (Case.Dialog)
                Closed = Send("POST", std::string("/key?key=Escape&settle=100&name=") + Case.Dialog);
        });
        ASSERT_EQ(A.Status, Case.Status) << Case.Operation << qPrintable(A.Text);
        const TJson& Effects = A.Data()["effects"];
        EXPECT_EQ(Effects["idle"], true) << Case.Operation;
        EXPECT_EQ(Effects["opened"], Case.Opened) << Case.Operation;
        // The opening answer reports nothing closed, because the dialog is still up when the quiet
        // is reached.
        EXPECT_EQ(Effects["closed"], TJson::array()) << Case.Operation;
        if (Case.Dialog) {
            EXPECT_EQ(Effects["focus"]["form"], Case.Opened[0]["name"]) << Case.Operation;
            ASSERT_EQ(Closed.Status, 200) << qPrintable(Closed.Text);
            EXPECT_EQ(Closed.Data()["effects"]["closed"], Case.Opened) << Case.Operation;
            EXPECT_EQ(Closed.Data()["effects"]["focus"]["form"], "frmPerson") << Case.Operation;
        } else
            EXPECT_EQ(Effects["focus"],
                      TJson({{"form", "frmPerson"}, {"control", "frmPerson.pnlCentral.edtLine"}}))
                << Case.Operation;
    }
    // Saves counts the Ctrl+S key and the actSave action. News counts the File/New entry and the
    // Ctrl+N shortcut. That gives two of each over the five cases.
    EXPECT_EQ(Form->Saves, 2);
    EXPECT_EQ(Form->News, 2);
}

TEST_F(PersonSettle, WithoutSettleTheAnswerStaysAsItWas) {
    const TAgentAnswer A = Http("POST", "/action?name=actSave");
    // The whole text is compared, so with no settle the answer may carry no effects member at all.
    EXPECT_EQ(A.Text, QStringLiteral(R"({"ok":true,"data":{"name":"actSave","executed":true}})"));
}

TEST_F(PersonSettle, Refusals) {
    // Every operation is tried with each bad settle: one below 0, one above 5000, and one that is
    // no number.
    for (const char* Operation :
         {"/click?name=btnTip", "/key?name=edtLine&text=a", "/menu?path=File/Save", "/action?name=actSave"})
        for (const char* Settle : {"-1", "5001", "soon"}) {
            const TAgentAnswer A =
                Post(QString::fromLatin1(Operation) + QStringLiteral("&settle=") + QLatin1String(Settle));
            EXPECT_EQ(A.Status, 400) << Operation << Settle;
            EXPECT_EQ(A.Error(),
                      "Parameter settle is the milliseconds of quiet to wait for, 0 to 5000 - got " +
                          std::string(Settle) + ".")
                << Operation << Settle;
        }
    // Nothing was saved and nothing was typed, so a refused settle also keeps the operation itself
    // from running.
    EXPECT_EQ(Form->Saves, 0);
    EXPECT_EQ(Form->edtLine->text(), QString());
}

} // namespace
