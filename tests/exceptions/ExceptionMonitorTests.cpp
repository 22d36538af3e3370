// The monitor without a hold: the hook, the ring, the duplicate test and
// the /exceptions and /resume answers, on a small form whose buttons throw.

#include "DorvikAgent.h"
#include "Enumerators.h"
#include "ExceptionFixture.h"
#include "ExceptionMonitor.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A whole-second timestamp with date and time joined by T, with no fraction and no zone.
const QRegularExpression TimeShape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));

// Each test gets a fresh form, and with it a fresh agent, with exception logging switched on.
class Exceptions : public ::testing::Test {
protected:
    std::unique_ptr<TExceptionForm> Form;
    TDorvikAgent* Agent = nullptr;

    void SetUp() override {
        Form = std::make_unique<TExceptionForm>();
        Agent = Form->Agent;
        Agent->SetLogExceptions(true);
    }

    // Runs a request straight through the agent without a socket and returns the parsed answer.
    // Failures are EXPECTs, so the test goes on with whatever was parsed.
    TJson Rest(TDorvikMethod AMethod, const QString& AUrl, int AExpectedStatus = 200) {
        int Status = 0;
        QString Body;
        EXPECT_TRUE(Agent->Execute(AMethod, AUrl, QString(), Status, Body));
        EXPECT_EQ(Status, AExpectedStatus) << Body.toStdString();
        TJson Answer;
        EXPECT_TRUE(Dorvik::ParseJson(Body.toStdString(), Answer)) << Body.toStdString();
        return Answer;
    }

    // Returns the messages of the caught list, in the order the answer lists them: oldest first,
    // as the ring test shows.
    static QStringList Messages(const TJson& AAnswer) {
        QStringList Result;
        for (const TJson& Item : AAnswer["data"]["caught"])
            Result << QString::fromStdString(Item["message"].get<std::string>());
        return Result;
    }

    // Each call makes a new exception object, so even equal texts are not taken for the same
    // exception.
    void Report(const QString& AMessage) {
        Agent->ReportException(std::make_exception_ptr(EStockError(AMessage.toStdString())));
    }
};

} // namespace

// The list is cleared before each case, so exactly one entry is expected. A thrown int gets the
// class "(unknown exception)", an empty message, and that text in the box. The log line joins
// class and message as "Exception: class: message".
TEST_F(Exceptions, ClickHandlerExceptionsAreListedAndTheErrorBoxFollows) {
    struct TCase {
        QPushButton* Button;
        const char* ClassName;
        const char* Message;
        const char* BoxText;
    };
    const TCase Cases[] = {
        {Form->FailButton, "EStockError", "Article 4711 is out of stock", "Article 4711 is out of stock"},
        {Form->OddButton, "(unknown exception)", "", "(unknown exception)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.ClassName);
        Rest(rmDelete, QStringLiteral("/exceptions"));
        Form->LogLines.clear();
        // A new watcher for each case, so Texts holds only the box from this click.
        TErrorBoxWatcher Watcher(Agent);
        ClickButton(Case.Button);
        EXPECT_EQ(Watcher.Texts, QStringList{QString::fromUtf8(Case.BoxText)});

        const TJson Answer = Rest(rmGet, QStringLiteral("/exceptions"));
        const TJson& Data = Answer["data"];
        EXPECT_EQ(Data["logging"], true);
        ASSERT_EQ(Data["caught"].size(), 1u);
        const TJson& Entry = Data["caught"][0];
        EXPECT_TRUE(TimeShape.match(QString::fromStdString(Entry["time"].get<std::string>())).hasMatch());
        EXPECT_EQ(Entry["class"], Case.ClassName);
        EXPECT_EQ(Entry["message"], Case.Message);
        EXPECT_EQ(Data["count"], 1);
        EXPECT_EQ(Data["truncated"], false);
        EXPECT_TRUE(Form->LogLines.contains(
            QStringLiteral("Exception: %1: %2")
                .arg(QString::fromUtf8(Case.ClassName), QString::fromUtf8(Case.Message))))
            << Form->LogLines.join(u'\n').toStdString();
    }
}

// Reporting 201 into a ring of 200 drops the first. max=5 gives the newest five, still oldest
// first, with count 200 and truncated true because something was dropped.
TEST_F(Exceptions, TheRingKeepsTheNewest200) {
    for (int I = 1; I <= 201; ++I)
        Report(QStringLiteral("exception %1").arg(I));

    const TJson Newest = Rest(rmGet, QStringLiteral("/exceptions?max=5"));
    EXPECT_EQ(Messages(Newest), (QStringList{QStringLiteral("exception 197"), QStringLiteral("exception 198"),
                                             QStringLiteral("exception 199"), QStringLiteral("exception 200"),
                                             QStringLiteral("exception 201")}));
    EXPECT_EQ(Newest["data"]["count"], 200);
    EXPECT_EQ(Newest["data"]["truncated"], true);

    const QStringList All = Messages(Rest(rmGet, QStringLiteral("/exceptions")));
    ASSERT_EQ(All.size(), 200);
    EXPECT_EQ(All.first(), QStringLiteral("exception 2"));

    // Clearing answers with how many entries it removed. The GET after it has no cleared member
    // and an empty, untruncated list. Both bodies are compared as exact text, so member order
    // matters.
    int Status = 0;
    QString Body;
    Agent->Execute(rmDelete, QStringLiteral("/exceptions"), QString(), Status, Body);
    EXPECT_EQ(Status, 200);
    EXPECT_EQ(Body, QStringLiteral("{\"ok\":true,\"data\":{\"logging\":true,\"cleared\":200,\"caught\":[],"
                                   "\"count\":0,\"truncated\":false}}"));
    Agent->Execute(rmGet, QStringLiteral("/exceptions"), QString(), Status, Body);
    EXPECT_EQ(Body, QStringLiteral("{\"ok\":true,\"data\":{\"logging\":true,\"caught\":[],\"count\":0,"
                                   "\"truncated\":false}}"));
}

// Reported by the handler and then thrown on through the hook, the same exception object is
// recorded once, so the serial is 1.
TEST_F(Exceptions, ReportedThenThrownOnIsListedOnce) {
    TErrorBoxWatcher Watcher(Agent);
    ClickButton(Form->ReportedButton);
    EXPECT_EQ(Watcher.Texts, QStringList{QStringLiteral("Reported and thrown on")});
    EXPECT_EQ(Messages(Rest(rmGet, QStringLiteral("/exceptions"))),
              QStringList{QStringLiteral("Reported and thrown on")});
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 1);
}

// Reporting the same exception_ptr twice in a row keeps one entry, while a second object with the
// same text is a new entry, so the serial is 2. A null exception_ptr records nothing.
TEST_F(Exceptions, TheSameObjectReportedAgainSoonIsDropped) {
    const std::exception_ptr Once = std::make_exception_ptr(EStockError("twice"));
    Agent->ReportException(Once);
    Agent->ReportException(Once);
    Report(QStringLiteral("twice")); // another object with the same text counts
    EXPECT_EQ(Messages(Rest(rmGet, QStringLiteral("/exceptions"))),
              (QStringList{QStringLiteral("twice"), QStringLiteral("twice")}));
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 2);
    Agent->ReportException(nullptr);
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 2) << "no exception, nothing recorded";
}

// Switching logging on installs the hook over the handler already in place, and switching it off
// restores that handler unless another was installed in the meantime. The former handler only
// counts calls, so no error box appears.
TEST_F(Exceptions, TheHookHandsOnToTheFormerHandlerAndPutsItBack) {
    Agent->SetLogExceptions(false);
    int FormerCalls = 0, LaterCalls = 0;
    Dorvik::SetExceptionHandler([&](QObject*, std::exception_ptr) { ++FormerCalls; });
    TErrorBoxWatcher Watcher(Agent);

    Agent->SetLogExceptions(true);
    ClickButton(Form->FailButton);
    EXPECT_EQ(FormerCalls, 1) << "the former handler is the ordinary handling";
    EXPECT_TRUE(Watcher.Texts.isEmpty()) << "so no error box";
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 1);

    Agent->SetLogExceptions(false);
    ClickButton(Form->FailButton);
    EXPECT_EQ(FormerCalls, 2) << "the former handler is back";
    EXPECT_EQ(Agent->ExceptionMonitor()->ExceptionSerial(), 1) << "nothing recorded without the hook";

    Agent->SetLogExceptions(true);
    Dorvik::SetExceptionHandler([&](QObject*, std::exception_ptr) { ++LaterCalls; });
    Agent->SetLogExceptions(false);
    ClickButton(Form->FailButton);
    EXPECT_EQ(LaterCalls, 1) << "a handler installed after the hook stays";
    EXPECT_EQ(FormerCalls, 2);
    // Clears the handler so that later tests start without it.
    Dorvik::SetExceptionHandler(nullptr);
}

// A log handler that throws must not stop the record or the error box. With a hold idle timeout of
// 100 ms, the monitor is no longer holding once the click returns.
TEST_F(Exceptions, ALogHandlerThatThrowsDoesNotDisturbTheRecordOrTheHold) {
    Agent->SetOnLog([](QObject*, const QString&) { throw std::runtime_error("the log is full"); });
    Agent->SetHoldOnException(true);
    Agent->SetHoldIdleTimeout(100);
    TErrorBoxWatcher Watcher(Agent);
    ClickButton(Form->FailButton);
    EXPECT_EQ(Watcher.Texts, QStringList{QStringLiteral("Article 4711 is out of stock")});
    EXPECT_FALSE(Agent->ExceptionMonitor()->Holding());
    EXPECT_EQ(Messages(Rest(rmGet, QStringLiteral("/exceptions"))),
              QStringList{QStringLiteral("Article 4711 is out of stock")});
}

// With no hold in place, /resume is refused with 409 and an error that names the application.
TEST_F(Exceptions, ResumeWithoutAHoldIsAConflict) {
    const TJson Answer = Rest(rmPost, QStringLiteral("/resume"), 409);
    EXPECT_EQ(Answer["error"], "Application exceptions_tests is not being held - there is nothing to let go");
}

// Blank info leaves the member out, valid JSON text is embedded as JSON, and any other text
// becomes a JSON string. The 2500 passed in comes back as holdIdleTimeout.
TEST_F(Exceptions, NotificationBodyMembersAndInfo) {
    struct TCase {
        const char* Info;
        const char* ExpectedInfo; // JSON text; null: no member
    };
    const TCase Cases[] = {
        {"", nullptr},
        {"  ", nullptr},
        {"{\"build\":17,\"user\":\"anna\"}", "{\"build\":17,\"user\":\"anna\"}"},
        {"[1,2]", "[1,2]"},
        {"42", "42"},
        {"plain words", "\"plain words\""},
        {"{broken", "\"{broken\""},
    };
    const std::exception_ptr E = std::make_exception_ptr(EStockError("Article 4711 is out of stock"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Info);
        TJson Body;
        ASSERT_TRUE(Dorvik::ParseJson(
            TDorvikExceptionMonitor::NotificationBody(E, QString::fromUtf8(Case.Info), 2500), Body));
        ExpectNotificationBody(Body, 2500, Case.ExpectedInfo);
        EXPECT_EQ(Body["application"], "exceptions_tests");
        EXPECT_EQ(Body["exceptionMessage"], "Article 4711 is out of stock");
        EXPECT_TRUE(TimeShape.match(QString::fromStdString(Body["time"].get<std::string>())).hasMatch());
    }
}
