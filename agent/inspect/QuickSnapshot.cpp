/*
 * Builds the element description of a Qt Quick window or item. Accessibility's reading comes
 * first, then Quick-specific overrides for windows, popups and item views, then fallbacks for
 * value, name, disabled and focus. A window returns as soon as its role, title and modality are
 * set, so the later steps apply only to items and other elements.
 */
#include "QuickSnapshot.h"

#include "QuickItems.h"
#include "ValueRendering.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace Dorvik {

namespace {

void ActivateAccessibility() {
    // Checked first so only the first call switches the layer on; later calls just query it.
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
}

// A list or grid of a model: Qt Quick gives it no role of its own.
bool IsItemView(const QObject* AElement) {
    return AElement->inherits("QQuickItemView") || AElement->inherits("QQuickPathView");
}

} // namespace

TElementInfo DescribeQuickElement(QObject* AElement) {
    TElementInfo Info;
    if (!AElement)
        return Info;
    ActivateAccessibility();
    // Accessibility fills role, name, value and states first; every step below only overrides it
    // or fills its gaps.
    ReadAccessible(QAccessible::queryAccessibleInterface(AElement), Info);
    if (auto* Window = qobject_cast<QQuickWindow*>(AElement)) {
        // Any modality other than NonModal makes the window a dialog; Modal also needs the window
        // to be shown.
        Info.Role = Window->modality() != Qt::NonModal ? QStringLiteral("dialog") : QStringLiteral("window");
        Info.Name = Window->title();
        Info.Modal = Window->isVisible() && Window->modality() != Qt::NonModal;
        return Info;
    }
    // The item of an open popup heads what it shows; a modal one is a dialog.
    if (const QObject* Popup = AElement->parent(); Popup && AElement->inherits("QQuickPopupItem")) {
        Info.Role = QStringLiteral("dialog");
        Info.Name = QuickName(Popup);
        Info.Modal = Popup->property("modal").toBool() && Popup->property("visible").toBool();
    }
    if (Info.HasValue && Info.Value.isEmpty())
        Info.Value = AElement->property(Info.Role == u"combobox" ? "displayText" : "text").toString();
    // Only when accessibility gave no role: a view becomes a list carrying its count property,
    // e.g. items=12.
    if (Info.Role.isEmpty() && IsItemView(AElement)) {
        Info.Role = QStringLiteral("list");
        Info.Extra = QStringLiteral("items=") + QString::number(AElement->property("count").toInt());
    }
    if (Info.Name.isEmpty() && !Info.HasValue)
        Info.Name = CaptionOf(AElement).remove(u'&').simplified();
    if (Info.Name.isEmpty())
        Info.Name = QuickName(AElement);
    Info.Disabled = !QuickEnabled(AElement);
    if (const auto* Item = qobject_cast<const QQuickItem*>(AElement))
        Info.Focused = Item->hasActiveFocus() && Item->window() && Item->window()->isActive();
    return Info;
}

} // namespace Dorvik
