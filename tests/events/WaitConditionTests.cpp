// /wait on a property's value, a text on a form and the number of visible
// forms: met when a timer brings it about, and a time-out that says what
// the wait saw last.

#include "EventFixture.h"
#include "TestSupport.h"

#include <QTimer>

namespace {

// Each case starts a 150 ms timer that makes the change, then waits from a worker thread so the
// main thread can fire that timer. The cases run in order on one app, so each sees the state the
// earlier ones left; for example, forms=1 is met when the second form, shown by the case before
// it, is hidden again.
TEST_F(EventTest, WaitsForAPropertyATextAndAFormCount) {
    const struct {
        const char* Query;
        std::function<void(TEventApp&)> Change;
    } Cases[] = {
        {"name=spnCount&prop=value&value=7", [](TEventApp& A) { A.spnCount->setValue(7); }},
        {"name=spnCount&prop=value&value=%5E1%5B0-9%5D%24&match=regex",
         [](TEventApp& A) { A.spnCount->setValue(12); }},
        {"name=lblNote&prop=text&value=Sav&match=contains",
         [](TEventApp& A) { A.lblNote->setText("Saved."); }},
        {"name=lblNote&prop=text&value=&match=not", [](TEventApp& A) { A.lblNote->setText("x"); }},
        {"text=all%20done", [](TEventApp& A) { A.lblNote->setText("All done"); }},
        {"name=frmEvents&text=ready", [](TEventApp& A) { A.lblNote->setText("Ready."); }},
        {"forms=%2B1", [](TEventApp& A) { A.Second->show(); }},
        {"forms=1", [](TEventApp& A) { A.Second->hide(); }},
    };
    for (const auto& C : Cases) {
        // Copied out of the case so the timer's lambda holds its own function object.
        const auto Change = C.Change;
        // The change comes after the wait's first look.
        QTimer::singleShot(150, App->Main, [this, Change] { Change(*App); });
        const TAgentAnswer A = GetAside(QStringLiteral("/wait?timeout=10000&") + QLatin1String(C.Query));
        EXPECT_EQ(A.Status, 200) << C.Query << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["met"], true) << C.Query;
        // A wait that is met carries no last member, unlike the time-outs in the next test.
        EXPECT_FALSE(A.Data().contains("last")) << C.Query;
        // Serves events for 200 ms with a predicate that is never true, so whatever the change set
        // off settles before the next case starts its timer.
        TestSupport::ServeUntil([] { return false; }, std::chrono::milliseconds(200));
    }
}

// With timeout=100 and nothing changing, each wait answers 408, and last reports the final value
// the wait saw: the property as the text "3", the number of visible forms as 1, and no last member
// at all for a text search.
TEST_F(EventTest, ATimeOutSaysWhatTheWaitSawLast) {
    App->spnCount->setValue(3);
    const struct {
        const char* Query;
        TJson Last;
    } Cases[] = {
        {"name=spnCount&prop=value&value=99", "3"},
        {"forms=3", 1},
        {"text=never%20shown", nullptr},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = GetAside(QStringLiteral("/wait?timeout=100&") + QLatin1String(C.Query));
        EXPECT_EQ(A.Status, 408) << C.Query << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Error(), "Condition not met within 100 ms.") << C.Query;
        EXPECT_EQ(A.Data()["met"], false) << C.Query;
        EXPECT_EQ(A.Data().value("last", TJson()), C.Last) << C.Query;
    }
}

// Conditions that cannot be waited for are refused. A regex that does not compile and a forms
// value that is not a number are checked by status only.
TEST_F(EventTest, RefusesConditionsThatCannotBeWaitedFor) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"prop=value&value=1", 400, "Parameter prop needs name: the component whose property it is."},
        {"name=spnCount&prop=value", 400, "Parameter prop needs value: the value to wait for."},
        {"name=spnCount&prop=value&value=1&match=like", 400,
         "Parameter match is one of equals, contains, regex, not."},
        {"name=spnCount&prop=value&value=(&match=regex", 400, nullptr},
        {"name=spnCount&prop=value&value=1&text=x", 400, "Wait for one of prop, text or forms at a time."},
        {"forms=many", 400, nullptr},
        {"name=spnCount&prop=colour&value=red", 404, "No such property: colour"},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = GetAside(QStringLiteral("/wait?timeout=100&") + QLatin1String(C.Query));
        EXPECT_EQ(A.Status, C.Status) << C.Query << ": " << qPrintable(A.Text);
        if (C.Error) {
            EXPECT_EQ(A.Error(), C.Error) << C.Query;
        }
    }
}

} // namespace
