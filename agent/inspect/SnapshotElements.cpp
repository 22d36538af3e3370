#include "SnapshotElements.h"

#include "ElementRefs.h"
#include "TreeNodes.h"

#include <QAccessible>
#include <QRect>

namespace Dorvik {

namespace {

// Where the element is on the screen: an accessible child by its interface,
// a widget or Quick element by its own geometry.
QRect ScreenRect(const TElement& AElement) {
    if (AElement.Widget && AElement.Child >= 0)
        if (QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(AElement.Widget))
            if (QAccessibleInterface* Child = Face->child(AElement.Child))
                return Child->rect();
    if (AElement.Widget)
        return QRect(AElement.Widget->mapToGlobal(QPoint(0, 0)), AElement.Widget->size());
    if (AElement.Quick)
        if (QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(AElement.Quick))
            return Face->rect();
    return QRect();
}

} // namespace

void WriteSnapshotElement(TJsonWriter& AWriter, const TSnapshotItem& AItem) {
    const TElementInfo& I = AItem.Info;
    const QObject* Object = AItem.Element.Object();
    AWriter.BeginObject();
    AWriter.Key("level");
    AWriter.Integer(AItem.Level);
    AWriter.Key("role");
    AWriter.String(I.Role.isEmpty() ? QStringLiteral("generic") : I.Role);
    AWriter.Key("name");
    AWriter.String(I.Name);
    AWriter.Key("value");
    if (I.HasValue)
        AWriter.String(I.Value);
    else
        AWriter.Null();
    AWriter.Key("ref");
    AWriter.String(RefOf(AItem.Element.Object(), AItem.Element.Child));
    // An accessible child (a tab, a menu bar entry) has the class and path of
    // the widget it belongs to, but no object name of its own.
    AWriter.Key("class");
    AWriter.String(NodeClass(Object));
    AWriter.Key("objectName");
    AWriter.String(AItem.Element.Child >= 0 ? QString() : NodeName(Object));
    AWriter.Key("path");
    AWriter.String(NodePath(Object));
    // On the screen: a control on a tab page that is not in front is not.
    AWriter.Key("visible");
    AWriter.Bool(AItem.Element.Widget ? AItem.Element.Widget->isVisible() : NodeVisible(Object));
    const std::pair<const char*, bool> States[] = {{"enabled", !I.Disabled}, {"checked", I.Checked},
                                                   {"selected", I.Selected}, {"readonly", I.ReadOnly},
                                                   {"focused", I.Focused},   {"modal", I.Modal}};
    for (const auto& [Key, On] : States) {
        AWriter.Key(Key);
        AWriter.Bool(On);
    }
    // The window's own focus widget, whether or not the window is active:
    // where keys for the window go.
    AWriter.Key("windowFocus");
    AWriter.Bool(AItem.Element.Widget && AItem.Element.Child < 0 &&
                 AItem.Element.Widget->window()->focusWidget() == AItem.Element.Widget);
    const QRect Bounds = ScreenRect(AItem.Element);
    AWriter.Key("bounds");
    AWriter.BeginObject();
    for (const auto& [Key, Value] :
         {std::pair{"x", Bounds.x()}, std::pair{"y", Bounds.y()}, std::pair{"width", Bounds.width()},
          std::pair{"height", Bounds.height()}}) {
        AWriter.Key(Key);
        AWriter.Integer(Value);
    }
    AWriter.EndObject();
    AWriter.EndObject();
}

} // namespace Dorvik
