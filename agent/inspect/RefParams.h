#pragma once
// ref= in a request: where a row lets it stand in for a name, it is checked
// and put in that parameter's place as a name the lookups take, so every
// handler that reads a name takes a ref without code of its own.

#include "Core.h"
#include "EndpointShape.h"

#include <optional>

namespace Dorvik {

// A refusal (400 for a ref given with the name or one that reads like no
// ref, 404 for a ref that names no live object), or none with AParams
// rewritten where a ref was given.
std::optional<TDorvikResponse> TakeRef(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod,
                                       TDorvikParams& AParams);

} // namespace Dorvik
