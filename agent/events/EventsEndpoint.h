#pragma once
// GET /events: what happened since a serial, at once or after waiting for
// the first event.

#include "Core.h"

#include <optional>

namespace Dorvik {

TDorvikResponse HandleEvents(const TDorvikContext& C, const TDorvikParams& AParams);

// since= as a serial (0 when absent), or none when it is no number.
std::optional<quint64> SinceParam(const TDorvikParams& AParams);

} // namespace Dorvik
