#pragma once
// /focus: where the keyboard focus is (GET) and moving it to a control
// (POST), with a report of where it really landed, since a composite control
// hands the focus on to an inner one.

#include "Core.h"

#include <QWidget>

namespace Dorvik {

TDorvikResponse HandleFocus();
TDorvikResponse HandleFocusSet(const TDorvikParams& AParams);

// The focused control is AControl or lies inside it.
bool FocusWithin(const QWidget* AControl);

} // namespace Dorvik
