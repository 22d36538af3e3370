#pragma once
// /screenshot: the PNG picture of one form or element, as Base64 in the
// envelope, as the bytes themselves, or written to a file below FileRoot.

#include "Core.h"

namespace Dorvik {

// Parameters and file checks on the calling thread;
// lookup, capture, encoding and writing on the main thread.
TDorvikResponse HandleScreenshot(const TDorvikContext& C, TDorvikMethod AMethod,
                                 const TDorvikParams& AParams);

} // namespace Dorvik
