#pragma once
// /click: clicks a control found by name or path, now or, with async, from
// the event loop after a 202 (for a click that opens a modal dialog).

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleClick(const TDorvikParams& AParams);

} // namespace Dorvik
