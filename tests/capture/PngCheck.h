#pragma once
// Every PNG a test makes is decoded twice: by Qt's reader and by libspng, an
// independent decoder. Both must give the encoded picture's size and pixels.

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

namespace PngCheck {

// The picture as libspng decodes it (ARGB32, not premultiplied); null with
// the decoder's complaint in AError when it refuses.
QImage DecodeWithSpng(const QByteArray& APng, std::string& AError);

// Both decoders give AExpected's size and colours; alpha counts only when
// AExpected has an alpha channel (an opaque picture must decode opaque).
::testing::AssertionResult DecodesTo(const QByteArray& APng, const QImage& AExpected);

} // namespace PngCheck
