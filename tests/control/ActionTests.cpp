// /action on the fixture: what runs, what is refused and why.

#include "ControlFixture.h"

namespace {

using ActionTest = ControlTest;

} // namespace

// Ran is cleared before each row, and the body is compared as exact text. ACTRUN finds actRun, and
// the answer reports the action's own spelling. btnGo is a control, not an action, so it is not
// found. An empty name counts as no name at all.
TEST_F(ActionTest, AnswersForEveryKindOfAction) {
    struct {
        const char* Url;
        int Status;
        const char* Body;
        QStringList Ran;
    } Cases[] = {
        {"/action?name=actRun", 200, R"({"ok":true,"data":{"name":"actRun","executed":true}})", {"actRun"}},
        {"/action?name=ACTRUN", 200, R"({"ok":true,"data":{"name":"actRun","executed":true}})", {"actRun"}},
        {"/action?name=frmSecond.actOther",
         200,
         R"({"ok":true,"data":{"name":"actOther","executed":true}})",
         {"actOther"}},
        {"/action?name=actOff", 409, R"({"ok":false,"error":"Action actOff is disabled"})", {}},
        {"/action?name=actSelfOff", 409, R"({"ok":false,"error":"Action actSelfOff is disabled"})", {}},
        {"/action?name=actIdle",
         409,
         R"({"ok":false,"error":"Action actIdle did not run - it is suspended, switched itself off in OnUpdate, or found nothing to act on"})",
         {}},
        {"/action?name=actShown",
         200,
         R"({"ok":true,"data":{"name":"actShown","executed":true}})",
         {"actShown"}},
        {"/action?name=actShownIdle",
         409,
         R"({"ok":false,"error":"Action actShownIdle did not run - it is suspended, switched itself off in OnUpdate, or found nothing to act on"})",
         {}},
        {"/action?name=actNope", 404, R"({"ok":false,"error":"No such action: actNope"})", {}},
        {"/action?name=btnGo", 404, R"({"ok":false,"error":"No such action: btnGo"})", {}},
        {"/action", 400, R"({"ok":false,"error":"Parameter name is required."})", {}},
        {"/action?name=", 400, R"({"ok":false,"error":"Parameter name is required."})", {}},
    };
    // Each row checks the status, the body and which handlers ran.
    for (const auto& Case : Cases) {
        App->Ran.clear();
        const TAgentAnswer A = Post(QString::fromLatin1(Case.Url));
        EXPECT_EQ(A.Status, Case.Status) << Case.Url;
        EXPECT_EQ(A.Text, QString::fromUtf8(Case.Body)) << Case.Url;
        EXPECT_EQ(App->Ran, Case.Ran) << Case.Url;
    }
}

TEST_F(ActionTest, UpdateSwitchesAnEnabledActionOff) {
    // actSelfOff starts enabled. The post is still refused with 409 and leaves the action
    // disabled, so its update runs before the enabled check.
    ASSERT_TRUE(App->actSelfOff->isEnabled());
    EXPECT_EQ(Post(QStringLiteral("/action?name=actSelfOff")).Status, 409);
    EXPECT_FALSE(App->actSelfOff->isEnabled());
}

TEST_F(ActionTest, CheckableActionWithoutHandlerCountsItsToggle) {
    // With no handler, the action still counts as executed, and its checked state flips on each
    // call: first true, then false.
    for (const bool Expected : {true, false}) {
        const TAgentAnswer A = Post(QStringLiteral("/action?name=actToggle"));
        EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["executed"], true);
        EXPECT_EQ(App->actToggle->isChecked(), Expected);
    }
}

TEST_F(ActionTest, ExceptionOfTheActionBecomes500) {
    // The exception's type and message reach the caller as a 500. The assertion below shows the
    // application's own handler never saw it.
    const TAgentAnswer A = Post(QStringLiteral("/action?name=actThrow"));
    EXPECT_EQ(A.Status, 500);
    EXPECT_EQ(A.Error(), "std::logic_error: the action broke");
    EXPECT_TRUE(Exceptions.isEmpty()) << "the caller got it; the application's handler did not";
}

TEST_F(ActionTest, AsyncAnswersFirstAndRunsAfterwards) {
    // The queued answer echoes the name as sent ("ActRun"). The run that follows records the
    // action under its own name, actRun.
    const TAgentAnswer A = Post(QStringLiteral("/action?name=ActRun&async=1"));
    EXPECT_EQ(A.Status, 202);
    EXPECT_EQ(A.Text, QStringLiteral(R"({"ok":true,"data":{"name":"ActRun","queued":true}})"));
    EXPECT_TRUE(App->Ran.isEmpty()) << "nothing runs before the answer";
    RunQueuedWork();
    EXPECT_EQ(App->Ran, QStringList{"actRun"});
}

// Refusals come back with their final status straight away instead of 202. Nothing is queued for
// them, so running the queue executes nothing.
TEST_F(ActionTest, AsyncRefusalsComeBackAtOnce) {
    const struct {
        const char* Url;
        int Status;
    } Cases[] = {{"/action?name=actOff&async=true", 409},
                 {"/action?name=actSelfOff&async=1", 409},
                 {"/action?name=actNope&async=1", 404}};
    for (const auto& Case : Cases)
        EXPECT_EQ(Post(QString::fromLatin1(Case.Url)).Status, Case.Status) << Case.Url;
    RunQueuedWork();
    EXPECT_TRUE(App->Ran.isEmpty()) << qPrintable(App->Ran.join(','));
}

TEST_F(ActionTest, AsyncExceptionGoesToTheApplicationsHandler) {
    // Queued, the exception has no waiting caller, so it reaches the application's handler. The
    // later synchronous post checks the agent still serves.
    EXPECT_EQ(Post(QStringLiteral("/action?name=actThrow&async=1")).Status, 202);
    RunQueuedWork();
    EXPECT_EQ(Exceptions, QStringList{"std::logic_error: the action broke"});
    EXPECT_EQ(Post(QStringLiteral("/action?name=actRun")).Status, 200) << "the agent keeps serving";
}
