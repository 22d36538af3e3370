// A main thread stuck in a handler: the server keeps answering what needs no
// main thread, a limit turns waiting requests into 503 without running them
// late, and without a limit they are answered once the main thread is back.

#include "DorvikAgent.h"
#include "Json.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using TestSupport::THttpAnswer;

namespace {

using namespace std::chrono_literals;

// Long enough for every request below to be asked while it lasts.
constexpr auto FreezeTime = 3s;

// What a client saw, and whether the main thread was still stuck then.
struct TSeen {
    THttpAnswer Answer;
    bool DuringFreeze = false;
};

class FrozenMainThread : public ::testing::Test {
protected:
    QWidget Form;
    QPushButton* Sleeper = nullptr;
    QLineEdit* Edit = nullptr;
    TDorvikAgent* Agent = nullptr;
    int Port = 0;
    std::atomic<bool> Sleeping{false}, Woken{false};

    void SetUp() override {
        Form.setObjectName(QStringLiteral("frmFrozen"));
        auto* Layout = new QVBoxLayout(&Form);
        Sleeper = new QPushButton(QStringLiteral("Sleep"), &Form);
        Sleeper->setObjectName(QStringLiteral("btnSleep"));
        Edit = new QLineEdit(QStringLiteral("before"), &Form);
        Edit->setObjectName(QStringLiteral("edtName"));
        Layout->addWidget(Sleeper);
        Layout->addWidget(Edit);
        QObject::connect(Sleeper, &QPushButton::clicked, [this] {
            Sleeping = true;
            std::this_thread::sleep_for(FreezeTime);
            Woken = true;
        });
        Form.show();
        Agent = new TDorvikAgent(&Form);
        Agent->SetPort(0);
        Agent->SetActive(true);
        Port = Agent->ListeningPort();
        ASSERT_GT(Port, 0);
    }

    TSeen Ask(const std::string& AMethod, const std::string& ATarget) {
        TSeen Seen;
        Seen.Answer = TestSupport::SendRaw("127.0.0.1", Port,
                                           AMethod + ' ' + ATarget +
                                               " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n"
                                               "Connection: close\r\n\r\n");
        Seen.DuringFreeze = !Woken;
        return Seen;
    }

    // AClient runs on a thread of its own once the button has started its
    // sleep; the main thread serves events meanwhile, the click included.
    void WhileFrozen(const std::string& AClickTarget, const std::function<void()>& AClient) {
        std::atomic<bool> Done{false};
        THttpAnswer Click;
        std::thread Client([&] {
            std::thread Clicker([&] { Click = Ask("POST", AClickTarget).Answer; });
            while (!Sleeping)
                std::this_thread::sleep_for(5ms);
            AClient();
            Clicker.join();
            Done = true;
        });
        const bool Finished = TestSupport::ServeUntil([&] { return Done.load(); }, 30s);
        Client.join();
        ASSERT_TRUE(Finished);
        ASSERT_TRUE(Woken.load());
        EXPECT_EQ(Click.Status, AClickTarget.find("async=1") != std::string::npos ? 202 : 200) << Click.Body;
    }

    static TJson Data(const THttpAnswer& AAnswer) { return TJson::parse(AAnswer.Body).at("data"); }
};

} // namespace

TEST_F(FrozenMainThread, WithALimitWaitingRequestsAnswer503AndNeverRunLate) {
    Agent->SetMainThreadTimeout(500);
    TSeen Nop, Responsive, Ping, Set;
    WhileFrozen("/click?name=btnSleep&async=1", [&] {
        Nop = Ask("GET", "/nop");
        Responsive = Ask("GET", "/responsive?timeout=200");
        Ping = Ask("GET", "/ping");
        Set = Ask("POST", "/property?name=edtName&prop=text&value=after");
    });

    EXPECT_EQ(Nop.Answer.Status, 200);
    EXPECT_TRUE(Nop.DuringFreeze);

    ASSERT_EQ(Responsive.Answer.Status, 200) << Responsive.Answer.Body;
    EXPECT_TRUE(Responsive.DuringFreeze);
    const TJson R = Data(Responsive.Answer);
    EXPECT_FALSE(R.at("responsive").get<bool>());
    EXPECT_EQ(R.at("timeout"), 200);
    EXPECT_GE(R.at("waitedMs").get<double>(), 200.0);

    for (const TSeen* Refused : {&Ping, &Set}) {
        EXPECT_EQ(Refused->Answer.Status, 503) << Refused->Answer.Body;
        EXPECT_TRUE(Refused->DuringFreeze) << "answered before the main thread came back";
        EXPECT_EQ(Refused->Answer.Body,
                  "{\"ok\":false,\"error\":\"The application's main thread has not answered for 500 ms.\"}");
        EXPECT_EQ(Refused->Answer.Header("retry-after"), "1");
    }

    // Back again: answers as ever, and the withdrawn change never happened.
    TSeen After;
    TestSupport::RunWhileServing([&] { After = Ask("GET", "/ping"); });
    EXPECT_EQ(After.Answer.Status, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(Edit->text(), QStringLiteral("before"));
    TestSupport::RunWhileServing([&] { After = Ask("GET", "/responsive"); });
    const TJson Fine = Data(After.Answer);
    EXPECT_TRUE(Fine.at("responsive").get<bool>());
    EXPECT_TRUE(Fine.at("runningMs").is_null());
    EXPECT_EQ(Fine.at("timeout"), 1000);
}

TEST_F(FrozenMainThread, WithoutALimitRequestsWaitForTheMainThread) {
    TSeen Responsive, Ping;
    // A click that waits for its handler: the agent's own work is what runs.
    WhileFrozen("/click?name=btnSleep", [&] {
        std::this_thread::sleep_for(100ms);
        Responsive = Ask("GET", "/responsive?timeout=100");
        Ping = Ask("GET", "/ping");
    });
    ASSERT_EQ(Responsive.Answer.Status, 200);
    const TJson R = Data(Responsive.Answer);
    EXPECT_FALSE(R.at("responsive").get<bool>());
    ASSERT_TRUE(R.at("runningMs").is_number()) << Responsive.Answer.Body;
    EXPECT_GE(R.at("runningMs").get<double>(), 100.0);

    EXPECT_EQ(Ping.Answer.Status, 200) << Ping.Answer.Body;
    EXPECT_FALSE(Ping.DuringFreeze) << "answered only once the main thread was back";
}

TEST_F(FrozenMainThread, TimeoutParameterIsChecked) {
    for (const char* Target :
         {"/responsive?timeout=0", "/responsive?timeout=60001", "/responsive?timeout=x"}) {
        TSeen Seen;
        TestSupport::RunWhileServing([&] { Seen = Ask("GET", Target); });
        EXPECT_EQ(Seen.Answer.Status, 400) << Target;
    }
    EXPECT_THROW(Agent->SetMainThreadTimeout(-1), std::invalid_argument);
}
