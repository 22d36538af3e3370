// Events: subscriptions to signals and their emissions, windows and focus,
// a wait that an event ends, events that left the ring, the program's
// messages, and the list of a component's signals and methods.

#include "EventFixture.h"
#include "TestSupport.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

// The messages test logs to this category, and the /messages category filter selects these lines
// by the name given here.
Q_LOGGING_CATEGORY(lcGauge, "dorvik.gauge")

std::vector<TJson> Args(const std::vector<TJson>& AEvents) {
    // Keeps only the args member of each event, in order, so a whole run of emissions compares
    // against one vector; each args is an array of strings, one per signal argument.
    std::vector<TJson> Result;
    for (const TJson& E : AEvents)
        Result.push_back(E["args"]);
    return Result;
}

// The subscription answer names the component as frmEvents.spnCount. Each setValue that changes
// the value becomes one signal event, and serials rise in emission order.
TEST_F(EventTest, ASubscribedSignalsEmissionsAreEventsUntilItEnds) {
    const quint64 Start = LastSerial();
    const TAgentAnswer Sub = Post(QStringLiteral("/subscriptions?name=spnCount&signal=valueChanged(int)"));
    ASSERT_EQ(Sub.Status, 200) << qPrintable(Sub.Text);
    const int Id = Sub.Data()["id"];
    EXPECT_EQ(Sub.Data()["name"], "frmEvents.spnCount");
    EXPECT_EQ(Sub.Data()["signal"], "valueChanged(int)");
    App->spnCount->setValue(5);
    App->spnCount->setValue(7);
    const std::vector<TJson> Seen = EventsSince(Start, "signal");
    ASSERT_EQ(Seen.size(), 2u);
    // Signal arguments come back as text: the int 5 becomes the string "5".
    EXPECT_EQ(Args(Seen), (std::vector<TJson>{{"5"}, {"7"}}));
    EXPECT_EQ(Seen[0]["subscription"], Id);
    EXPECT_EQ(Seen[0]["signal"], "valueChanged(int)");
    EXPECT_LT(Seen[0]["serial"].get<quint64>(), Seen[1]["serial"].get<quint64>());

    // A signal with two arguments, by its name alone.
    ASSERT_EQ(Post(QStringLiteral("/subscriptions?name=Calculator&signal=LimitChanged")).Status, 200);
    // The subscription was made by the bare name LimitChanged, and it resolves to
    // LimitChanged(int,QString), as the list below shows. The emission's two arguments arrive as
    // "12" and "limit".
    App->Calculator->SetLimit(12);
    EXPECT_EQ(Args(EventsSince(Start, "signal")).back(), TJson::array({"12", "limit"}));

    const TAgentAnswer List = Get(QStringLiteral("/subscriptions"));
    EXPECT_EQ(Column(List.Data()["subscriptions"], "signal"),
              (std::vector<TJson>{"valueChanged(int)", "LimitChanged(int,QString)"}));
    ASSERT_EQ(Call(rmDelete, QStringLiteral("/subscriptions?id=%1").arg(Id)).Status, 200);
    // The serial taken after the delete marks where the ended subscription must stop producing
    // events, so the setValue(9) that follows must add none.
    const quint64 Ended = LastSerial();
    App->spnCount->setValue(9);
    EXPECT_TRUE(EventsSince(Ended, "signal").empty());
    // Deleting the same id a second time finds nothing and answers 404.
    EXPECT_EQ(Call(rmDelete, QStringLiteral("/subscriptions?id=%1").arg(Id)).Status, 404);
}

// Showing and hiding frmSecond produce one window event each, carrying the object name and the
// window caption.
TEST_F(EventTest, WindowsShownAndHiddenAndTheFocusAreEvents) {
    const quint64 Start = LastSerial();
    App->Second->show();
    App->Second->hide();
    const std::vector<TJson> Windows = EventsSince(Start, "window");
    ASSERT_EQ(Windows.size(), 2u);
    EXPECT_EQ(Column(Windows, "event"), (std::vector<TJson>{"shown", "hidden"}));
    EXPECT_EQ(Windows[0]["name"], "frmSecond");
    EXPECT_EQ(Windows[0]["caption"], "Second");
    App->Main->activateWindow();
    App->spnCount->setFocus();
    // Focus may arrive after setFocus returns, so the check is a predicate that ServeUntil keeps
    // trying. It searches every focus event since Start, because other focus events may come
    // first.
    const auto FocusOnCount = [&] {
        const std::vector<TJson> Names = Column(EventsSince(Start, "focus"), "name");
        return std::find(Names.begin(), Names.end(), TJson("frmEvents.spnCount")) != Names.end();
    };
    EXPECT_TRUE(TestSupport::ServeUntil(FocusOnCount));
}

// The wait runs on a worker thread through GetAside, so the main thread keeps serving events and
// fires the timer. About 100 ms later setValue(3) emits, and the wait of up to 20 s ends with that
// single event.
TEST_F(EventTest, AWaitEndsWithTheFirstEvent) {
    ASSERT_EQ(Post(QStringLiteral("/subscriptions?name=spnCount&signal=valueChanged")).Status, 200);
    const quint64 Start = LastSerial();
    QTimer::singleShot(100, App->spnCount, [this] { App->spnCount->setValue(3); });
    const TAgentAnswer A = GetAside(QStringLiteral("/events?wait=20000&since=") + QString::number(Start));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    ASSERT_EQ(A.Data()["count"], 1) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["events"][0]["args"], TJson::array({"3"}));
    // next is the serial of the newest event returned, so passing it back as since asks only for
    // what came afterwards.
    EXPECT_EQ(A.Data()["next"], A.Data()["events"][0]["serial"]);
    EXPECT_EQ(A.Data()["missed"], 0);
    // Nothing new: answered at once without a wait, after one with it.
    const TAgentAnswer Empty =
        Get(QStringLiteral("/events?since=") + QString::number(A.Data()["next"].get<quint64>()));
    // Without a wait parameter the read answers at once, with count 0 and next unchanged.
    EXPECT_EQ(Empty.Data()["count"], 0);
    EXPECT_EQ(Empty.Data()["next"], A.Data()["next"]);
}

// The maximum is raised above the spin box's default of 99, so each of the 10050 values changes
// the value and emits. With 10050 events emitted and 50 expected missed, the test relies on the
// ring keeping the newest 10000. The first kept event therefore carries 51, and max=10 caps the
// answer at ten events.
TEST_F(EventTest, EventsThatLeftTheRingAreCountedAsMissed) {
    ASSERT_EQ(Post(QStringLiteral("/subscriptions?name=spnCount&signal=valueChanged")).Status, 200);
    App->spnCount->setMaximum(20000);
    const quint64 Start = LastSerial();
    for (int I = 1; I <= 10050; ++I)
        App->spnCount->setValue(I);
    const TAgentAnswer A = Get(QStringLiteral("/events?max=10&since=") + QString::number(Start));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["missed"], 50);
    EXPECT_EQ(A.Data()["count"], 10);
    EXPECT_EQ(A.Data()["events"][0]["args"], TJson::array({"51"}));
}

// Two lines go to dorvik.gauge and one to the default category. The category filter returns only
// the first two, in emission order, each with its level.
TEST_F(EventTest, TheProgramsMessagesWithFilters) {
    const quint64 Start = LastSerial();
    qCWarning(lcGauge) << "gauge low";
    qCDebug(lcGauge) << "gauge read";
    qWarning("plain warning");
    const TAgentAnswer A =
        Get(QStringLiteral("/messages?category=dorvik.gauge&since=") + QString::number(Start));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& Messages = A.Data()["messages"];
    EXPECT_EQ(Column(Messages, "text"), (std::vector<TJson>{"gauge low", "gauge read"}));
    EXPECT_EQ(Column(Messages, "level"), (std::vector<TJson>{"warning", "debug"}));
    EXPECT_GT(Messages[0]["serial"].get<quint64>(), Start);
    // Each case adds one filter to since=Start. level=warning drops the debug line and keeps both
    // warnings, level=critical matches none, text=PLAIN finds "plain warning" despite the case
    // difference, and max=1 keeps only the newest message.
    const struct {
        const char* Query;
        std::vector<TJson> Texts;
    } Cases[] = {
        {"level=warning", {"gauge low", "plain warning"}},
        {"level=critical", {}},
        {"text=PLAIN", {"plain warning"}},
        {"max=1", {"plain warning"}},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer F = Get(QStringLiteral("/messages?since=%1&").arg(Start) + QLatin1String(C.Query));
        EXPECT_EQ(Column(F.Data()["messages"], "text"), C.Texts) << C.Query;
    }
    // Each message is an event too.
    EXPECT_EQ(Column(EventsSince(Start, "message"), "text"),
              (std::vector<TJson>{"gauge low", "gauge read", "plain warning"}));
    // An unknown level name is refused with 400 rather than ignored.
    EXPECT_EQ(Get(QStringLiteral("/messages?level=loud")).Status, 400);
}

// The signal list includes destroyed(QObject*), which TCalculator inherits from QObject, as well
// as its own LimitChanged.
TEST_F(EventTest, SignalsAndMethodsOfAComponent) {
    const TAgentAnswer A = Get(QStringLiteral("/signals?name=Calculator"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["class"], "TCalculator");
    const std::vector<TJson> Signals = Column(A.Data()["signals"], "signature");
    EXPECT_NE(std::find(Signals.begin(), Signals.end(), TJson("LimitChanged(int,QString)")), Signals.end());
    EXPECT_NE(std::find(Signals.begin(), Signals.end(), TJson("destroyed(QObject*)")), Signals.end());
    // Each method carries its return type, a kind, and parameters with the names from the
    // declaration; the slot SetLimit is listed among the methods too.
    const TJson& Methods = A.Data()["methods"];
    const auto Add = std::find_if(Methods.begin(), Methods.end(),
                                  [](const TJson& M) { return M["signature"] == "Add(int,int)"; });
    ASSERT_NE(Add, Methods.end());
    EXPECT_EQ((*Add)["returns"], "int");
    EXPECT_EQ((*Add)["kind"], "method");
    EXPECT_EQ((*Add)["parameters"][0], TJson({{"name", "A"}, {"type", "int"}}));
    const std::vector<TJson> Names = Column(Methods, "signature");
    EXPECT_NE(std::find(Names.begin(), Names.end(), TJson("SetLimit(int)")), Names.end());
}

// Each refusal is checked for its status and, where given, the exact error text; a null Error
// means the status alone is checked. The agent itself is refused with 403, and setValue(int)
// exists only as a slot, so as a signal it is not found.
TEST_F(EventTest, RefusedSubscriptionsAndEventReads) {
    const struct {
        TDorvikMethod Method;
        const char* Url;
        int Status;
        const char* Error;
    } Cases[] = {
        {rmPost, "/subscriptions?name=nope&signal=x", 404, "No such component: nope"},
        {rmPost, "/subscriptions?name=spnCount&signal=nope", 404, "No such signal: nope"},
        {rmPost, "/subscriptions?name=spnCount", 400, "Parameter signal is required."},
        {rmPost, "/subscriptions?name=Agent&signal=destroyed", 403, nullptr},
        {rmPost, "/subscriptions?name=spnCount&signal=setValue(int)", 404, "No such signal: setValue(int)"},
        {rmDelete, "/subscriptions?id=x", 404, "No such subscription: x"},
        {rmGet, "/events?since=x", 400, "Parameter since is the serial of an event seen before, 0 for all."},
        {rmGet, "/events?wait=60001", 400, "Parameter wait must be a whole number from 0 to 60000."},
        {rmGet, "/signals?name=nope", 404, "No such component: nope"},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Call(C.Method, QLatin1String(C.Url));
        EXPECT_EQ(A.Status, C.Status) << C.Url << ": " << qPrintable(A.Text);
        if (C.Error) {
            EXPECT_EQ(A.Error(), C.Error) << C.Url;
        }
    }
}

} // namespace
