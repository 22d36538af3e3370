// The hold over real loopback requests: endpoints that keep answering, the
// ways a hold ends, and the notification to a receiver started here.

#include "DorvikAgent.h"
#include "ExceptionFixture.h"
#include "ExceptionMonitor.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

using TestSupport::THttpAnswer;

namespace {

class Hold : public ::testing::Test {
protected:
    std::unique_ptr<TExceptionForm> Form;
    TDorvikAgent* Agent = nullptr;
    int Port = 0;
    QElapsedTimer Clock;
    QList<qint64> LogTimes; // ms on Clock for each line of Form->LogLines

    void SetUp() override {
        Form = std::make_unique<TExceptionForm>();
        Agent = Form->Agent;
        Agent->SetOnLog([this](QObject*, const QString& ALine) {
            Form->LogLines << ALine;
            LogTimes << Clock.elapsed();
        });
        Agent->SetLogExceptions(true);
        Agent->SetHoldOnException(true);
        Agent->SetPort(0);
        Agent->SetActive(true);
        Port = Agent->ListeningPort();
        ASSERT_GT(Port, 0);
        Clock.start();
    }

    bool WaitForHold() const {
        for (int I = 0; I < 2000 && !Agent->ExceptionMonitor()->Holding(); ++I)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Agent->ExceptionMonitor()->Holding();
    }

    qsizetype LineIndex(const QString& ALine) const { return Form->LogLines.indexOf(ALine); }
};

} // namespace

TEST_F(Hold, EndpointsAnswerDuringTheHoldUntilResume) {
    THttpAnswer Ping, Components, Screenshot, Resume;
    bool Held = false;
    TErrorBoxWatcher Watcher(Agent);
    std::thread Client([&] {
        Held = WaitForHold();
        Ping = Call(Port, "GET", "/ping");
        Components = Call(Port, "GET", "/components?max=3");
        Screenshot = Call(Port, "GET", "/screenshot?name=frmExceptions&raw=1");
        Resume = Call(Port, "POST", "/resume");
    });
    ClickButton(Form->FailButton); // stays here until /resume
    Client.join();

    ASSERT_TRUE(Held);
    EXPECT_EQ(Ping.Status, 200);
    EXPECT_NE(Ping.Body.find("\"mainForm\":\"frmExceptions\""), std::string::npos) << Ping.Body;
    EXPECT_EQ(Components.Status, 200);
    EXPECT_NE(Components.Body.find("btnFail"), std::string::npos) << Components.Body;
    EXPECT_EQ(Screenshot.Status, 200) << Screenshot.Body;
    EXPECT_EQ(Screenshot.Header("content-type"), "image/png");
    EXPECT_EQ(Screenshot.Body.rfind("\x89PNG\r\n\x1a\n", 0), 0u) << "a picture while the window stands still";
    EXPECT_EQ(Resume.Status, 200);
    EXPECT_EQ(Resume.Body.rfind("{\"ok\":true,\"data\":{\"released\":true,\"exceptionClass\":\"EStockError\","
                                "\"heldMs\":",
                                0),
              0u)
        << Resume.Body;
    EXPECT_EQ(Watcher.Texts, QStringList{QStringLiteral("Article 4711 is out of stock")});
    EXPECT_FALSE(Watcher.ShownDuringHold) << "the error box comes after the hold";
    EXPECT_FALSE(Agent->ExceptionMonitor()->Holding());
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 1);
    EXPECT_GE(LineIndex(QStringLiteral("Held after EStockError - waiting for /resume")), 0);

    const THttpAnswer Again = Call(Port, "POST", "/resume");
    EXPECT_EQ(Again.Status, 409);
}

TEST_F(Hold, IdlenessEndsTheHoldAndRequestsPushTheEndBack) {
    struct TCase {
        int RequestAfterMs; // below 0: no request during the hold
        qint64 AtLeastMs;
    };
    const TCase Cases[] = {{-1, 2000}, {1200, 3200}};
    Agent->SetHoldIdleTimeout(2000);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.RequestAfterMs);
        Form->LogLines.clear();
        LogTimes.clear();
        TErrorBoxWatcher Watcher(Agent);
        std::thread Client([&] {
            if (Case.RequestAfterMs < 0 || !WaitForHold())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(Case.RequestAfterMs));
            Call(Port, "GET", "/nop");
        });
        QElapsedTimer Held;
        Held.start();
        ClickButton(Form->FailButton);
        const qint64 HeldMs = Held.elapsed();
        Client.join();
        EXPECT_GE(HeldMs, Case.AtLeastMs);
        EXPECT_GE(LineIndex(QStringLiteral("Hold let go after 2000 ms without a request")), 0)
            << Form->LogLines.join(u'\n').toStdString();
        EXPECT_EQ(Watcher.Texts.size(), 1);
    }
}

TEST_F(Hold, AHoldOnAnotherThreadEndsOnResume) {
    Agent->SetHoldIdleTimeout(-1);
    std::thread Worker(
        [this] { Agent->ReportException(std::make_exception_ptr(EStockError("in the worker"))); });
    THttpAnswer Resume;
    TestSupport::RunWhileServing([&] {
        ASSERT_TRUE(WaitForHold());
        QString Class, Message, Info;
        QDateTime Since;
        EXPECT_TRUE(Agent->ExceptionMonitor()->HeldSnapshot(Class, Message, Info, Since));
        EXPECT_EQ(Message, QStringLiteral("in the worker"));
        Resume = Call(Port, "POST", "/resume");
    });
    if (Resume.Status != 200)
        Agent->ExceptionMonitor()->RequestResume(); // lets the worker go before the check fails
    Worker.join();
    EXPECT_EQ(Resume.Status, 200);
    EXPECT_FALSE(Agent->ExceptionMonitor()->Holding());
    EXPECT_TRUE(TestSupport::ServeUntil([&] {
        return Form->LogLines.contains(QStringLiteral(
            "The hold has no end but /resume. Should ControlAccess be closed or ReadOnly set, it "
            "has none at all."));
    }));
}

TEST_F(Hold, TheNotificationCarriesTheHeldException) {
    struct TCase {
        const char* Name;
        std::function<void(QString&)> Handler;
        const char* ExpectedInfo; // JSON text; null: no member
        const char* ExpectedLine; // null: none expected
    };
    const TCase Cases[] = {
        {"json info",
         [](QString& AInfo) { AInfo = QStringLiteral("{\"build\":\"1.2.3\",\"user\":\"anna\"}"); },
         "{\"build\":\"1.2.3\",\"user\":\"anna\"}", nullptr},
        {"text info", [](QString& AInfo) { AInfo = QStringLiteral("user anna"); }, "\"user anna\"", nullptr},
        {"raising handler", [](QString&) { throw EStockError("no info today"); }, nullptr,
         "OnUnhandledException raised: EStockError: no info today"},
    };
    const QString Token = QStringLiteral("tok-3f9e7c21");
    Agent->SetAuthToken(Token);
    Agent->SetHoldIdleTimeout(300);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Form->LogLines.clear();
        TNotifyReceiver Receiver(true);
        Agent->SetExceptionNotifyUrl(QString::fromStdString(Receiver.Url()));
        QObject* Sender = nullptr;
        Agent->SetOnUnhandledException([&](QObject* ASender, std::exception_ptr, QString& AInfo) {
            Sender = ASender;
            Case.Handler(AInfo);
        });
        TErrorBoxWatcher Watcher(Agent);
        ClickButton(Form->FailButton);

        std::string Request;
        ASSERT_TRUE(Receiver.WaitForRequest(Request));
        EXPECT_EQ(Sender, Agent);
        EXPECT_EQ(Request.rfind("POST /hooks/crash?src=test HTTP/1.1\r\n", 0), 0u) << Request;
        EXPECT_NE(Request.find("\r\nContent-Type: application/json; charset=utf-8\r\n"), std::string::npos);
        TJson Body;
        ASSERT_TRUE(Dorvik::ParseJson(Request.substr(Request.find("\r\n\r\n") + 4), Body)) << Request;
        ExpectNotificationBody(Body, 300, Case.ExpectedInfo);
        if (Case.ExpectedLine) {
            EXPECT_GE(LineIndex(QString::fromUtf8(Case.ExpectedLine)), 0);
        }

        const QString Sent =
            QStringLiteral("Exception notification sent to ") + QString::fromStdString(Receiver.Url());
        EXPECT_GE(LineIndex(Sent), 0) << Form->LogLines.join(u'\n').toStdString();
        EXPECT_LT(LineIndex(Sent), LineIndex(QStringLiteral("Held after EStockError - waiting for /resume")));
        EXPECT_EQ(Request.find(Token.toStdString()), std::string::npos);
        EXPECT_FALSE(Form->LogLines.join(u'\n').contains(Token));
    }
}

TEST_F(Hold, ASilentReceiverFailsAfterTheReadTimeoutAndTheHoldGoesOn) {
    TNotifyReceiver Receiver(false);
    Agent->SetExceptionNotifyUrl(QString::fromStdString(Receiver.Url()));
    Agent->SetHoldIdleTimeout(300);
    TErrorBoxWatcher Watcher(Agent);
    Clock.restart();
    ClickButton(Form->FailButton);

    const QString Failed =
        QStringLiteral("Exception notification to %1 failed: EHttpClientError: Reading the answer "
                       "timed out after 3000 ms")
            .arg(QString::fromStdString(Receiver.Url()));
    const qsizetype FailedAt = LineIndex(Failed);
    ASSERT_GE(FailedAt, 0) << Form->LogLines.join(u'\n').toStdString();
    EXPECT_GE(LogTimes[FailedAt], 2900);
    const qsizetype HeldAt = LineIndex(QStringLiteral("Held after EStockError - waiting for /resume"));
    const qsizetype LetGoAt = LineIndex(QStringLiteral("Hold let go after 300 ms without a request"));
    EXPECT_GT(HeldAt, FailedAt) << "the hold goes on after the failure";
    EXPECT_GT(LetGoAt, HeldAt);
    EXPECT_EQ(Watcher.Texts.size(), 1);
}

TEST_F(Hold, ANotificationToNowhereIsLoggedAsFailed) {
    struct TCase {
        QString Url;
        QString Logged;
        QString Reason;
    };
    const TCase Cases[] = {
        {QStringLiteral("https://127.0.0.1:1/x"), QStringLiteral("https://127.0.0.1:1/x"),
         QStringLiteral("EHttpClientError: Only plain http:// URLs are supported")},
        {QStringLiteral("http://user:hunter2@127.0.0.1:1/x"), QStringLiteral("http://user@127.0.0.1:1/x"),
         QStringLiteral("EHttpClientError: Connect failed: Connection refused")},
    };
    Agent->SetHoldIdleTimeout(100);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Url.toStdString());
        Form->LogLines.clear();
        Agent->SetExceptionNotifyUrl(u' ' + Case.Url + u' ');
        TErrorBoxWatcher Watcher(Agent);
        ClickButton(Form->FailButton);
        EXPECT_GE(
            LineIndex(
                QStringLiteral("Exception notification to %1 failed: %2").arg(Case.Logged, Case.Reason)),
            0)
            << Form->LogLines.join(u'\n').toStdString();
        EXPECT_FALSE(Form->LogLines.join(u'\n').contains(QStringLiteral("hunter2")));
    }
}
