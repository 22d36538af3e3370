#pragma once
// /actions: every action of the forms and data modules, with its caption,
// state, owner and whether anything carries it out when triggered.

#include "Core.h"

class QAction;

namespace Dorvik {

TDorvikResponse HandleActions(const TDorvikContext& C, const TDorvikParams& AParams);

// Whether the application connected a handler to the action: the action's
// own HasTriggeredHandler() where its class has one (the data layer's actions
// connect their own triggered), else a connection to triggered besides those
// of its group and of the menus and tool buttons that show it.
bool HasTriggeredHandler(const QAction* AAction);

} // namespace Dorvik
