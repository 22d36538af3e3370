#pragma once
// The pointer as requests write it: a button (left, right, middle),
// modifiers (ctrl, shift, alt, meta, comma-separated), double=, and a point
// as x and y. Each reader answers an empty text or the words of its 400
// refusal.

#include "Core.h"
#include "PointerInput.h"

#include <QPoint>

namespace Dorvik {

// A button by its lower-case name; false for another name.
bool ReadButtonName(const QString& AName, Qt::MouseButton& AButton);
QString ReadModifiers(const QString& AText, Qt::KeyboardModifiers& AModifiers);
// button=, double= and modifiers=.
QString ReadPointerPress(const TDorvikParams& AParams, TPointerPress& APress);
// x= and y=: both or neither, whole numbers. AHasPoint tells which.
QString ReadPoint(const TDorvikParams& AParams, QPoint& APoint, bool& AHasPoint);

} // namespace Dorvik
