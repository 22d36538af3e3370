#pragma once
// /file: read (GET), replace (PUT), append (POST) and remove (DELETE) one
// file below the released directory.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleFileRead(const TDorvikContext& C, const TDorvikParams& AParams);
// PUT replaces the content, POST (AAppend) appends to it.
TDorvikResponse HandleFileWrite(const TDorvikContext& C, const TDorvikParams& AParams, const QString& ABody,
                                bool AAppend);
TDorvikResponse HandleFileDelete(const TDorvikContext& C, const TDorvikParams& AParams);

// By method (upper case).
TDorvikResponse HandleFile(const TDorvikContext& C, TDorvikMethod AMethod, const TDorvikParams& AParams,
                           const QString& ABody);

} // namespace Dorvik
