/*
 * Tests OpenApiDocument, which builds an OpenAPI 3.0.3 document from a TDorvikContext. The
 * endpoint table rows become paths and operations, and the context's access levels, FileRoot, auth
 * mode, protocols and custom handler flag change what appears. Helpers parse the response, list
 * keys in stored order and flatten paths into operations, so the tests compare member order as
 * well as content. An operation that will not succeed in this configuration is marked deprecated
 * and carries one of three notes as its description. The last test checks the written text itself:
 * indentation, CRLF line ends and non-ASCII left unescaped.
 */
#include "Endpoints.h"
#include "OpenApi.h"

#include <gtest/gtest.h>

#include <set>

using namespace Dorvik;

namespace {

// These three notes are the description texts a deprecated operation can carry; the tests look for
// them verbatim.
const char ClosedNote[] = "Closed in this installation - answers 403.";
const char ReadOnlyNote[] = "Set to information only - this call answers 405.";
const char FileRootNote[] = "FileRoot is empty in this installation - this call answers 404.";

// The configuration a freshly dropped agent has.
TDorvikContext DefaultContext() {
    TDorvikContext C;
    // Access holds one level per area, indexed by constants such as arFiles and arCustom. The two
    // acDenied entries are what close the file operations and /terminate and /restart, as
    // DefaultConfigurationClosesFilesAndLifecycle expects.
    C.Access = {acFull, acFull, acFull, acFull, acDenied, acFull, acDenied, acFull};
    C.BaseUrl = QStringLiteral("http://127.0.0.1:8377");
    C.Protocols = prRest | prMcp;
    C.AuthMode = amNone;
    return C;
}

// Every build must answer 200 with UTF-8 JSON. The text goes through Utf8 before parsing, and a
// parse failure throws out of the calling test.
TJson DocumentOf(const TDorvikContext& AContext) {
    const TDorvikResponse R = OpenApiDocument(AContext);
    EXPECT_EQ(R.StatusCode, 200);
    EXPECT_EQ(R.ContentType, QStringLiteral("application/json; charset=utf-8"));
    return TJson::parse(Utf8(R.Text));
}

// The expected key lists in the tests are not sorted, so these comparisons rely on TJson keeping
// members in insertion order.
std::vector<std::string> Keys(const TJson& AObject) {
    std::vector<std::string> Result;
    for (auto It = AObject.begin(); It != AObject.end(); ++It)
        Result.push_back(It.key());
    return Result;
}

// One operation copied out of the document, with its path key and method key kept alongside.
struct TOperation {
    std::string Path;
    std::string Method; // lower case, as in the document
    TJson Value;
};

// Flattens the operations in document order: path by path, then method by method within each path.
std::vector<TOperation> Operations(const TJson& ADoc) {
    std::vector<TOperation> Result;
    for (auto Path = ADoc["paths"].begin(); Path != ADoc["paths"].end(); ++Path)
        for (auto Op = Path.value().begin(); Op != Path.value().end(); ++Op)
            Result.push_back({Path.key(), Op.key(), Op.value()});
    return Result;
}

// The operationIds of the operations that carry ANote.
std::set<std::string> NotedOperations(const TJson& ADoc, const char* ANote) {
    // Besides collecting, this asserts for every operation that deprecated and description occur
    // together. An operation marked without a note, or noted without the mark, therefore fails
    // whichever note is asked for.
    std::set<std::string> Result;
    for (const TOperation& Op : Operations(ADoc)) {
        // value() with a default treats a missing "deprecated" as false.
        const bool Deprecated = Op.Value.value("deprecated", false);
        EXPECT_EQ(Deprecated, Op.Value.contains("description")) << Op.Path << " " << Op.Method;
        if (Deprecated && Op.Value["description"] == ANote)
            Result.insert(Op.Value["operationId"].get<std::string>());
    }
    return Result;
}

// Collects every deprecated operation, whichever note it carries.
std::set<std::string> DeprecatedOperations(const TJson& ADoc) {
    std::set<std::string> Result;
    for (const TOperation& Op : Operations(ADoc))
        if (Op.Value.value("deprecated", false))
            Result.insert(Op.Value["operationId"].get<std::string>());
    return Result;
}

// The nine operationIds of the file area. They are expected both when the area is denied and when
// FileRoot is blank.
const std::set<std::string> FileOperations = {"get_file",         "put_file",      "post_file",
                                              "delete_file",      "get_directory", "post_directory",
                                              "delete_directory", "post_rename",   "post_copy"};

// at() throws on a missing "parameters" or "name", so the test fails visibly instead of reading a
// null.
std::vector<std::string> ParameterNames(const TJson& AOperation) {
    std::vector<std::string> Result;
    for (const TJson& P : AOperation.at("parameters"))
        Result.push_back(P.at("name").get<std::string>());
    return Result;
}

} // namespace

// Without authentication the top level has exactly these five members in this order. The MCP
// sentence and its /mcp URL appear because Protocols includes prMcp.
TEST(OpenApiDocument, TopLevelMembers) {
    TJson Doc = DocumentOf(DefaultContext());
    EXPECT_EQ(Keys(Doc), (std::vector<std::string>{"openapi", "info", "servers", "components", "paths"}));
    EXPECT_EQ(Doc["openapi"], "3.0.3");
    EXPECT_EQ(
        JsonText(Doc["info"]),
        R"({"title":"DorvikAgent","version":"3.0","description":"Remote control and inspection for a running )"
        R"(Qt application. This description is generated from the running state and applies to exactly this )"
        R"(installation: openapi_tests. A tool for testing and diagnostics, not for production use. The same )"
        R"(interface speaks the Model Context Protocol at http://127.0.0.1:8377/mcp, where the operations )"
        R"(below are tools."})");
    EXPECT_EQ(JsonText(Doc["servers"]),
              R"([{"url":"http://127.0.0.1:8377","description":"This application"}])");
    EXPECT_EQ(Keys(Doc["components"]), std::vector<std::string>{"schemas"});
    TJson& Schemas = Doc["components"]["schemas"];
    // Answer is the envelope, with only ok required. FieldValues is the free-form object that
    // /dataset bodies reference by $ref.
    EXPECT_EQ(Keys(Schemas), (std::vector<std::string>{"Answer", "FieldValues", "BatchSteps"}));
    EXPECT_EQ(Keys(Schemas["Answer"]["properties"]),
              (std::vector<std::string>{"ok", "data", "error", "exceptionClass", "exceptionMessage"}));
    EXPECT_EQ(JsonText(Schemas["Answer"]["required"]), R"(["ok"])");
    EXPECT_EQ(JsonText(Schemas["FieldValues"]),
              R"({"type":"object","description":"Field names to values. Which fields exist is the dataset's )"
              R"(business - /dataset lists them.","additionalProperties":true})");
}

// With prRest alone, the description ends after the sentence about production use.
TEST(OpenApiDocument, WithoutMcpTheDescriptionEndsEarlier) {
    TDorvikContext C = DefaultContext();
    C.Protocols = prRest;
    const std::string Text = DocumentOf(C)["info"]["description"];
    const std::string Tail =
        "installation: openapi_tests. A tool for testing and diagnostics, not for production use.";
    ASSERT_GE(Text.size(), Tail.size());
    EXPECT_EQ(Text.substr(Text.size() - Tail.size()), Tail);
}

// Paths keep the table's order. The count of 43 pins the table size, so a new row also changes the
// operation count in ResponsesPerOperation. A custom handler appends /custom/{path} after the
// table paths.
TEST(OpenApiDocument, PathsFollowTheTable) {
    TDorvikContext C = DefaultContext();
    std::vector<std::string> Expected;
    for (const TDorvikEndpointDoc& Row : EndpointTable())
        Expected.push_back(Utf8(Row.Path));
    ASSERT_EQ(Expected.size(), 43u);
    EXPECT_EQ(Keys(DocumentOf(C)["paths"]), Expected);

    C.HasCustomHandler = true;
    Expected.push_back("/custom/{path}");
    EXPECT_EQ(Keys(DocumentOf(C)["paths"]), Expected);
}

// Method keys are lower case, in the order of the row's Methods. The operationId joins the method
// and the path with underscores, so "/openapi.json" gives get_openapi_json. The area name appears
// both as the only tag and as x-vcl-area.
TEST(OpenApiDocument, MethodsOperationIdsAndTags) {
    TJson Paths = DocumentOf(DefaultContext())["paths"];
    EXPECT_EQ(Keys(Paths["/file"]), (std::vector<std::string>{"get", "put", "post", "delete"}));
    EXPECT_EQ(Paths["/openapi.json"]["get"]["operationId"], "get_openapi_json");
    EXPECT_EQ(Paths["/file"]["delete"]["operationId"], "delete_file");
    EXPECT_EQ(JsonText(Paths["/dataset"]["post"]["tags"]), R"(["arDataset"])");
    EXPECT_EQ(Paths["/dataset"]["post"]["x-vcl-area"], "arDataset");
    EXPECT_EQ(Paths["/resume"]["post"]["x-vcl-area"], "arControl");
    EXPECT_EQ(Paths["/screenshot"]["post"]["summary"], "Writes the picture of a form or element as PNG to a "
                                                       "file below FileRoot (path=) instead of answering "
                                                       "with it.");
}

// The two sets are equal, so every deprecated operation here carries the closed note. x-vcl-access
// still reports acDenied on the closed ones.
TEST(OpenApiDocument, DefaultConfigurationClosesFilesAndLifecycle) {
    TJson Doc = DocumentOf(DefaultContext());
    std::set<std::string> Expected = FileOperations;
    Expected.insert({"post_terminate", "post_restart"});
    EXPECT_EQ(DeprecatedOperations(Doc), Expected);
    EXPECT_EQ(NotedOperations(Doc, ClosedNote), Expected);
    EXPECT_EQ(Doc["paths"]["/terminate"]["post"]["x-vcl-access"], "acDenied");
    EXPECT_EQ(Doc["paths"]["/nop"]["get"]["x-vcl-access"], "acFull");
}

// amNone adds nothing. amBasic and amToken add securitySchemes after schemas and a top-level
// security member between components and paths, each requiring its single scheme with an empty
// scope list.
TEST(OpenApiDocument, SecurityByAuthMode) {
    struct TCase {
        TDorvikAuthMode Mode;
        std::vector<std::string> TopLevel;
        const char* Schemes; // compact text of securitySchemes; null when absent
        const char* Security;
    };
    const TCase Cases[] = {
        {amNone, {"openapi", "info", "servers", "components", "paths"}, nullptr, nullptr},
        {amBasic,
         {"openapi", "info", "servers", "components", "security", "paths"},
         R"({"basic":{"type":"http","scheme":"basic"}})",
         R"([{"basic":[]}])"},
        {amToken,
         {"openapi", "info", "servers", "components", "security", "paths"},
         R"({"bearer":{"type":"http","scheme":"bearer","description":"Shared secret. Alternatively as the token )"
         R"(parameter."}})",
         R"([{"bearer":[]}])"},
    };
    // Each case starts from the default context, so only AuthMode differs between them.
    for (const TCase& Case : Cases) {
        TDorvikContext C = DefaultContext();
        C.AuthMode = Case.Mode;
        TJson Doc = DocumentOf(C);
        EXPECT_EQ(Keys(Doc), Case.TopLevel) << Case.Mode;
        if (Case.Schemes) {
            EXPECT_EQ(Keys(Doc["components"]), (std::vector<std::string>{"schemas", "securitySchemes"}));
            EXPECT_EQ(JsonText(Doc["components"]["securitySchemes"]), Case.Schemes);
            EXPECT_EQ(JsonText(Doc["security"]), Case.Security);
        } else {
            EXPECT_FALSE(Doc["components"].contains("securitySchemes"));
        }
    }
}

// Read-only access marks only the operations that change something, such as POST /property, and
// leaves GET /property unmarked while still reporting acReadOnly. The members deprecated and
// description sit between x-vcl-access and responses.
TEST(OpenApiDocument, ReadOnlyMarksChangingOperations) {
    TDorvikContext C = DefaultContext();
    C.Access = {acFull, acReadOnly, acReadOnly, acReadOnly, acDenied, acReadOnly, acDenied, acReadOnly};
    TJson Doc = DocumentOf(C);
    const TJson& Set = Doc["paths"]["/property"]["post"];
    EXPECT_EQ(Keys(Set), (std::vector<std::string>{"summary", "operationId", "tags", "parameters",
                                                   "requestBody", "x-vcl-area", "x-vcl-access", "deprecated",
                                                   "description", "responses"}));
    EXPECT_EQ(Set["deprecated"], true);
    EXPECT_EQ(Set["description"], ReadOnlyNote);
    EXPECT_EQ(Set["x-vcl-access"], "acReadOnly");
    const TJson& Get = Doc["paths"]["/property"]["get"];
    EXPECT_FALSE(Get.contains("deprecated"));
    EXPECT_FALSE(Get.contains("description"));
    EXPECT_EQ(Get["x-vcl-access"], "acReadOnly");
    // Closed areas keep the closing note; the others are marked where they change something.
    EXPECT_EQ(NotedOperations(Doc, ReadOnlyNote),
              (std::set<std::string>{"post_screenshot", "post_property", "delete_property", "post_focus",
                                     "post_action", "post_click", "post_key", "post_window", "post_mouse",
                                     "post_dialogs", "delete_dialogs", "post_dataset", "delete_exceptions",
                                     "post_resume", "post_item", "post_invoke", "post_menu"}));
}

// A FileRoot of only blanks counts as empty. With the file area open, each file operation gets the
// FileRoot note while x-vcl-access stays acFull. Once a root is set, only /terminate and /restart
// stay deprecated.
TEST(OpenApiDocument, EmptyFileRootMarksEveryFileOperation) {
    TDorvikContext C = DefaultContext();
    C.Access[arFiles] = acFull;
    C.FileRoot = QStringLiteral(" \t");
    TJson Doc = DocumentOf(C);
    EXPECT_EQ(NotedOperations(Doc, FileRootNote), FileOperations);
    EXPECT_EQ(Doc["paths"]["/file"]["get"]["x-vcl-access"], "acFull");

    C.FileRoot = QStringLiteral("/srv/released/");
    EXPECT_EQ(DeprecatedOperations(DocumentOf(C)), (std::set<std::string>{"post_terminate", "post_restart"}));
}

// Every operation except /openapi.json lists the same error statuses, and responses is always its
// last member. /openapi.json answers only 200 with an object schema. GET /screenshot and GET
// /property add image/png, and GET /file adds application/octet-stream, each as a binary string.
TEST(OpenApiDocument, ResponsesPerOperation) {
    const std::vector<std::string> WithoutAccepted = {"200", "400", "401", "403", "404", "405", "408",
                                                      "409", "411", "413", "422", "500", "503"};
    std::vector<std::string> WithAccepted = WithoutAccepted;
    // Inserting at begin() + 1 puts 202 right after 200, as the non-GET operations list it.
    WithAccepted.insert(WithAccepted.begin() + 1, "202");
    TDorvikContext C = DefaultContext();
    C.HasCustomHandler = true;
    int Count = 0;
    for (const TOperation& Op : Operations(DocumentOf(C))) {
        ++Count;
        const std::string Where = Op.Method + " " + Op.Path;
        TJson Responses = Op.Value.at("responses");
        EXPECT_EQ(Keys(Op.Value).back(), "responses") << Where;
        if (Op.Path == "/openapi.json") {
            EXPECT_EQ(JsonText(Responses),
                      R"({"200":{"description":"The OpenAPI document of this installation.",)"
                      R"("content":{"application/json":{"schema":{"type":"object"}}}}})");
            continue;
        }
        EXPECT_EQ(Keys(Responses), Op.Method == "get" ? WithoutAccepted : WithAccepted) << Where;
        std::vector<std::string> Media = {"application/json"};
        std::string Done = "Done.";
        if (Where == "get /screenshot" || Where == "get /property") {
            Media.push_back("image/png");
            Done = "Done. With raw=1 the PNG itself instead of the envelope.";
        } else if (Where == "get /file") {
            Media.push_back("application/octet-stream");
            Done = "Done. With raw=1 the bytes themselves instead of the envelope.";
        }
        EXPECT_EQ(Responses["200"]["description"], Done) << Where;
        EXPECT_EQ(Keys(Responses["200"]["content"]), Media) << Where;
        if (Media.size() == 2) {
            EXPECT_EQ(JsonText(Responses["200"]["content"][Media[1]]),
                      R"({"schema":{"type":"string","format":"binary"}})");
        }
        EXPECT_EQ(JsonText(Responses["409"]),
                  R"({"description":"Not possible in the present state - a disabled action, say.","content":)"
                  R"({"application/json":{"schema":{"$ref":"#/components/schemas/Answer"}}}})")
            << Where;
    }
    // The table yields 60 operations; the custom handler adds get, post, put and delete.
    EXPECT_EQ(Count, 60 + 4) << "every method of the table, then the custom ones";
}

// The document adds a ref parameter after name, which the table row of /property does not list for
// either method. An operation without parameters or body, such as GET /nop, has no member for them
// at all.
TEST(OpenApiDocument, ParametersAndBodies) {
    TJson Paths = DocumentOf(DefaultContext())["paths"];
    EXPECT_EQ(ParameterNames(Paths["/property"]["get"]),
              (std::vector<std::string>{"name", "ref", "prop", "sub", "max", "skip", "raw"}));
    EXPECT_FALSE(Paths["/property"]["get"].contains("requestBody"));
    const TJson& Set = Paths["/property"]["post"];
    EXPECT_EQ(ParameterNames(Set), (std::vector<std::string>{"name", "ref", "prop", "sub", "value"}));
    EXPECT_EQ(JsonText(Set["parameters"][0]),
              R"({"name":"name","in":"query","required":true,"description":"Name or path of the component",)"
              R"("schema":{"type":"string"}})");
    EXPECT_EQ(Set["requestBody"]["required"], false);
    EXPECT_EQ(Keys(Set["requestBody"]["content"]), std::vector<std::string>{"text/plain"});
    EXPECT_EQ(JsonText(Set["requestBody"]["content"]["text/plain"]), R"({"schema":{"type":"string"}})");

    EXPECT_EQ(JsonText(Paths["/dataset"]["post"]["requestBody"]["content"]),
              R"({"application/json":{"schema":{"$ref":"#/components/schemas/FieldValues"}}})");

    const TJson& Nop = Paths["/nop"]["get"];
    EXPECT_EQ(Keys(Nop), (std::vector<std::string>{"summary", "operationId", "tags", "x-vcl-area",
                                                   "x-vcl-access", "responses"}));
}

TEST(OpenApiDocument, CustomOperations) {
    TDorvikContext C = DefaultContext();
    C.HasCustomHandler = true;
    C.Access[arCustom] = acReadOnly;
    TJson Custom = DocumentOf(C)["paths"]["/custom/{path}"];
    EXPECT_EQ(Keys(Custom), (std::vector<std::string>{"get", "post", "put", "delete"}));
    for (auto It = Custom.begin(); It != Custom.end(); ++It) {
        const TJson& Op = It.value();
        const bool WithBody = It.key() == "post" || It.key() == "put";
        std::vector<std::string> Members = {"summary", "operationId", "tags", "parameters"};
        if (WithBody)
            Members.push_back("requestBody");
        Members.insert(Members.end(), {"x-vcl-area", "x-vcl-access", "responses"});
        EXPECT_EQ(Keys(Op), Members) << It.key();
        EXPECT_EQ(Op["operationId"], It.key() + "_custom");
        EXPECT_EQ(JsonText(Op["tags"]), R"(["arCustom"])");
        EXPECT_EQ(Op["x-vcl-area"], "arCustom");
        EXPECT_EQ(Op["x-vcl-access"], "acReadOnly");
        EXPECT_EQ(Op["summary"],
                  "Application-specific call. What exists here only the application knows - the "
                  "component merely passes the path on.");
        EXPECT_EQ(
            JsonText(Op["parameters"]),
            R"([{"name":"path","in":"path","required":true,"description":"What comes after /custom/. What )"
            R"(it means only the application knows.","schema":{"type":"string"}}])");
        if (WithBody) {
            EXPECT_EQ(
                JsonText(Op["requestBody"]),
                R"({"description":"Handed on to the application unchanged. What it has to be is the )"
                R"(application's business.","required":false,"content":{"*/*":{"schema":{"type":"string"}}}})");
        }
    }

    C.Access[arCustom] = acDenied;
    Custom = DocumentOf(C)["paths"]["/custom/{path}"];
    for (auto It = Custom.begin(); It != Custom.end(); ++It) {
        EXPECT_EQ(It.value()["deprecated"], true) << It.key();
        EXPECT_EQ(It.value()["description"], ClosedNote) << It.key();
        EXPECT_EQ(It.value()["x-vcl-access"], "acDenied") << It.key();
    }
}

TEST(OpenApiDocument, WrittenIndentedWithCrLfAndUnescapedText) {
    TDorvikContext C = DefaultContext();
    C.BaseUrl = QStringLiteral("http://h\u00E4st:8377");
    const QString Text = OpenApiDocument(C).Text;
    EXPECT_TRUE(
        Text.startsWith(QStringLiteral("{\r\n  \"openapi\": \"3.0.3\",\r\n  \"info\": {\r\n    \"title\": "
                                       "\"DorvikAgent\",\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("\"url\": \"http://h\u00E4st:8377\"")));
    EXPECT_FALSE(Text.contains(QStringLiteral("\"security\"")));
    EXPECT_TRUE(Text.endsWith(QStringLiteral("\r\n}")));
    // Equal counts mean every line break is CRLF, with no bare LF.
    EXPECT_EQ(Text.count(u'\n'), Text.count(QStringLiteral("\r\n")));
}
