// /wait on the fixture: each state reached by a change that a timer makes
// while the wait runs on another thread, time-outs, refusals and the idle
// test.

#include "ControlFixture.h"

#include "ExceptionMonitor.h"
#include "MainThread.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

class WaitTest : public ControlTest {
protected:
    // Runs the wait of AUrl on a worker thread and AChange on the main thread
    // AAfterMs after the wait's first check: the wait was running before the
    // change however late its thread started. Until the change only the
    // agent's queue is served, so every check that runs is seen here.
    TAgentAnswer WaitWhile(const QString& AUrl, const std::function<void()>& AChange, int AAfterMs = 150) {
        TAgentAnswer A;
        std::atomic<bool> Done{false};
        std::thread Worker([&] {
            A = Call(rmGet, AUrl);
            Done = true;
        });
        // Serves only the agent's queue until the first call from the wait's thread has run there,
        // or the worker is done.
        while (!Done && !Dorvik::CheckSynchronize(5)) {
        }
        const auto ChangeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(AAfterMs);
        // Up to the change, events other than the agent's queue are not served, so no timer or
        // paint can meet the condition early.
        while (!Done && std::chrono::steady_clock::now() < ChangeAt)
            Dorvik::CheckSynchronize(5);
        AChange();
        // After the change, both normal events and the agent's queue are served, since showing,
        // focusing or activating may need events before they take effect.
        while (!Done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Dorvik::CheckSynchronize(5);
        }
        Worker.join();
        // Delivers what the change posted, before the next case builds a fresh app.
        QCoreApplication::processEvents();
        return A;
    }
};

} // namespace

TEST_F(WaitTest, EveryStateIsMetWhenATimerBringsItAbout) {
    struct TCase {
        const char* Url;
        std::function<void(TControlApp&)> Before;
        std::function<void(TControlApp&)> Change;
    };
    const TCase Cases[] = {
        {"/wait?name=btnLate&state=exists",
         {},
         [](TControlApp& A) { (new QPushButton(A.Main))->setObjectName(QStringLiteral("btnLate")); }},
        {"/wait?name=btnLate",
         {},
         [](TControlApp& A) { (new QPushButton(A.Main))->setObjectName(QStringLiteral("btnLate")); }},
        {"/wait?name=btnGo&state=gone", {}, [](TControlApp& A) { delete A.btnGo; }},
        {"/wait?name=frmSecond&state=gone",
         {},
         [](TControlApp& A) {
             // Set to null so the app's destructor skips the deleted form.
             delete A.Second;
             A.Second = nullptr;
         }},
        {"/wait?name=btnGo&state=visible", [](TControlApp& A) { A.btnGo->hide(); },
         [](TControlApp& A) { A.btnGo->show(); }},
        {"/wait?name=btnGo&state=Visible", [](TControlApp& A) { A.btnGo->hide(); },
         [](TControlApp& A) { A.btnGo->show(); }},
        {"/wait?name=btnGo&state=hidden", {}, [](TControlApp& A) { A.pnlTools->hide(); }},
        {"/wait?name=btnOff&state=enabled", {}, [](TControlApp& A) { A.btnOff->setEnabled(true); }},
        {"/wait?name=btnGo&state=disabled", {}, [](TControlApp& A) { A.btnGo->setEnabled(false); }},
        {"/wait?name=btnGo&state=focused", [](TControlApp& A) { A.btnFront->setFocus(); },
         [](TControlApp& A) { A.btnGo->setFocus(); }},
        {"/wait?name=frmSecond&state=focused", {}, [](TControlApp& A) { A.Second->activateWindow(); }},
        {"/wait?name=QDialog&state=visible", {}, [](TControlApp& A) { A.dlgConfirm->show(); }},
    };
    for (const TCase& Case : Cases) {
        // Each case changes or deletes widgets, so it gets a new app. The old app is destroyed
        // first so the two never exist together with the same names.
        App.reset();
        App = std::make_unique<TControlApp>();
        ASSERT_TRUE(TestSupport::ServeUntil([this] { return App->Main->isActiveWindow(); })) << Case.Url;
        if (Case.Before)
            Case.Before(*App);
        const QString Url = QString::fromLatin1(Case.Url);
        // A timeout of 0 checks once; 408 shows the state was not already met before the change.
        const TAgentAnswer Now = Get(Url + QStringLiteral("&timeout=0"));
        EXPECT_EQ(Now.Status, 408) << Case.Url << " is not met before the change";
        const TAgentAnswer A = WaitWhile(Url, [&] { Case.Change(*App); });
        EXPECT_EQ(A.Status, 200) << Case.Url << ' ' << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["met"], true) << Case.Url;
        // The change comes about 150 ms after the first check, so an answer under 100 ms would
        // mean the wait did not really wait.
        EXPECT_GE(A.Data()["waitedMs"].get<int>(), 100) << Case.Url;
    }
}

TEST_F(WaitTest, TimeOutAnswers408WithTheTimeWaited) {
    const TAgentAnswer A = CallAside(rmGet, QStringLiteral("/wait?name=btnNope&timeout=120"));
    EXPECT_EQ(A.Status, 408);
    EXPECT_EQ(A.Error(), "Condition not met within 120 ms.");
    EXPECT_EQ(A.Data()["met"], false);
    EXPECT_GE(A.Data()["waitedMs"].get<int>(), 120);
    EXPECT_EQ(A.Data().size(), 2u);
}

TEST_F(WaitTest, TimeoutZeroOrBelowChecksOnce) {
    const struct {
        const char* Url;
        int Status;
        const char* Body;
    } Cases[] = {
        {"/wait?name=dlgExport&state=gone&timeout=0", 200, R"({"ok":true,"data":{"met":true,"waitedMs":0}})"},
        {"/wait?name=dlgExport&timeout=0", 408,
         R"({"ok":false,"error":"Condition not met within 0 ms.","data":{"met":false,"waitedMs":0}})"},
        {"/wait?name=dlgExport&timeout=-5", 408,
         R"({"ok":false,"error":"Condition not met within -5 ms.","data":{"met":false,"waitedMs":0}})"},
        {"/wait?name=frmMain&state=exists&timeout=0", 200, R"({"ok":true,"data":{"met":true,"waitedMs":0}})"},
    };
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Get(QString::fromLatin1(Case.Url));
        EXPECT_EQ(A.Status, Case.Status) << Case.Url;
        // The one check takes what it takes on a loaded machine (a few ms
        // under the sanitizers): the time waited is compared as a number.
        ASSERT_TRUE(A.Data()["waitedMs"].is_number_unsigned()) << Case.Url << ' ' << qPrintable(A.Text);
        // waitedMs is set to 0 before the whole body is compared, since one check can take a few
        // ms; the ASSERT above has already confirmed it is an unsigned number.
        TJson Body = A.Json;
        Body["data"]["waitedMs"] = 0;
        EXPECT_EQ(Body.dump(), Case.Body) << Case.Url;
    }
}

TEST_F(WaitTest, TimeoutThatIsNoNumberMeansFiveSeconds) {
    // Met after 300 ms: a time-out of 0 would have answered 408 at once.
    const TAgentAnswer A = WaitWhile(
        QStringLiteral("/wait?name=btnGo&state=disabled&timeout=soon"),
        [this] { App->btnGo->setEnabled(false); }, 300);
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
}

TEST_F(WaitTest, RefusesRequestsWithoutSubjectAnUnknownStateOrATimeoutAboveTenMinutes) {
    const struct {
        const char* Url;
        const char* Error;
    } Cases[] = {
        {"/wait", "One of the parameters name, idle or exception is required."},
        {"/wait?name=%20%20&state=gone", "One of the parameters name, idle or exception is required."},
        {"/wait?state=visible", "One of the parameters name, idle or exception is required."},
        {"/wait?idle=0&exception=false", "One of the parameters name, idle or exception is required."},
        {"/wait?name=btnGo&state=shown",
         "Unknown state: shown (allowed: exists, gone, visible, hidden, enabled, disabled, focused)"},
        {"/wait?name=btnGo&state=%20Hidden%20X",
         "Unknown state: hidden x (allowed: exists, gone, visible, hidden, enabled, disabled, focused)"},
        {"/wait?name=btnGo&timeout=600001", "Parameter timeout is at most 600000 ms (10 minutes)."},
        {"/wait?idle=1&timeout=2147483647", "Parameter timeout is at most 600000 ms (10 minutes)."},
        {"/wait?exception=1&timeout=86400000", "Parameter timeout is at most 600000 ms (10 minutes)."},
    };
    // A name of only spaces counts as missing, and idle=0 with exception=false counts as neither.
    // The state is trimmed and lowercased before the error text: "%20Hidden%20X" becomes "hidden
    // x". The 600000 limit also applies on the idle and exception branches.
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Get(QString::fromLatin1(Case.Url));
        EXPECT_EQ(A.Status, 400) << Case.Url;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Url;
    }
    EXPECT_EQ(Get(QStringLiteral("/wait?name=btnGo&timeout=600000")).Status, 200)
        << "the limit itself is taken";
}

TEST_F(WaitTest, IdleIsMetWhileTheMainThreadIsFree) {
    // With idle given, the name and state are ignored: btnNope does not exist, yet the answer is
    // 200.
    for (const char* Url : {"/wait?idle=1", "/wait?idle=true&name=btnNope&state=exists"}) {
        const TAgentAnswer A = CallAside(rmGet, QString::fromLatin1(Url));
        EXPECT_EQ(A.Status, 200) << Url << ' ' << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["met"], true);
    }
}

TEST_F(WaitTest, IdleTimesOutWhileAHandlerSleepsOnTheMainThread) {
    std::atomic<bool> Sleeping{false};
    // The timer's handler blocks the main thread for 400 ms. The worker waits for Sleeping before
    // calling, so the whole 100 ms wait falls inside the sleep.
    QTimer::singleShot(0, App->Main, [&] {
        Sleeping = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    TAgentAnswer A;
    TestSupport::RunWhileServing([&] {
        while (!Sleeping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        A = Call(rmGet, QStringLiteral("/wait?idle=1&timeout=100"));
    });
    EXPECT_EQ(A.Status, 408) << qPrintable(A.Text);
    EXPECT_EQ(A.Error(), "Condition not met within 100 ms.");
    EXPECT_EQ(A.Data()["met"], false);
}

TEST_F(WaitTest, StoppingServerEndsAWaitWith503) {
    QStringList Log;
    App->Agent->SetOnLog([&Log](QObject*, const QString& ALine) { Log << ALine; });
    App->Agent->SetPort(0);
    App->Agent->SetActive(true);
    const int Port = App->Agent->ListeningPort();
    std::atomic<bool> Done{false};
    std::thread Client([&] {
        try {
            // Blocks for up to 20 s unless the server ends the wait first.
            TestSupport::Get(Port, "/wait?name=btnNope&timeout=20000");
        } catch (...) {
            // The connection may close before the answer is written.
        }
        Done = true;
    });
    // The wait is running once its first check reaches the main thread.
    while (!Done && !Dorvik::CheckSynchronize(5)) {
    }
    App->Agent->SetActive(false);
    TestSupport::ServeUntil([&] { return Done.load(); });
    Client.join();
    // Flushes buffered log lines into Log before the 503 is looked for.
    App->Agent->FlushLog();
    EXPECT_TRUE(Log.filter(QStringLiteral("GET /wait?name=btnNope&timeout=20000 from"))
                    .join('\n')
                    .contains(QStringLiteral("-> 503")))
        << qPrintable(Log.join('\n'));
}

namespace {

// Waits for exceptions: the monitor is hooked in and passes each exception
// on to the fixture's handler, which notes it.
class ExceptionWaitTest : public WaitTest {
protected:
    void SetUp() override {
        WaitTest::SetUp();
        // The app exists only after the base SetUp, so logging can be switched on only then.
        // TearDown switches it off before the base destroys the app.
        App->Agent->SetLogExceptions(true);
    }
    void TearDown() override {
        App->Agent->SetLogExceptions(false);
        WaitTest::TearDown();
    }
    static void ThrowFromATimer(QObject* AContext, int ADelayMs) {
        // A precise timer keeps the delay close to ADelayMs. With AContext as the context, the
        // timer is dropped if that object is deleted first.
        QTimer::singleShot(ADelayMs, Qt::PreciseTimer, AContext,
                           [] { throw std::out_of_range("the timer broke"); });
    }
};

} // namespace

TEST_F(ExceptionWaitTest, MetByAnExceptionFromATimer) {
    // This wait checks nothing on the main thread: the timer starts when the
    // wait's thread is about to call, not before that thread has started.
    TAgentAnswer A;
    TestSupport::RunWhileServing([&] {
        // Queued to the main thread, so the 150 ms timer starts only once that thread serves
        // events during RunWhileServing.
        QMetaObject::invokeMethod(App->Main, [this] { ThrowFromATimer(App->Main, 150); });
        // Name, state and idle do not count in this branch.
        A = Call(rmGet, QStringLiteral("/wait?exception=1&name=btnNope&state=shown&timeout=5000"));
    });
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_GE(A.Data()["waitedMs"].get<int>(), 100);
    // The four known keys are overwritten in a copy of the data, so the comparison checks those
    // values and accepts waitedMs as it came. A size of 5 means no "info" key.
    TJson Expected = A.Data();
    Expected["exceptionClass"] = "std::out_of_range";
    Expected["exceptionMessage"] = "the timer broke";
    Expected["holding"] = false;
    Expected["holdIdleTimeout"] = 300000;
    EXPECT_EQ(A.Data(), Expected);
    EXPECT_EQ(A.Data().size(), 5u) << "no info without any";
    // The monitor hands the exception on to the fixture's handler as well.
    EXPECT_EQ(Exceptions, QStringList{"std::out_of_range: the timer broke"});
}

TEST_F(ExceptionWaitTest, NoExceptionAnswers408AndSaysWhetherAnyAreLogged) {
    // The data holds exactly waitedMs and logging, and logging reports the current setting each
    // time.
    for (const bool Logging : {true, false}) {
        App->Agent->SetLogExceptions(Logging);
        const TAgentAnswer A = CallAside(rmGet, QStringLiteral("/wait?exception=true&timeout=120"));
        EXPECT_EQ(A.Status, 408);
        EXPECT_EQ(A.Error(), "No unhandled exception within 120 ms.");
        EXPECT_GE(A.Data()["waitedMs"].get<int>(), 120);
        EXPECT_EQ(A.Data()["logging"], Logging);
        EXPECT_EQ(A.Data().size(), 2u);
    }
}

TEST_F(ExceptionWaitTest, ExceptionBeforeTheWaitDoesNotCount) {
    // The exception is thrown and handled before the wait begins. A wait with timeout 0 then
    // answers 408, so only exceptions after the wait starts count.
    ThrowFromATimer(App->Main, 0);
    ASSERT_TRUE(TestSupport::ServeUntil([this] { return !Exceptions.isEmpty(); }));
    EXPECT_EQ(Get(QStringLiteral("/wait?exception=1&timeout=0")).Status, 408);
}

TEST_F(ExceptionWaitTest, ReportedInformationComesAlong) {
    const struct {
        const char* Info;
        TJson Expected;
    } Cases[] = {
        {R"({"order":7})", {{"order", 7}}},
        {"not json", "not json"},
    };
    for (const auto& Case : Cases) {
        // Case is captured by reference; the timer fires during this iteration's CallAside, while
        // Case still exists.
        QTimer::singleShot(100, App->Main, [this, &Case] {
            App->Agent->ReportException(std::make_exception_ptr(std::runtime_error("caught")),
                                        QString::fromUtf8(Case.Info));
        });
        const TAgentAnswer A = CallAside(rmGet, QStringLiteral("/wait?exception=1&timeout=5000"));
        EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
        // Info that parses as JSON comes back as an object; other text comes back as a string.
        EXPECT_EQ(A.Data()["info"], Case.Expected) << Case.Info;
    }
}

TEST_F(ExceptionWaitTest, HeldExceptionAnswersAtOnce) {
    App->Agent->SetHoldOnException(true);
    ThrowFromATimer(App->Main, 0);
    TAgentAnswer Waited, Resumed;
    TestSupport::RunWhileServing([&] {
        // Polls until the monitor holds the exception. A wait with timeout 0 then answers 200 at
        // once, and POST /resume releases the hold, which the final ServeUntil confirms.
        while (!App->Agent->ExceptionMonitor()->Holding())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Waited = Call(rmGet, QStringLiteral("/wait?exception=1&timeout=0"));
        Resumed = Call(rmPost, QStringLiteral("/resume"));
    });
    EXPECT_EQ(Waited.Status, 200) << qPrintable(Waited.Text);
    EXPECT_EQ(Waited.Data()["holding"], true);
    EXPECT_EQ(Waited.Data()["exceptionClass"], "std::out_of_range");
    EXPECT_EQ(Resumed.Status, 200) << qPrintable(Resumed.Text);
    EXPECT_TRUE(TestSupport::ServeUntil([this] { return !App->Agent->ExceptionMonitor()->Holding(); }));
}
