#pragma once
// The MCP tools, derived from the endpoint table on every request, and the
// answers that describe the server.

#include "Endpoints.h"

#include <optional>

struct TDorvikMcpTool {
    QString Name;
    TDorvikEndpointDoc Doc;
    QString Method;
    QString Fixed; // "name=value" items, comma-separated
};

namespace Dorvik {

// The tool AMethod has in a Tools field; raises for a malformed entry.
bool ParseToolEntry(const QString& ATools, const QString& AMethod, QString& AName, QString& AFixed);
QList<TDorvikMcpTool> BuildToolTable();
std::optional<TDorvikMcpTool> FindTool(const QString& AName);
bool ToolIsOffered(const TDorvikContext& AContext, TDorvikArea AArea, const QString& AMethod,
                   const QString& APath);
// The argument names a tool's Fixed field hides.
QStringList HiddenArguments(const QString& AFixed);

TJson ToolInputSchema(const TDorvikMcpTool& ATool);
TJson ToolDescription(const TDorvikMcpTool& ATool);
TJson CustomToolDescription();
TJson McpServerInfo();
QString McpInstructions(const TDorvikContext& AContext);

TJson InitializeResult(const TDorvikContext& AContext, const TJson* AParams);
TJson DiscoverResult(const TDorvikContext& AContext);
TJson ToolsListResult(const TDorvikContext& AContext, const TJson* AParams, bool APerRequest);

} // namespace Dorvik
