#pragma once
// A node of the component tree, a widget or a Qt Quick element alike: what
// /components and /component show of it and where its children are. Widgets
// answer as they always have. Main thread only.

#include "JsonWriter.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Dorvik {

// objectName for a widget; objectName or QML id for a Quick element.
QString NodeName(const QObject* ANode);
// The class shown: the C++ class of a widget, the QML type of a Quick element.
QString NodeClass(const QObject* ANode);
// The C++ class of a Quick element, empty for a widget (which shows it as
// its class already).
QString NodeCppClass(const QObject* ANode);
QString NodePath(const QObject* ANode);
QString NodeParentPath(const QObject* ANode);
bool NodeVisible(const QObject* ANode);
bool NodeEnabled(const QObject* ANode);
void WriteNodeBounds(TJsonWriter& AWriter, const QObject* ANode);
// Whether the tree goes below the node (a windowed control, a Quick element).
bool NodeExpands(const QObject* ANode);
// The child controls, then for a QQuickWidget its Quick items; an item's
// child items in stacking order.
QList<const QObject*> NodeChildren(const QObject* ANode);

} // namespace Dorvik
