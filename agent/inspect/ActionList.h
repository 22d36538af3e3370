#pragma once
// /actions: every action of the forms and data modules, with its caption,
// state, owner and whether anything carries it out when triggered.

#include "Core.h"

class QAction;

namespace Dorvik {

TDorvikResponse HandleActions(const TDorvikContext& C, const TDorvikParams& AParams);

// An execute handler is connected to triggered; actions that carry
// themselves out (the data layer's) are asked, because they connect their
// own triggered.
bool HasExecuteHandler(const QAction* AAction);

} // namespace Dorvik
