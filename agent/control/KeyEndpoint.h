#pragma once
// POST /key: text and one named key, delivered as key events straight to
// an element of the application, never through the system keyboard.

#include "Core.h"

#include <QWidget>

namespace Dorvik {

// Whether the control handles a dialog key (Tab, Return, Escape) itself
// instead of leaving it to its form: editors that take tabs and line
// breaks, item views that move with Tab or are editing. A form never does.
bool WantsKeyItself(const QWidget* AControl, int AKey);

TDorvikResponse HandleKey(const TDorvikParams& AParams);

} // namespace Dorvik
