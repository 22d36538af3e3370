#pragma once
// POST /batch: up to 100 requests in one, run in order through the same
// routing, access rules and logging as requests of their own; the first one
// that does not succeed ends the run unless continue=true.

#include "Core.h"

class TDorvikAgent;

namespace Dorvik {

TDorvikResponse HandleBatch(TDorvikAgent& AAgent, const TDorvikContext& C, const TDorvikParams& AParams,
                            const QString& ABody);

} // namespace Dorvik
