#pragma once
// /action: carries out an action (a QAction found by name or path), now or,
// with async, from the event loop after a 202.

#include "Core.h"

class QAction;

namespace Dorvik {

TDorvikResponse HandleAction(const TDorvikParams& AParams);

// Lets the action switch itself on or off now: its update() where its class
// has one.
void UpdateAction(QAction* AAction);
// Whether the application connected a handler to the action: the action's
// own HasExecuteHandler() where its class has one (the connection an action
// makes to itself does not count), else a connection to triggered besides
// those of its group and of the menus and tool buttons that show it.
bool HasExecuteHandler(const QAction* AAction);
// Triggers the action; true when something carried it out: a handler
// connected to triggered, the action itself (dataset actions), or a
// checkable action that toggled.
bool ExecuteAction(QAction* AAction);

} // namespace Dorvik
