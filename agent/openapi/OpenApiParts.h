#pragma once
// The OpenAPI objects of the declared parameters and request body of one
// operation.

#include "EndpointShape.h"
#include "Json.h"

namespace Dorvik {

// The parameter object of one parameter, and the array of a list.
TJson ParameterJson(const TDorvikParam& AParam);
TJson ParametersJson(const QList<TDorvikParam>& AParams);

// The request-body object of a body.
TJson RequestBodyJson(const TDorvikBody& ABody);

} // namespace Dorvik
