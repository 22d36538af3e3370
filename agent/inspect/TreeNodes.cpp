/*
 * Gives one interface over widgets and Qt Quick elements for the component tree. Most functions
 * split on whether the node is a widget and hand it to the widget helpers, otherwise to the Quick
 * ones. NodeName, NodeClass and NodeCppClass split on IsQuickElement instead, and NodePath uses
 * OwnerPath for both kinds. NodeExpands and NodeChildren decide the shape of the tree; the other
 * functions supply what is shown of a node.
 */
#include "TreeNodes.h"

#include "ComponentPaths.h"
#include "ObjectModel.h"
#include "QuickItems.h"
#include "ValueRendering.h"

namespace Dorvik {

namespace {

const QWidget* WidgetOf(const QObject* ANode) {
    return ANode && ANode->isWidgetType() ? static_cast<const QWidget*>(ANode) : nullptr;
}

} // namespace

QString NodeName(const QObject* ANode) {
    return IsQuickElement(ANode) ? QuickName(ANode) : ANode->objectName();
}

QString NodeClass(const QObject* ANode) {
    return IsQuickElement(ANode) ? QmlTypeName(ANode) : ClassNameOf(ANode);
}

QString NodeCppClass(const QObject* ANode) {
    return IsQuickElement(ANode) ? ClassNameOf(ANode) : QString();
}

QString NodePath(const QObject* ANode) {
    return OwnerPath(ANode);
}

QString NodeParentPath(const QObject* ANode) {
    if (const QWidget* Control = WidgetOf(ANode))
        return ParentPath(Control);
    return QuickPath(ANode, true);
}

bool NodeVisible(const QObject* ANode) {
    if (const QWidget* Control = WidgetOf(ANode))
        return Control->isWindow() ? Control->isVisible() : Control->isVisibleTo(ParentOf(Control));
    return QuickVisible(ANode);
}

bool NodeEnabled(const QObject* ANode) {
    if (const QWidget* Control = WidgetOf(ANode))
        return Control->isEnabled();
    return QuickEnabled(ANode);
}

void WriteNodeBounds(TJsonWriter& AWriter, const QObject* ANode) {
    if (const QWidget* Control = WidgetOf(ANode))
        WriteControlBounds(AWriter, Control);
    else
        WriteQuickBounds(AWriter, ANode);
}

bool NodeExpands(const QObject* ANode) {
    // A widget expands only when it is a windowed control or hosts Quick items; every non-widget
    // node expands.
    if (const QWidget* Control = WidgetOf(ANode))
        return IsWindowedControl(Control) || HostsQuickItems(Control);
    return true;
}

QList<const QObject*> NodeChildren(const QObject* ANode) {
    QList<const QObject*> Result;
    if (const QWidget* Control = WidgetOf(ANode)) {
        for (const QWidget* Child : ChildControls(Control))
            Result.append(Child);
        // Widget children come first, and only a host of Quick items adds Quick children after
        // them. A non-widget node gets only its Quick children.
        if (!HostsQuickItems(Control))
            return Result;
    }
    for (const QObject* Child : QuickTreeChildren(ANode))
        Result.append(Child);
    return Result;
}

} // namespace Dorvik
