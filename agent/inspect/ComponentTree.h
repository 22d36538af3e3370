#pragma once
// The read-only endpoints that let a client find its way around the
// application: the control tree of the forms (/components), the catalogue
// of every component (/objects) and one component in full (/component).
// Parameters are read on the calling thread; the objects on the main thread.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleComponents(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandleObjects(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandleComponent(const TDorvikContext& C, const TDorvikParams& AParams);

} // namespace Dorvik
