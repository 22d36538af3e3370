#pragma once
// Whole-number query parameters read with one refusal text.

#include "Core.h"

#include <climits>

namespace Dorvik {

// The parameter's number from AMinimum to AMaximum into AValue, which stays
// as it is when the parameter is absent or blank. The refusal (a 400 text),
// empty when the number is taken.
QString ReadWholeParam(const TDorvikParams& AParams, const QString& AName, int AMinimum, int& AValue,
                       int AMaximum = INT_MAX);

} // namespace Dorvik
