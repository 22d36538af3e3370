#include "McpTools.h"

#include "DescriptionReaders.h"
#include "McpServer.h"

namespace Dorvik {

namespace {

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

TJson Capabilities() {
    TJson Result = TJson::object();
    Result["tools"] = TJson::object();
    return Result;
}

TJson TypedProperty(const std::string& AType, const QString& ADescription) {
    TJson Property = TJson::object();
    Property["type"] = AType;
    Property["description"] = Utf8(ADescription);
    return Property;
}

} // namespace

bool ParseToolEntry(const QString& ATools, const QString& AMethod, QString& AName, QString& AFixed) {
    bool HaveDefault = false;
    QString DefaultName, DefaultFixed;
    for (const QString& Entry : ATools.split(u';')) {
        if (Entry.trimmed().isEmpty())
            continue;
        const QStringList Fields = Entry.split(u'|');
        if (Fields.size() > 3 || Fields[0].trimmed().isEmpty())
            throw std::runtime_error(
                Utf8(Format(QStringLiteral("Malformed tool in the endpoint table: \"%s\". Expected "
                                           "Name[|Methods[|Fixed]]."),
                            Entry)));
        const QString Name = Fields[0].trimmed();
        const QString Fixed = Fields.size() > 2 ? Fields[2].trimmed() : QString();
        if (Fields.size() > 1 && !Fields[1].trimmed().isEmpty()) {
            for (const QString& Method : Fields[1].split(u','))
                if (SameText(Method, AMethod)) {
                    AName = Name;
                    AFixed = Fixed;
                    return true;
                }
        } else if (!HaveDefault) {
            HaveDefault = true;
            DefaultName = Name;
            DefaultFixed = Fixed;
        }
    }
    AName = DefaultName;
    AFixed = DefaultFixed;
    return HaveDefault;
}

QList<TDorvikMcpTool> BuildToolTable() {
    QList<TDorvikMcpTool> Tools;
    for (const TDorvikEndpointDoc& Row : EndpointTable())
        for (const QString& Method : Row.Methods.split(u',')) {
            QString Name, Fixed;
            if (!Row.Tools.isEmpty() && ParseToolEntry(Row.Tools, Method, Name, Fixed))
                Tools.append({Name, Row, Method, Fixed});
        }
    return Tools;
}

std::optional<TDorvikMcpTool> FindTool(const QString& AName) {
    for (const TDorvikMcpTool& Tool : BuildToolTable())
        if (Tool.Name == AName)
            return Tool;
    return std::nullopt;
}

bool ToolIsOffered(const TDorvikContext& AContext, TDorvikArea AArea, const QString& AMethod,
                   const QString& APath) {
    if (AArea == arSystem)
        return true;
    switch (AContext.EffectiveAccess(AArea)) {
    case acFull:
        return true;
    case acReadOnly:
        return !ChangesApplication(AMethod, APath);
    case acDenied:
        break;
    }
    return false;
}

QStringList HiddenArguments(const QString& AFixed) {
    QStringList Hidden;
    for (const QString& Item : AFixed.split(u',')) {
        const QString Entry = Item.trimmed();
        const qsizetype Eq = Entry.indexOf(u'=');
        if (!Entry.isEmpty() && Eq >= 0)
            Hidden.append(Entry.left(Eq));
    }
    return Hidden;
}

TJson ToolInputSchema(const TDorvikMcpTool& ATool) {
    const QStringList Hidden = HiddenArguments(ATool.Fixed);
    const auto IsHidden = [&](const QString& AName) {
        for (const QString& H : Hidden)
            if (SameText(H, AName))
                return true;
        return false;
    };
    TJson Properties = TJson::object();
    TJson Required = TJson::array();
    for (const TDorvikParamDoc& Param : ParametersFor(ATool.Doc.Params, ATool.Method)) {
        if (IsHidden(Param.Name))
            continue;
        Properties[Utf8(Param.Name)] = TypedProperty(Utf8(Param.Type), Param.Description);
        if (Param.Required)
            Required.push_back(Utf8(Param.Name));
    }
    if (const std::optional<TDorvikBodyDoc> Body = RequestBodyFor(ATool.Doc.Body, ATool.Method)) {
        TJson Content = TJson::object();
        if (SameText(Body->ContentType.trimmed(), u"application/json")) {
            Content["type"] = "object";
            Content["additionalProperties"] = true;
        } else {
            Content["type"] = "string";
        }
        Content["description"] = Utf8(Body->Description);
        Properties["content"] = std::move(Content);
        if (Body->Required)
            Required.push_back("content");
    }
    TJson Schema = TJson::object();
    Schema["type"] = "object";
    Schema["properties"] = std::move(Properties);
    if (!Required.empty())
        Schema["required"] = std::move(Required);
    Schema["additionalProperties"] = false;
    return Schema;
}

TJson ToolDescription(const TDorvikMcpTool& ATool) {
    const bool Changes = ChangesApplication(ATool.Method, ATool.Doc.Path);
    TJson Annotations = TJson::object();
    Annotations["readOnlyHint"] = !Changes;
    if (Changes) {
        Annotations["destructiveHint"] = true;
        Annotations["idempotentHint"] = SameText(ATool.Method, u"PUT") || SameText(ATool.Method, u"DELETE");
    }
    Annotations["openWorldHint"] = false;
    TJson Tool = TJson::object();
    Tool["name"] = Utf8(ATool.Name);
    Tool["description"] = Utf8(SummaryFor(ATool.Doc.Summary, ATool.Method));
    Tool["inputSchema"] = ToolInputSchema(ATool);
    Tool["annotations"] = std::move(Annotations);
    return Tool;
}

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
        if (ToolIsOffered(AContext, Tool.Doc.Area, Tool.Method, Tool.Doc.Path))
            continue;
        QList<TDorvikArea>& List = AContext.EffectiveAccess(Tool.Doc.Area) != acDenied ? ReadOnly : Closed;
        if (!List.contains(Tool.Doc.Area))
            List.append(Tool.Doc.Area);
    }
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
    if (AContext.EffectiveAccess(arFiles) != acDenied && AContext.FileRoot.trimmed().isEmpty())
        Text += QStringLiteral(
            " FileRoot is empty in this installation, so the file tools answer 404 for every path.");
    return Text;
}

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
        if (ToolIsOffered(AContext, Tool.Doc.Area, Tool.Method, Tool.Doc.Path))
            Tools.push_back(ToolDescription(Tool));
    if (AContext.HasCustomHandler && AContext.EffectiveAccess(arCustom) != acDenied)
        Tools.push_back(CustomToolDescription());
    TJson Result = TJson::object();
    Result["tools"] = std::move(Tools);
    if (APerRequest) {
        Result["ttlMs"] = 0;
        Result["cacheScope"] = "private";
    }
    return Result;
}

} // namespace Dorvik
