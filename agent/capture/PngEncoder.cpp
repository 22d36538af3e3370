#include "PngEncoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace Dorvik {

namespace {

// A slice smaller than this costs more to hand to a thread than it saves.
constexpr std::size_t SmallestSlice = 256 * 1024;

void PutBigEndian(std::uint8_t* AOut, std::uint32_t AValue) {
    AOut[0] = std::uint8_t(AValue >> 24);
    AOut[1] = std::uint8_t(AValue >> 16);
    AOut[2] = std::uint8_t(AValue >> 8);
    AOut[3] = std::uint8_t(AValue);
}

void AppendBigEndian(QByteArray& AOut, std::uint32_t AValue) {
    std::uint8_t Bytes[4];
    PutBigEndian(Bytes, AValue);
    AOut.append(reinterpret_cast<const char*>(Bytes), 4);
}

void AppendChunk(QByteArray& AOut, const char* AType, const std::uint8_t* AData, std::size_t ASize) {
    std::uint8_t Head[8];
    PutBigEndian(Head, std::uint32_t(ASize));
    std::memcpy(Head + 4, AType, 4);
    AOut.append(reinterpret_cast<const char*>(Head), 8);
    AOut.append(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    // Not null: libdeflate_crc32 reads a null buffer as "start a new CRC".
    AppendBigEndian(AOut, std::uint32_t(libdeflate_crc32(libdeflate_crc32(0, Head + 4, 4), AData, ASize)));
}

// The filtered rows of a picture as one run of bytes, each row led by its
// filter type, made a part at a time: any part without the others.
class TFilteredRows {
public:
    TFilteredRows(const QImage& AImage, int ABytesPerPixel, TPngFilter AFilter)
        : FImage(AImage), FBytesPerPixel(ABytesPerPixel), FFilter(AFilter),
          FRowBytes(std::size_t(AImage.width()) * ABytesPerPixel) {}

    std::size_t Size() const { return (FRowBytes + 1) * std::size_t(FImage.height()); }

    // Bytes [ABegin, AEnd) of the run; rows cut by either end are made whole
    // aside first.
    void Fill(std::size_t ABegin, std::size_t AEnd, std::uint8_t* AOut) const {
        const std::size_t RowSize = FRowBytes + 1;
        int Y = int(ABegin / RowSize);
        std::size_t Offset = ABegin % RowSize;
        std::vector<std::uint8_t> Whole;
        while (ABegin < AEnd) {
            const std::size_t Take = std::min(RowSize - Offset, AEnd - ABegin);
            if (Take == RowSize) {
                Row(Y, AOut);
            } else {
                Whole.resize(RowSize);
                Row(Y, Whole.data());
                std::memcpy(AOut, Whole.data() + Offset, Take);
            }
            AOut += Take;
            ABegin += Take;
            ++Y;
            Offset = 0;
        }
    }

private:
    // Row AY's pixels as PNG samples: RGB from 0xAARRGGBB, RGBA as it is.
    void Samples(int AY, std::uint8_t* AOut) const {
        if (FBytesPerPixel == 4) {
            std::memcpy(AOut, FImage.constScanLine(AY), FRowBytes);
            return;
        }
        const auto* In = reinterpret_cast<const QRgb*>(FImage.constScanLine(AY));
        for (int X = 0, Width = FImage.width(); X < Width; ++X) {
            const QRgb P = In[X];
            AOut[0] = std::uint8_t(P >> 16);
            AOut[1] = std::uint8_t(P >> 8);
            AOut[2] = std::uint8_t(P);
            AOut += 3;
        }
    }

    // Row AY filtered, led by its filter type: 1 + FRowBytes bytes.
    void Row(int AY, std::uint8_t* AOut) const {
        *AOut++ = std::uint8_t(FFilter);
        Samples(AY, AOut);
        switch (FFilter) {
        case TPngFilter::None:
            break;
        case TPngFilter::Sub:
            // From the end, so that each left neighbour is still unfiltered.
            for (std::size_t I = FRowBytes; I-- > std::size_t(FBytesPerPixel);)
                AOut[I] = std::uint8_t(AOut[I] - AOut[I - FBytesPerPixel]);
            break;
        case TPngFilter::Up:
            if (AY > 0) {
                std::vector<std::uint8_t> Above(FRowBytes);
                Samples(AY - 1, Above.data());
                for (std::size_t I = 0; I < FRowBytes; ++I)
                    AOut[I] = std::uint8_t(AOut[I] - Above[I]);
            }
            break;
        }
    }

    const QImage& FImage;
    const int FBytesPerPixel;
    const TPngFilter FFilter;
    const std::size_t FRowBytes;
};

// One slice of the run, compressed on its own.
struct TSlice {
    std::size_t RawSize = 0;
    std::vector<std::uint8_t> Deflated; // raw deflate, ended by a full flush or the final block
    std::uint32_t Adler = 1;            // of the slice's filtered bytes
    std::uint32_t Crc = 0;              // of Deflated
};

struct TDeflateEnd {
    void operator()(z_stream* AStream) const { deflateEnd(AStream); }
};

void CompressSlice(const TFilteredRows& ARows, std::size_t ABegin, std::size_t AEnd, int ALevel, bool ALast,
                   TSlice& AOut) {
    std::vector<std::uint8_t> Input(AEnd - ABegin);
    ARows.Fill(ABegin, AEnd, Input.data());
    AOut.RawSize = Input.size();
    AOut.Adler = libdeflate_adler32(1, Input.data(), Input.size());
    z_stream Stream{};
    if (deflateInit2(&Stream, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    const std::unique_ptr<z_stream, TDeflateEnd> Owner(&Stream);
    // The bound is for one call that finishes; a flush adds an empty
    // stored block.
    AOut.Deflated.resize(deflateBound(&Stream, uLong(Input.size())) + 16);
    Stream.next_in = Input.data();
    Stream.avail_in = uInt(Input.size());
    for (;;) {
        Stream.next_out = AOut.Deflated.data() + Stream.total_out;
        Stream.avail_out = uInt(AOut.Deflated.size() - Stream.total_out);
        const int Result = deflate(&Stream, ALast ? Z_FINISH : Z_FULL_FLUSH);
        if (Result == Z_STREAM_ERROR)
            throw std::bad_alloc();
        if (ALast ? Result == Z_STREAM_END : Stream.avail_in == 0 && Stream.avail_out > 0)
            break;
        AOut.Deflated.resize(AOut.Deflated.size() * 2);
    }
    AOut.Deflated.resize(Stream.total_out);
    AOut.Crc = std::uint32_t(libdeflate_crc32(0, AOut.Deflated.data(), AOut.Deflated.size()));
}

int SliceCount(const TPngOptions& AOptions, std::size_t ASize) {
    std::size_t Parts = std::size_t(std::max(0, AOptions.Parts));
    if (Parts == 0)
        Parts = std::clamp<std::size_t>(ASize / SmallestSlice, 1,
                                        std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<std::size_t>(Parts, 1, std::min<std::size_t>(ASize, 64)));
}

// The slices of the run, the first on this thread and the others each on
// one of its own.
std::vector<TSlice> CompressSlices(const TFilteredRows& ARows, int ALevel, int ACount) {
    std::vector<TSlice> Slices(static_cast<std::size_t>(ACount));
    const std::size_t Size = ARows.Size();
    const auto Compress = [&](int AIndex) {
        CompressSlice(ARows, Size * std::size_t(AIndex) / std::size_t(ACount),
                      Size * std::size_t(AIndex + 1) / std::size_t(ACount), ALevel, AIndex == ACount - 1,
                      Slices[std::size_t(AIndex)]);
    };
    std::vector<std::future<void>> Others;
    for (int I = 1; I < ACount; ++I)
        Others.push_back(std::async(std::launch::async, Compress, I));
    Compress(0);
    for (std::future<void>& Other : Others)
        Other.get();
    return Slices;
}

// The IDAT chunk: the zlib header, the slices, the combined Adler-32.
void AppendImageData(QByteArray& AOut, const std::vector<TSlice>& ASlices) {
    // Deflate with a 32 KiB window, the fastest level's flag; a multiple of 31.
    const std::uint8_t Header[2] = {0x78, 0x01};
    std::size_t Length = sizeof Header + 4;
    for (const TSlice& S : ASlices)
        Length += S.Deflated.size();
    std::uint8_t Head[8];
    PutBigEndian(Head, std::uint32_t(Length));
    std::memcpy(Head + 4, "IDAT", 4);
    AOut.append(reinterpret_cast<const char*>(Head), 8);
    AOut.append(reinterpret_cast<const char*>(Header), sizeof Header);
    uLong Crc = crc32(crc32(0, Head + 4, 4), Header, sizeof Header);
    uLong Adler = 1;
    for (const TSlice& S : ASlices) {
        AOut.append(reinterpret_cast<const char*>(S.Deflated.data()), qsizetype(S.Deflated.size()));
        Crc = crc32_combine(Crc, S.Crc, z_off_t(S.Deflated.size()));
        Adler = adler32_combine(Adler, S.Adler, z_off_t(S.RawSize));
    }
    std::uint8_t Sum[4];
    PutBigEndian(Sum, std::uint32_t(Adler));
    AOut.append(reinterpret_cast<const char*>(Sum), 4);
    AppendBigEndian(AOut, std::uint32_t(crc32(Crc, Sum, 4)));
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
    const TFilteredRows Rows(Image, Alpha ? 4 : 3, AOptions.Filter);
    const std::vector<TSlice> Slices =
        CompressSlices(Rows, std::clamp(AOptions.Level, 1, 9), SliceCount(AOptions, Rows.Size()));

    std::size_t Compressed = 0;
    for (const TSlice& S : Slices)
        Compressed += S.Deflated.size();
    QByteArray Png;
    Png.reserve(qsizetype(Compressed) + 64);
    Png.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t Header[13];
    PutBigEndian(Header, std::uint32_t(Image.width()));
    PutBigEndian(Header + 4, std::uint32_t(Image.height()));
    Header[8] = 8;                            // bits per sample
    Header[9] = Alpha ? 6 : 2;                // RGBA or RGB
    Header[10] = Header[11] = Header[12] = 0; // deflate, adaptive filtering, no interlace
    AppendChunk(Png, "IHDR", Header, sizeof Header);
    AppendImageData(Png, Slices);
    AppendChunk(Png, "IEND", Header, 0);
    return Png;
}

} // namespace Dorvik
