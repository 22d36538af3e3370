#pragma once
// Raw pixel rows of 32-bit pictures and the comparison that decides whether
// a widget's own painting of itself replaces what the first painting of its
// window drew there. Integer arithmetic only, no allocation per pixel.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

// Direct access to the pixels of one 32-bit picture.
struct TDorvikPixels {
    std::uint8_t* Base = nullptr; // the first byte of row 0
    int Stride = 0;               // bytes from row 0 to row 1; 0 with fewer than 2 rows

    // The colour at (X, Y): the 32-bit value with its top byte cleared.
    std::uint32_t At(int X, int Y) const {
        return *reinterpret_cast<const std::uint32_t*>(Base + std::ptrdiff_t(Y) * Stride + 4 * X) & 0xFFFFFF;
    }
    void Put(int X, int Y, std::uint32_t AColour) {
        *reinterpret_cast<std::uint32_t*>(Base + std::ptrdiff_t(Y) * Stride + 4 * X) = AColour;
    }

    // The pixels of a 32-bit image (RGB32 or ARGB32); detaches it.
    static TDorvikPixels Of(QImage& AImage);
};

// The first painting of a window against one widget's own painting of itself.
struct TDorvikSurface {
    TDorvikPixels Picture;  // the window picture being made
    QRect Area;             // the widget's part inside the clip, in picture coordinates
    TDorvikPixels Own;      // the widget's own painting
    QPoint OwnOrigin;       // where Area's top-left corner lies in Own
    std::vector<bool> Mask; // per pixel of Area, row by row: not covered by anything above

    // Mask := true everywhere except inside the holes (picture coordinates).
    void BuildMask(const QList<QRect>& AHoles);
    // X and Y relative to Area.
    bool Belongs(int X, int Y) const { return Mask[std::size_t(Y) * Area.width() + X]; }
    // The number of horizontal neighbours that belong and differ in colour.
    int Structure(const TDorvikPixels& APixels, QPoint AOrigin) const;
    // Some pixel that belongs has another colour in Own than in Picture.
    bool Differs() const;
    // Own shows clearly more detail, or the first painting is flat and Own
    // is not the same.
    bool OwnIsBetter() const;
    // Copies Own into Picture where the pixels belong.
    void TakeOwn();
};

namespace Dorvik {

// Whether some row of ARect (clipped to the picture) has two neighbouring
// pixels of different colours.
bool HasStructure(const QImage& APicture, const QRect& ARect);

} // namespace Dorvik
