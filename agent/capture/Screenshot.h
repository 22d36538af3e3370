#pragma once
// /screenshot: the PNG picture of one form or element, as Base64 in the
// envelope, as the bytes themselves, or written to a file below FileRoot.

#include "Core.h"

namespace Dorvik {

// AMethod in upper case. Parameters and file checks on the calling thread;
// lookup, capture, encoding and writing on the main thread.
TDorvikResponse HandleScreenshot(const TDorvikContext& C, const QString& AMethod,
                                 const TDorvikParams& AParams);

} // namespace Dorvik
