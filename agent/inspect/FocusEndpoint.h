#pragma once
// /focus: where the keyboard focus is (GET) and moving it to a control
// (POST), with a report of where it really landed, since a composite control
// hands the focus on to an inner one.

#include "Core.h"

#include <QWidget>

namespace Dorvik {

TDorvikResponse HandleFocus();
TDorvikResponse HandleFocusSet(const TDorvikParams& AParams);

// Enabled and visible (its parents too) and accepting the focus by policy or
// through a focus proxy.
bool CanFocus(const QWidget* AControl);
// The focused control is AControl or lies inside it.
bool FocusWithin(const QWidget* AControl);

} // namespace Dorvik
