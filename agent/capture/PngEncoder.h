#pragma once
// A PNG writer for pictures of windows, built for speed: rows filtered with
// one cheap filter and compressed by zlib in slices side by side, as pigz
// does: each slice is a run of the filtered rows' bytes (a slice may start
// and end inside a row), deflated on its own thread and ended by a full
// flush, so that the slices joined make one zlib stream; their Adler-32
// sums are combined. The defaults were chosen with bench/ScreenshotBench.cpp
// on the demo's main form: no filter and level 1 gave the fastest and among
// the smallest files, because window pictures are flat areas and
// anti-aliased text, which the Sub and Up filters only make noisier. Opaque
// pictures become 8-bit RGB, pictures with an alpha channel 8-bit RGBA (not
// premultiplied). Any thread.

#include <QByteArray>
#include <QImage>

namespace Dorvik {

// The row filters of PNG that the writer offers.
enum class TPngFilter { None = 0, Sub = 1, Up = 2 };

struct TPngOptions {
    int Level = 1; // zlib's compression level, 1 to 9
    TPngFilter Filter = TPngFilter::None;
    // Slices compressed side by side; 0: one per processor, none smaller
    // than a few rows of a window's picture.
    int Parts = 0;
};

// The PNG file of AImage; empty for a null image. Throws std::bad_alloc
// when there is no memory for it.
QByteArray EncodePng(const QImage& AImage, const TPngOptions& AOptions = {});

} // namespace Dorvik
