/*
 * Receives MCP JSON-RPC messages by POST and answers each with one JSON-RPC response plus an HTTP
 * status. McpTransport admits POST and OPTIONS, and McpHandle checks the message envelope.
 * CheckProtocol chooses between handshake mode (initialize) and per-request mode (version in
 * params._meta), and DispatchMcpMethod runs the methods offered in that mode. Errors travel as
 * EDorvikMcpError exceptions with a JSON-RPC code and optional data, and McpHandle turns them into
 * answers whose HTTP status HttpStatusOf derives from code and mode.
 */
#include "McpServer.h"

#include "Encoding.h"
#include "McpCalls.h"
#include "McpTools.h"

#include <cmath>

EDorvikMcpError::EDorvikMcpError(int ACode, const QString& AMessage, std::optional<TJson> AData)
    : std::runtime_error(AMessage.toStdString()), FCode(ACode), FData(std::move(AData)) {}

// Moves the data out, so a second call returns nothing and the data goes into at most one answer.
std::optional<TJson> EDorvikMcpError::TakeData() {
    std::optional<TJson> Data = std::move(FData);
    FData.reset();
    return Data;
}

namespace Dorvik {

namespace {

const char* const ProtocolVersionKey = "io.modelcontextprotocol/protocolVersion";

// Headers are "Name=Value" lines; the name is matched with SameText, the first match wins and its
// value is trimmed. No headers or no match gives an empty string, which callers treat as the
// header being absent.
QString HeaderValue(const QStringList* AHeaders, const QString& AName) {
    if (!AHeaders)
        return {};
    for (const QString& Line : *AHeaders) {
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq >= 0 && SameText(QStringView(Line).left(Eq), AName))
            return TrimText(Line.mid(Eq + 1));
    }
    return {};
}

// Malformed messages, header mismatches (-32020) and unsupported versions (-32022) always get 400,
// and internal errors get 500. Unknown methods and bad params get 404 and 400 only in per-request
// mode; in handshake mode they, like any other code, get 200 with the error in the body.
int HttpStatusOf(int ACode, bool APerRequest) {
    switch (ACode) {
    case -32700:
    case -32600:
    case -32020:
    case -32022:
        return 400;
    case -32601:
        return APerRequest ? 404 : 200;
    case -32602:
        return APerRequest ? 400 : 200;
    case -32603:
        return 500;
    default:
        return 200;
    }
}

TDorvikResponse Answer(const TJson& AObject, int AStatus) {
    return TDorvikResponse::Json(FromAscii(JsonText(AObject)), AStatus);
}

// The id is left out when AId is null, as for messages whose id could not be read.
TDorvikResponse ErrorAnswer(const TJson* AId, int ACode, const QString& AMessage,
                            const std::optional<TJson>& AData, int AStatus) {
    TJson Message = TJson::object();
    Message["jsonrpc"] = "2.0";
    if (AId)
        Message["id"] = *AId;
    TJson Error = TJson::object();
    Error["code"] = ACode;
    Error["message"] = Utf8(AMessage);
    if (AData)
        Error["data"] = *AData;
    Message["error"] = std::move(Error);
    return Answer(Message, AStatus);
}

// The answer to messages that need no reply.
TDorvikResponse NoBody() {
    TDorvikResponse R;
    R.StatusCode = 202;
    return R;
}

// "=?base64?...?=" carries a name that a header could not hold as it is.
QString DecodedMcpName(const QString& AValue) {
    // The shortest wrapped form, "=?base64?" plus "?=", is 11 characters, so values of 10 or
    // fewer, or without both markers, pass unchanged. The payload lies between the 9-character
    // prefix and the 2-character suffix.
    if (AValue.size() <= 10 || !AValue.startsWith(QStringLiteral("=?base64?")) ||
        !AValue.endsWith(QStringLiteral("?=")))
        return AValue;
    const auto Decoded = QByteArray::fromBase64Encoding(AValue.mid(9, AValue.size() - 11).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QString Text;
    // Bad Base64 or bytes that are not UTF-8 count as a header mismatch, not as the raw value.
    if (!Decoded || !DecodeUtf8Strict(*Decoded, Text))
        throw EDorvikMcpError(-32020,
                              QStringLiteral("Header mismatch: Mcp-Name is marked as Base64 but is no UTF-8 "
                                             "text."));
    return Text;
}

} // namespace

// Accepts a signed integer, an unsigned one up to INT64_MAX, or a finite double with no fraction
// and magnitude below 9e15: 3.0 passes, while 3.5, 1e16 and the string "3" do not.
bool IsIntegerValue(const TJson& AValue) {
    if (AValue.is_number_integer())
        return AValue.is_number_unsigned() ? AValue.get<std::uint64_t>() <= std::uint64_t(INT64_MAX) : true;
    if (AValue.is_number_float()) {
        const double V = AValue.get<double>();
        return std::isfinite(V) && std::trunc(V) == V && std::fabs(V) < 9e15;
    }
    return false;
}

// The data lists the per-request versions as supported, and adds a hint when the requested version
// is one served through initialize.
EDorvikMcpError UnsupportedVersionError(const QString& AVersion) {
    TJson Data = TJson::object();
    TJson Supported = TJson::array();
    for (const QString& V : PerRequestVersions)
        Supported.push_back(Utf8(V));
    Data["supported"] = std::move(Supported);
    Data["requested"] = Utf8(AVersion);
    if (HandshakeVersions.contains(AVersion))
        Data["hint"] =
            Utf8(AVersion + QStringLiteral(" is served through initialize, without the version in _meta "
                                           "or the header."));
    return EDorvikMcpError(-32022, QStringLiteral("Unsupported protocol version: ") + AVersion,
                           std::move(Data));
}

TDorvikResponse McpParseErrorResponse(const QString& AReason) {
    return ErrorAnswer(nullptr, -32700, QStringLiteral("Parse error: ") + AReason, std::nullopt, 400);
}

} // namespace Dorvik

using namespace Dorvik;

// The method is trimmed and upper-cased first, so " post" is accepted. OPTIONS gets the preflight
// answer, and any other method gets 405 with an allowed list built from POST.
TDorvikResponse TDorvikMcpServer::McpTransport(const QString& AMethod, const QStringList* AHeaders,
                                               const QString& ABody) {
    const QString Method = AMethod.trimmed().toUpper();
    if (Method == QStringLiteral("OPTIONS"))
        return OptionsResponse(QStringLiteral("POST"));
    if (Method != QStringLiteral("POST")) {
        TDorvikResponse R = ErrorResponse(
            Format(QStringLiteral("%s is not allowed on %s - MCP messages arrive by POST."), AMethod, "/mcp"),
            405);
        R.AllowedMethods = WithOptions(QStringLiteral("POST"));
        return R;
    }
    return McpHandle(ABody, AHeaders);
}

// Checks run in a fixed order: JSON, not a batch, an object, then jsonrpc "2.0". Client responses
// and notifications are acknowledged with 202 and not run. Only messages with a valid id reach
// dispatch and are counted.
TDorvikResponse TDorvikMcpServer::McpHandle(const QString& ABody, const QStringList* AHeaders) {
    TJson Message;
    if (!ParseJson(Utf8(ABody), Message))
        return McpParseErrorResponse(QStringLiteral("the body is not JSON."));
    if (Message.is_array())
        return ErrorAnswer(
            nullptr, -32600,
            QStringLiteral("Invalid request: batches are not part of MCP - one message per POST."),
            std::nullopt, 400);
    if (!Message.is_object())
        return ErrorAnswer(nullptr, -32600,
                           QStringLiteral("Invalid request: a JSON-RPC message is an object."), std::nullopt,
                           400);

    const TJson* Id = JsonMember(&Message, "id");
    const TJson* MethodMember = JsonMember(&Message, "method");
    // The id is echoed in early errors only when it is a string or an integer.
    const bool IdValid = Id && (Id->is_string() || IsIntegerValue(*Id));
    const TJson* EchoedId = IdValid ? Id : nullptr;
    const TJson* JsonRpc = JsonMember(&Message, "jsonrpc");
    if (!JsonRpc || !JsonRpc->is_string() || JsonRpc->get_ref<const std::string&>() != "2.0")
        return ErrorAnswer(EchoedId, -32600,
                           QStringLiteral("Invalid request: \"jsonrpc\": \"2.0\" is missing."), std::nullopt,
                           400);
    if (!MethodMember && (JsonMember(&Message, "result") || JsonMember(&Message, "error")))
        return NoBody(); // a response the client sends: nothing to do
    if (!MethodMember || !MethodMember->is_string())
        return ErrorAnswer(EchoedId, -32600, QStringLiteral("Invalid request: the method is missing."),
                           std::nullopt, 400);
    if (!Id)
        return NoBody(); // a notification: nothing is run
    if (!IdValid)
        return ErrorAnswer(nullptr, -32600,
                           QStringLiteral("Invalid request: the id has to be a string or an integer."),
                           std::nullopt, 400);

    const QString Method = FromUtf8(MethodMember->get_ref<const std::string&>());
    const TJson* Params = JsonMember(&Message, "params");
    const TJson* Meta = JsonMember(Params, "_meta");
    // A first guess at the mode, used for the HTTP status if CheckProtocol itself throws;
    // CheckProtocol's result then replaces it.
    bool PerRequest =
        (Meta && Meta->is_object() && Meta->contains(ProtocolVersionKey)) ||
        PerRequestVersions.contains(HeaderValue(AHeaders, QStringLiteral("MCP-Protocol-Version")));
    FContext.CountRequest();

    try {
        if (Params && !Params->is_object())
            throw EDorvikMcpError(-32602, QStringLiteral("Invalid params: params has to be an object."));
        PerRequest = CheckProtocol(Method, Params, AHeaders);
        TJson Result = DispatchMcpMethod(Method, Params, PerRequest);
        if (PerRequest) {
            Result["resultType"] = "complete";
            TJson MetaOut = TJson::object();
            MetaOut["io.modelcontextprotocol/serverInfo"] = McpServerInfo();
            Result["_meta"] = std::move(MetaOut);
        }
        TJson Out = TJson::object();
        Out["jsonrpc"] = "2.0";
        Out["id"] = *Id;
        Out["result"] = std::move(Result);
        return Answer(Out, 200);
    } catch (EDorvikMcpError& E) {
        return ErrorAnswer(Id, E.Code(), QString::fromStdString(E.what()), E.TakeData(),
                           HttpStatusOf(E.Code(), PerRequest));
    } catch (...) {
        const std::exception_ptr E = std::current_exception();
        FContext.Log(QStringLiteral("Error on %s %s: %s"), "/mcp", Method, ExceptionMessage(E));
        return ErrorAnswer(Id, -32603,
                           QStringLiteral("Internal error: ") + ExceptionClassName(E) + QStringLiteral(": ") +
                               ExceptionMessage(E),
                           std::nullopt, 500);
    }
}

// Without a version in _meta the request is in handshake mode, unless the header names a
// per-request version or an unknown one. A version in _meta must be a per-request version. When
// headers are present, MCP-Protocol-Version, Mcp-Method and, for tools/call, Mcp-Name must all
// repeat the body, so a missing header reads as empty and mismatches. Per-request mode also needs
// a clientCapabilities object, even an empty one.
bool TDorvikMcpServer::CheckProtocol(const QString& AMethod, const TJson* AParams,
                                     const QStringList* AHeaders) const {
    const QString HeaderVersion = HeaderValue(AHeaders, QStringLiteral("MCP-Protocol-Version"));
    const TJson* Meta = JsonMember(AParams, "_meta");
    const TJson* MetaVersion = JsonMember(Meta, ProtocolVersionKey);
    if (!MetaVersion) {
        if (HeaderVersion.isEmpty())
            return false;
        if (PerRequestVersions.contains(HeaderVersion))
            throw EDorvikMcpError(
                -32602, QStringLiteral("Invalid params: a ") + HeaderVersion +
                            QStringLiteral(" request carries its version in params._meta[\"") +
                            QString::fromLatin1(ProtocolVersionKey) + QStringLiteral("\"] as well."));
        if (!HandshakeVersions.contains(HeaderVersion))
            throw UnsupportedVersionError(HeaderVersion);
        return false;
    }
    if (!MetaVersion->is_string())
        throw EDorvikMcpError(
            -32602,
            QStringLiteral("Invalid params: io.modelcontextprotocol/protocolVersion has to be a string."));
    const QString Version = FromUtf8(MetaVersion->get_ref<const std::string&>());
    if (!PerRequestVersions.contains(Version))
        throw UnsupportedVersionError(Version);
    if (AHeaders) {
        const auto Mismatch = [](const char* AHeader, const QString& AGiven, const QString& AWanted,
                                 bool AMeta) {
            return EDorvikMcpError(
                -32020,
                Format(AMeta ? QStringLiteral("Header mismatch: %s says \"%s\", _meta says \"%s\".")
                             : QStringLiteral("Header mismatch: %s says \"%s\", the body says \"%s\"."),
                       AHeader, AGiven, AWanted));
        };
        if (HeaderVersion != Version)
            throw Mismatch("MCP-Protocol-Version", HeaderVersion, Version, true);
        const QString HeaderMethod = HeaderValue(AHeaders, QStringLiteral("Mcp-Method"));
        if (HeaderMethod != AMethod)
            throw Mismatch("Mcp-Method", HeaderMethod, AMethod, false);
        const TJson* Name = JsonMember(AParams, "name");
        if (AMethod == QStringLiteral("tools/call") && Name && Name->is_string()) {
            const QString HeaderName = DecodedMcpName(HeaderValue(AHeaders, QStringLiteral("Mcp-Name")));
            const QString BodyName = FromUtf8(Name->get_ref<const std::string&>());
            if (HeaderName != BodyName)
                throw Mismatch("Mcp-Name", HeaderName, BodyName, false);
        }
    }
    const TJson* Capabilities = JsonMember(Meta, "io.modelcontextprotocol/clientCapabilities");
    if (!Capabilities || !Capabilities->is_object())
        throw EDorvikMcpError(-32602,
                              QStringLiteral("Invalid params: _meta[\"io.modelcontextprotocol/"
                                             "clientCapabilities\"] is required - an empty object when the "
                                             "client offers nothing."));
    return true;
}

// server/discover exists only per request, initialize and ping only in handshake mode, and
// tools/list and tools/call in both. Anything else is -32601, listing that mode's methods.
TJson TDorvikMcpServer::DispatchMcpMethod(const QString& AMethod, const TJson* AParams, bool APerRequest) {
    if (APerRequest && AMethod == QStringLiteral("server/discover"))
        return DiscoverResult(FContext);
    if (!APerRequest && AMethod == QStringLiteral("initialize"))
        return InitializeResult(FContext, AParams);
    if (!APerRequest && AMethod == QStringLiteral("ping"))
        return TJson::object();
    if (AMethod == QStringLiteral("tools/list"))
        return ToolsListResult(FContext, AParams, APerRequest);
    if (AMethod == QStringLiteral("tools/call"))
        return ToolsCallResult(FContext, AParams);
    throw EDorvikMcpError(-32601,
                          Format(QStringLiteral("Method not found: %s. Offered here: %s."), AMethod,
                                 APerRequest ? QStringLiteral("server/discover, tools/list, tools/call")
                                             : QStringLiteral("initialize, ping, tools/list, tools/call")));
}
