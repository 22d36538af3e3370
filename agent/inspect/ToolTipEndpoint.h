#pragma once
// GET /tooltip: the tooltip on the screen, its text or none.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleToolTip();

} // namespace Dorvik
