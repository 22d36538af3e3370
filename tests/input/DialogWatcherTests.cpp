// The dialog watcher and /dialogs on the fixture: standing answers given
// over the endpoint, message boxes opened from a click the way an
// application opens them, the filters, the counts and the log.

#include "InputFixture.h"

#include "DialogWatcher.h"
#include "TestSupport.h"

#include <QApplication>
#include <QTimer>

namespace {

using TestSupport::ServeUntil;

class DialogWatcher : public InputTest {
protected:
    // Gives direct access to the watcher for checks the endpoint does not expose, such as the full
    // entry list.
    TDorvikDialogWatcher& Watcher() { return App->Agent->DialogWatcher(); }

    // Opens a modal box the way an application does, from an event, and
    // waits until it has closed. A box nobody answers is closed after a
    // few ticks with its escape button; AAnswered tells which it was.
    int ShowBox(const QString& AName, QMessageBox::StandardButtons AButtons, bool* AAnswered = nullptr,
                const QString& AInformative = QString()) {
        // -1 stays until exec returns. ClosedByTest is set only by the Closer timer.
        int Result = -1;
        bool ClosedByTest = false;
        // Opening the box from a queued event lets this method return to ServeUntil, which serves
        // requests while exec runs. Box and Closer live on the lambda's stack for as long as exec
        // runs.
        QTimer::singleShot(0, App->Main, [&] {
            QMessageBox Box(QMessageBox::Question, QStringLiteral("Caption of ") + AName,
                            QStringLiteral("Text of ") + AName, AButtons, App->Main);
            Box.setObjectName(AName);
            if (!AInformative.isEmpty())
                Box.setInformativeText(AInformative);
            QTimer Closer;
            Closer.setSingleShot(true);
            // A box still open after 5 ticks is ended with -2, and ClosedByTest records that the
            // watcher did not answer it.
            QObject::connect(&Closer, &QTimer::timeout, &Box, [&] {
                ClosedByTest = true;
                Box.done(-2);
            });
            Closer.start(5 * TDorvikDialogWatcher::TickMs);
            Result = Box.exec();
        });
        // Also returns when the Closer ended the box, since -2 differs from -1.
        EXPECT_TRUE(ServeUntil([&] { return Result != -1; }));
        if (AAnswered)
            *AAnswered = !ClosedByTest;
        return Result;
    }
};

TEST_F(DialogWatcher, AStandingYesAnswersTheQuestionOfAClick) {
    // The answer comes back in lower case. remaining -1 stands for unlimited, because times was
    // left out.
    const TAgentAnswer Set = Post(QStringLiteral("/dialogs?answer=Yes"));
    ASSERT_EQ(Set.Status, 200) << qPrintable(Set.Text);
    EXPECT_EQ(Set.Data(),
              TJson::parse(R"({"answer":"yes","remaining":-1,"watching":true,"filter":"QMessageBox"})"));

    // The queued click lets btnAsk's handler open its own box inside the event loop that
    // ServeUntil drives.
    QTimer::singleShot(0, App->btnAsk, &QPushButton::click);
    ASSERT_TRUE(ServeUntil([&] { return App->AskResult != -1; }));
    EXPECT_EQ(App->AskResult, QMessageBox::Yes);

    const TAgentAnswer Log = Get(QStringLiteral("/dialogs"));
    ASSERT_EQ(Log.Status, 200);
    const TJson& D = Log.Data();
    // The keys are collected in order, so the order of the fields is part of what is checked, not
    // just their values.
    std::vector<std::string> Keys;
    for (const auto& Item : D.items())
        Keys.push_back(Item.key());
    EXPECT_EQ(Keys, (std::vector<std::string>{"watching", "answer", "remaining", "filter", "caught", "count",
                                              "truncated"}));
    EXPECT_EQ(D["watching"], true);
    EXPECT_EQ(D["answer"], "yes");
    EXPECT_EQ(D["count"], 1);
    EXPECT_EQ(D["truncated"], false);
    ASSERT_EQ(D["caught"].size(), 1u);
    const TJson& Entry = D["caught"][0];
    EXPECT_EQ(Entry["formClass"], "QMessageBox");
    EXPECT_EQ(Entry["caption"], "Confirm");
    EXPECT_EQ(Entry["text"], "Delete the article?");
    EXPECT_EQ(Entry["answer"], "yes");
    const QDateTime Time =
        QDateTime::fromString(QString::fromStdString(Entry["time"].get<std::string>()), Qt::ISODate);
    EXPECT_TRUE(Time.isValid());
    // 19 characters is "YYYY-MM-DDTHH:MM:SS", with no fraction and no zone.
    EXPECT_EQ(Entry["time"].get<std::string>().size(), 19u);
    // The time is compared with the local current time, allowing 5 seconds of slack.
    EXPECT_LE(std::abs(Time.secsTo(QDateTime::currentDateTime())), 5);

    // The log line is waited for rather than checked once.
    EXPECT_TRUE(ServeUntil([&] {
        return App->LogLines.contains(
            QStringLiteral("Message dialog intercepted (yes): Delete the article?"));
    }));
}

TEST_F(DialogWatcher, CountedAnswersStopAfterTheirCount) {
    const TAgentAnswer Set = Post(QStringLiteral("/dialogs?answer=Yes&times=2"));
    EXPECT_EQ(Set.Data()["remaining"], 2);
    EXPECT_EQ(Set.Data()["watching"], true);
    bool Answered = false;
    EXPECT_EQ(ShowBox(QStringLiteral("first"), QMessageBox::Yes | QMessageBox::No, &Answered),
              QMessageBox::Yes);
    EXPECT_TRUE(Answered);
    // Each answered box lowers remaining by one: 2, then 1, then 0.
    EXPECT_EQ(Get(QStringLiteral("/dialogs")).Data()["remaining"], 1);
    EXPECT_EQ(ShowBox(QStringLiteral("second"), QMessageBox::Yes | QMessageBox::No, &Answered),
              QMessageBox::Yes);
    const TJson D = Get(QStringLiteral("/dialogs")).Data();
    EXPECT_EQ(D["remaining"], 0);
    // At 0 the watcher stops and the answer reads none. The third box is then ended by the Closer
    // and is not logged, so count stays 2.
    EXPECT_EQ(D["watching"], false);
    EXPECT_EQ(D["answer"], "none");
    ShowBox(QStringLiteral("third"), QMessageBox::Yes | QMessageBox::No, &Answered);
    EXPECT_FALSE(Answered);
    EXPECT_EQ(Get(QStringLiteral("/dialogs")).Data()["count"], 2);
}

TEST_F(DialogWatcher, AFilterByNameLeavesOtherBoxesAlone) {
    const TAgentAnswer Set = Post(QStringLiteral("/dialogs?answer=ok&name=dlgWarn"));
    EXPECT_EQ(Set.Data()["filter"], "dlgWarn");
    bool Answered = true;
    // dlgOther does not match the name filter, so the Closer ends it and it is not logged.
    ShowBox(QStringLiteral("dlgOther"), QMessageBox::Ok, &Answered);
    EXPECT_FALSE(Answered);
    EXPECT_EQ(ShowBox(QStringLiteral("dlgWarn"), QMessageBox::Ok | QMessageBox::Cancel, &Answered),
              QMessageBox::Ok);
    EXPECT_TRUE(Answered);
    const TJson D = Get(QStringLiteral("/dialogs")).Data();
    ASSERT_EQ(D["count"], 1);
    EXPECT_EQ(D["caught"][0]["caption"], "Caption of dlgWarn");

    const TAgentAnswer Off = Post(QStringLiteral("/dialogs?answer=none"));
    // Without name, the reply reports the standing filter QMessageBox again, so the name filter
    // lasted only as long as the answer it came with.
    EXPECT_EQ(Off.Data(),
              TJson::parse(R"({"answer":"none","remaining":0,"watching":false,"filter":"QMessageBox"})"));
}

TEST_F(DialogWatcher, AFilterByClassAndTheStandingFilter) {
    bool Answered = true;
    // The standing filter applies when a post gives no name. An empty filter matches nothing.
    App->Agent->SetDialogFormFilter(QString());
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok")).Status, 200);
    ShowBox(QStringLiteral("a"), QMessageBox::Ok, &Answered);
    EXPECT_FALSE(Answered) << "an empty filter matches nothing";

    // The filter is a list separated by semicolons, with spaces around entries, and "*" matches
    // any box. The getter returns the text unchanged.
    App->Agent->SetDialogFormFilter(QStringLiteral(" TEditDialog ; *"));
    EXPECT_EQ(App->Agent->DialogFormFilter(), QStringLiteral(" TEditDialog ; *"));
    ShowBox(QStringLiteral("b"), QMessageBox::Ok, &Answered);
    EXPECT_TRUE(Answered);

    // name=qmessagebox matches the class QMessageBox regardless of case.
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok&name=qmessagebox")).Status, 200);
    ShowBox(QStringLiteral("c"), QMessageBox::Ok, &Answered);
    EXPECT_TRUE(Answered);
}

// The filters are tested against class QMessageBox and name dlgWarn. Empty entries never match, an
// entry must equal a whole class or name ignoring case ("QMessage" fails), and any one matching
// entry is enough.
TEST_F(DialogWatcher, FilterMatching) {
    const struct {
        const char* Filter;
        bool Matches;
    } Cases[] = {
        {"", false},           {";;", false},       {"*", true},
        {"qmessagebox", true}, {"dlgwarn", true},   {" x ; dlgWarn ", true},
        {"QDialog", false},    {"QMessage", false}, {"x;*", true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TDorvikDialogWatcher::DialogFilterMatches(QString::fromLatin1(Case.Filter),
                                                            QStringLiteral("QMessageBox"),
                                                            QStringLiteral("dlgWarn")),
                  Case.Matches)
            << Case.Filter;
}

TEST_F(DialogWatcher, AnswersPressTheirStandardButton) {
    const struct {
        const char* Answer;
        QMessageBox::StandardButtons Buttons;
        int Result;
    } Cases[] = {
        {"all", QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, QMessageBox::YesToAll},
        {"no", QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {"cancel", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
        {"abort", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort},
        {"retry", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Retry},
        {"IGNORE", QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore},
        {"close", QMessageBox::Close | QMessageBox::Ok, QMessageBox::Close},
        // Without a button of the answer the box ends with the answer's number.
        {"retry", QMessageBox::Ok, 4},
        {"yes", QMessageBox::Ok, 6},
    };
    for (const auto& Case : Cases) {
        // times=1 spends each answer on exactly one box.
        ASSERT_EQ(Post(QStringLiteral("/dialogs?times=1&answer=") + QString::fromLatin1(Case.Answer)).Status,
                  200);
        bool Answered = false;
        EXPECT_EQ(ShowBox(QStringLiteral("box"), Case.Buttons, &Answered), Case.Result) << Case.Answer;
        EXPECT_TRUE(Answered) << Case.Answer;
    }
    // Entries run oldest first: the front holds the first case, "all", and the back holds the
    // last, "yes".
    EXPECT_EQ(Watcher().Entries().back().Answer, QStringLiteral("yes"));
    EXPECT_EQ(Watcher().Entries().front().Answer, QStringLiteral("all"));
}

TEST_F(DialogWatcher, ADialogWithAButtonBoxIsAnsweredThroughIt) {
    // The name TEditDialog matches dlgEdit by class. Cancel is pressed through its button box,
    // which gives Rejected and one CancelClicks.
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=cancel&name=TEditDialog&times=1")).Status, 200);
    int Result = -1;
    QTimer::singleShot(0, App->Main, [&] { Result = App->dlgEdit->exec(); });
    ASSERT_TRUE(ServeUntil([&] { return Result != -1; }));
    EXPECT_EQ(Result, QDialog::Rejected);
    EXPECT_EQ(App->dlgEdit->CancelClicks, 1);
    EXPECT_EQ(Watcher().Entries().back().FormClass, QStringLiteral("TEditDialog"));

    // No button of the answer: the dialog ends with its number.
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=retry&name=dlgEdit&times=1")).Status, 200);
    Result = -1;
    QTimer::singleShot(0, App->Main, [&] { Result = App->dlgEdit->exec(); });
    ASSERT_TRUE(ServeUntil([&] { return Result != -1; }));
    // The dialog has no Retry button, so it ends with 4, the same number a message box gets for
    // retry.
    EXPECT_EQ(Result, 4);
}

TEST_F(DialogWatcher, DialogTextIsTheLabelsInOrder) {
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok")).Status, 200);
    ShowBox(QStringLiteral("dlgInfo"), QMessageBox::Ok, nullptr, QStringLiteral("  More to say. "));
    // The label texts are joined in order with one space, and the informative text is trimmed.
    EXPECT_EQ(Watcher().Entries().back().Text, QStringLiteral("Text of dlgInfo More to say."));
}

TEST_F(DialogWatcher, ListLimitAndDelete) {
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok&times=3")).Status, 200);
    for (const char* Name : {"one", "two", "three"})
        ShowBox(QString::fromLatin1(Name), QMessageBox::Ok);
    // max=1 returns only the newest entry, while count stays the total and truncated reports the
    // cut.
    const TAgentAnswer Newest = Get(QStringLiteral("/dialogs?max=1"));
    EXPECT_EQ(Newest.Data()["count"], 3);
    EXPECT_EQ(Newest.Data()["truncated"], true);
    ASSERT_EQ(Newest.Data()["caught"].size(), 1u);
    EXPECT_EQ(Newest.Data()["caught"][0]["text"], "Text of three");

    const TAgentAnswer Cleared = Call(rmDelete, QStringLiteral("/dialogs"));
    ASSERT_EQ(Cleared.Status, 200) << qPrintable(Cleared.Text);
    // DELETE stops watching as well as clearing the log, and reports the 3 entries it removed.
    EXPECT_EQ(Cleared.Data(), TJson::parse(R"({"watching":false,"answer":"none","remaining":0,)"
                                           R"("filter":"QMessageBox","cleared":3,"caught":[],"count":0,)"
                                           R"("truncated":false})"));
    EXPECT_EQ(Get(QStringLiteral("/dialogs")).Data()["count"], 0);
}

TEST_F(DialogWatcher, TheLogKeepsTheNewest200) {
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok")).Status, 200);
    // One box is reused and answered by calling AnswerDialog directly, without exec. The answer
    // has to hide the box.
    QMessageBox Box(QMessageBox::Information, QStringLiteral("Caption"), QString(), QMessageBox::Ok,
                    App->Main);
    // LogCapacity + 1 boxes, with texts 0 to 200, push out the oldest one, so the log starts at
    // "1" and ends at "200".
    for (int I = 0; I < TDorvikDialogWatcher::LogCapacity + 1; ++I) {
        Box.setText(QString::number(I));
        Box.show();
        Watcher().AnswerDialog(&Box);
        ASSERT_FALSE(Box.isVisible());
    }
    const TJson D = Get(QStringLiteral("/dialogs")).Data();
    EXPECT_EQ(D["count"], TDorvikDialogWatcher::LogCapacity);
    EXPECT_EQ(D["caught"][0]["text"], "1");
    EXPECT_EQ(D["caught"].back()["text"], "200");
}

TEST_F(DialogWatcher, RefusalsChangeNothing) {
    const struct {
        const char* Query;
        const char* Error;
    } Cases[] = {
        {"", "Parameter answer is required."},
        {"answer=%20", "Parameter answer is required."},
        {"answer=maybe", "Unknown answer: maybe"},
        {"answer=yes&times=0", "times has to be at least 1, or be left out for unlimited."},
        {"answer=yes&times=-1", "times has to be at least 1, or be left out for unlimited."},
        {"answer=yes&times=abc", "times has to be at least 1, or be left out for unlimited."},
        {"answer=none&times=0", "times has to be at least 1, or be left out for unlimited."},
    };
    // Every query is refused with 400. The checks after the loop show that none of them changed
    // the watcher.
    for (const auto& Case : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/dialogs?") + QString::fromLatin1(Case.Query));
        EXPECT_EQ(A.Status, 400) << Case.Query;
        EXPECT_EQ(A.Error(), Case.Error) << Case.Query;
    }
    EXPECT_FALSE(Watcher().Watching());
    EXPECT_EQ(Watcher().CurrentAnswer(), QStringLiteral("none"));
}

TEST_F(DialogWatcher, TheMainFormIsNeverAnswered) {
    App->Agent->SetDialogFormFilter(QStringLiteral("*"));
    ASSERT_EQ(Post(QStringLiteral("/dialogs?answer=ok")).Status, 200);
    // The window is hidden before the modality is set and then shown again, so the main window
    // appears as an application-modal window that the "*" filter would otherwise match.
    App->Main->hide();
    App->Main->setWindowModality(Qt::ApplicationModal);
    App->Main->show();
    // The condition is never true, so this simply serves events for 3 ticks to give the watcher
    // time to act.
    ServeUntil([] { return false; }, std::chrono::milliseconds(3 * TDorvikDialogWatcher::TickMs));
    EXPECT_TRUE(App->Main->isVisible());
    // Nothing is logged even though the filter matches everything.
    EXPECT_TRUE(Watcher().Entries().empty());
}

} // namespace
