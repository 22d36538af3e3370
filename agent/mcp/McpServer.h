#pragma once
// The Model Context Protocol at /mcp: JSON-RPC 2.0, one message per POST,
// answered in the same HTTP response. Nothing is kept between messages.

#include "Core.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

// A JSON-RPC error with its code and optional data.
class EDorvikMcpError : public std::runtime_error {
public:
    EDorvikMcpError(int ACode, const QString& AMessage, std::optional<TJson> AData = std::nullopt);
    int Code() const { return FCode; }
    std::optional<TJson> TakeData();

private:
    int FCode;
    std::optional<TJson> FData;
};

namespace Dorvik {

inline const QStringList PerRequestVersions{QStringLiteral("2026-07-28")};
inline const QStringList HandshakeVersions{QStringLiteral("2025-11-25"), QStringLiteral("2025-06-18"),
                                           QStringLiteral("2025-03-26")};

EDorvikMcpError UnsupportedVersionError(const QString& AVersion);
// -32700 for a request the HTTP front could not decode.
TDorvikResponse McpParseErrorResponse(const QString& AReason);
// A valid JSON-RPC id: a string, or a number that is a whole number.
bool IsIntegerValue(const TJson& AValue);

} // namespace Dorvik

class TDorvikMcpServer {
public:
    explicit TDorvikMcpServer(const TDorvikContext& AContext) : FContext(AContext) {}

    // HTTP-level entry: OPTIONS and POST; AHeaders holds the MCP headers as
    // name=value lines (none switches the header checks off).
    TDorvikResponse McpTransport(const QString& AMethod, const QStringList* AHeaders, const QString& ABody);
    // One JSON-RPC message in, one answer out; raises nothing.
    TDorvikResponse McpHandle(const QString& ABody, const QStringList* AHeaders);

private:
    bool CheckProtocol(const QString& AMethod, const TJson* AParams, const QStringList* AHeaders) const;
    TJson DispatchMcpMethod(const QString& AMethod, const TJson* AParams, bool APerRequest);

    TDorvikContext FContext;
};
