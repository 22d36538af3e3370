/*
 * Drives the agent's dispatcher in process, without a network, to pin down how requests are routed
 * and refused. The fixture owns one TDorvikAgent and collects its log lines. Call passes a method,
 * path and body to SafeDispatch, and ErrorOf reads the error field from the JSON reply. The tests
 * settle which refusal wins when several apply, with method and access refusals coming before
 * missing-parameter refusals. They also cover the base path, custom calls, handler exceptions and
 * Execute's URL handling.
 */
#include "DorvikAgent.h"
#include "EndpointShape.h"
#include "Enumerators.h"
#include "ObjectModel.h"
#include "RouteTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Routing : public ::testing::Test {
protected:
    TDorvikAgent Agent;
    QStringList LogLines;

    void SetUp() override {
        // The log handler is set in SetUp so a test can check lines written during dispatch, as
        // the exception test does.
        Agent.SetOnLog([this](QObject*, const QString& L) { LogLines << L; });
    }

    // Dispatches with an empty TDorvikParams; tests that need parameters call SafeDispatch
    // directly.
    TDorvikResponse Call(const char* AMethod, const char* APath, const QString& ABody = QString()) {
        return Agent.SafeDispatch(QString::fromLatin1(AMethod), QString::fromLatin1(APath), TDorvikParams(),
                                  ABody);
    }

    static QString ErrorOf(const TDorvikResponse& R) {
        // Returns an empty string when the reply has no error field, which is how the successful
        // rows of the parameter table match an empty Error.
        return QJsonDocument::fromJson(R.Text.toUtf8()).object().value(QStringLiteral("error")).toString();
    }
};

} // namespace

TEST_F(Routing, NopAndPingInTheEnvelope) {
    TDorvikResponse Nop = Call("GET", "/nop");
    EXPECT_EQ(Nop.StatusCode, 200);
    // The simplest reply is the envelope alone, with no data field.
    EXPECT_EQ(Nop.Text, QStringLiteral("{\"ok\":true}"));

    QWidget Form;
    Form.setObjectName(QStringLiteral("frmPing"));
    // An agent created with a named widget as parent reports that widget's object name as
    // mainForm.
    TDorvikAgent OnForm(&Form);
    const TDorvikResponse Ping =
        OnForm.SafeDispatch(QStringLiteral("GET"), QStringLiteral("/ping"), TDorvikParams(), QString());
    EXPECT_EQ(Ping.StatusCode, 200);
    const QJsonObject Data = QJsonDocument::fromJson(Ping.Text.toUtf8()).object().value("data").toObject();
    // QJsonObject sorts its keys, so this checks only the set of keys. The raw-text check below
    // checks the order the reply writes them in.
    EXPECT_EQ(Data.keys(), (QStringList{"application", "formCount", "mainForm"}));
    EXPECT_TRUE(
        Ping.Text.contains(QStringLiteral("{\"application\":\"agent_tests\",\"mainForm\":\"frmPing\"")))
        << qPrintable(Ping.Text);
    // formCount must agree with Dorvik::Forms() at the time of the call.
    EXPECT_EQ(Data.value("formCount").toInt(), Dorvik::Forms().size());
}

TEST_F(Routing, PingWithoutFormsHasAnEmptyMainForm) {
    // Relies on no form surviving from an earlier test; with none, mainForm is an empty string and
    // formCount is 0.
    ASSERT_TRUE(Dorvik::Forms().isEmpty());
    const TDorvikResponse Ping = Call("GET", "/ping");
    EXPECT_TRUE(Ping.Text.contains(QStringLiteral("\"mainForm\":\"\",\"formCount\":0")))
        << qPrintable(Ping.Text);
}

TEST_F(Routing, HeadIsGetAndUnknownMethodsAreRefused) {
    // HEAD is answered as GET.
    EXPECT_EQ(Call("HEAD", "/ping").StatusCode, 200);
    const TDorvikResponse Patch = Call("PATCH", "/ping");
    EXPECT_EQ(Patch.StatusCode, 405);
    // The error lists only the methods the row declares, while AllowedMethods adds OPTIONS.
    EXPECT_EQ(ErrorOf(Patch), QStringLiteral("PATCH is not allowed on /ping - allowed: GET."));
    EXPECT_EQ(Patch.AllowedMethods, QStringLiteral("GET,OPTIONS"));
    // Paths match without case, and the method and path are echoed as written, so the lower-case
    // put and /Property appear in the message.
    const TDorvikResponse Put = Call("put", "/Property");
    EXPECT_EQ(Put.StatusCode, 405);
    EXPECT_EQ(ErrorOf(Put), QStringLiteral("put is not allowed on /Property - allowed: GET,POST,DELETE."));
}

TEST_F(Routing, UnknownPathsAndTheBasePath) {
    EXPECT_EQ(ErrorOf(Call("GET", "/nothing")), QStringLiteral("No such endpoint: /nothing"));
    // The base path prefix is matched without case, as is the rest of the path.
    Agent.SetBasePath(QStringLiteral("/tools"));
    EXPECT_EQ(Call("GET", "/tools/ping").StatusCode, 200);
    EXPECT_EQ(Call("GET", "/TOOLS/ping").StatusCode, 200);
    EXPECT_EQ(Call("GET", "/tools/PING").StatusCode, 200);
    // The base path alone names no endpoint. Once it is set, paths outside it are 404, including
    // /ping, which worked before.
    const TDorvikResponse Root = Call("GET", "/tools");
    EXPECT_EQ(Root.StatusCode, 404);
    EXPECT_EQ(ErrorOf(Root), QStringLiteral("No such endpoint: /tools"));
    const TDorvikResponse Outside = Call("GET", "/ping");
    EXPECT_EQ(Outside.StatusCode, 404);
    EXPECT_EQ(ErrorOf(Outside), QStringLiteral("No such endpoint: /ping"));
    // The prefix must end at a path separator, so /toolsping is not read as /tools followed by
    // ping.
    EXPECT_EQ(Call("GET", "/toolsping").StatusCode, 404);
}

TEST_F(Routing, ClosedAreas) {
    // /file is closed by default, and the 403 comes before any method check, so PUT and OPTIONS
    // get it too.
    for (const char* Method : {"GET", "PUT", "OPTIONS"}) {
        const TDorvikResponse R = Call(Method, "/file");
        EXPECT_EQ(R.StatusCode, 403) << Method;
        EXPECT_EQ(ErrorOf(R), QStringLiteral("Closed: /file is not released in this installation."))
            << Method;
    }
    EXPECT_EQ(Call("POST", "/terminate").StatusCode, 403);
    Agent.SetCustomAccess(acDenied);
    // A denied custom area answers with the closed message rather than the missing-handler
    // message.
    EXPECT_EQ(ErrorOf(Call("GET", "/custom/x")),
              QStringLiteral("Closed: /custom/x is not released in this installation."));
}

TEST_F(Routing, ReadOnly) {
    // Read-only refuses a changing method with 405 and a message naming the method and path.
    // AllowedMethods shrinks to the reading methods that remain.
    Agent.SetReadOnly(true);
    const TDorvikResponse Post = Call("POST", "/property");
    EXPECT_EQ(Post.StatusCode, 405);
    EXPECT_EQ(ErrorOf(Post), QStringLiteral("Information only: POST /property would change something."));
    EXPECT_EQ(Post.AllowedMethods, QStringLiteral("GET,OPTIONS"));
    const TDorvikResponse Resume = Call("POST", "/resume");
    EXPECT_EQ(Resume.StatusCode, 405);
    // /resume has no reading method, so only OPTIONS remains.
    EXPECT_EQ(Resume.AllowedMethods, QStringLiteral("OPTIONS"));
    EXPECT_EQ(Call("GET", "/ping").StatusCode, 200);
    // GET /property gets past the read-only check; whatever it answers next, it is not 405.
    EXPECT_NE(Call("GET", "/property").StatusCode, 405) << "passes the read-only check";
}

TEST_F(Routing, OptionsFollowsTheAccessLevel) {
    // OPTIONS answers 204 with no body, listing the methods the current access level leaves. Here
    // that is only GET on a read-only file area.
    Agent.SetFileAccess(acReadOnly);
    const TDorvikResponse R = Call("OPTIONS", "/file");
    EXPECT_EQ(R.StatusCode, 204);
    EXPECT_EQ(R.AllowedMethods, QStringLiteral("GET,OPTIONS"));
    EXPECT_TRUE(R.Text.isEmpty());
    EXPECT_EQ(Call("OPTIONS", "/dialogs").AllowedMethods, QStringLiteral("GET,POST,DELETE,OPTIONS"));
}

TEST_F(Routing, EveryRowOfTheEndpointTableHasAHandler) {
    // A row without one would answer 500 "... is described but not dispatched".
    for (const TDorvikEndpointDoc& Row : Dorvik::Endpoints())
        EXPECT_NE(Dorvik::HandlerFor(Row.Path), nullptr) << qPrintable(Row.Path);
    // An unknown path yields nullptr, the case the comment above says becomes a 500 when a table
    // row meets it.
    EXPECT_EQ(Dorvik::HandlerFor(QStringLiteral("/no-such-row")), nullptr);
}

TEST_F(Routing, CustomCalls) {
    // With no OnCustomRequest handler, every custom call is 404, OPTIONS included.
    TDorvikResponse R = Call("GET", "/custom/report");
    EXPECT_EQ(R.StatusCode, 404);
    EXPECT_EQ(ErrorOf(R), QStringLiteral("No handler for application-specific calls is set."));
    EXPECT_EQ(Call("OPTIONS", "/custom/report").StatusCode, 404);

    QString SeenMethod, SeenPath, SeenBody, SeenParam;
    // The handler sees the method as sent and the path after /custom/ with its case kept. It
    // claims a call by setting AHandled, along with the reply text and status.
    Agent.SetOnCustomRequest([&](QObject*, const QString& AMethod, const QString& APath,
                                 const TDorvikParams& AParams, const QString& ABody, QString& AResponse,
                                 int& AStatusCode, bool& AHandled) {
        SeenMethod = AMethod;
        SeenPath = APath;
        SeenBody = ABody;
        SeenParam = AParams.Value(QStringLiteral("n"));
        if (APath == QStringLiteral("Report/Daily")) {
            AResponse = QStringLiteral("{\"n\":1}");
            AStatusCode = 201;
            AHandled = true;
        }
    });
    const TDorvikResponse Options = Call("OPTIONS", "/custom/x");
    EXPECT_EQ(Options.StatusCode, 204);
    // With a handler set, OPTIONS offers all five methods instead of a per-row list.
    EXPECT_EQ(Options.AllowedMethods, QStringLiteral("GET,POST,PUT,DELETE,OPTIONS"));

    TDorvikParams Params;
    Params.Add(QStringLiteral("n"), QStringLiteral("5"));
    // The /CUSTOM prefix matches without case, and a method outside the usual set (patch) still
    // reaches the handler. Parameters and body arrive unchanged.
    R = Agent.SafeDispatch(QStringLiteral("patch"), QStringLiteral("/CUSTOM/Report/Daily"), Params,
                           QStringLiteral("body"));
    EXPECT_EQ(R.StatusCode, 201);
    EXPECT_EQ(R.Text, QStringLiteral("{\"n\":1}"));
    // A handled custom reply is labelled as UTF-8 JSON.
    EXPECT_EQ(R.ContentType, QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(SeenMethod, QStringLiteral("patch"));
    EXPECT_EQ(SeenPath, QStringLiteral("Report/Daily"));
    EXPECT_EQ(SeenBody, QStringLiteral("body"));
    EXPECT_EQ(SeenParam, QStringLiteral("5"));

    // A handler that leaves AHandled false turns the call into a 404 with its own message.
    R = Call("GET", "/custom/other");
    EXPECT_EQ(R.StatusCode, 404);
    EXPECT_EQ(ErrorOf(R), QStringLiteral("Unknown application-specific call."));
}

TEST_F(Routing, HandlerExceptionsBecome500) {
    // SafeDispatch catches any exception a handler throws and turns it into a reply.
    Agent.SetOnCustomRequest([](QObject*, const QString&, const QString&, const TDorvikParams&,
                                const QString&, QString&, int&,
                                bool&) { throw EInvalidOperation("no report today"); });
    const TDorvikResponse R = Call("GET", "/custom/report");
    EXPECT_EQ(R.StatusCode, 500);
    // The reply names the exception class before its message, while the log line names the path
    // and the message only.
    EXPECT_EQ(ErrorOf(R), QStringLiteral("EInvalidOperation: no report today"));
    EXPECT_TRUE(LogLines.contains(QStringLiteral("Error on /custom/report: no report today")))
        << qPrintable(LogLines.join('\n'));
}

TEST_F(Routing, ExecuteInProcess) {
    int Code = -1;
    QString Body;
    // Execute takes a path without a leading slash and returns true, with the reply's code and
    // body.
    EXPECT_TRUE(Agent.Execute(rmGet, QStringLiteral("ping"), QString(), Code, Body));
    EXPECT_EQ(Code, 200);
    EXPECT_TRUE(Body.startsWith(QStringLiteral("{\"ok\":true,\"data\":{\"application\":")));

    // A full URL is accepted and its query parsed. a%3Db decodes into a parameter name containing
    // =, which is refused with 400, while = inside a value (x=%3D) is allowed.
    EXPECT_TRUE(Agent.Execute(rmGet, QStringLiteral("http://127.0.0.1:8377/nop?x=%3D&a%3Db=1"), QString(),
                              Code, Body));
    EXPECT_EQ(Code, 400);
    EXPECT_EQ(Body,
              QStringLiteral("{\"ok\":false,\"error\":\"A parameter name cannot contain \\\"=\\\".\"}"));

    // A base path given without a leading slash still acts as /tools.
    Agent.SetBasePath(QStringLiteral("tools"));
    // A path outside the base path makes Execute return false, with Code 0 and an empty Body,
    // rather than a 404 reply.
    EXPECT_FALSE(Agent.Execute(rmGet, QStringLiteral("/ping"), QString(), Code, Body));
    EXPECT_EQ(Code, 0);
    EXPECT_TRUE(Body.isEmpty());
    EXPECT_TRUE(Agent.Execute(rmGet, QStringLiteral("/tools/nop"), QString(), Code, Body));
    EXPECT_EQ(Code, 200);
    // A blank path also returns false.
    EXPECT_FALSE(Agent.Execute(rmGet, QStringLiteral("  "), QString(), Code, Body));
}

TEST_F(Routing, RequiredParametersAreRefusedBeforeTheHandler) {
    struct TCase {
        const char* Method;
        const char* Path;
        std::vector<std::pair<const char*, const char*>> Params;
        int Status;
        const char* Error;
    };
    const char* NoName = "Parameter name is required.";
    // Traced rows: an empty value counts as absent, and HEAD is checked like GET. name is refused
    // before the handler's own check of op, and async alone does not satisfy /action. Routing's
    // 405 comes before the parameter check, and /focus needs name only for POST.
    const TCase Cases[] = {
        {"GET", "/component", {}, 400, NoName},
        {"GET", "/component", {{"name", ""}, {"sub", "Font"}}, 400, NoName}, // an empty value is none
        {"HEAD", "/component", {}, 400, NoName},
        {"GET", "/dataset", {}, 400, NoName},
        {"POST", "/dataset", {}, 400, NoName}, // before the handler's own check of op
        {"POST", "/dataset", {{"name", "cdsNone"}}, 400, "Parameter op is required."},
        {"POST", "/focus", {}, 400, NoName},
        {"POST", "/action", {{"async", "1"}}, 400, NoName},
        {"POST", "/click", {}, 400, NoName},
        // The refusals of routing come first.
        {"PUT", "/action", {}, 405, "PUT is not allowed on /action - allowed: POST."},
        {"GET", "/click", {}, 405, "GET is not allowed on /click - allowed: POST."},
        // Required only for the methods that name it.
        {"GET", "/focus", {}, 200, ""},
    };
    // For each row the parameters are built and dispatched, then status and error are compared.
    // Success rows expect no error field.
    for (const TCase& Case : Cases) {
        TDorvikParams Params;
        for (const auto& [Name, Value] : Case.Params)
            Params.Add(QString::fromLatin1(Name), QString::fromLatin1(Value));
        const TDorvikResponse R = Agent.SafeDispatch(QString::fromLatin1(Case.Method),
                                                     QString::fromLatin1(Case.Path), Params, QString());
        EXPECT_EQ(R.StatusCode, Case.Status) << Case.Method << ' ' << Case.Path;
        EXPECT_EQ(ErrorOf(R), QString::fromLatin1(Case.Error)) << Case.Method << ' ' << Case.Path;
    }
}

TEST_F(Routing, AccessIsRefusedBeforeAMissingParameter) {
    // A denied area answers with the closed message even though name is missing too.
    Agent.SetDatasetAccess(acDenied);
    EXPECT_EQ(ErrorOf(Call("GET", "/dataset")),
              QStringLiteral("Closed: /dataset is not released in this installation."));
    // A read-only control area refuses POST /action before the missing name is considered.
    Agent.SetControlAccess(acReadOnly);
    const TDorvikResponse R = Call("POST", "/action");
    EXPECT_EQ(R.StatusCode, 405);
    EXPECT_EQ(ErrorOf(R), QStringLiteral("Information only: POST /action would change something."));
}

TEST(RequiredParameters, MissingParamWithStandInsAndMethods) {
    // A shape row for GET and POST. name is required for every method and may be replaced by ref,
    // prop is left to the handler, and op is required only on POST.
    const TDorvikEndpointShape Row = {"/x",
                                      {rmGet, rmPost},
                                      arSystem,
                                      {},
                                      {{"Text"}},
                                      {{"name", ptString, ndRequired, "n", {}, "ref"},
                                       {"prop", ptString, ndRequiredByHandler, "p"},
                                       {"op", ptString, ndRequired, "o", {rmPost}}}};
    struct TCase {
        TDorvikMethod Method;
        std::vector<std::pair<const char*, const char*>> Params;
        const char* Missing; // null: none
    };
    // MissingParam reports the first required parameter absent from the request, in declared
    // order, matching names without case and treating an empty value as absent. The
    // ndRequiredByHandler entry is not reported, and with name and ref both empty, name is.
    const TCase Cases[] = {
        {rmGet, {}, "name"},
        {rmGet, {{"NAME", "a"}}, nullptr}, // names are matched without case; prop is the handler's
        {rmGet, {{"ref", "a"}}, nullptr},  // the stand-in will do
        {rmGet, {{"name", ""}, {"ref", ""}}, "name"},
        {rmPost, {{"name", "a"}}, "op"},
        {rmPost, {{"op", "first"}}, "name"}, // in declared order
        {rmPost, {{"ref", "a"}, {"op", "first"}}, nullptr},
    };
    for (const TCase& Case : Cases) {
        TDorvikParams Params;
        for (const auto& [Name, Value] : Case.Params)
            Params.Add(QString::fromLatin1(Name), QString::fromLatin1(Value));
        const TDorvikParam* Missing = Dorvik::MissingParam(Row, Case.Method, Params);
        // Compares names as C strings; a null pointer on both sides means nothing is missing.
        EXPECT_STREQ(Missing ? Missing->Name : nullptr, Case.Missing)
            << Dorvik::MethodText(Case.Method).toStdString();
    }
}
