/*
 * Pictures Qt Quick content. A Quick window is grabbed whole. An item is cut out of its host's
 * picture after checks in a fixed order: the item has a host, the item and host are visible, the
 * item has a size, and its rectangle overlaps the picture. Each failure returns a null image with
 * AReason set. AClipped and AFrom are filled in only for an item that was cut out.
 */
#include "QuickCapture.h"

#include "ComponentPaths.h"
#include "QuickItems.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

namespace Dorvik {

namespace {

QImage PictureOfHost(QObject* AHost) {
    // A QQuickWidget host is grabbed from its framebuffer; any other host goes through the Quick
    // window found for it.
    if (auto* Widget = qobject_cast<QQuickWidget*>(AHost))
        return Widget->grabFramebuffer();
    QQuickWindow* Window = QuickWindowOf(AHost);
    return Window ? Window->grabWindow() : QImage();
}

} // namespace

QImage CaptureQuick(QObject* AElement, bool& AClipped, QString& AFrom, QString& AReason) {
    AClipped = false;
    if (auto* Window = qobject_cast<QQuickWindow*>(AElement)) {
        if (!Window->isVisible()) {
            AReason = QStringLiteral("is not shown, so there is nothing to picture");
            return QImage();
        }
        return Window->grabWindow();
    }
    QQuickItem* Item = AsQuickItem(AElement);
    QObject* Host = Item ? QuickHostOf(Item) : nullptr;
    if (!Host) {
        AReason = QStringLiteral("sits in no window and cannot be pictured");
        return QImage();
    }
    // The host's visibility is read through its "visible" property, which the same line uses for
    // both kinds of host.
    if (!Item->isVisible() || !Host->property("visible").toBool()) {
        AReason = QStringLiteral("is not on the screen at the moment - Visible false; there would be nothing "
                                 "of it in the picture");
        return QImage();
    }
    if (Item->width() <= 0 || Item->height() <= 0) {
        AReason = QStringLiteral("has no size");
        return QImage();
    }
    const QImage Whole = PictureOfHost(Host);
    // The picture is in device pixels; the scene in logical ones.
    const qreal Ratio = Whole.devicePixelRatio();
    const QRectF InScene = Item->mapRectToScene(QRectF(0, 0, Item->width(), Item->height()));
    // With ratio 2, an item at (10,5) sized 30x20 in the scene becomes (20,10) sized 60x40 in
    // device pixels. toAlignedRect rounds outward, and the result is clipped to the picture.
    const QRect Part =
        QRectF(InScene.topLeft() * Ratio, InScene.size() * Ratio).toAlignedRect().intersected(Whole.rect());
    if (Part.isEmpty()) {
        AReason = QStringLiteral("lies outside the part of its window that is drawn - scrolled out of view");
        return QImage();
    }
    AClipped = true;
    AFrom = OwnerPath(Host);
    return Whole.copy(Part);
}

} // namespace Dorvik
