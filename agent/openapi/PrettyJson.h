#pragma once
// The indented writer of the OpenAPI document: two spaces per level, CR LF
// line breaks, strings in UTF-8 with only the quotation mark, the backslash
// and \b \t \n \f \r escaped.

#include "Json.h"

#include <string>

namespace Dorvik {

std::string PrettyJsonText(const TJson& AValue);

} // namespace Dorvik
