/*
 * Generates the OpenAPI 3.0.3 document for this running installation, which OpenApiDocument
 * serves. Document walks the endpoint table and makes one path item per row with one operation per
 * method. It adds a /custom/{path} item when a custom handler exists and sets the security scheme
 * from the context's authentication mode. Access is read from the context on each build.
 * Operations the installation would refuse stay listed, but are marked deprecated with a note
 * saying how they answer. Every operation draws its responses from the shared table in Responses.
 */
#include "OpenApi.h"

#include "OpenApiParts.h"
#include "PrettyJson.h"

#include <QMetaEnum>

namespace Dorvik {

namespace {

// Kept as JSON text and parsed into components/schemas by Document on each build. Answer is the
// envelope that nearly every response refers to.
const char AnswerSchema[] =
    R"({"type":"object","properties":{"ok":{"type":"boolean","description":"Whether the call succeeded."},)"
    R"("data":{"type":"object","description":"The result. Which properties it has depends on the endpoint."},)"
    R"("error":{"type":"string","description":"Only when ok is false."},)"
    R"("exceptionClass":{"type":"string","description":"Class of the exception, kept apart from the text - so a )"
    R"(caller can test for it without searching through prose."},"exceptionMessage":{"type":"string"}},)"
    R"("required":["ok"]})";
const char FieldValuesSchema[] =
    R"({"type":"object","description":"Field names to values. Which fields exist is the dataset's business - )"
    R"(/dataset lists them.","additionalProperties":true})";
const char BatchStepsSchema[] =
    R"({"type":"array","maxItems":100,"description":"Requests run in order, each as a request of its own.",)"
    R"("items":{"type":"object","required":["path"],"properties":{"method":{"type":"string","description":)"
    R"("GET when omitted"},"path":{"type":"string","description":"As a request gives it, for instance /click"},)"
    R"("params":{"type":"object","additionalProperties":true,"description":"Query parameters, name to value"},)"
    R"("body":{"description":"The request body: a text, or JSON sent as its text"},"waitMs":{"type":"integer",)"
    R"("minimum":0,"maximum":60000,"description":"Milliseconds to pause before the step"}}}})";
const char BearerScheme[] =
    R"({"type":"http","scheme":"bearer","description":"Shared secret. Alternatively as the token parameter."})";
const char BasicScheme[] = R"({"type":"http","scheme":"basic"})";

// Shared by Operation and CustomOperation for a denied area.
const char ClosedNote[] = "Closed in this installation - answers 403.";
// The verbs the /custom/{path} item always lists, whether the area is closed or not.
constexpr TDorvikMethods CustomMethods = {rmGet, rmPost, rmPut, rmDelete};

struct TResponseText {
    const char* Code;
    const char* Text;
};

// "202" is left out for GET; "200" has its special cases.
const TResponseText ResponseTexts[] = {
    {"200", "Done."},
    {"202", "Accepted and still running - the answer says nothing about the outcome."},
    {"400", "A parameter is missing or unusable."},
    {"401", "Not authenticated."},
    {"403",
     "Refused: the area is closed in this installation, a path lies outside FileRoot or goes through a "
     "link, a property is not readable - or the request came with an Origin or a Host this interface does "
     "not answer to."},
    {"404", "Not found."},
    {"405", "Wrong method, or information only and this call would change something. The Allow header names "
            "what is left."},
    {"408", "The condition did not come true in time."},
    {"409", "Not possible in the present state - a disabled action, say."},
    {"411", "A body without Content-Length (chunked)."},
    {"413", "The content is larger than MaxFileBytes, or the body larger than any request here can use."},
    {"422", "A file that is not valid in the encoding asked for."},
    {"500", "Exception in the application."},
    {"503", "The server is stopping - a wait gave up rather than hold it up."},
};

// The tag is the enumerator's own name taken from Qt's meta-enum, so TDorvikArea must be
// registered with the meta-object system.
std::string AreaName(TDorvikArea AArea) {
    return QMetaEnum::fromType<TDorvikArea>().valueToKey(AArea);
}

std::string AccessName(TDorvikAccess AAccess) {
    return QMetaEnum::fromType<TDorvikAccess>().valueToKey(AAccess);
}

// The system area counts as full access, so its operations never get a closed or read-only note.
TDorvikAccess AccessOf(const TDorvikContext& AContext, TDorvikArea AArea) {
    return AArea == arSystem ? acFull : AContext.EffectiveAccess(AArea);
}

TJson AnswerObject(const char* AText) {
    TJson Result = TJson::object();
    Result["description"] = AText;
    Result["content"] = {{"application/json", {{"schema", {{"$ref", "#/components/schemas/Answer"}}}}}};
    return Result;
}

TJson BinarySchema() {
    return {{"schema", {{"type", "string"}, {"format", "binary"}}}};
}

// /openapi.json gets just a 200 with a plain object schema. Every other path gets the whole table,
// minus 202 for GET. GET on /screenshot, /property and /file also offers a raw content type in
// 200, beside the JSON envelope.
TJson Responses(TDorvikMethod AMethod, const QString& APath) {
    TJson Result = TJson::object();
    if (SameText(APath, u"/openapi.json")) {
        Result["200"] = {{"description", "The OpenAPI document of this installation."},
                         {"content", {{"application/json", {{"schema", {{"type", "object"}}}}}}}};
        return Result;
    }
    const bool IsGet = AMethod == rmGet;
    for (const TResponseText& Response : ResponseTexts) {
        if (IsGet && std::string_view(Response.Code) == "202")
            continue;
        Result[Response.Code] = AnswerObject(Response.Text);
    }
    TJson& Done = Result["200"];
    if (IsGet && (SameText(APath, u"/screenshot") || SameText(APath, u"/property"))) {
        Done["description"] = "Done. With raw=1 the PNG itself instead of the envelope.";
        Done["content"]["image/png"] = BinarySchema();
    } else if (IsGet && SameText(APath, u"/file")) {
        Done["description"] = "Done. With raw=1 the bytes themselves instead of the envelope.";
        Done["content"]["application/octet-stream"] = BinarySchema();
    }
    return Result;
}

// The first note that applies, or none.
const char* NoteFor(const TDorvikContext& AContext, const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    // Order decides which note wins: closed, then read-only, then empty FileRoot. For example, a
    // changing POST in a read-only files area with an empty FileRoot gets only the 405 note.
    const TDorvikAccess Access = AccessOf(AContext, ARow.Area);
    if (ARow.Area != arSystem && Access == acDenied)
        return ClosedNote;
    if (Access == acReadOnly && Changes(ARow, AMethod))
        return "Set to information only - this call answers 405.";
    if (ARow.Area == arFiles && TrimText(AContext.FileRoot).isEmpty())
        return "FileRoot is empty in this installation - this call answers 404.";
    return nullptr;
}

// The note is the only description an operation gets, and any note marks the operation deprecated.
void AddNote(TJson& AOperation, const char* ANote) {
    if (!ANote)
        return;
    AOperation["deprecated"] = true;
    AOperation["description"] = ANote;
}

// The method as an operation's key in a path item, "get".
std::string MethodKey(TDorvikMethod AMethod) {
    return Utf8(MethodText(AMethod).toLower());
}

// Lowercases the method, appends the path, and turns '/' and '.' into '_'. For example, GET
// /openapi.json becomes get_openapi_json.
std::string OperationId(TDorvikMethod AMethod, const QString& APath) {
    QString Id = MethodText(AMethod).toLower() + APath;
    Id.replace(u'/', u'_').replace(u'.', u'_');
    return Utf8(Id);
}

// The area's enum name serves as the tag and as x-vcl-area. parameters is left out when the method
// has none.
TJson Operation(const TDorvikContext& AContext, const TDorvikEndpointShape& ARow, TDorvikMethod AMethod) {
    const std::string Area = AreaName(ARow.Area);
    const QString Path = QString::fromLatin1(ARow.Path);
    TJson Result = TJson::object();
    Result["summary"] = Utf8(SummaryFor(ARow, AMethod));
    Result["operationId"] = OperationId(AMethod, Path);
    Result["tags"] = TJson::array({Area});
    const QList<TDorvikParam> Params = ParamsFor(ARow, AMethod);
    if (!Params.isEmpty())
        Result["parameters"] = ParametersJson(Params);
    if (const TDorvikBody* Body = BodyFor(ARow, AMethod))
        Result["requestBody"] = RequestBodyJson(*Body);
    Result["x-vcl-area"] = Area;
    Result["x-vcl-access"] = AccessName(AccessOf(AContext, ARow.Area));
    AddNote(Result, NoteFor(AContext, ARow, AMethod));
    Result["responses"] = Responses(AMethod, Path);
    return Result;
}

// Only POST and PUT get a body, and it accepts any media type. Only a denied area gets a note, so
// a read-only custom area is listed without one.
TJson CustomOperation(const TDorvikContext& AContext, TDorvikMethod AMethod) {
    const TDorvikAccess Access = AContext.EffectiveAccess(arCustom);
    TJson Result = TJson::object();
    Result["summary"] =
        "Application-specific call. What exists here only the application knows - the component "
        "merely passes the path on.";
    Result["operationId"] = MethodKey(AMethod) + "_custom";
    Result["tags"] = TJson::array({"arCustom"});
    TJson Path = TJson::object();
    Path["name"] = "path";
    Path["in"] = "path";
    Path["required"] = true;
    Path["description"] = "What comes after /custom/. What it means only the application knows.";
    Path["schema"] = {{"type", "string"}};
    Result["parameters"] = TJson::array({Path});
    if (AMethod == rmPost || AMethod == rmPut) {
        TJson Body = TJson::object();
        Body["description"] =
            "Handed on to the application unchanged. What it has to be is the application's "
            "business.";
        Body["required"] = false;
        Body["content"] = {{"*/*", {{"schema", {{"type", "string"}}}}}};
        Result["requestBody"] = Body;
    }
    Result["x-vcl-area"] = "arCustom";
    Result["x-vcl-access"] = AccessName(Access);
    AddNote(Result, Access == acDenied ? ClosedNote : nullptr);
    Result["responses"] = Responses(AMethod, QStringLiteral("/custom/"));
    return Result;
}

// The MCP endpoint is mentioned only when the prMcp protocol flag is set, as BaseUrl followed by
// /mcp.
std::string Description(const TDorvikContext& AContext) {
    QString Text =
        QStringLiteral("Remote control and inspection for a running Qt application. This description is "
                       "generated from the running state and applies to exactly this installation: ") +
        ProgramFileName() + QStringLiteral(". A tool for testing and diagnostics, not for production use.");
    if (AContext.Protocols.testFlag(prMcp))
        Text += QStringLiteral(" The same interface speaks the Model Context Protocol at ") +
                AContext.BaseUrl + QStringLiteral("/mcp, where the operations below are tools.");
    return Utf8(Text);
}

TJson PathItem(const TDorvikContext& AContext, const TDorvikEndpointShape& ARow) {
    TJson Result = TJson::object();
    for (const TDorvikMethod Method : ARow.Methods)
        Result[MethodKey(Method)] = Operation(AContext, ARow, Method);
    return Result;
}

// A security requirement is set only for token or basic authentication. Any other mode yields no
// securitySchemes and no security entry.
TJson Document(const TDorvikContext& AContext) {
    TJson Doc = TJson::object();
    Doc["openapi"] = "3.0.3";
    Doc["info"] = {{"title", "DorvikAgent"}, {"version", "3.0"}, {"description", Description(AContext)}};
    Doc["servers"] = TJson::array({{{"url", Utf8(AContext.BaseUrl)}, {"description", "This application"}}});

    TJson Components = TJson::object();
    Components["schemas"] = {{"Answer", TJson::parse(AnswerSchema)},
                             {"FieldValues", TJson::parse(FieldValuesSchema)},
                             {"BatchSteps", TJson::parse(BatchStepsSchema)}};
    const char* Scheme = nullptr;
    if (AContext.AuthMode == amToken) {
        Scheme = "bearer";
        Components["securitySchemes"] = {{Scheme, TJson::parse(BearerScheme)}};
    } else if (AContext.AuthMode == amBasic) {
        Scheme = "basic";
        Components["securitySchemes"] = {{Scheme, TJson::parse(BasicScheme)}};
    }
    Doc["components"] = Components;
    if (Scheme)
        Doc["security"] = TJson::array({{{Scheme, TJson::array()}}});

    TJson Paths = TJson::object();
    for (const TDorvikEndpointShape& Row : EndpointShapes())
        Paths[Row.Path] = PathItem(AContext, Row);
    // The custom item is added only when a handler exists, and it always holds all four methods.
    if (AContext.HasCustomHandler) {
        TJson Custom = TJson::object();
        for (const TDorvikMethod Method : CustomMethods)
            Custom[MethodKey(Method)] = CustomOperation(AContext, Method);
        Paths["/custom/{path}"] = Custom;
    }
    Doc["paths"] = Paths;
    return Doc;
}

} // namespace

// The document is pretty-printed, converted from UTF-8 into a QString, and sent with status 200.
TDorvikResponse OpenApiDocument(const TDorvikContext& AContext) {
    return TDorvikResponse::Json(FromUtf8(PrettyJsonText(Document(AContext))), 200);
}

} // namespace Dorvik
