#pragma once
// Picture properties (QPixmap, QImage, QIcon, QBitmap): what they hold, PNG
// out and any common image format in. PNG encoding is one function, so the
// encoder can be swapped. Main thread only (pixmaps live there).

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QVariant>

namespace Dorvik {

// The picture value itself when it holds something; an invalid variant when
// it is empty.
QVariant PictureGraphic(const QVariant& APicture);
// Its size: for an icon the largest it has.
QSize PictureSize(const QVariant& AGraphic);
// PNG bytes of a picture: images as they are (alpha included), icons drawn
// onto white first.
QByteArray PictureToPngBytes(const QVariant& AGraphic);
// The PNG encoder (PngEncoder.h): opaque pictures as RGB, others as RGBA.
QByteArray GraphicToPngBytes(const QImage& AImage);
// Decodes an image file (PNG, JPEG, BMP, GIF, ICO, ...) into a value of
// AType; throws EDorvikPropertyError with the decoder's reason.
QVariant LoadPictureFromBytes(QMetaType AType, const QByteArray& ABytes);
// The empty value of a picture type.
QVariant EmptyPicture(QMetaType AType);

} // namespace Dorvik
