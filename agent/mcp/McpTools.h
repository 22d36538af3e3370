#pragma once
// The MCP tools, derived from the declared endpoint shapes, and the answers
// that describe the server.

#include "EndpointShape.h"

#include <optional>

struct TDorvikMcpTool {
    QString Name;
    const TDorvikEndpointShape* Row = nullptr;
    TDorvikMethod Method = rmGet;
    const TDorvikToolShape* Shape = nullptr; // name and fixed arguments
};

namespace Dorvik {

QList<TDorvikMcpTool> BuildToolTable();
std::optional<TDorvikMcpTool> FindTool(const QString& AName);
bool ToolIsOffered(const TDorvikContext& AContext, const TDorvikMcpTool& ATool);

TJson ToolInputSchema(const TDorvikMcpTool& ATool);
TJson ToolDescription(const TDorvikMcpTool& ATool);
TJson CustomToolDescription();
TJson McpServerInfo();
QString McpInstructions(const TDorvikContext& AContext);

TJson InitializeResult(const TDorvikContext& AContext, const TJson* AParams);
TJson DiscoverResult(const TDorvikContext& AContext);
TJson ToolsListResult(const TDorvikContext& AContext, const TJson* AParams, bool APerRequest);

} // namespace Dorvik
