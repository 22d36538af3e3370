#pragma once
// /rename and /copy: a source and a target below the released directory;
// neither ever replaces an existing entry.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleRename(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandleCopy(const TDorvikContext& C, const TDorvikParams& AParams);

} // namespace Dorvik
