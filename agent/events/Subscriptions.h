#pragma once
// A component's signals and invokable methods, and subscriptions to its
// signals whose emissions become events (their arguments shown as
// /property shows values).

#include "Core.h"

namespace Dorvik {

// GET /signals?name=
TDorvikResponse HandleSignals(const TDorvikParams& AParams);
// GET, POST and DELETE /subscriptions
TDorvikResponse HandleSubscriptions(TDorvikMethod AMethod, const TDorvikParams& AParams);

} // namespace Dorvik
