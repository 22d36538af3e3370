/*
 * Checks the agent's settings without starting its server. The tests cover default values, how the
 * base path, file root and bind address are normalised into the base URL, and how a token or
 * stored properties settle the auth mode and protocols. They also check effective access under
 * read-only, what Context reports, and the order and kinds of the Qt properties. Each test builds
 * its own TDorvikAgent, so no state carries over.
 */
#include "DorvikAgent.h"
#include "Enumerators.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

TEST(AgentSettings, Defaults) {
    TDorvikAgent Agent;
    EXPECT_FALSE(Agent.Active());
    EXPECT_EQ(Agent.Port(), 8377);
    EXPECT_EQ(Agent.BindAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Agent.AuthMode(), amNone);
    EXPECT_EQ(Agent.MaxDatasetRows(), 200);
    EXPECT_EQ(Agent.MaxItems(), 5000);
    EXPECT_EQ(Agent.MaxFileBytes(), 1048576);
    EXPECT_TRUE(Agent.LogRequests());
    EXPECT_EQ(Agent.Protocols(), TDorvikProtocols(prRest) | prMcp);
    EXPECT_EQ(Agent.HoldIdleTimeout(), 300000);
    // Expected is indexed by the area's enum value, starting at arInspect; every area is checked
    // except the two denied ones, which must come out as acDenied.
    const TDorvikAccess Expected[] = {acFull, acFull, acFull, acFull, acDenied, acFull, acDenied, acFull};
    for (int Area = arInspect; Area < DorvikAreaCount; ++Area)
        EXPECT_EQ(Agent.GetAreaAccess(TDorvikArea(Area)), Expected[Area]) << Area;
    // Default bind address and port, with no base path added.
    EXPECT_EQ(Agent.BaseUrl(), QStringLiteral("http://127.0.0.1:8377"));
}

TEST(AgentSettings, BasePathIsNormalised) {
    TDorvikAgent Agent;
    // Whitespace is trimmed, runs of slashes become one, a missing leading slash is added and a
    // trailing one dropped; "/" and "" both give an empty path.
    const std::pair<const char*, const char*> Cases[] = {{"//tools//", "/tools"},
                                                         {"tools/agent/", "/tools/agent"},
                                                         {"/tools/agent", "/tools/agent"},
                                                         {"/", ""},
                                                         {" \t/x/ \n", "/x"},
                                                         {"", ""}};
    for (const auto& [Given, Expected] : Cases) {
        Agent.SetBasePath(QString::fromLatin1(Given));
        EXPECT_EQ(Agent.BasePath(), QString::fromLatin1(Expected)) << Given;
    }
}

TEST(AgentSettings, BaseUrlHosts) {
    TDorvikAgent Agent;
    Agent.SetBasePath(QStringLiteral("//tools//"));
    Agent.SetPort(8080);
    const std::pair<const char*, const char*> Cases[] = {{"0.0.0.0", "http://127.0.0.1:8080/tools"},
                                                         {"", "http://127.0.0.1:8080/tools"},
                                                         {"::1", "http://[::1]:8080/tools"},
                                                         {"::", "http://[::1]:8080/tools"},
                                                         {"192.168.1.4", "http://192.168.1.4:8080/tools"},
                                                         {"fe80::1", "http://[fe80::1]:8080/tools"}};
    for (const auto& [Bind, Expected] : Cases) {
        Agent.SetBindAddress(QString::fromLatin1(Bind));
        EXPECT_EQ(Agent.BaseUrl(), QString::fromLatin1(Expected)) << Bind;
    }
}

TEST(AgentSettings, TokenSwitchesToTokenMode) {
    TDorvikAgent Agent;
    // A non-empty token switches amNone to amToken, while other modes stay as they are; an empty
    // token leaves amNone.
    Agent.SetAuthToken(QStringLiteral("secret"));
    EXPECT_EQ(Agent.AuthMode(), amToken);

    TDorvikAgent Basic;
    Basic.SetAuthMode(amBasic);
    Basic.SetAuthToken(QStringLiteral("secret"));
    EXPECT_EQ(Basic.AuthMode(), amBasic) << "only amNone is switched";

    TDorvikAgent Empty;
    Empty.SetAuthToken(QString());
    EXPECT_EQ(Empty.AuthMode(), amNone);
}

TEST(AgentSettings, StoredModeWinsOverStoredToken) {
    // Settings stored by this version always name the mode.
    TDorvikAgent Stored;
    Stored.BeginLoading();
    // AuthMode read as amNone, its default value, still counts as stated, so the token read after
    // it does not switch the mode.
    Stored.ReadStoredProperty(QStringLiteral("AuthMode"), QVariant::fromValue(amNone));
    Stored.ReadStoredProperty(QStringLiteral("AuthToken"), QStringLiteral("t"));
    Stored.Loaded();
    EXPECT_EQ(Stored.AuthMode(), amNone);

    // Older settings without a mode get token mode from the token.
    TDorvikAgent Older;
    Older.BeginLoading();
    Older.ReadStoredProperty(QStringLiteral("AuthToken"), QStringLiteral("t"));
    Older.Loaded();
    EXPECT_EQ(Older.AuthMode(), amToken);
}

TEST(AgentSettings, LegacyMcpSwitch) {
    TDorvikAgent Agent;
    Agent.BeginLoading();
    // McpEnabled false alone removes prMcp from the default prRest|prMcp.
    Agent.ReadStoredProperty(QStringLiteral("McpEnabled"), false);
    Agent.Loaded();
    EXPECT_EQ(Agent.Protocols(), TDorvikProtocols(prRest));
    Agent.BeginLoading();
    Agent.ReadStoredProperty(QStringLiteral("Protocols"), QVariant::fromValue(TDorvikProtocols()));
    // McpEnabled true with an empty Protocols adds only prMcp, so the legacy switch changes the
    // MCP flag of whatever Protocols holds.
    Agent.ReadStoredProperty(QStringLiteral("McpEnabled"), true);
    Agent.Loaded();
    EXPECT_EQ(Agent.Protocols(), TDorvikProtocols(prMcp));
    // An unknown property name throws, even outside BeginLoading and Loaded.
    EXPECT_THROW(Agent.ReadStoredProperty(QStringLiteral("NoSuchThing"), 1), std::invalid_argument);
}

TEST(AgentSettings, FileRootAndAccess) {
    TDorvikAgent Agent;
    // The file root is trimmed and its backslashes become forward slashes.
    Agent.SetFileRoot(QStringLiteral("  data\\logs "));
    EXPECT_EQ(Agent.FileRoot(), QStringLiteral("data/logs"));
    Agent.SetFileAccess(acReadOnly);
    EXPECT_EQ(Agent.property("FileAccess").value<TDorvikAccess>(), acReadOnly);
    EXPECT_EQ(Agent.EffectiveAccess(arFiles), acReadOnly);
    // ReadOnly caps the effective access: Control drops from full to read-only and Lifecycle to
    // denied, while System stays full; GetAreaAccess still returns the configured value.
    Agent.SetReadOnly(true);
    EXPECT_EQ(Agent.EffectiveAccess(arControl), acReadOnly);
    EXPECT_EQ(Agent.EffectiveAccess(arLifecycle), acDenied);
    EXPECT_EQ(Agent.EffectiveAccess(arSystem), acFull);
    EXPECT_EQ(Agent.GetAreaAccess(arControl), acFull) << "the configured value stays";

    // Context carries the effective access, not the configured one.
    const TDorvikContext C = Agent.Context();
    EXPECT_EQ(C.Access[arControl], acReadOnly);
    EXPECT_EQ(C.Access[arSystem], acFull);
    // The relative file root becomes an absolute path ending in it.
    EXPECT_TRUE(C.FileRoot.endsWith(QStringLiteral("/data/logs")));
    EXPECT_TRUE(C.FileRoot.startsWith(u'/'));
    EXPECT_EQ(C.Sender, &Agent);
    // No custom request handler was set and the agent is not stopping.
    EXPECT_FALSE(C.HasCustomHandler);
    EXPECT_FALSE(C.Stopping());
}

TEST(AgentSettings, PropertiesAreVisibleToQt) {
    TDorvikAgent Agent;
    const QMetaObject* Meta = Agent.metaObject();
    const char* Names[] = {"Active",
                           "Port",
                           "BindAddress",
                           "AllowOrigin",
                           "AllowHost",
                           "BasePath",
                           "AuthMode",
                           "AuthToken",
                           "AuthUser",
                           "AuthPassword",
                           "MaxDatasetRows",
                           "MaxItems",
                           "ReadOnly",
                           "InspectAccess",
                           "ControlAccess",
                           "DatasetAccess",
                           "FileAccess",
                           "DiagnosticAccess",
                           "LifecycleAccess",
                           "CustomAccess",
                           "LogRequests",
                           "Protocols",
                           "DialogFormFilter",
                           "FileRoot",
                           "MaxFileBytes",
                           "LogExceptions",
                           "HoldOnException",
                           "HoldIdleTimeout",
                           "ExceptionNotifyUrl"};
    // Properties are compared by index from propertyOffset, so the 29 names must match in declared
    // order; reordering the Q_PROPERTY lines fails this test.
    for (int I = 0; I < int(std::size(Names)); ++I)
        EXPECT_EQ(QString::fromLatin1(Meta->property(Meta->propertyOffset() + I).name()),
                  QString::fromLatin1(Names[I]));
    // The access properties are enums and Protocols is a flag set, so Qt can read and write them
    // by name.
    EXPECT_TRUE(Meta->property(Meta->indexOfProperty("InspectAccess")).isEnumType());
    EXPECT_TRUE(Meta->property(Meta->indexOfProperty("Protocols")).isFlagType());
}
