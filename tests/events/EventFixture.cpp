/*
 * Builds the program that the event tests drive: a main window frmEvents holding a spin box, a
 * label, a calculator object and the agent, plus a separate top-level window frmSecond. SetUp
 * gives each test a fresh program and waits until its main window is active, and TearDown destroys
 * it. The helpers send requests to that agent and read the event log from a serial number on,
 * filtered by kind.
 */
#include "EventFixture.h"

#include "DorvikAgent.h"
#include "TestSupport.h"
#include "TestWidgets.h"

TEventApp::TEventApp() {
    Main = new QWidget;
    Main->setObjectName(QStringLiteral("frmEvents"));
    Main->setGeometry(60, 60, 400, 300);
    spnCount = MakeWidget<QSpinBox>(Main, "spnCount", 10, 10, 100, 24);
    lblNote = MakeWidget<QLabel>(Main, "lblNote", 10, 40, 200, 24);
    Calculator = new TCalculator(Main);
    Calculator->setObjectName(QStringLiteral("Calculator"));
    // Second has no parent, so the destructor deletes it itself; the agent goes with Main.
    Second = new QWidget;
    Second->setObjectName(QStringLiteral("frmSecond"));
    Second->setWindowTitle(QStringLiteral("Second"));
    Second->setGeometry(500, 60, 200, 100);
    Agent = new TDorvikAgent(Main);
    Agent->setObjectName(QStringLiteral("Agent"));
    Main->show();
    Main->activateWindow();
}

TEventApp::~TEventApp() {
    delete Second;
    delete Main;
}

void EventTest::SetUp() {
    App = std::make_unique<TEventApp>();
    ASSERT_TRUE(TestSupport::ServeUntil([this] { return App->Main->isActiveWindow(); }));
}

void EventTest::TearDown() {
    // Subscriptions end with their components.
    App.reset();
}

TAgentAnswer EventTest::Call(TDorvikMethod AMethod, const QString& AUrl, const QString& ABody) {
    return CallAgent(*App->Agent, AMethod, AUrl, ABody);
}

TAgentAnswer EventTest::GetAside(const QString& AUrl) {
    TAgentAnswer A;
    TestSupport::RunWhileServing([&] { A = Get(AUrl); });
    return A;
}

// since is the largest quint64, so no event qualifies and only lastSerial is read, or 0 when it is
// absent.
quint64 EventTest::LastSerial() {
    return Get(QStringLiteral("/events?max=1&since=18446744073709551615"))
        .Data()
        .value("lastSerial", quint64(0));
}

std::vector<TJson> EventTest::EventsSince(quint64 ASince, const std::string& AKind) {
    std::vector<TJson> Events;
    const TAgentAnswer A = Get(QStringLiteral("/events?since=") + QString::number(ASince));
    EXPECT_EQ(A.Status, 200) << qPrintable(A.Text);
    // An answer whose data is not an object gives an empty list, after the status failure above
    // has been recorded.
    if (A.Data().is_object())
        for (const TJson& E : A.Data()["events"])
            if (E.value("kind", std::string()) == AKind)
                Events.push_back(E);
    return Events;
}
