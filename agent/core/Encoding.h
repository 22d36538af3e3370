#pragma once
// Byte encodings of request bodies, credentials and files: strict UTF-8 and
// the 8-bit "ANSI" code page (Windows-1252).

#include <QByteArray>
#include <QString>

namespace Dorvik {

// Strict UTF-8: false on any invalid sequence, with a short description of
// the first one in AError when given.
bool DecodeUtf8Strict(const QByteArray& ABytes, QString& AText, QString* AError = nullptr);

// Windows-1252; the five bytes it leaves undefined stand for the control
// characters of the same number, so every byte sequence decodes.
QString DecodeAnsi(const QByteArray& ABytes);
// The reverse: false (and the first character that has no byte in
// AUnmapped) when the text holds a character the code page lacks.
bool EncodeAnsi(const QString& AText, QByteArray& ABytes, QChar* AUnmapped = nullptr);

} // namespace Dorvik
