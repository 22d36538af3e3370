/*
 * Builds the MCP tool catalogue from the endpoint shape table, and the answers to initialize,
 * discovery and tools/list. BuildToolTable visits each endpoint row and each of its methods, and
 * keeps the pairs for which ToolFor yields a tool shape. FindTool, McpInstructions and
 * ToolsListResult each rebuild that table on every call, so nothing is cached between messages.
 * ToolIsOffered filters by the context's effective access per area. The same filter decides both
 * which tools are listed and which areas the instructions report as closed or information only.
 * Input schemas and annotations come from each row's parameters, its body and whether the method
 * changes state.
 */
#include "McpTools.h"

#include "McpServer.h"

namespace Dorvik {

namespace {

// Gives the wording for an area in the instructions. arSystem gets an empty string: system tools
// are always offered, so that area never reaches the closed or read-only lists.
QString AreaDisplayName(TDorvikArea AArea) {
    switch (AArea) {
    case arInspect:
        return QStringLiteral("inspection (InspectAccess)");
    case arControl:
        return QStringLiteral("operating the user interface (ControlAccess)");
    case arDataset:
        return QStringLiteral("datasets (DatasetAccess)");
    case arFiles:
        return QStringLiteral("files (FileAccess)");
    case arDiagnostic:
        return QStringLiteral("diagnostics (DiagnosticAccess)");
    case arLifecycle:
        return QStringLiteral("terminating and restarting (LifecycleAccess)");
    case arCustom:
        return QStringLiteral("application-specific calls (CustomAccess)");
    case arSystem:
        break;
    }
    return {};
}

// Only the tools capability is announced, as an empty object. Both the initialize and the
// discovery answers use it.
TJson Capabilities() {
    TJson Result = TJson::object();
    Result["tools"] = TJson::object();
    return Result;
}

// A JSON Schema property made of a type and a description. The description is converted to UTF-8.
TJson TypedProperty(const std::string& AType, const QString& ADescription) {
    TJson Property = TJson::object();
    Property["type"] = AType;
    Property["description"] = Utf8(ADescription);
    return Property;
}

} // namespace

// Rows and their methods are visited in table order, so the order of tools/list follows the
// endpoint table. A method for which ToolFor gives no shape becomes no tool.
QList<TDorvikMcpTool> BuildToolTable() {
    QList<TDorvikMcpTool> Tools;
    for (const TDorvikEndpointShape& Row : EndpointShapes())
        for (const TDorvikMethod Method : Row.Methods)
            if (const TDorvikToolShape* Tool = ToolFor(Row, Method))
                Tools.append({QString::fromLatin1(Tool->Name), &Row, Method, Tool});
    return Tools;
}

// Searches a freshly built table in order. The first tool whose name matches exactly, case
// included, is returned.
std::optional<TDorvikMcpTool> FindTool(const QString& AName) {
    for (const TDorvikMcpTool& Tool : BuildToolTable())
        if (Tool.Name == AName)
            return Tool;
    return std::nullopt;
}

// System-area tools are offered whatever the access. Otherwise, full access offers every method,
// read-only offers only methods that Changes reports as not changing, and denied offers none. Any
// other access value also ends in false.
bool ToolIsOffered(const TDorvikContext& AContext, const TDorvikMcpTool& ATool) {
    if (ATool.Row->Area == arSystem)
        return true;
    switch (AContext.EffectiveAccess(ATool.Row->Area)) {
    case acFull:
        return true;
    case acReadOnly:
        return !Changes(*ATool.Row, ATool.Method);
    case acDenied:
        break;
    }
    return false;
}

// The JSON Schema for a tool's arguments. Parameters that the tool shape fixes are matched by
// name, ignoring case, and left out. Because additionalProperties is false, a caller cannot pass
// them.
TJson ToolInputSchema(const TDorvikMcpTool& ATool) {
    const auto IsFixed = [&](const char* AName) {
        for (const TDorvikFixedArg& Arg : ATool.Shape->Fixed)
            if (qstricmp(Arg.Name, AName) == 0)
                return true;
        return false;
    };
    TJson Properties = TJson::object();
    TJson Required = TJson::array();
    // Required parameters join the required list in table order. For example, a required name and
    // an optional max yield required ["name"].
    for (const TDorvikParam& Param : ParamsFor(*ATool.Row, ATool.Method)) {
        if (IsFixed(Param.Name))
            continue;
        Properties[Param.Name] =
            TypedProperty(ParamTypeName(Param.Type), QString::fromUtf8(Param.Description));
        if (Param.Required())
            Required.push_back(Param.Name);
    }
    // A body becomes the extra property content: an open object for JSON content, and a string for
    // every other content type.
    if (const TDorvikBody* Body = BodyFor(*ATool.Row, ATool.Method)) {
        TJson Content = TJson::object();
        if (Body->Content == ctJson) {
            Content["type"] = "object";
            Content["additionalProperties"] = true;
        } else {
            Content["type"] = "string";
        }
        Content["description"] = Body->Description;
        Properties["content"] = std::move(Content);
        if (Body->Required)
            Required.push_back("content");
    }
    TJson Schema = TJson::object();
    Schema["type"] = "object";
    Schema["properties"] = std::move(Properties);
    // required is left out rather than sent as an empty array.
    if (!Required.empty())
        Schema["required"] = std::move(Required);
    Schema["additionalProperties"] = false;
    return Schema;
}

// readOnlyHint is the inverse of Changes. Only changing tools get destructiveHint and
// idempotentHint, and the latter is true just for PUT and DELETE, so a changing POST is marked not
// idempotent. openWorldHint is false for every tool.
TJson ToolDescription(const TDorvikMcpTool& ATool) {
    const bool Changing = Changes(*ATool.Row, ATool.Method);
    TJson Annotations = TJson::object();
    Annotations["readOnlyHint"] = !Changing;
    if (Changing) {
        Annotations["destructiveHint"] = true;
        Annotations["idempotentHint"] = ATool.Method == rmPut || ATool.Method == rmDelete;
    }
    Annotations["openWorldHint"] = false;
    TJson Tool = TJson::object();
    Tool["name"] = Utf8(ATool.Name);
    Tool["description"] = Utf8(SummaryFor(*ATool.Row, ATool.Method));
    Tool["inputSchema"] = ToolInputSchema(ATool);
    Tool["annotations"] = std::move(Annotations);
    return Tool;
}

// The one tool for the application's /custom/ handler. method is limited to four verbs, params
// maps names to string values, and only path is required.
TJson CustomToolDescription() {
    TJson Enum = TJson::array();
    for (const QString& M : QStringLiteral("GET,POST,PUT,DELETE").split(u','))
        Enum.push_back(Utf8(M));
    TJson Method = TJson::object();
    Method["type"] = "string";
    Method["enum"] = std::move(Enum);
    Method["description"] = "HTTP method, GET when omitted";
    TJson Params = TJson::object();
    Params["type"] = "object";
    Params["additionalProperties"] = {{"type", "string"}};
    Params["description"] = "Query parameters, name to value";
    TJson Properties = TJson::object();
    Properties["method"] = std::move(Method);
    Properties["path"] =
        TypedProperty("string", QStringLiteral("What comes after /custom/, for instance sql"));
    Properties["params"] = std::move(Params);
    Properties["content"] = TypedProperty("string", QStringLiteral("The request body"));
    TJson Schema = TJson::object();
    Schema["type"] = "object";
    Schema["properties"] = std::move(Properties);
    Schema["required"] = TJson::array({"path"});
    Schema["additionalProperties"] = false;
    TJson Tool = TJson::object();
    Tool["name"] = "custom";
    Tool["description"] =
        "Application-specific call below /custom/. What exists there only the application knows - "
        "method, path, parameters and content are handed to it unchanged, and its answer comes back "
        "as it is.";
    Tool["inputSchema"] = std::move(Schema);
    return Tool;
}

TJson McpServerInfo() {
    TJson Info = TJson::object();
    Info["name"] = "DorvikAgent";
    Info["title"] = Utf8(QStringLiteral("DorvikAgent in ") + ProgramFileName());
    Info["version"] = "3.0";
    return Info;
}

// General text comes first. Then each tool that is not offered sorts its area into one of two
// lists: ReadOnly when the area's access is not denied (only its changing tools are hidden),
// otherwise Closed. Each area appears once, in the order it is first met.
QString McpInstructions(const TDorvikContext& AContext) {
    QString Text = Format(QStringLiteral("Remote control and inspection of %s, a running Qt application. "),
                          ProgramFileName()) +
                   QStringLiteral("Everything in it is addressed by name - a form, control, action or "
                                  "dataset - or by the dotted path list_objects and get_components "
                                  "report, which stays unambiguous where a name is not. list_objects "
                                  "shows what exists, get_component shows one thing in detail. "
                                  "Every list is capped and says so in count and truncated; max asks "
                                  "for fewer, never for more, and get_property and get_dataset take "
                                  "skip to reach the rest. A call that changes something answers with "
                                  "the state read back afterwards - check it instead of assuming. "
                                  "A modal dialog blocks every call until it is answered: arm "
                                  "answer_dialogs before a step that may ask, or start the step with "
                                  "async - execute_action and click both take it. A picture of one "
                                  "element costs a "
                                  "fraction of one of the whole form.");
    QList<TDorvikArea> ReadOnly, Closed;
    for (const TDorvikMcpTool& Tool : BuildToolTable()) {
        if (ToolIsOffered(AContext, Tool))
            continue;
        const TDorvikArea Area = Tool.Row->Area;
        QList<TDorvikArea>& List = AContext.EffectiveAccess(Area) != acDenied ? ReadOnly : Closed;
        if (!List.contains(Area))
            List.append(Area);
    }
    // The custom tool is not in the tool table, so a denied custom area is added to Closed here.
    // This happens only when a custom handler exists.
    if (AContext.HasCustomHandler && AContext.EffectiveAccess(arCustom) == acDenied &&
        !Closed.contains(arCustom))
        Closed.append(arCustom);
    const auto Names = [](const QList<TDorvikArea>& AAreas) {
        QStringList Result;
        for (const TDorvikArea Area : AAreas)
            Result.append(AreaDisplayName(Area));
        return Result.join(QStringLiteral(", "));
    };
    if (!Closed.isEmpty())
        Text += QStringLiteral(" Closed in this installation, and therefore missing from the tools: ") +
                Names(Closed) + u'.';
    if (!ReadOnly.isEmpty())
        Text +=
            QStringLiteral(" Information only here, so the tools that would change something are missing: ") +
            Names(ReadOnly) + u'.';
    // The warning appears only when the files area is reachable. A FileRoot holding only
    // whitespace counts as empty.
    if (AContext.EffectiveAccess(arFiles) != acDenied && AContext.FileRoot.trimmed().isEmpty())
        Text += QStringLiteral(
            " FileRoot is empty in this installation, so the file tools answer 404 for every path.");
    return Text;
}

// The client's protocolVersion is echoed when it is one of HandshakeVersions. Otherwise the answer
// carries the first entry of that list, and this includes a missing value, a value that is not a
// string, and a per-request version.
TJson InitializeResult(const TDorvikContext& AContext, const TJson* AParams) {
    QString Requested;
    if (AParams && AParams->is_object()) {
        const auto It = AParams->find("protocolVersion");
        if (It != AParams->end() && It->is_string())
            Requested = FromUtf8(It->get_ref<const std::string&>());
    }
    TJson Result = TJson::object();
    Result["protocolVersion"] =
        Utf8(HandshakeVersions.contains(Requested) ? Requested : HandshakeVersions.first());
    Result["capabilities"] = Capabilities();
    Result["serverInfo"] = McpServerInfo();
    Result["instructions"] = Utf8(McpInstructions(AContext));
    return Result;
}

// Lists the per-request versions ahead of the handshake versions. ttlMs 0 with a private scope
// tells clients not to reuse the answer.
TJson DiscoverResult(const TDorvikContext& AContext) {
    TJson Versions = TJson::array();
    for (const QString& V : PerRequestVersions + HandshakeVersions)
        Versions.push_back(Utf8(V));
    TJson Result = TJson::object();
    Result["supportedVersions"] = std::move(Versions);
    Result["capabilities"] = Capabilities();
    Result["instructions"] = Utf8(McpInstructions(AContext));
    Result["ttlMs"] = 0;
    Result["cacheScope"] = "private";
    return Result;
}

// A non-null cursor is refused with -32602, since every tool fits in one page. A null or absent
// cursor is accepted.
TJson ToolsListResult(const TDorvikContext& AContext, const TJson* AParams, bool APerRequest) {
    if (AParams && AParams->is_object()) {
        const auto Cursor = AParams->find("cursor");
        if (Cursor != AParams->end() && !Cursor->is_null())
            throw EDorvikMcpError(
                -32602, QStringLiteral("Invalid params: unknown cursor - tools/list hands out every "
                                       "tool in one page and never issues one."));
    }
    TJson Tools = TJson::array();
    for (const TDorvikMcpTool& Tool : BuildToolTable())
        if (ToolIsOffered(AContext, Tool))
            Tools.push_back(ToolDescription(Tool));
    // The custom tool comes last, and only when a handler exists and its area is not denied.
    if (AContext.HasCustomHandler && AContext.EffectiveAccess(arCustom) != acDenied)
        Tools.push_back(CustomToolDescription());
    TJson Result = TJson::object();
    Result["tools"] = std::move(Tools);
    // The cache fields are added only on the per-request path.
    if (APerRequest) {
        Result["ttlMs"] = 0;
        Result["cacheScope"] = "private";
    }
    return Result;
}

} // namespace Dorvik
