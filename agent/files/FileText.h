#pragma once
// File contents as text: the encodings a client may ask for, the byte order
// mark, a UTF-8 sequence cut by a size limit, and file times.

#include <QByteArray>
#include <QString>

namespace Dorvik {

// "utf8", "ansi" or "base64": the encoding parameter trimmed and lower-cased,
// "utf8" when blank.
QString RequestedEncoding(const QString& AParameter);
bool IsKnownEncoding(const QString& AEncoding);
QString UnknownEncodingMessage(const QString& AEncoding);

// Drops an incomplete UTF-8 sequence from the end of ABytes.
QByteArray TrimPartialUtf8(const QByteArray& ABytes);
// Drops the byte order mark of the encoding from the start ("utf8" has one,
// "ansi" none).
QByteArray StripPreamble(const QByteArray& ABytes, const QString& AEncoding);

// Text to bytes in "utf8" or "ansi", without a byte order mark; false with a
// message for a character that "ansi" cannot hold.
bool EncodeText(const QString& AText, const QString& AEncoding, QByteArray& ABytes, QString& AError);
// Bytes to text in "utf8" (strictly) or "ansi"; false for bytes that are
// not valid in the encoding.
bool DecodeText(const QByteArray& ABytes, const QString& AEncoding, QString& AText);

// A last-write time in local time: 2025-03-14T09:05:07.
QString FileTimeText(long long ASecondsSinceEpoch);

} // namespace Dorvik
