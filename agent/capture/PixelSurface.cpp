/*
 * Compares two 32-bit pixel buffers over one widget's area. A mask marks the pixels not covered by
 * holes, and Structure counts colour edges between neighbouring masked pixels. OwnIsBetter weighs
 * the edge counts of the window picture and the widget's own painting, and TakeOwn copies the own
 * painting in. BuildMask must run before any method that calls Belongs, because Mask is sized
 * there. HasStructure makes a similar edge test directly on a QImage.
 */
#include "PixelSurface.h"

TDorvikPixels TDorvikPixels::Of(QImage& AImage) {
    TDorvikPixels Pixels;
    Pixels.Base = AImage.bits();
    Pixels.Stride = AImage.height() < 2 ? 0 : int(AImage.scanLine(1) - AImage.scanLine(0));
    return Pixels;
}

void TDorvikSurface::BuildMask(const QList<QRect>& AHoles) {
    // The mask starts all true. Each hole is first clipped to Area, so its parts outside the area
    // are ignored.
    Mask.assign(std::size_t(Area.width()) * Area.height(), true);
    for (const QRect& Hole : AHoles) {
        const QRect I = Hole & Area;
        for (int Y = I.top(); Y <= I.bottom(); ++Y)
            for (int X = I.left(); X <= I.right(); ++X)
                Mask[std::size_t(Y - Area.top()) * Area.width() + (X - Area.left())] = false;
    }
}

// Counts pairs (J, J+1) in each row where both pixels are masked and their colours differ,
// ignoring the top byte. A row coloured A A B A gives 2.
int TDorvikSurface::Structure(const TDorvikPixels& APixels, QPoint AOrigin) const {
    int Count = 0;
    for (int I = 0; I < Area.height(); ++I)
        for (int J = 0; J + 1 < Area.width(); ++J)
            if (Belongs(J, I) && Belongs(J + 1, I) &&
                APixels.At(AOrigin.x() + J, AOrigin.y() + I) !=
                    APixels.At(AOrigin.x() + J + 1, AOrigin.y() + I))
                ++Count;
    return Count;
}

bool TDorvikSurface::Differs() const {
    for (int I = 0; I < Area.height(); ++I)
        for (int J = 0; J < Area.width(); ++J)
            if (Belongs(J, I) &&
                Picture.At(Area.left() + J, Area.top() + I) != Own.At(OwnOrigin.x() + J, OwnOrigin.y() + I))
                return true;
    return false;
}

bool TDorvikSurface::OwnIsBetter() const {
    const int P = Structure(Picture, Area.topLeft());
    const int Q = Structure(Own, OwnOrigin);
    // Own must beat P * 1.5 + 16 edges, with integer halving: for P = 100, Q must exceed 166. A
    // flat first painting (P = 0) gives way to any difference at all.
    return Q > P + P / 2 + 16 || (P == 0 && Differs());
}

void TDorvikSurface::TakeOwn() {
    for (int I = 0; I < Area.height(); ++I)
        for (int J = 0; J < Area.width(); ++J)
            if (Belongs(J, I))
                Picture.Put(Area.left() + J, Area.top() + I,
                            Own.At(OwnOrigin.x() + J, OwnOrigin.y() + I) | 0xFF000000u);
}

namespace Dorvik {

bool HasStructure(const QImage& APicture, const QRect& ARect) {
    const QRect R = ARect & APicture.rect();
    if (R.isEmpty())
        return false;
    for (int Y = R.top(); Y <= R.bottom(); ++Y) {
        // Rows are read as 32-bit values, so the picture must use a 32-bit format.
        const auto* Row = reinterpret_cast<const std::uint32_t*>(APicture.constScanLine(Y));
        // X stops before R.right() so that X + 1 stays inside the rectangle, and the 0xFFFFFF mask
        // ignores alpha.
        for (int X = R.left(); X < R.right(); ++X)
            if ((Row[X] ^ Row[X + 1]) & 0xFFFFFF)
                return true;
    }
    return false;
}

} // namespace Dorvik
