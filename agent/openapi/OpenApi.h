#pragma once
// The OpenAPI 3.0.3 document, generated from the endpoint table and the
// running configuration on every request.

#include "Core.h"

namespace Dorvik {

TDorvikResponse OpenApiDocument(const TDorvikContext& AContext);

} // namespace Dorvik
