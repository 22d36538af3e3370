// The agent keeps its own settings out of reach: every changing path to
// the agent and the objects below it is refused over HTTP and MCP, its
// secrets read as *** everywhere, and the application still changes it.

#include "../mcp/McpTestSupport.h"
#include "DorvikAgent.h"
#include "Enumerators.h"
#include "Json.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMetaProperty>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using TestSupport::THttpAnswer;

namespace {

// The bearer token the agent gets in SetUp and that Send uses by default; the masking test
// requires that this clear text never appears in any answer or log line.
const char* const Secret = "kelp";
// Exact text expected in the HTTP body's "error" field, and somewhere in the MCP result, for every
// refused change.
const char* const Refusal = "The agent's own settings cannot be changed through the agent.";

// One attempt to change something: the method and the arguments of /property.
struct TChange {
    // Picks the HTTP verb, and over MCP the tool: "POST" becomes set_property and anything else
    // becomes clear_property.
    const char* Method; // POST or DELETE
    // Kept in order, so the query lists the pairs as written, e.g. name, sub, prop, value.
    std::vector<std::pair<std::string, std::string>> Arguments;
};

std::string QueryOf(const TChange& AChange) {
    std::string Query;
    for (const auto& [Name, Value] : AChange.Arguments)
        Query += (Query.empty() ? "" : "&") + Name + '=' +
                 QUrl::toPercentEncoding(QString::fromStdString(Value)).toStdString();
    return Query;
}

// The agent's settings, the way the application itself reads them.
std::map<std::string, QVariant> Snapshot(const QObject* AObject) {
    // Keyed by property name, so two snapshots are equal only if every property, inherited ones
    // such as objectName included, reads the same.
    std::map<std::string, QVariant> Values;
    const QMetaObject* Meta = AObject->metaObject();
    for (int I = 0; I < Meta->propertyCount(); ++I)
        Values[Meta->property(I).name()] = Meta->property(I).read(AObject);
    return Values;
}

// Each test gets a form named frmMain that holds the agent, a timer owned by the agent and an
// application label; the agent is active and listening before the test body runs.
class SettingsGuard : public ::testing::Test {
protected:
    // Owns the agent and the label through Qt parenting, so they are destroyed with the fixture
    // after each test.
    QWidget Form;
    TDorvikAgent* Agent = nullptr;
    QTimer* AgentTimer = nullptr; // an object that belongs to the agent
    QLabel* Label = nullptr;      // an object of the application
    // Filled by the agent's log callback; LogUntil joins and searches it.
    QStringList LogLines;
    int Port = 0;

    void SetUp() override {
        Form.setObjectName(QStringLiteral("frmMain"));
        Agent = new TDorvikAgent(&Form);
        Agent->setObjectName(QStringLiteral("Agent"));
        Agent->SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
        // The ASSERT below relies on ListeningPort reporting a real port above zero after
        // activation.
        Agent->SetPort(0);
        Agent->SetAuthToken(QString::fromLatin1(Secret));
        // Parented to the agent, so it counts as the agent's own; its interval of 250 lets the
        // tests see that a refused write left it alone.
        AgentTimer = new QTimer(Agent);
        AgentTimer->setObjectName(QStringLiteral("tmrAgent"));
        AgentTimer->setInterval(250);
        Label = new QLabel(QStringLiteral("ready"), &Form);
        Label->setObjectName(QStringLiteral("lblStatus"));
        // A reference that leads to the agent from an object of the application.
        Form.setProperty("Helper", QVariant::fromValue<QObject*>(Agent));
        // Activated only after the token, the child timer and the Helper reference are in place.
        Agent->SetActive(true);
        Port = Agent->ListeningPort();
        ASSERT_GT(Port, 0);
    }

    // The request has an empty body, with Content-Length 0 and Connection: close, because all
    // arguments travel in the target's query.
    THttpAnswer Send(const std::string& AMethod, const std::string& ATarget,
                     const std::string& AToken = Secret) {
        THttpAnswer Answer;
        TestSupport::RunWhileServing([&] {
            Answer = TestSupport::SendRaw("127.0.0.1", Port,
                                          AMethod + ' ' + ATarget + " HTTP/1.1\r\nHost: localhost\r\n" +
                                              "Authorization: Bearer " + AToken +
                                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        return Answer;
    }

    static TJson Data(const THttpAnswer& AAnswer) {
        // Parsed with exceptions turned off; a missing "data" field gives an empty TJson.
        return TJson::parse(AAnswer.Body, nullptr, false).value("data", TJson());
    }

    // Every line logged so far, once they have all arrived.
    // The log once a line with ALastRequest has arrived.
    QString LogUntil(const QString& ALastRequest) {
        // A timeout is recorded as a failed expectation, but the log gathered so far is still
        // returned for the checks.
        EXPECT_TRUE(TestSupport::ServeUntil([&] { return LogLines.join(u'\n').contains(ALastRequest); }));
        return LogLines.join(u'\n');
    }
};

// Every attempt to change the agent or what belongs to it, by name, through
// a reference and on a child object.
const std::vector<TChange> Changes = {
    {"POST", {{"name", "Agent"}, {"prop", "LifecycleAccess"}, {"value", "acFull"}}},
    {"POST", {{"name", "Agent"}, {"prop", "FileAccess"}, {"value", "acFull"}}},
    {"POST", {{"name", "Agent"}, {"prop", "InspectAccess"}, {"value", "acDenied"}}},
    {"POST", {{"name", "Agent"}, {"prop", "ReadOnly"}, {"value", "true"}}},
    {"POST", {{"name", "Agent"}, {"prop", "AuthMode"}, {"value", "amNone"}}},
    {"POST", {{"name", "Agent"}, {"prop", "AuthToken"}, {"value", "x"}}},
    {"POST", {{"name", "Agent"}, {"prop", "AuthPassword"}, {"value", "x"}}},
    {"POST", {{"name", "Agent"}, {"prop", "BindAddress"}, {"value", "0.0.0.0"}}},
    {"POST", {{"name", "Agent"}, {"prop", "AllowHost"}, {"value", "*"}}},
    {"POST", {{"name", "Agent"}, {"prop", "AllowOrigin"}, {"value", "*"}}},
    {"POST", {{"name", "Agent"}, {"prop", "ExceptionNotifyUrl"}, {"value", "http://example.org/"}}},
    {"POST", {{"name", "Agent"}, {"prop", "Port"}, {"value", "1"}}},
    {"POST", {{"name", "Agent"}, {"prop", "Active"}, {"value", "false"}}},
    {"POST", {{"name", "frmMain.Agent"}, {"prop", "authmode"}, {"value", "amNone"}}},
    {"POST", {{"name", "frmMain"}, {"sub", "Helper"}, {"prop", "AuthMode"}, {"value", "amNone"}}},
    {"POST", {{"name", "tmrAgent"}, {"prop", "interval"}, {"value", "1"}}},
    {"DELETE", {{"name", "Agent"}, {"prop", "AuthToken"}}},
    {"DELETE", {{"name", "frmMain"}, {"sub", "Helper"}, {"prop", "Port"}}},
    {"DELETE", {{"name", "tmrAgent"}, {"prop", "interval"}}},
};

} // namespace

// Besides the 403 and the refusal text, the test compares the whole snapshot and the timer
// interval afterwards, so a change that is answered with a refusal but still applied also fails.
TEST_F(SettingsGuard, EveryChangeOverHttpIsRefused) {
    const auto Before = Snapshot(Agent);
    for (const TChange& C : Changes) {
        const std::string Query = QueryOf(C);
        const THttpAnswer A = Send(C.Method, "/property?" + Query);
        EXPECT_EQ(A.Status, 403) << C.Method << ' ' << Query << ": " << A.Body;
        EXPECT_EQ(TJson::parse(A.Body, nullptr, false).value("error", std::string()), Refusal) << Query;
    }
    EXPECT_EQ(Snapshot(Agent), Before);
    EXPECT_EQ(AgentTimer->interval(), 250);
}

// The same changes, now as MCP tool calls on the agent; each query pair becomes a string field of
// the tool's arguments.
TEST_F(SettingsGuard, EveryChangeOverMcpIsRefused) {
    const auto Before = Snapshot(Agent);
    for (const TChange& C : Changes) {
        TJson Arguments = TJson::object();
        for (const auto& [Name, Value] : C.Arguments)
            Arguments[Name] = Value;
        const TJson Result =
            CallTool(*Agent, std::string(C.Method) == "POST" ? "set_property" : "clear_property", Arguments);
        // The default is false, so a result without an isError flag counts as not refused.
        EXPECT_EQ(Result.value("isError", false), true) << Arguments.dump();
        // The whole dumped result is searched, so the refusal may sit anywhere in it.
        EXPECT_NE(Result.dump().find(Refusal), std::string::npos) << Result.dump();
    }
    EXPECT_EQ(Snapshot(Agent), Before);
    EXPECT_EQ(AgentTimer->interval(), 250);
}

// The guard covers only the agent: a label of the application can be written over both HTTP and
// MCP.
TEST_F(SettingsGuard, ObjectsOfTheApplicationStayWritable) {
    const THttpAnswer A = Send("POST", "/property?name=lblStatus&prop=text&value=changed");
    EXPECT_EQ(A.Status, 200) << A.Body;
    EXPECT_EQ(Label->text(), QStringLiteral("changed"));
    const TJson Result =
        CallTool(*Agent, "set_property", {{"name", "lblStatus"}, {"prop", "text"}, {"value", "again"}});
    // The default is true here, so a result without an isError flag fails.
    EXPECT_EQ(Result.value("isError", true), false) << Result.dump();
    EXPECT_EQ(Label->text(), QStringLiteral("again"));
}

// Setters called inside the process still take effect, while writes through HTTP stay refused.
TEST_F(SettingsGuard, TheApplicationStillChangesTheAgent) {
    Agent->SetLifecycleAccess(acFull);
    Agent->SetAuthToken(QStringLiteral("n3w"));
    AgentTimer->setInterval(500);
    // The old token is now rejected with 401, which shows that the new one replaced it.
    EXPECT_EQ(Send("GET", "/ping").Status, 401);
    EXPECT_EQ(Send("GET", "/ping", "n3w").Status, 200);
    const THttpAnswer Read = Send("GET", "/property?name=Agent&prop=LifecycleAccess", "n3w");
    EXPECT_EQ(Data(Read).value("value", std::string()), "acFull") << Read.Body;
    // Even with the valid new token, the agent's timer is refused and keeps the 500 set by the
    // application.
    EXPECT_EQ(Send("POST", "/property?name=tmrAgent&prop=interval&value=1", "n3w").Status, 403);
    EXPECT_EQ(AgentTimer->interval(), 500);
}

// The secrets in every read path: one that is set reads ***, one that is
// not reads empty, and the clear text appears nowhere.
TEST_F(SettingsGuard, SecretsAreMaskedWhereverValuesAreShown) {
    // Gathers every body and dump looked at, so the last loop can search them all for clear-text
    // secrets.
    std::string Everything;
    // Returns its argument unchanged, so it can record text while also sitting in a failure
    // message.
    const auto Keep = [&Everything](const std::string& AText) {
        Everything += AText;
        return AText;
    };
    const THttpAnswer Token = Send("GET", "/property?name=Agent&prop=AuthToken");
    const THttpAnswer Password = Send("GET", "/property?name=Agent&prop=authpassword");
    // The "?" default keeps a missing field apart from an empty value.
    EXPECT_EQ(Data(Token).value("value", std::string("?")), "***") << Keep(Token.Body);
    // No password has been set yet, so it reads empty rather than ***.
    EXPECT_EQ(Data(Password).value("value", std::string("?")), "") << Keep(Password.Body);
    EXPECT_EQ(Data(Send("GET", "/property?name=Agent&prop=AuthUser")).value("value", std::string("?")), "");

    const THttpAnswer Component = Send("GET", "/component?name=Agent");
    const TJson Properties = Data(Component)["properties"];
    EXPECT_EQ(Properties.value("AuthToken", std::string("?")), "***") << Keep(Component.Body);
    EXPECT_EQ(Properties.value("AuthPassword", std::string("?")), "");
    // Nothing of the agent is offered for writing.
    for (const char* Name : {"AuthToken", "Port", "LifecycleAccess", "Active"})
        EXPECT_EQ(Data(Component)["meta"][Name].value("writable", true), false) << Name;

    // The password, once set by the application, is masked as well.
    Agent->SetAuthPassword(QStringLiteral("pa55"));
    // From here on the password is set, so both secrets must read ***.
    const TJson Mcp = CallTool(*Agent, "get_property", {{"name", "Agent"}, {"prop", "AuthPassword"}});
    EXPECT_EQ(Mcp["structuredContent"].value("value", std::string("?")), "***") << Keep(Mcp.dump());
    const TJson McpComponent = CallTool(*Agent, "get_component", {{"name", "Agent"}});
    EXPECT_EQ(McpComponent["structuredContent"]["properties"].value("AuthToken", std::string("?")), "***");
    EXPECT_EQ(McpComponent["structuredContent"]["properties"].value("AuthPassword", std::string("?")), "***");
    Keep(McpComponent.dump());

    // An attempt to set a secret is logged without the value it carried.
    EXPECT_EQ(Send("POST", "/property?name=Agent&prop=AuthToken&value=st0len").Status, 403);
    // Puts prop first and in capitals, so the log is checked to mask the value whatever the
    // argument order and the name's case.
    EXPECT_EQ(Send("POST", "/property?prop=AUTHPASSWORD&name=Agent&value=st0len").Status, 403);
    // Waits for the second request's line before checking both lines.
    const QString Log = LogUntil(QStringLiteral("POST /property?prop=AUTHPASSWORD"));
    EXPECT_TRUE(Log.contains(QStringLiteral("POST /property?name=Agent&prop=AuthToken&value=*** from")))
        << qPrintable(Log);
    EXPECT_TRUE(Log.contains(QStringLiteral("POST /property?prop=AUTHPASSWORD&name=Agent&value=*** from")));
    Everything += Log.toStdString();
    // The fixture's token, the password set above, and the value carried by the refused requests.
    for (const char* Clear : {Secret, "pa55", "st0len"})
        EXPECT_EQ(Everything.find(Clear), std::string::npos) << Clear << " in " << Everything;
}
