/*
 * Handles picture values held in a QVariant by switching on the metatype: pixmap, bitmap, image or
 * icon. Any other type counts as empty, has no size and yields no PNG bytes. Icons are measured by
 * their largest available size and painted onto a white canvas before encoding. Every other kind
 * is converted to a QImage and passed to GraphicToPngBytes, which throws on a null image. Loading
 * goes the other way: QImageReader decodes the bytes, and the image is converted to the requested
 * type, with a pixmap for any unlisted type.
 */
#include "Pictures.h"

#include "PngEncoder.h"
#include "PropertyAdaptors.h"

#include <QBitmap>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace Dorvik {

namespace {

QIcon IconOf(const QVariant& AValue) {
    return AValue.value<QIcon>();
}

// Picks the available size with the largest area, so sizes 16x16 and 32x32 give 32x32. When the
// icon lists none, the size it would take inside 256x256 is used.
QSize LargestIconSize(const QIcon& AIcon) {
    QSize Largest;
    for (const QSize& S : AIcon.availableSizes())
        if (S.width() * S.height() > Largest.width() * Largest.height())
            Largest = S;
    return Largest.isValid() ? Largest : AIcon.actualSize(QSize(256, 256));
}

bool IsEmpty(const QVariant& AValue) {
    switch (AValue.metaType().id()) {
    case QMetaType::QPixmap:
        return AValue.value<QPixmap>().isNull();
    case QMetaType::QBitmap:
        return AValue.value<QBitmap>().isNull();
    case QMetaType::QImage:
        return AValue.value<QImage>().isNull();
    case QMetaType::QIcon:
        // An icon whose largest size is empty counts as empty, even when the icon itself is not
        // null.
        return IconOf(AValue).isNull() || LargestIconSize(IconOf(AValue)).isEmpty();
    default:
        return true;
    }
}

} // namespace

QVariant PictureGraphic(const QVariant& APicture) {
    return IsEmpty(APicture) ? QVariant() : APicture;
}

QSize PictureSize(const QVariant& AGraphic) {
    switch (AGraphic.metaType().id()) {
    case QMetaType::QPixmap:
        return AGraphic.value<QPixmap>().size();
    case QMetaType::QBitmap:
        return AGraphic.value<QBitmap>().size();
    case QMetaType::QImage:
        return AGraphic.value<QImage>().size();
    case QMetaType::QIcon:
        return LargestIconSize(IconOf(AGraphic));
    default:
        return QSize();
    }
}

QByteArray PictureToPngBytes(const QVariant& AGraphic) {
    switch (AGraphic.metaType().id()) {
    case QMetaType::QPixmap:
        return GraphicToPngBytes(AGraphic.value<QPixmap>().toImage());
    case QMetaType::QBitmap:
        return GraphicToPngBytes(AGraphic.value<QBitmap>().toImage());
    case QMetaType::QImage:
        return GraphicToPngBytes(AGraphic.value<QImage>());
    case QMetaType::QIcon: {
        const QSize Size = PictureSize(AGraphic);
        // RGB32 has no alpha and the canvas is white, so transparent parts of the icon come out
        // white in the PNG.
        QImage Canvas(Size, QImage::Format_RGB32);
        Canvas.fill(Qt::white);
        QPainter Painter(&Canvas);
        IconOf(AGraphic).paint(&Painter, QRect(QPoint(0, 0), Size));
        // The painter is ended before encoding, so all of its drawing is in Canvas.
        Painter.end();
        return GraphicToPngBytes(Canvas);
    }
    default:
        return QByteArray();
    }
}

QByteArray GraphicToPngBytes(const QImage& AImage) {
    // A null image throws instead of returning empty bytes, so callers cannot deliver an empty PNG
    // by mistake.
    if (AImage.isNull())
        throw EDorvikPropertyError("The PNG encoder refused the picture: it is empty.");
    return EncodePng(AImage);
}

QVariant LoadPictureFromBytes(QMetaType AType, const QByteArray& ABytes) {
    QBuffer Buffer;
    Buffer.setData(ABytes);
    Buffer.open(QIODevice::ReadOnly);
    // QImageReader detects the format from the bytes themselves, not from any file name.
    QImageReader Reader(&Buffer);
    const QImage Image = Reader.read();
    if (Image.isNull())
        throw EDorvikPropertyError(Reader.errorString().toStdString());
    switch (AType.id()) {
    case QMetaType::QImage:
        return Image;
    case QMetaType::QBitmap:
        return QVariant::fromValue(QBitmap::fromImage(Image));
    case QMetaType::QIcon:
        return QIcon(QPixmap::fromImage(Image));
    default:
        return QPixmap::fromImage(Image);
    }
}

QVariant EmptyPicture(QMetaType AType) {
    // A default-constructed value of the type, such as a null QPixmap, which IsEmpty reports as
    // empty.
    return QVariant(AType);
}

} // namespace Dorvik
