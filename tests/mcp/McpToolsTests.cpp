/*
 * Checks the static tool table and how tools/list presents it. Each table entry ties a tool to an
 * endpoint row and method, with fixed parameters it adds to every call. ToolFor picks a row's tool
 * for a method, and Rules::ToolsAreSound refuses ill-formed rows. The list tests vary the agent's
 * access settings and compare tool counts, annotations, input schemas and the closing sentences of
 * the initialize instructions, which name the areas left closed.
 */
#include "EndpointRules.h"
#include "McpTestSupport.h"
#include "McpTools.h"

#include <gtest/gtest.h>

using namespace Dorvik;

namespace {

// Collects the listed names in list order from a handshake tools/list.
std::vector<std::string> ToolNames(TDorvikAgent& AAgent) {
    std::vector<std::string> Names;
    const TMcpAnswer Answer = McpCall(AAgent, McpRequest("tools/list"));
    for (const TJson& Tool : Answer.Json["result"]["tools"])
        Names.push_back(Tool["name"]);
    return Names;
}

std::string Instructions(TDorvikAgent& AAgent) {
    return McpCall(AAgent, McpRequest("initialize")).Json["result"]["instructions"];
}

bool EndsWith(const std::string& AText, const std::string& AEnd) {
    return AText.size() >= AEnd.size() && AText.compare(AText.size() - AEnd.size(), AEnd.size(), AEnd) == 0;
}

// The sentence default access adds at the end of the instructions, with files and lifecycle
// closed.
const std::string ClosedFilesAndLifecycle =
    " Closed in this installation, and therefore missing from the tools: files (FileAccess), terminating and "
    "restarting (LifecycleAccess).";

} // namespace

// The table holds 57 rows from ping to is_responsive, unfiltered by access.
TEST(McpToolTable, EveryToolInTableOrder) {
    const QList<TDorvikMcpTool> Tools = BuildToolTable();
    ASSERT_EQ(Tools.size(), 57);
    EXPECT_EQ(Tools.first().Name, QStringLiteral("ping"));
    EXPECT_EQ(Tools.last().Name, QStringLiteral("is_responsive"));
    const auto Screenshot = FindTool(QStringLiteral("get_screenshot"));
    ASSERT_TRUE(Screenshot);
    EXPECT_EQ(Screenshot->Method, rmGet);
    // get_screenshot sends raw=0 through its single fixed parameter, which the schema hides, as
    // SchemasAndAnnotations shows.
    ASSERT_EQ(Screenshot->Shape->Fixed.size(), 1u);
    EXPECT_STREQ(Screenshot->Shape->Fixed[0].Name, "raw");
    EXPECT_STREQ(Screenshot->Shape->Fixed[0].Value, "0");
    // Lookups are case-sensitive, so the upper-case name is not found.
    EXPECT_FALSE(FindTool(QStringLiteral("GET_TIME"))) << "names are exact";
    const auto WriteFile = FindTool(QStringLiteral("write_file"));
    ASSERT_TRUE(WriteFile);
    EXPECT_EQ(WriteFile->Method, rmPut);
    EXPECT_TRUE(WriteFile->Shape->Fixed.empty());
}

// A row's last member lists its tools as name, methods and fixed parameters; a tool listing no
// methods is a default for the row.
TEST(McpToolTable, ToolOfAMethod) {
    struct TCase {
        const char* What;
        TDorvikEndpointShape Row;
        TDorvikMethod Method;
        const char* Expected; // null: no tool
    };
    const TCase Cases[] = {
        {"a named method wins over an earlier default",
         {"/x", {rmGet, rmPost}, arSystem, {}, {}, {}, {}, {{"all"}, {"special", {rmPost}, {{"x", "1"}}}}},
         rmPost,
         "special"},
        {"the default for the others",
         {"/x", {rmGet, rmPost}, arSystem, {}, {}, {}, {}, {{"all"}, {"special", {rmPost}, {{"x", "1"}}}}},
         rmGet,
         "all"},
        {"the first default",
         {"/x", {rmGet}, arSystem, {}, {}, {}, {}, {{"first"}, {"second"}}},
         rmGet,
         "first"},
        {"no tool for the method",
         {"/x", {rmGet, rmPost}, arSystem, {}, {}, {}, {}, {{"a", {rmGet}}}},
         rmPost,
         nullptr},
        {"no tools at all", {"/x", {rmGet}, arSystem}, rmGet, nullptr},
    };
    // A tool naming the method wins over any default wherever it stands; among defaults the first
    // wins; a method covered by neither, or a row without tools, gives null.
    for (const TCase& Case : Cases) {
        const TDorvikToolShape* Tool = ToolFor(Case.Row, Case.Method);
        ASSERT_EQ(Tool != nullptr, Case.Expected != nullptr) << Case.What;
        if (Tool) {
            EXPECT_STREQ(Tool->Name, Case.Expected) << Case.What;
        }
    }
    // The chosen tool brings its fixed parameter x=1 along.
    const TDorvikEndpointShape Special = Cases[0].Row;
    const TDorvikToolShape* Tool = ToolFor(Special, rmPost);
    ASSERT_EQ(Tool->Fixed.size(), 1u);
    EXPECT_STREQ(Tool->Fixed[0].Name, "x");
    EXPECT_STREQ(Tool->Fixed[0].Value, "1");
    // Unnamed tools are refused while compiling.
    EXPECT_FALSE(Rules::ToolsAreSound({"/x", {rmGet}, arSystem, {}, {}, {}, {}, {{"", {rmGet}}}}));
    // A tool method outside the row's methods (POST on a GET row) and a fixed parameter without a
    // name are refused as well.
    EXPECT_FALSE(Rules::ToolsAreSound({"/x", {rmGet}, arSystem, {}, {}, {}, {}, {{"a", {rmPost}}}}));
    EXPECT_FALSE(Rules::ToolsAreSound({"/x", {rmGet}, arSystem, {}, {}, {}, {}, {{"a", {}, {{""}}}}}));
    EXPECT_TRUE(Rules::ToolsAreSound(Special));
}

// With files opened 55 tools are listed, so the 46 here lack the nine file tools; terminate and
// restart stay closed, and custom needs a handler.
TEST(McpToolList, DefaultAccessOffersTheToolsOfTheOpenAreas) {
    TDorvikAgent Agent;
    const std::vector<std::string> Names = ToolNames(Agent);
    EXPECT_EQ(Names.size(), 46u);
    for (const char* Missing : {"read_file", "copy_file", "terminate", "restart", "custom"})
        EXPECT_EQ(std::count(Names.begin(), Names.end(), Missing), 0) << Missing;
    EXPECT_TRUE(EndsWith(Instructions(Agent), ClosedFilesAndLifecycle)) << Instructions(Agent);
    EXPECT_NE(Instructions(Agent).find("a running Qt application"), std::string::npos);
}

// Read-only mode keeps only tools whose readOnlyHint is true and adds a second closing sentence
// naming the areas that lose their changing tools.
TEST(McpToolList, ReadOnlyRemovesEveryDestructiveTool) {
    TDorvikAgent Agent;
    Agent.SetReadOnly(true);
    const TJson Tools = McpCall(Agent, McpRequest("tools/list")).Json["result"]["tools"];
    ASSERT_FALSE(Tools.empty());
    for (const TJson& Tool : Tools)
        EXPECT_TRUE(Tool["annotations"]["readOnlyHint"].get<bool>()) << Tool["name"];
    EXPECT_TRUE(
        EndsWith(Instructions(Agent),
                 ClosedFilesAndLifecycle +
                     " Information only here, so the tools that would change something are missing: "
                     "operating the user interface (ControlAccess), datasets (DatasetAccess), diagnostics "
                     "(DiagnosticAccess)."))
        << Instructions(Agent);
}

// Opening the file area lists nine more tools, 55 in all, and with no FileRoot the instructions
// warn that every path answers 404.
TEST(McpToolList, FileToolsWithoutAFileRoot) {
    TDorvikAgent Agent;
    Agent.SetFileAccess(acFull);
    const std::vector<std::string> Names = ToolNames(Agent);
    EXPECT_EQ(Names.size(), 55u);
    EXPECT_TRUE(EndsWith(Instructions(Agent),
                         " FileRoot is empty in this installation, so the file tools answer 404 "
                         "for every path."));
}

// A handler adds custom at the end of the list, with a fixed schema where only path is required
// and no annotations; denying CustomAccess removes it and names it in the closing sentence.
TEST(McpToolList, CustomTool) {
    TDorvikAgent Agent;
    Agent.SetOnCustomRequest([](QObject*, const QString&, const QString&, const TDorvikParams&,
                                const QString&, QString&, int&, bool&) {});
    const TJson Tools = McpCall(Agent, McpRequest("tools/list")).Json["result"]["tools"];
    EXPECT_EQ(Tools.back()["name"], "custom");
    EXPECT_EQ(
        Tools.back()["inputSchema"].dump(),
        R"({"type":"object","properties":{"method":{"type":"string","enum":["GET","POST","PUT","DELETE"],"description":"HTTP method, GET when omitted"},"path":{"type":"string","description":"What comes after /custom/, for instance sql"},"params":{"type":"object","additionalProperties":{"type":"string"},"description":"Query parameters, name to value"},"content":{"type":"string","description":"The request body"}},"required":["path"],"additionalProperties":false})");
    EXPECT_FALSE(Tools.back().contains("annotations"));
    Agent.SetCustomAccess(acDenied);
    EXPECT_NE(ToolNames(Agent).back(), "custom");
    EXPECT_TRUE(EndsWith(Instructions(Agent), ", application-specific calls (CustomAccess)."))
        << Instructions(Agent);
}

// An empty string is still a cursor and is refused, since the single page never issues one; a null
// cursor counts as absent and returns all 46 tools.
TEST(McpToolList, CursorIsRefused) {
    TDorvikAgent Agent;
    const TMcpAnswer A = McpCall(Agent, McpRequest("tools/list", {{"cursor", ""}}));
    EXPECT_EQ(
        A.Json["error"]["message"],
        "Invalid params: unknown cursor - tools/list hands out every tool in one page and never issues one.");
    EXPECT_EQ(McpCall(Agent, McpRequest("tools/list", {{"cursor", nullptr}})).Json["result"]["tools"].size(),
              46u);
}

// Schemas are closed with additionalProperties false, except operate_dataset's content, which
// accepts any fields.
TEST(McpToolList, SchemasAndAnnotations) {
    TDorvikAgent Agent;
    Agent.SetFileAccess(acFull);
    std::map<std::string, TJson> ByName;
    const TMcpAnswer Answer = McpCall(Agent, McpRequest("tools/list"));
    for (const TJson& Tool : Answer.Json["result"]["tools"])
        ByName[Tool["name"]] = Tool;
    EXPECT_EQ(ByName["clear_dialogs"]["inputSchema"].dump(),
              R"({"type":"object","properties":{},"additionalProperties":false})");
    EXPECT_EQ(ByName["clear_dialogs"]["annotations"].dump(),
              R"({"readOnlyHint":false,"destructiveHint":true,"idempotentHint":true,"openWorldHint":false})");
    // Read-only tools carry only readOnlyHint and openWorldHint; changing tools such as
    // clear_dialogs also get destructive and idempotent hints.
    EXPECT_EQ(ByName["get_time"]["annotations"].dump(), R"({"readOnlyHint":true,"openWorldHint":false})");
    const TJson& Dataset = ByName["operate_dataset"]["inputSchema"]["properties"];
    EXPECT_EQ(
        Dataset.back().dump(),
        R"({"type":"object","additionalProperties":true,"description":"Field values as a JSON object. Required for op=locate, optional for insert and edit, ignored by the other operations."})");
    const TJson& Screenshot = ByName["get_screenshot"]["inputSchema"];
    // The fixed raw parameter is not offered, and path belongs only to the POST side of the
    // screenshot row.
    EXPECT_FALSE(Screenshot["properties"].contains("raw"));
    EXPECT_FALSE(Screenshot["properties"].contains("path")) << "only POST has path";
    const TJson& Keys = ByName["send_keys"]["inputSchema"]["properties"];
    std::vector<std::string> KeyNames;
    for (auto It = Keys.begin(); It != Keys.end(); ++It)
        KeyNames.push_back(It.key());
    // Properties keep table order, the same order the unknown-argument message lists and the query
    // follows.
    EXPECT_EQ(KeyNames, (std::vector<std::string>{"name", "ref", "text", "key", "keys", "settle"}));
    EXPECT_EQ(ByName["write_file"]["inputSchema"]["required"].dump(), R"(["path","content"])");
    EXPECT_EQ(ByName["set_property"]["annotations"]["idempotentHint"], false);
    EXPECT_EQ(ByName["get_property"]["inputSchema"]["required"].dump(), R"(["name","prop"])");
    EXPECT_EQ(ByName["get_property"]["description"], "Reads a property.");
}
