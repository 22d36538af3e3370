/*
 * Checks an encoded PNG twice: Qt's reader and libspng each decode it, and the result is compared
 * pixel by pixel with the expected image. The first refusal or difference becomes the returned
 * gtest failure, and the message names the decoder and the pixel.
 */
#include "PngCheck.h"

#include <spng.h>

#include <memory>

namespace PngCheck {

QImage DecodeWithSpng(const QByteArray& APng, std::string& AError) {
    // The context is freed by spng_ctx_free on every return path.
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> Ctx(spng_ctx_new(0), spng_ctx_free);
    int Error = spng_set_png_buffer(Ctx.get(), APng.constData(), std::size_t(APng.size()));
    spng_ihdr Header{};
    // Each step runs only if the ones before it succeeded, so Error holds the code of the first
    // step that failed.
    if (!Error)
        Error = spng_get_ihdr(Ctx.get(), &Header);
    std::size_t Size = 0;
    if (!Error)
        Error = spng_decoded_image_size(Ctx.get(), SPNG_FMT_RGBA8, &Size);
    if (Error) {
        AError = spng_strerror(Error);
        return QImage();
    }
    QImage Image(int(Header.width), int(Header.height), QImage::Format_RGBA8888);
    // Qt pads rows to 4 bytes, which RGBA rows already are.
    Error = spng_decode_image(Ctx.get(), Image.bits(), std::size_t(Image.sizeInBytes()), SPNG_FMT_RGBA8,
                              SPNG_DECODE_TRNS);
    if (Error) {
        AError = spng_strerror(Error);
        return QImage();
    }
    // Converted so that SamePixels compares plain non-premultiplied QRgb values.
    return Image.convertToFormat(QImage::Format_ARGB32);
}

namespace {

::testing::AssertionResult SamePixels(const char* ADecoder, const QImage& AGot, const QImage& AExpected) {
    if (AGot.size() != AExpected.size())
        return ::testing::AssertionFailure()
               << ADecoder << " gives " << AGot.width() << "x" << AGot.height() << ", expected "
               << AExpected.width() << "x" << AExpected.height();
    // An opaque expected picture requires decoded alpha 255, whatever its fourth byte holds.
    const bool Alpha = AExpected.hasAlphaChannel();
    const QImage Expected = AExpected.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Expected.height(); ++Y)
        for (int X = 0; X < Expected.width(); ++X) {
            QRgb Want = Expected.pixel(X, Y);
            const QRgb Got = AGot.pixel(X, Y);
            // Forces Want opaque, so an RGB32 pixel whose fourth byte is zero still expects alpha
            // 0xFF.
            if (!Alpha)
                Want |= 0xFF000000u;
            // Fully transparent pixels carry no colour.
            if (Got != Want && !(qAlpha(Got) == 0 && qAlpha(Want) == 0))
                return ::testing::AssertionFailure() << ADecoder << ": pixel (" << X << "," << Y << ") is "
                                                     << std::hex << Got << ", expected " << Want;
        }
    return ::testing::AssertionSuccess();
}

} // namespace

::testing::AssertionResult DecodesTo(const QByteArray& APng, const QImage& AExpected) {
    // Rejects bytes that lack the PNG signature before either decoder sees them.
    if (!APng.startsWith("\x89PNG\r\n\x1a\n"))
        return ::testing::AssertionFailure() << "no PNG signature";
    const QImage ByQt = QImage::fromData(APng, "PNG");
    if (ByQt.isNull())
        return ::testing::AssertionFailure() << "Qt's reader refuses it";
    // Qt is checked first; its failure is returned, and libspng is then not tried.
    if (auto R = SamePixels("Qt's reader", ByQt.convertToFormat(QImage::Format_ARGB32), AExpected); !R)
        return R;
    std::string Error;
    const QImage BySpng = DecodeWithSpng(APng, Error);
    if (BySpng.isNull())
        return ::testing::AssertionFailure() << "libspng refuses it: " << Error;
    return SamePixels("libspng", BySpng, AExpected);
}

} // namespace PngCheck
