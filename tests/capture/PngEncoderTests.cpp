// The PNG writer behind GraphicToPngBytes: every picture kind and shape
// decodes again, by Qt's reader and by libspng, to the same pixels.

#include "Pictures.h"
#include "PngCheck.h"
#include "PngEncoder.h"

#include <QBitmap>
#include <QPainter>
#include <QRandomGenerator>

using namespace Dorvik;

namespace {

// Noise, so that no filter or compression level can hide a wrong byte.
QImage Noise(QSize ASize, QImage::Format AFormat, quint32 ASeed) {
    QImage Image(ASize, QImage::Format_ARGB32);
    QRandomGenerator Random(ASeed);
    for (int Y = 0; Y < ASize.height(); ++Y)
        for (int X = 0; X < ASize.width(); ++X)
            Image.setPixel(X, Y, Random.generate());
    return Image.convertToFormat(AFormat);
}

// A window-like picture: flat areas, lines and text.
QImage Drawing(QSize ASize) {
    QImage Image(ASize, QImage::Format_RGB32);
    Image.fill(0xFFEFEFEF);
    QPainter Painter(&Image);
    Painter.fillRect(10, 10, ASize.width() / 2, 30, Qt::darkBlue);
    Painter.drawText(20, 70, QStringLiteral("Stock of the week: 1234 articles"));
    for (int X = 0; X < ASize.width(); X += 7)
        Painter.drawLine(X, ASize.height() - 20, X + 5, ASize.height() - 1);
    return Image;
}

struct TPictureCase {
    const char* Name;
    QImage Image;
};

std::vector<TPictureCase> Pictures() {
    // RGB32 whose fourth byte is not 0xFF: it must not turn into transparency.
    QImage Garbage = Noise(QSize(31, 9), QImage::Format_RGB32, 3);
    for (int Y = 0; Y < Garbage.height(); ++Y) {
        auto* Row = reinterpret_cast<quint32*>(Garbage.scanLine(Y));
        for (int X = 0; X < Garbage.width(); ++X)
            Row[X] &= 0x00FFFFFF;
    }
    QBitmap Mask(13, 7);
    Mask.fill(Qt::color0);
    {
        QPainter Painter(&Mask);
        Painter.drawLine(0, 0, 12, 6);
    }
    return {
        {"one pixel", Noise(QSize(1, 1), QImage::Format_RGB32, 1)},
        {"one row", Noise(QSize(57, 1), QImage::Format_RGB32, 2)},
        {"one column", Noise(QSize(1, 23), QImage::Format_RGB32, 4)},
        {"fourth byte zero", Garbage},
        {"window-like", Drawing(QSize(1120, 700))},
        {"noise", Noise(QSize(333, 77), QImage::Format_RGB32, 5)},
        {"alpha", Noise(QSize(40, 30), QImage::Format_ARGB32, 6)},
        {"premultiplied alpha", Noise(QSize(40, 30), QImage::Format_ARGB32_Premultiplied, 7)},
        {"RGB888", Noise(QSize(19, 11), QImage::Format_RGB888, 8)},
        {"grey", Noise(QSize(19, 11), QImage::Format_Grayscale8, 9)},
        {"indexed", Noise(QSize(19, 11), QImage::Format_Indexed8, 10)},
        {"bitmap", Mask.toImage()},
    };
}

TEST(PngEncoder, EveryPictureDecodesToItsPixels) {
    for (const TPictureCase& C : Pictures())
        EXPECT_TRUE(PngCheck::DecodesTo(GraphicToPngBytes(C.Image), C.Image)) << C.Name;
}

TEST(PngEncoder, EveryFilterAndLevelDecodes) {
    const QImage Picture = Noise(QSize(64, 48), QImage::Format_RGB32, 11);
    const QImage Translucent = Noise(QSize(64, 48), QImage::Format_ARGB32, 12);
    for (TPngFilter Filter : {TPngFilter::None, TPngFilter::Sub, TPngFilter::Up})
        for (int Level : {0, 1, 6, 12, 99}) {
            EXPECT_TRUE(PngCheck::DecodesTo(EncodePng(Picture, {Level, Filter}), Picture))
                << "filter " << int(Filter) << ", level " << Level;
            EXPECT_TRUE(PngCheck::DecodesTo(EncodePng(Translucent, {Level, Filter}), Translucent))
                << "filter " << int(Filter) << ", level " << Level;
        }
}

TEST(PngEncoder, SlicesJoinIntoOneStream) {
    // Slices cut the filtered rows by bytes: these sizes cut rows at uneven
    // places, and more slices than rows put several inside one row.
    const TPictureCase Cases[] = {
        {"one row, very wide", Noise(QSize(4099, 1), QImage::Format_RGB32, 21)},
        {"very tall", Noise(QSize(3, 5003), QImage::Format_RGB32, 22)},
        {"very wide", Noise(QSize(20011, 3), QImage::Format_RGB32, 23)},
        {"odd size", Noise(QSize(333, 77), QImage::Format_RGB32, 24)},
        {"alpha", Noise(QSize(41, 29), QImage::Format_ARGB32, 25)},
        {"one pixel", Noise(QSize(1, 1), QImage::Format_RGB32, 26)},
        {"window-like", Drawing(QSize(1121, 701))},
    };
    for (const auto& C : Cases)
        for (TPngFilter Filter : {TPngFilter::None, TPngFilter::Sub, TPngFilter::Up})
            for (int Parts : {1, 2, 3, 7, 64}) {
                const QByteArray Png = EncodePng(C.Image, {1, Filter, Parts});
                EXPECT_TRUE(PngCheck::DecodesTo(Png, C.Image))
                    << C.Name << ", filter " << int(Filter) << ", " << Parts << " slices";
            }
}

TEST(PngEncoder, FlatPicturesStaySmall) {
    // A window is mostly flat: its file is a small fraction of its pixels.
    const QImage Window = Drawing(QSize(1120, 700));
    EXPECT_LT(GraphicToPngBytes(Window).size(), 1120 * 700 / 20);
}

TEST(PngEncoder, NullPictureGivesNothing) {
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}

} // namespace
