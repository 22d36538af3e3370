#pragma once
// POST /invoke: a public slot or Q_INVOKABLE method of a component called on
// the main thread with arguments converted as /property converts values, and
// its return value shown as /property shows one.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleInvoke(const TDorvikParams& AParams);

} // namespace Dorvik
