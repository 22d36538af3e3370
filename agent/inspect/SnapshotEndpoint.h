#pragma once
// /snapshot: the compact text of a form (or of every visible one) with refs;
// /find: the lines of the elements whose name, text or value matches.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleSnapshot(const QObject* AAgent, const TDorvikParams& AParams);
TDorvikResponse HandleFind(const TDorvikContext& C, const TDorvikParams& AParams);

} // namespace Dorvik
