#pragma once
// tools/call: an MCP tool call becomes the REST request behind the tool, and
// the REST answer becomes the tool result.

#include "Core.h"

namespace Dorvik {

// Arguments that may be given instead of a required one (ref for name).
using TStandIns = QList<QPair<QString, QString>>;

// The message for arguments that do not fit the schema; empty when they do.
QString ValidateToolArguments(const TJson& ASchema, const TJson* AArguments, const TStandIns& AStandIns = {});
// Fills AParams and ABody from the arguments; a message when they do not fit.
QString ArgumentsToParams(const TJson& ASchema, const TJson* AArguments, TDorvikParams& AParams,
                          QString& ABody, const TStandIns& AStandIns = {});
TJson ToolCallResult(const TDorvikResponse& AResponse);
TJson ToolsCallResult(const TDorvikContext& AContext, const TJson* AParams);

// Base64 characters an image block may carry.
constexpr long long ImageBlockLimit = 5242880;

} // namespace Dorvik
