// The comparison that decides whether a widget's own painting replaces the
// first painting of its window.

#include "PixelSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr QRgb Grey = 0xFF808080;
constexpr QRgb Blue = 0xFF0000FF;

// A 60x30 picture; each row of the area 40x10 at (5, 5) has ATransitions
// changes of colour between neighbours at its start, AColour elsewhere.
QImage Painting(int ATransitions, QRgb AColour, QRgb AOther = 0xFF000000) {
    QImage Image(60, 30, QImage::Format_RGB32);
    Image.fill(AColour);
    for (int Y = 5; Y < 15; ++Y)
        for (int X = 0; X < 40; ++X)
            Image.setPixel(5 + X, Y, std::min(X, ATransitions) % 2 ? AOther : AColour);
    return Image;
}

TDorvikSurface SurfaceOf(QImage& APicture, QImage& AOwn, const QList<QRect>& AHoles = {}) {
    TDorvikSurface S;
    S.Picture = TDorvikPixels::Of(APicture);
    S.Own = TDorvikPixels::Of(AOwn);
    S.Area = QRect(5, 5, 40, 10);
    S.OwnOrigin = QPoint(5, 5); // the own painting has the picture's layout
    S.BuildMask(AHoles);
    return S;
}

struct TCase {
    const char* Name;
    int FirstTransitions;
    QRgb FirstColour;
    int OwnTransitions;
    QRgb OwnColour;
    bool Better;
};

TEST(Surface, OwnPaintingWinsOnlyWithClearlyMoreDetail) {
    const TCase Cases[] = {
        {"flat first painting, own one differs", 0, Grey, 0, Blue, true},
        {"flat first painting, own one the same", 0, Grey, 0, Grey, false},
        {"first painting has detail, own one blank", 10, Grey, 0, Grey, false},
        {"own one far richer", 1, Grey, 30, Grey, true},
        {"half as much again plus 16 is not enough", 10, Grey, 16, Grey, false},
        {"just above that", 10, Grey, 17, Grey, true},
        {"the same detail in other colours", 10, Grey, 10, Blue, false},
    };
    for (const TCase& C : Cases) {
        QImage First = Painting(C.FirstTransitions, C.FirstColour);
        QImage Own = Painting(C.OwnTransitions, C.OwnColour);
        TDorvikSurface S = SurfaceOf(First, Own);
        EXPECT_EQ(S.Structure(S.Picture, S.Area.topLeft()), 10 * C.FirstTransitions) << C.Name;
        EXPECT_EQ(S.OwnIsBetter(), C.Better) << C.Name;
    }
}

TEST(Surface, HolesAreNeitherComparedNorPaintedOver) {
    QImage First = Painting(0, Grey);
    QImage Own = Painting(0, Grey);
    // The own painting differs only where a window above covers it.
    for (int Y = 5; Y < 15; ++Y)
        for (int X = 30; X < 45; ++X)
            Own.setPixel(X, Y, Blue);
    const QRect Above(30, 0, 40, 30);
    EXPECT_FALSE(SurfaceOf(First, Own, {Above}).OwnIsBetter());
    EXPECT_TRUE(SurfaceOf(First, Own).OwnIsBetter());

    // Taken over, it still leaves the covered part alone.
    for (int Y = 5; Y < 15; ++Y)
        Own.setPixel(10, Y, Blue);
    TDorvikSurface S = SurfaceOf(First, Own, {Above});
    ASSERT_TRUE(S.OwnIsBetter());
    S.TakeOwn();
    EXPECT_EQ(First.pixel(10, 7), Blue);
    EXPECT_EQ(First.pixel(35, 7), Grey) << "under the window above";
    EXPECT_EQ(First.pixel(50, 7), Grey) << "outside the area";
    EXPECT_EQ(First.pixel(10, 20), Grey) << "outside the area";
}

TEST(Surface, OwnPaintingWithItsOwnOrigin) {
    // The widget's own painting has only its own size; the area starts at
    // (3, 2) inside it.
    QImage First = Painting(0, Grey);
    QImage Own(50, 20, QImage::Format_RGB32);
    Own.fill(Blue);
    TDorvikSurface S;
    S.Picture = TDorvikPixels::Of(First);
    S.Own = TDorvikPixels::Of(Own);
    S.Area = QRect(5, 5, 40, 10);
    S.OwnOrigin = QPoint(3, 2);
    S.BuildMask({QRect(0, 0, 7, 30)});
    ASSERT_TRUE(S.OwnIsBetter());
    S.TakeOwn();
    EXPECT_EQ(First.pixel(6, 7), Grey) << "in the hole";
    EXPECT_EQ(First.pixel(7, 7), Blue);
    EXPECT_EQ(First.pixel(44, 14), Blue);
    EXPECT_EQ(First.pixel(45, 14), Grey);
}

TEST(Surface, HasStructureLooksForNeighboursThatDiffer) {
    QImage Image = Painting(0, Grey);
    EXPECT_FALSE(Dorvik::HasStructure(Image, Image.rect()));
    Image.setPixel(20, 20, Blue);
    EXPECT_TRUE(Dorvik::HasStructure(Image, QRect(19, 20, 2, 1)));
    EXPECT_FALSE(Dorvik::HasStructure(Image, QRect(0, 0, 60, 20)));
    EXPECT_FALSE(Dorvik::HasStructure(Image, QRect(20, 20, 1, 1))) << "one pixel has no neighbour";
    EXPECT_TRUE(Dorvik::HasStructure(Image, QRect(15, 15, 100, 100))) << "clipped to the picture";
    EXPECT_FALSE(Dorvik::HasStructure(Image, QRect(100, 100, 5, 5)));
    // The fourth byte is no colour.
    Image.setPixel(20, 20, Grey);
    reinterpret_cast<quint32*>(Image.scanLine(3))[4] = 0x00808080;
    EXPECT_FALSE(Dorvik::HasStructure(Image, Image.rect()));
}

} // namespace
