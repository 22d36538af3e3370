#pragma once
// Pictures of Qt Quick: a Quick window as its scene graph renders it
// (QQuickWindow::grabWindow), an item cut out of its window's picture (or
// out of the QQuickWidget showing it). Main thread only.

#include <QImage>
#include <QString>

class QObject;

namespace Dorvik {

// The picture of a Quick form or item. For an item AClipped is set and
// AFrom names what it was cut from. Empty with AReason (the refusal's end,
// as for widgets) when there is nothing to picture.
QImage CaptureQuick(QObject* AElement, bool& AClipped, QString& AFrom, QString& AReason);

} // namespace Dorvik
