#pragma once
// Qt Quick as the agent sees it: top-level Quick windows are forms beside the
// widget windows, and the item tree below a window's content item (or below
// a QQuickWidget, which shows its own offscreen window's items) holds their
// components. Items are named by objectName, else by their QML id, and
// classed by their QML type name. Main thread only.

#include "JsonWriter.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;
class QWidget;

namespace Dorvik {

// Every top-level Quick window that is not the offscreen window of a
// QQuickWidget, in the order first seen.
QList<QQuickWindow*> QuickForms();
bool IsQuickForm(const QObject* AObject);
bool IsQuickItem(const QObject* AObject);
// A Quick form, an item, or a non-visual object a QML file declared in an
// item: what this file names and walks.
bool IsQuickElement(const QObject* AObject);
QQuickItem* AsQuickItem(QObject* AObject);

// objectName, else the id the object has in its QML context; empty for none.
QString QuickName(const QObject* AObject);
// The QML type the object was made as (Button, Rectangle, a file's own type)
// where the meta-object chain tells it, else the C++ class name.
QString QmlTypeName(const QObject* AObject);

// The tree: an item's parent is its parent item, or the host (Quick form or
// QQuickWidget) when that is the window's content item; a form has none.
QObject* QuickTreeParent(const QObject* AElement);
// The items below a host or an item, in stacking order (z, then child order).
QList<QObject*> QuickTreeChildren(const QObject* AElement);
// The non-visual objects declared in an item, in child order.
QList<QObject*> QuickDeclaredObjects(const QObject* AElement);
// A widget that shows Quick items below it: a QQuickWidget, or a window
// container holding a Quick window.
bool HostsQuickItems(const QWidget* AWidget);
// The window the item is in, seen from outside: its Quick form, or the
// widget showing it; null for a loose item.
QObject* QuickHostOf(const QQuickItem* AItem);

// "(Type)[n]" for an unnamed element, n counting unnamed siblings of that type.
QString QuickStepName(const QObject* AElement);
// The steps from the form down; below a QQuickWidget they continue the
// widget's own path (its owner path, or with AParentChain its parent path).
QString QuickPath(const QObject* AElement, bool AParentChain);

// Calls AVisit for every Quick element in pre-order: the Quick forms with
// their trees, then the trees of the QQuickWidgets in widget forms. Stops
// when AVisit returns false.
void ForEachQuickElement(const std::function<bool(QObject* AElement)>& AVisit);

// The Quick form an agent sits on (its parent chain reaches it), else the
// active Quick form, else the first; null without Quick forms.
QObject* QuickMainForm(const QObject* AAgent);
// The Quick window of a Quick form or of a widget showing Quick items.
QQuickWindow* QuickWindowOf(const QObject* AHost);
// The item with the active focus in a Quick form or QQuickWidget; null for none.
QQuickItem* QuickActiveFocusItem(const QObject* AHost);
// What a Quick form or a widget showing Quick items holds, in the pre-order
// of ForEachQuickElement; nothing for anything else.
QList<QObject*> QuickOwned(const QObject* AHost);

// Visible and enabled as the item says (a form or popup: shown).
bool QuickVisible(const QObject* AElement);
bool QuickEnabled(const QObject* AElement);
// The bounds members of a widget (width, height, inParent, inForm, onScreen).
void WriteQuickBounds(TJsonWriter& AWriter, const QObject* AElement);
// A point of the item (its coordinates) in the coordinates of the object
// that takes its events: the Quick window, or the QQuickWidget.
QPointF QuickEventPoint(const QQuickItem* AItem, const QPointF& ALocal);

} // namespace Dorvik
