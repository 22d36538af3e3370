#pragma once
// GET and POST /mouse: where the pointer is and what lies under it; moving
// it and clicking with real input.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleMouseGet();
TDorvikResponse HandleMousePost(const TDorvikParams& AParams);

} // namespace Dorvik
