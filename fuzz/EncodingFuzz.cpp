// Base64, strict UTF-8 and Windows-1252 on any bytes: each decoder agrees
// with an independent reading of its format and round-trips.

#include "Core.h"
#include "Encoding.h"
#include "FuzzSupport.h"

#include <QHash>

using namespace Dorvik;

namespace {

// RFC 3629 validity, written out independently of the decoder under test.
bool ValidUtf8(const QByteArray& ABytes) {
    const auto* P = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const qsizetype N = ABytes.size();
    // Walks the input one sequence at a time; a byte below 0x80 is a whole character on its own.
    for (qsizetype I = 0; I < N;) {
        const unsigned char B = P[I];
        int Length = 0;
        unsigned Min = 0, Code = 0;
        if (B < 0x80) {
            ++I;
            continue;
        } else if ((B & 0xE0) == 0xC0) {
            // The lead byte fixes the sequence length, the smallest code point that length may
            // encode, and the payload bits it carries.
            Length = 2, Min = 0x80, Code = B & 0x1F;
        } else if ((B & 0xF0) == 0xE0) {
            Length = 3, Min = 0x800, Code = B & 0x0F;
        } else if ((B & 0xF8) == 0xF0) {
            Length = 4, Min = 0x10000, Code = B & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or any byte from 0xF8 up, can
            // start no sequence.
            return false;
        }
        // A sequence cut off by the end of the input is invalid.
        if (I + Length > N)
            return false;
        for (int K = 1; K < Length; ++K) {
            if ((P[I + K] & 0xC0) != 0x80)
                return false;
            Code = (Code << 6) | (P[I + K] & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), code points above
        // U+10FFFF and UTF-16 surrogates.
        if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
            return false;
        I += Length;
    }
    return true;
}

void CheckUtf8(const QByteArray& ABytes) {
    QString Text, Error;
    const bool Ok = DecodeUtf8Strict(ABytes, Text, &Error);
    // The decoder must accept exactly what the reference accepts, give back the same bytes when it
    // accepts, and leave an error text when it refuses.
    FUZZ_CHECK(Ok == ValidUtf8(ABytes), QString::fromLatin1(ABytes.toHex()));
    if (Ok)
        FUZZ_CHECK(Text.toUtf8() == ABytes, QString::fromLatin1(ABytes.toHex()));
    else
        FUZZ_CHECK(!Error.isEmpty(), QString::fromLatin1(ABytes.toHex()));
    // Whatever Qt makes of the bytes is valid UTF-8 once written out again.
    const QByteArray Clean = QString::fromUtf8(ABytes).toUtf8();
    // QString::fromUtf8 replaces bad sequences, so Clean is valid UTF-8 and must pass strict
    // decoding unchanged.
    FUZZ_CHECK(DecodeUtf8Strict(Clean, Text) && Text.toUtf8() == Clean, QString::fromLatin1(Clean.toHex()));
}

// The code page back from characters to bytes, built from the decoder itself.
const QHash<QChar, char>& AnsiBytes() {
    // Decodes all 256 byte values once and maps each resulting character back to its byte; if two
    // bytes give one character the later byte wins and the map holds fewer than 256 entries, which
    // the first check in CheckAnsi catches.
    static const QHash<QChar, char> Table = [] {
        QByteArray All;
        for (int B = 0; B < 256; ++B)
            All.append(char(B));
        const QString Decoded = DecodeAnsi(All);
        QHash<QChar, char> T;
        for (int B = 0; B < Decoded.size(); ++B)
            T.insert(Decoded[B], char(B));
        return T;
    }();
    return Table;
}

void CheckAnsi(const QByteArray& ABytes) {
    FUZZ_CHECK(AnsiBytes().size() == 256, QStringLiteral("two bytes decode to the same character"));
    const QString Text = DecodeAnsi(ABytes);
    // Each byte must decode to exactly one character.
    FUZZ_CHECK(Text.size() == ABytes.size(), QString::fromLatin1(ABytes.toHex()));
    QByteArray Back;
    for (const QChar C : Text)
        Back.append(AnsiBytes().value(C));
    // Mapping the characters back through the table must give the input bytes.
    FUZZ_CHECK(Back == ABytes, QString::fromLatin1(ABytes.toHex()));
}

void CheckBase64(const QByteArray& ABytes) {
    const QString Encoded = BytesToBase64(ABytes);
    // Encoder output must pass the agent's own Base64 test (empty input excepted) and decode back
    // to the input with Qt.
    FUZZ_CHECK(ABytes.isEmpty() || IsBase64Text(Encoded), Encoded);
    FUZZ_CHECK(QByteArray::fromBase64(Encoded.toLatin1()) == ABytes, Encoded);

    // Text the agent takes as Base64 decodes strictly, to what its lenient decoding gives.
    const QString Text = QString::fromLatin1(ABytes);
    // The remaining checks run only on input that IsBase64Text accepts.
    if (!IsBase64Text(Text))
        return;
    QByteArray Plain = ABytes;
    // Blanks and line breaks are removed because the aborting decoder treats any non-Base64
    // character as an error.
    Plain.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    const QByteArray::FromBase64Result Strict =
        QByteArray::fromBase64Encoding(Plain, QByteArray::AbortOnBase64DecodingErrors);
    FUZZ_CHECK(bool(Strict), Text);
    // The strict result must equal Qt's lenient decoding of the trimmed text, and re-encoding it
    // must decode back to the same bytes.
    FUZZ_CHECK(*Strict == QByteArray::fromBase64(Text.trimmed().toLatin1()), Text);
    FUZZ_CHECK(QByteArray::fromBase64(BytesToBase64(*Strict).toLatin1()) == *Strict, Text);
}

} // namespace

// Every input goes through all three checks; a failing check aborts inside FUZZ_CHECK, so the
// return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray Bytes = Fuzz::Bytes(AData, ASize);
    CheckUtf8(Bytes);
    CheckAnsi(Bytes);
    CheckBase64(Bytes);
    return 0;
}
