#pragma once
// /property: read one property of a component or of a sub-object (GET),
// set it and answer with the value read back (POST), empty a picture
// (DELETE). Scalars travel in value=, lists of lines and pictures (Base64)
// in the body.

#include "Core.h"

#include <QStringList>

namespace Dorvik {

TDorvikResponse HandleProperty(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandlePropertySet(const TDorvikParams& AParams, const QString& ABody);
TDorvikResponse HandlePropertyClear(const TDorvikParams& AParams);

// The lines of a text: CR LF, LF and CR each end a line; a break at the end
// starts no further line; the empty text has none.
QStringList SplitLines(const QString& AText);

} // namespace Dorvik
