#include "PngEncoder.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Dorvik {

namespace {

struct TCompressorFree {
    void operator()(libdeflate_compressor* A) const { libdeflate_free_compressor(A); }
};

// One compressor per thread and level: making one costs more than
// compressing a small picture.
libdeflate_compressor* CompressorFor(int ALevel) {
    thread_local std::unique_ptr<libdeflate_compressor, TCompressorFree> Compressors[13];
    auto& C = Compressors[ALevel];
    if (!C)
        C.reset(libdeflate_alloc_compressor(ALevel));
    if (!C)
        throw std::bad_alloc();
    return C.get();
}

void PutBigEndian(std::uint8_t* AOut, std::uint32_t AValue) {
    AOut[0] = std::uint8_t(AValue >> 24);
    AOut[1] = std::uint8_t(AValue >> 16);
    AOut[2] = std::uint8_t(AValue >> 8);
    AOut[3] = std::uint8_t(AValue);
}

void AppendChunk(QByteArray& AOut, const char* AType, const std::uint8_t* AData, std::size_t ASize) {
    std::uint8_t Head[8];
    PutBigEndian(Head, std::uint32_t(ASize));
    std::memcpy(Head + 4, AType, 4);
    AOut.append(reinterpret_cast<const char*>(Head), 8);
    AOut.append(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    std::uint8_t Crc[4];
    PutBigEndian(Crc, libdeflate_crc32(libdeflate_crc32(0, Head + 4, 4), AData, ASize));
    AOut.append(reinterpret_cast<const char*>(Crc), 4);
}

// One row of 0xAARRGGBB pixels as R, G, B bytes.
void RgbRow(const QRgb* AIn, int AWidth, std::uint8_t* AOut) {
    for (int X = 0; X < AWidth; ++X) {
        const QRgb P = AIn[X];
        AOut[0] = std::uint8_t(P >> 16);
        AOut[1] = std::uint8_t(P >> 8);
        AOut[2] = std::uint8_t(P);
        AOut += 3;
    }
}

// The filtered rows of the picture, each led by its filter type.
std::vector<std::uint8_t> FilteredRows(const QImage& AImage, int ABytesPerPixel, TPngFilter AFilter) {
    const int Width = AImage.width();
    const std::size_t RowBytes = std::size_t(Width) * ABytesPerPixel;
    std::vector<std::uint8_t> Rows((RowBytes + 1) * AImage.height());
    std::vector<std::uint8_t> Previous(RowBytes, 0), Current(RowBytes);
    for (int Y = 0; Y < AImage.height(); ++Y) {
        if (ABytesPerPixel == 3)
            RgbRow(reinterpret_cast<const QRgb*>(AImage.constScanLine(Y)), Width, Current.data());
        else
            std::memcpy(Current.data(), AImage.constScanLine(Y), RowBytes);
        std::uint8_t* Out = Rows.data() + (RowBytes + 1) * Y;
        *Out++ = std::uint8_t(AFilter);
        switch (AFilter) {
        case TPngFilter::None:
            std::memcpy(Out, Current.data(), RowBytes);
            break;
        case TPngFilter::Sub:
            for (std::size_t I = 0; I < RowBytes; ++I)
                Out[I] = std::uint8_t(Current[I] -
                                      (I >= std::size_t(ABytesPerPixel) ? Current[I - ABytesPerPixel] : 0));
            break;
        case TPngFilter::Up:
            for (std::size_t I = 0; I < RowBytes; ++I)
                Out[I] = std::uint8_t(Current[I] - Previous[I]);
            break;
        }
        Current.swap(Previous);
    }
    return Rows;
}

} // namespace

QByteArray EncodePng(const QImage& AImage, const TPngOptions& AOptions) {
    if (AImage.isNull())
        return QByteArray();
    // The fourth byte of an opaque picture is no transparency.
    const bool Alpha = AImage.hasAlphaChannel();
    const QImage Image = Alpha ? AImage.convertToFormat(QImage::Format_RGBA8888)
                               : AImage.convertToFormat(QImage::Format_RGB32);
    if (Image.isNull())
        throw std::bad_alloc();
    const int BytesPerPixel = Alpha ? 4 : 3;
    const std::vector<std::uint8_t> Rows = FilteredRows(Image, BytesPerPixel, AOptions.Filter);

    libdeflate_compressor* Compressor = CompressorFor(qBound(1, AOptions.Level, 12));
    std::vector<std::uint8_t> Compressed(libdeflate_zlib_compress_bound(Compressor, Rows.size()));
    const std::size_t CompressedSize =
        libdeflate_zlib_compress(Compressor, Rows.data(), Rows.size(), Compressed.data(), Compressed.size());

    QByteArray Png;
    Png.reserve(qsizetype(CompressedSize) + 64);
    Png.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t Header[13];
    PutBigEndian(Header, std::uint32_t(Image.width()));
    PutBigEndian(Header + 4, std::uint32_t(Image.height()));
    Header[8] = 8;                            // bits per sample
    Header[9] = Alpha ? 6 : 2;                // RGBA or RGB
    Header[10] = Header[11] = Header[12] = 0; // deflate, adaptive filtering, no interlace
    AppendChunk(Png, "IHDR", Header, sizeof Header);
    AppendChunk(Png, "IDAT", Compressed.data(), CompressedSize);
    // Not null: libdeflate_crc32 reads a null buffer as "start a new CRC".
    AppendChunk(Png, "IEND", Header, 0);
    return Png;
}

} // namespace Dorvik
