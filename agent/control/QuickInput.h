#pragma once
// Operating Qt Quick items as a user would: what stands in the way (the
// item's own flags, a disabled item above it, a modal popup or window
// above it), a click by mouse events to the window that takes the item's
// events, keys to the window's active focus item. Main thread only.

#include "PointerInput.h"

#include <QPoint>
#include <QPointF>
#include <QString>

#include <optional>

class QObject;
class QQuickItem;

namespace Dorvik {

// Why a user could not operate the item now, in the words of the widget
// refusals ("is disabled", "is not visible", "sits in P, which is
// disabled", "is behind a modal dialog (P) - answer that first"); empty
// when nothing stands in the way.
QString QuickRefusal(const QQuickItem* AItem);
// A press and release at APoint of the item (its centre when none), with
// the button, count and modifiers of APress, delivered to its window (or the
// QQuickWidget showing it) as the platform delivers real ones.
void ClickQuickItem(QQuickItem* AItem, const TPointerPress& APress = {}, std::optional<QPointF> APoint = {});
// The item's centre on the screen, where real input points at it.
QPoint QuickCentreOnScreen(const QQuickItem* AItem);
// Gives the item the active focus and sends it the text, then the key (a
// key code of KeyNames.h; 0 for none), through its window, which hands them
// to its active focus item. False when the item has no window to take keys.
bool TypeIntoQuickItem(QQuickItem* AItem, const QString& AText, int ACode);

} // namespace Dorvik
