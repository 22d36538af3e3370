#include "McpCalls.h"

#include "McpServer.h"
#include "McpTools.h"

#include <algorithm>

namespace Dorvik {

namespace {

// Names a value's JSON kind for messages such as "has to be a string, not a number"; anything
// unmatched falls through to null.
QString KindOf(const TJson& AValue) {
    if (AValue.is_number())
        return QStringLiteral("a number");
    if (AValue.is_string())
        return QStringLiteral("a string");
    if (AValue.is_boolean())
        return QStringLiteral("true or false");
    if (AValue.is_object())
        return QStringLiteral("an object");
    if (AValue.is_array())
        return QStringLiteral("an array");
    return QStringLiteral("null");
}

// Precondition: AValue holds a string, because get_ref throws for any other kind, so every caller
// checks is_string first.
QString StringOf(const TJson& AValue) {
    return FromUtf8(AValue.get_ref<const std::string&>());
}

// Returns the first complaint about one argument, or an empty string when it fits. Only the schema
// types string, integer, boolean and object are checked; any other type, or none, ends in the
// unknown-kind message.
QString CheckValue(const QString& AName, const TJson& AProperty, const TJson& AValue) {
    const TJson* TypeMember = JsonMember(&AProperty, "type");
    const QString Type = TypeMember && TypeMember->is_string() ? StringOf(*TypeMember) : QString();
    if (Type == QStringLiteral("string")) {
        if (!AValue.is_string())
            return Format(QStringLiteral("Argument %s has to be a string, not %s."), AName, KindOf(AValue));
        // Enum matching ignores case, so "Left" passes for ["left", "right"]; enum entries that
        // are not strings are compared as their JSON text.
        const TJson* Enum = JsonMember(&AProperty, "enum");
        if (Enum && Enum->is_array()) {
            QStringList Entries;
            for (const TJson& Entry : *Enum)
                Entries.append(Entry.is_string() ? StringOf(Entry) : FromUtf8(Entry.dump()));
            for (const QString& Entry : Entries)
                if (Entry.compare(StringOf(AValue), Qt::CaseInsensitive) == 0)
                    return {};
            return Format(QStringLiteral("Argument %s has to be one of %s."), AName,
                          Entries.join(QStringLiteral(", ")));
        }
        return {};
    }
    if (Type == QStringLiteral("integer"))
        return IsIntegerValue(AValue) ? QString()
                                      : Format(QStringLiteral("Argument %s has to be an integer, not %s."),
                                               AName, KindOf(AValue));
    if (Type == QStringLiteral("boolean"))
        return AValue.is_boolean() ? QString()
                                   : Format(QStringLiteral("Argument %s has to be true or false, not %s."),
                                            AName, KindOf(AValue));
    if (Type == QStringLiteral("object")) {
        if (!AValue.is_object())
            return Format(QStringLiteral("Argument %s has to be an object, not %s."), AName, KindOf(AValue));
        // Only additionalProperties of type string is enforced: every member must then be a
        // string, and the first that is not is named as argument.key.
        const TJson* Additional = JsonMember(&AProperty, "additionalProperties");
        const TJson* AdditionalType = JsonMember(Additional, "type");
        if (AdditionalType && AdditionalType->is_string() &&
            StringOf(*AdditionalType) == QStringLiteral("string"))
            for (auto It = AValue.begin(); It != AValue.end(); ++It)
                if (!It.value().is_string())
                    return Format(QStringLiteral("%s.%s has to be a string, not %s."), AName,
                                  FromUtf8(It.key()), KindOf(It.value()));
        return {};
    }
    const QString Article = Type == QStringLiteral("integer") || Type == QStringLiteral("object")
                                ? QStringLiteral("an ")
                                : QStringLiteral("a ");
    return Format(QStringLiteral("Argument %s has a kind this server does not know: %s."), AName,
                  Article + Type);
}

// Renders an argument as parameter text. false becomes empty, which ArgumentsToParams drops, so a
// false flag equals leaving it out; an integer held as a double, such as 5.0, becomes "5"; objects
// become their JSON text.
QString RenderArgument(const TJson& AValue) {
    if (AValue.is_boolean())
        return AValue.get<bool>() ? QStringLiteral("true") : QString();
    if (IsIntegerValue(AValue))
        return AValue.is_number_float() ? QString::number(static_cast<long long>(AValue.get<double>()))
                                        : FromUtf8(AValue.dump());
    if (AValue.is_object())
        return FromAscii(JsonText(AValue));
    if (AValue.is_string())
        return StringOf(AValue);
    return FromUtf8(AValue.dump());
}

TJson TextBlock(const QString& AText) {
    TJson Block = TJson::object();
    Block["type"] = "text";
    Block["text"] = Utf8(AText);
    return Block;
}

TJson ImageBlock(const std::string& ABase64, const QString& AMediaType) {
    TJson Block = TJson::object();
    Block["type"] = "image";
    Block["data"] = ABase64;
    Block["mimeType"] = Utf8(AMediaType);
    return Block;
}

// Argument problems come back as a tool result with isError set, not as a JSON-RPC error, so the
// caller reads the message as the tool's answer.
TJson ArgumentError(const QString& AMessage) {
    TJson Result = TJson::object();
    Result["content"] = TJson::array({TextBlock(AMessage)});
    Result["isError"] = true;
    return Result;
}

// Base64 length with padding, found without encoding: 10 bytes give 4 * ((10 + 2) / 3) = 16
// characters.
long long Base64Length(long long ABytes) {
    return 4 * ((ABytes + 2) / 3);
}

// Logs as "MCP tool -> METHOD path?a=1&b=2 -> status"; the question mark appears only when there
// are parameters.
void LogCall(const TDorvikContext& AContext, const QString& ATool, const QString& AMethod,
             const QString& APath, const TDorvikParams& AParams, int AStatus) {
    if (!AContext.LogRequests)
        return;
    const QStringList Lines = AParams.Lines();
    AContext.Log(QStringLiteral("MCP %s -> %s %s%s%s -> %d"), ATool, AMethod, APath,
                 Lines.isEmpty() ? QString() : QStringLiteral("?"), Lines.join(u'&'), AStatus);
}

// Validates against the custom tool's own schema, then forwards method, path, params and content
// to BasePath/custom/path. The method is upper-cased and defaults to GET.
TJson CustomCall(const TDorvikContext& AContext, const TJson* AArguments) {
    const QString Message = ValidateToolArguments(CustomToolDescription()["inputSchema"], AArguments);
    if (!Message.isEmpty())
        return ArgumentError(Message);
    const TJson* MethodArg = JsonMember(AArguments, "method");
    const TJson* PathArg = JsonMember(AArguments, "path");
    const TJson* ContentArg = JsonMember(AArguments, "content");
    const TJson* ParamsArg = JsonMember(AArguments, "params");
    const QString Method =
        MethodArg && MethodArg->is_string() ? StringOf(*MethodArg).toUpper() : QStringLiteral("GET");
    QString Path = PathArg && PathArg->is_string() ? StringOf(*PathArg) : QString();
    const QString Body = ContentArg && ContentArg->is_string() ? StringOf(*ContentArg) : QString();
    TDorvikParams Params;
    // Params members that are not strings are added with an empty value.
    if (ParamsArg && ParamsArg->is_object())
        for (auto It = ParamsArg->begin(); It != ParamsArg->end(); ++It)
            Params.Add(FromUtf8(It.key()), It.value().is_string() ? StringOf(It.value()) : QString());
    // Leading slashes are stripped, so "/a/b" and "a/b" reach the same path; a path of only
    // slashes ends up empty and is reported missing.
    while (Path.startsWith(u'/'))
        Path.remove(0, 1);
    if (Path.isEmpty())
        return ArgumentError(QStringLiteral("Missing argument path."));
    const TDorvikResponse Response =
        AContext.Dispatch(Method, AContext.BasePath + QStringLiteral("/custom/") + Path, Params, Body);
    if (AContext.LogRequests) {
        const QStringList Lines = Params.Lines();
        AContext.Log(QStringLiteral("MCP %s -> %s %s%s%s%s -> %d"), "custom", Method, "/custom/", Path,
                     Lines.isEmpty() ? QString() : QStringLiteral("?"), Lines.join(u'&'),
                     Response.StatusCode);
    }
    return ToolCallResult(Response);
}

} // namespace

// Null members count as not given. Each given argument is checked before the required list, so an
// unknown or mistyped argument is reported ahead of a missing one, and the first problem found is
// the only one returned.
QString ValidateToolArguments(const TJson& ASchema, const TJson* AArguments, const TStandIns& AStandIns) {
    const auto Given = [AArguments](const std::string& AName) {
        const TJson* Value = JsonMember(AArguments, AName.c_str());
        return Value && !Value->is_null();
    };
    const TJson* Properties = JsonMember(&ASchema, "properties");
    if (AArguments) {
        for (auto It = AArguments->begin(); It != AArguments->end(); ++It) {
            if (It.value().is_null())
                continue;
            const QString Name = FromUtf8(It.key());
            const TJson* Property = JsonMember(Properties, It.key().c_str());
            // An argument missing from the schema's properties is rejected with the accepted names
            // listed; a schema without properties says the tool takes none.
            if (!Property) {
                QStringList Keys;
                if (Properties)
                    for (auto P = Properties->begin(); P != Properties->end(); ++P)
                        Keys.append(FromUtf8(P.key()));
                return Keys.isEmpty()
                           ? Format(QStringLiteral("Unknown argument %s - this tool takes none."), Name)
                           : Format(QStringLiteral("Unknown argument %s - this tool takes: %s."), Name,
                                    Keys.join(QStringLiteral(", ")));
            }
            const QString Message = CheckValue(Name, *Property, It.value());
            if (!Message.isEmpty())
                return Message;
        }
    }
    if (const TJson* Required = JsonMember(&ASchema, "required"))
        for (const TJson& Name : *Required) {
            if (Name.is_string() && Given(Name.get_ref<const std::string&>()))
                continue;
            const QString Missing = Name.is_string() ? StringOf(Name) : QString();
            const auto StandIn =
                std::find_if(AStandIns.begin(), AStandIns.end(),
                             [&Missing](const auto& APair) { return APair.first == Missing; });
            if (StandIn == AStandIns.end() || !Given(StandIn->second.toStdString()))
                return Format(QStringLiteral("Missing argument %s."), Missing);
        }
    return {};
}

// After validation each non-null argument goes into AParams, except content, which becomes ABody
// even when empty. Arguments that render empty, such as false, are left out. When validation
// fails, AParams and ABody stay untouched.
QString ArgumentsToParams(const TJson& ASchema, const TJson* AArguments, TDorvikParams& AParams,
                          QString& ABody, const TStandIns& AStandIns) {
    const QString Message = ValidateToolArguments(ASchema, AArguments, AStandIns);
    if (!Message.isEmpty() || !AArguments)
        return Message;
    for (auto It = AArguments->begin(); It != AArguments->end(); ++It) {
        if (It.value().is_null())
            continue;
        const QString Value = RenderArgument(It.value());
        if (It.key() == "content")
            ABody = Value;
        else if (!Value.isEmpty())
            AParams.Add(FromUtf8(It.key()), Value);
    }
    return {};
}

// A status of 400 or more always makes the result an error. Binary bodies are handled first and
// return early; a text body is read as JSON and shaped by whether it carries a boolean ok member.
TJson ToolCallResult(const TDorvikResponse& AResponse) {
    bool IsError = AResponse.StatusCode >= 400;
    TJson Result = TJson::object();
    TJson Content = TJson::array();
    // An image that fits becomes an image block, and an image whose Base64 would pass
    // ImageBlockLimit is reported only by its size. Any other type becomes text with its Base64.
    // No structuredContent is set for binary answers.
    if (!AResponse.Binary.isEmpty()) {
        const long long Bytes = AResponse.Binary.size();
        const bool Image = StartsText(u"image/", AResponse.ContentType);
        if (Image && Base64Length(Bytes) > ImageBlockLimit)
            Content.push_back(TextBlock(Format(
                QStringLiteral(
                    "A picture of %d bytes - more than an image block may carry (%d characters of Base64)."),
                Bytes, ImageBlockLimit)));
        else if (Image)
            Content.push_back(ImageBlock(AResponse.Binary.toBase64().toStdString(), AResponse.ContentType));
        else
            Content.push_back(TextBlock(Format(QStringLiteral("%d bytes of %s, Base64: %s"), Bytes,
                                               AResponse.ContentType, BytesToBase64(AResponse.Binary))));
        Result["content"] = std::move(Content);
        Result["isError"] = IsError;
        return Result;
    }
    TJson Parsed;
    const bool IsJson = !AResponse.Text.isEmpty() && ParseJson(Utf8(AResponse.Text), Parsed);
    const TJson* Ok = IsJson ? JsonMember(&Parsed, "ok") : nullptr;
    TJson Structured;
    // Envelope answers: ok false also makes an error. An error keeps every member but ok and adds
    // the status, so 200 with {"ok": false, "error": "x"} gives structuredContent {"status": 200,
    // "error": "x"} and isError true.
    if (Ok && Ok->is_boolean()) {
        IsError = IsError || !Ok->get<bool>();
        std::string Picture;
        bool PictureOmitted = false;
        if (IsError) {
            Structured = TJson::object();
            Structured["status"] = AResponse.StatusCode;
            for (auto It = Parsed.begin(); It != Parsed.end(); ++It)
                if (It.key() != "ok")
                    Structured[It.key()] = It.value();
        } else {
            // On success only data becomes structuredContent, or an empty object when data is no
            // object. A pngBase64 string is moved out into its own image block, or replaced by an
            // imageOmitted note when longer than ImageBlockLimit.
            const TJson* Data = JsonMember(&Parsed, "data");
            Structured = Data && Data->is_object() ? *Data : TJson::object();
            const auto Png = Structured.find("pngBase64");
            if (Png != Structured.end() && Png->is_string()) {
                Picture = Png->get<std::string>();
                Structured.erase(Png);
                if (static_cast<long long>(Picture.size()) > ImageBlockLimit) {
                    Structured["imageOmitted"] = Utf8(Format(
                        QStringLiteral("%d characters of Base64, more than the %d an image block may carry "
                                       "- ask for one element with name= instead."),
                        static_cast<long long>(Picture.size()), ImageBlockLimit));
                    PictureOmitted = true;
                }
            }
        }
        Content.push_back(TextBlock(FromAscii(JsonText(Structured))));
        if (!Picture.empty() && !PictureOmitted)
            Content.push_back(ImageBlock(Picture, QStringLiteral("image/png")));
    } else if (AResponse.StatusCode < 400) {
        Content.push_back(TextBlock(AResponse.Text.isEmpty()
                                        ? Format(QStringLiteral("HTTP %d, no content"), AResponse.StatusCode)
                                        : AResponse.Text));
        if (IsJson && Parsed.is_object())
            Structured = Parsed;
    } else {
        Structured = TJson::object();
        Structured["status"] = AResponse.StatusCode;
        Structured["answer"] = IsJson ? Parsed : TJson(Utf8(AResponse.Text));
        Content.push_back(TextBlock(FromAscii(JsonText(Structured))));
    }
    Result["content"] = std::move(Content);
    if (!Structured.is_null())
        Result["structuredContent"] = std::move(Structured);
    Result["isError"] = IsError;
    return Result;
}

// A missing or non-string name, non-object arguments and unknown tools raise JSON-RPC
// invalid-params errors. Arguments that break the tool's schema come back as an isError result
// instead. Null arguments count as none.
TJson ToolsCallResult(const TDorvikContext& AContext, const TJson* AParams) {
    const TJson* Name = JsonMember(AParams, "name");
    const TJson* Arguments = JsonMember(AParams, "arguments");
    if (!Name || !Name->is_string())
        throw EDorvikMcpError(-32602, QStringLiteral("Invalid params: tools/call needs the name of a tool."));
    if (Arguments && Arguments->is_null())
        Arguments = nullptr;
    if (Arguments && !Arguments->is_object())
        throw EDorvikMcpError(-32602, QStringLiteral("Invalid params: arguments has to be an object."));
    const QString ToolName = StringOf(*Name);
    // Without a custom handler, custom is looked up like any other tool and is rejected if it is
    // not in the table.
    if (ToolName == QStringLiteral("custom") && AContext.HasCustomHandler)
        return CustomCall(AContext, Arguments);
    const std::optional<TDorvikMcpTool> Tool = FindTool(ToolName);
    if (!Tool)
        throw EDorvikMcpError(-32602, QStringLiteral("Invalid params: unknown tool ") + ToolName + u'.');
    TDorvikParams Params;
    QString Body;
    TStandIns StandIns;
    for (const TDorvikParam& Param : ParamsFor(*Tool->Row, Tool->Method))
        if (Param.StandIn)
            StandIns.append({QString::fromLatin1(Param.Name), QString::fromLatin1(Param.StandIn)});
    const QString Message = ArgumentsToParams(ToolInputSchema(*Tool), Arguments, Params, Body, StandIns);
    if (!Message.isEmpty())
        return ArgumentError(Message);
    // Fixed arguments and then parameter defaults are added after validation, so leaving them out
    // is never rejected. A default is added only while the parameter has no non-empty value.
    for (const TDorvikFixedArg& Arg : Tool->Shape->Fixed)
        if (Arg.Value)
            Params.Add(QString::fromLatin1(Arg.Name), QString::fromUtf8(Arg.Value));
    for (const TDorvikParam& Param : ParamsFor(*Tool->Row, Tool->Method))
        if (Param.ToolDefault && Params.Value(QString::fromLatin1(Param.Name)).isEmpty())
            Params.Add(QString::fromLatin1(Param.Name), QString::fromUtf8(Param.ToolDefault));
    const QString Method = MethodText(Tool->Method);
    const QString Path = QString::fromLatin1(Tool->Row->Path);
    const TDorvikResponse Response = AContext.Dispatch(Method, AContext.BasePath + Path, Params, Body);
    LogCall(AContext, Tool->Name, Method, Path, Params, Response.StatusCode);
    return ToolCallResult(Response);
}

} // namespace Dorvik
