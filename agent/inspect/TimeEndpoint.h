#pragma once
// /time: local time and UTC, the zone and the time since the machine
// started. Reads only clocks and zone data, so it answers on the thread
// that carries the request, without waiting for the main thread.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleTime();

// Milliseconds since the machine started, suspended time included.
qint64 MillisecondsSinceBoot();

} // namespace Dorvik
