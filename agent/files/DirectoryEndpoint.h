#pragma once
// /directory: list (GET), create with every missing level (POST) and remove
// (DELETE) a directory below the released directory.

#include "Core.h"

namespace Dorvik {

TDorvikResponse HandleDirectoryList(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandleDirectoryCreate(const TDorvikContext& C, const TDorvikParams& AParams);
TDorvikResponse HandleDirectoryDelete(const TDorvikContext& C, const TDorvikParams& AParams);

// By method (upper case).
TDorvikResponse HandleDirectory(const TDorvikContext& C, TDorvikMethod AMethod, const TDorvikParams& AParams);

// A file name matches a pattern of "*" (any run) and "?" (one character);
// letter case counts, as in the file system.
bool NameMatches(QStringView APattern, QStringView AName);

} // namespace Dorvik
