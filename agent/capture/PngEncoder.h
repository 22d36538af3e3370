#pragma once
// A PNG writer for pictures of windows, built for speed: rows filtered with
// one cheap filter and compressed by libdeflate in one call. The defaults
// were chosen with bench/ScreenshotBench.cpp on the demo's main form: no
// filter and level 4 gave the fastest and among the smallest files, because
// window pictures are flat areas and anti-aliased text, which the Sub and Up
// filters only make noisier. Opaque pictures
// become 8-bit RGB, pictures with an alpha channel 8-bit RGBA (not
// premultiplied). Any thread.

#include <QByteArray>
#include <QImage>

namespace Dorvik {

// The row filters of PNG that the writer offers.
enum class TPngFilter { None = 0, Sub = 1, Up = 2 };

struct TPngOptions {
    int Level = 4; // libdeflate's compression level, 1 to 12
    TPngFilter Filter = TPngFilter::None;
};

// The PNG file of AImage; empty for a null image. Throws std::bad_alloc
// when there is no memory for it.
QByteArray EncodePng(const QImage& AImage, const TPngOptions& AOptions = {});

} // namespace Dorvik
