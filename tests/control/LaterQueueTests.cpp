// Work queued with async: it runs after its answer, in the order queued,
// from whatever event loop is running, once per request, and finds its
// target again by name.

#include "ControlFixture.h"

#include "LaterQueue.h"
#include "MainThread.h"
#include "TestSupport.h"

#include <QDialog>
#include <QPushButton>

namespace {

using LaterQueueTest = ControlTest;

} // namespace

// The same name appears twice, to show each request runs once. The two btnSave buttons are told
// apart by their form prefix. Ran stays empty until the queue is served, then matches the order
// the requests were posted.
TEST_F(LaterQueueTest, AsyncClicksRunInOrderAfterTheirAnswers) {
    for (const char* Name : {"btnGo", "frmSecond.btnSave", "btnGo", "frmMain.btnSave"}) {
        const TAgentAnswer A = Post(QStringLiteral("/click?async=1&name=") + QString::fromLatin1(Name));
        EXPECT_EQ(A.Status, 202) << Name;
        EXPECT_EQ(A.Data()["name"], Name);
        EXPECT_EQ(A.Data()["queued"], true);
    }
    EXPECT_TRUE(App->Ran.isEmpty());
    RunQueuedWork();
    EXPECT_EQ(App->Ran, (QStringList{"btnGo", "frmSecond.btnSave", "btnGo", "frmMain.btnSave"}));
}

TEST_F(LaterQueueTest, SecondClickRunsInsideTheDialogTheFirstOpened) {
    // The dialog exists before it is shown, so its button passes the check.
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnAsk&async=1")).Status, 202);
    // This item runs from the nested loop of btnAsk's exec, so "btnOk" lands between "asking" and
    // "answered 1".
    EXPECT_EQ(Post(QStringLiteral("/click?name=dlgConfirm.btnOk&async=1")).Status, 202);
    RunQueuedWork();
    EXPECT_EQ(App->Ran, (QStringList{"asking", "btnOk", "answered 1"}));
}

TEST_F(LaterQueueTest, WorkNeverRunsInsideTheSynchronizeQueue) {
    // Starts true so the test also fails if the queued item never runs.
    bool InsideCall = true;
    TestSupport::RunWhileServing([&] {
        Dorvik::RunSync(
            [&] { TDorvikLater::Instance()->Add([&] { InsideCall = Dorvik::InMainThreadCall(); }); });
    });
    RunQueuedWork();
    EXPECT_FALSE(InsideCall);
}

TEST_F(LaterQueueTest, WorkWhoseFormWasFreedDoesNothing) {
    EXPECT_EQ(Post(QStringLiteral("/click?name=frmSecond.btnSave&async=1")).Status, 202);
    delete App->Second;
    // Set to null so the app's destructor does not delete the form a second time.
    App->Second = nullptr;
    RunQueuedWork();
    EXPECT_TRUE(App->Ran.isEmpty()) << qPrintable(App->Ran.join(','));
    EXPECT_TRUE(Exceptions.isEmpty());
}

TEST_F(LaterQueueTest, WorkRepeatsTheChecksThatStillMakeSense) {
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnGo&async=1")).Status, 202);
    EXPECT_EQ(Post(QStringLiteral("/click?name=btnSave&async=1")).Status, 202);
    // Both buttons change after their clicks were queued and before they run; the expectation is
    // that neither click runs.
    App->btnGo->setEnabled(false);
    App->btnSave->hide();
    RunQueuedWork();
    EXPECT_TRUE(App->Ran.isEmpty()) << qPrintable(App->Ran.join(','));
}

TEST_F(LaterQueueTest, ExceptionAfterTheAnswerReachesTheApplicationAndServingGoesOn) {
    // Port 0 leaves the choice of port to the system; ListeningPort then reads the port actually
    // bound.
    App->Agent->SetPort(0);
    App->Agent->SetActive(true);
    const int Port = App->Agent->ListeningPort();
    TestSupport::THttpAnswer Queued, Ping;
    TestSupport::RunWhileServing([&] {
        Queued = TestSupport::SendRaw("127.0.0.1", Port,
                                      "POST /click?name=btnThrow&async=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
    });
    RunQueuedWork();
    // The ping after the throwing item shows the server still answers.
    TestSupport::RunWhileServing([&] { Ping = TestSupport::Get(Port, "/ping"); });
    EXPECT_EQ(Queued.Status, 202);
    EXPECT_EQ(Queued.Body, R"({"ok":true,"data":{"name":"btnThrow","queued":true}})");
    EXPECT_EQ(Exceptions, QStringList{"std::runtime_error: the click broke"});
    EXPECT_EQ(Ping.Status, 200);
}

TEST_F(LaterQueueTest, ExceptionMonitorSeesWhatQueuedWorkThrows) {
    App->Agent->SetLogExceptions(true);
    EXPECT_EQ(Post(QStringLiteral("/action?name=actThrow&async=1")).Status, 202);
    RunQueuedWork();
    const TAgentAnswer A = Get(QStringLiteral("/exceptions"));
    // Logging is switched off before the ASSERT, because a failing ASSERT returns early and would
    // skip this line.
    App->Agent->SetLogExceptions(false);
    ASSERT_EQ(A.Data()["count"], 1) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["caught"][0]["class"], "std::logic_error");
    EXPECT_EQ(A.Data()["caught"][0]["message"], "the action broke");
    EXPECT_EQ(Exceptions, QStringList{"std::logic_error: the action broke"}) << "and hands it on";
}
