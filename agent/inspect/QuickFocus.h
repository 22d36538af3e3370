#pragma once
// /focus on Qt Quick: the active Quick window and its active focus item in
// the members a widget's focus has, and moving the active focus to an item.
// Main thread only.

#include "Core.h"

class QQuickItem;

namespace Dorvik {

// Adds the active Quick form and its active focus item to AData.
void AddQuickFocus(TJson& AData);
// Gives AItem the active focus (its window activated); the answer of POST /focus.
TDorvikResponse SetQuickFocus(QQuickItem* AItem, const QString& AName);

} // namespace Dorvik
