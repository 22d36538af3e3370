#pragma once
// Taking request URLs and query strings apart.

#include "Core.h"

namespace Dorvik {

// Percent-decoding ("%" without two hexadecimal digits stays), "+" as blank
// when asked, then strict UTF-8. On failure AResult is AText unchanged.
bool UrlDecode(const QString& AText, bool APlusAsBlank, QString& AResult);

// Splits a query string into AParams. False when a piece was refused; the
// first refusal's message goes to AError, later good pieces are still added.
bool ParseQuery(const QString& AQuery, TDorvikParams& AParams, QString& AError);

// A full URL, a path with query or a bare "ping" into decoded path and raw
// query. False for a blank URL.
bool SplitUrl(const QString& AUrl, QString& APath, QString& AQuery);

} // namespace Dorvik
