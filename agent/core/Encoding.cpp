/*
 * Converts between bytes and QString in two encodings. Strict UTF-8 is checked sequence by
 * sequence before Qt decodes it. Windows-1252 goes through a 256-entry table, built once on first
 * use by asking iconv about bytes 0x80–0x9F, the only range where that code page differs from
 * Latin-1. Any byte iconv cannot convert keeps its Latin-1 value, and so does every byte when
 * iconv lacks the code page. EncodeAnsi inverts the same table, so the two directions agree.
 */
#include "Encoding.h"

#include <QHash>

#include <array>
#include <iconv.h>

namespace Dorvik {

namespace {

// Length of the valid UTF-8 sequence at AIndex, 0 when it is invalid.
int ValidSequenceLength(const QByteArray& ABytes, qsizetype AIndex) {
    const auto Byte = [&](qsizetype I) { return static_cast<unsigned char>(ABytes[I]); };
    const unsigned char Lead = Byte(AIndex);
    if (Lead < 0x80)
        return 1;
    int Length = 0;
    unsigned char Low = 0x80, High = 0xBF; // range of the second byte
    // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms. Leads
    // above 0xF4 would go beyond U+10FFFF.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        if (Lead == 0xE0)
            Low = 0xA0; // no overlong forms
        if (Lead == 0xED)
            High = 0x9F; // no surrogates
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        if (Lead == 0xF0)
            Low = 0x90;
        if (Lead == 0xF4)
            High = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the buffer is invalid, for example a lone 0xE2 as the last
    // byte.
    if (AIndex + Length > ABytes.size())
        return 0;
    for (int I = 1; I < Length; ++I) {
        const unsigned char B = Byte(AIndex + I);
        const unsigned char Min = I == 1 ? Low : 0x80;
        const unsigned char Max = I == 1 ? High : 0xBF;
        if (B < Min || B > Max)
            return 0;
    }
    return Length;
}

std::array<char16_t, 256> BuildAnsiTable() {
    std::array<char16_t, 256> Table{};
    for (int B = 0; B < 256; ++B)
        Table[B] = char16_t(B);
    iconv_t Converter = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (Converter == reinterpret_cast<iconv_t>(-1))
        return Table;
    for (int B = 0x80; B < 0xA0; ++B) {
        char In = char(B);
        char Out[4] = {};
        char* InPtr = &In;
        char* OutPtr = Out;
        size_t InLeft = 1, OutLeft = sizeof(Out);
        // OutLeft == 2 means exactly one UTF-16 unit of the four-byte buffer was written.
        if (iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) != static_cast<size_t>(-1) && OutLeft == 2)
            Table[B] =
                char16_t(static_cast<unsigned char>(Out[0]) | (static_cast<unsigned char>(Out[1]) << 8));
        // Resets the converter's state after each byte, so one failed conversion cannot affect the
        // next.
        iconv(Converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(Converter);
    return Table;
}

} // namespace

bool DecodeUtf8Strict(const QByteArray& ABytes, QString& AText, QString* AError) {
    for (qsizetype I = 0; I < ABytes.size();) {
        const int Length = ValidSequenceLength(ABytes, I);
        if (Length == 0) {
            if (AError)
                *AError = QStringLiteral("invalid byte sequence at byte %1 (0x%2)")
                              .arg(I)
                              .arg(QString::number(static_cast<unsigned char>(ABytes[I]), 16)
                                       .toUpper()
                                       .rightJustified(2, u'0'));
            return false;
        }
        I += Length;
    }
    // Reached only once every sequence has passed, so fromUtf8 puts in no replacement characters
    // here.
    AText = QString::fromUtf8(ABytes);
    return true;
}

namespace {
const std::array<char16_t, 256>& AnsiTable() {
    static const std::array<char16_t, 256> Table = BuildAnsiTable();
    return Table;
}
} // namespace

QString DecodeAnsi(const QByteArray& ABytes) {
    const std::array<char16_t, 256>& Table = AnsiTable();
    QString Text(ABytes.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < ABytes.size(); ++I)
        Text[I] = QChar(Table[static_cast<unsigned char>(ABytes[I])]);
    return Text;
}

bool EncodeAnsi(const QString& AText, QByteArray& ABytes, QChar* AUnmapped) {
    static const QHash<char16_t, char> Bytes = [] {
        QHash<char16_t, char> Map;
        const std::array<char16_t, 256>& Table = AnsiTable();
        for (int B = 0; B < 256; ++B)
            Map.insert(Table[B], char(B));
        return Map;
    }();
    // ABytes is also emptied on failure, so no partial encoding is left behind.
    ABytes.clear();
    ABytes.reserve(AText.size());
    for (const QChar C : AText) {
        const auto Found = Bytes.constFind(C.unicode());
        if (Found == Bytes.cend()) {
            if (AUnmapped)
                *AUnmapped = C;
            ABytes.clear();
            return false;
        }
        ABytes.append(*Found);
    }
    return true;
}

} // namespace Dorvik
