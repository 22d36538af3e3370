#pragma once
// What the file and directory endpoints share: running an operation on the
// released root with its failures answered, and the path parameters.

#include "RootDirectory.h"

#include "Core.h"

#include <functional>

namespace Dorvik {

using TFileWork = std::function<TDorvikResponse(const TRootDirectory& ARoot)>;

// Opens the context's root and runs AWork on it. A link met at the moment of
// use is answered 403 as the path check would have; any other failure is
// logged and answered 500 through the context with AContext ("Read file").
TDorvikResponse RunFileOperation(const TDorvikContext& C, const TDorvikParams& AParams,
                                 const QString& AContext, const TFileWork& AWork);

// The raw value of the path parameter, for messages.
inline QString PathAsSent(const TDorvikParams& AParams) {
    return AParams.Value(QStringLiteral("path"));
}

// The full path of the directory that holds AFull.
QString ParentOf(const QString& AFull);

} // namespace Dorvik
