/*
 * Writes compact, pure-ASCII JSON text into a caller's string. Strings from UTF-8 or UTF-16 are
 * escaped so that every non-ASCII character and every control character leaves as an escape, whole
 * numbers are formatted in place, and tree values are walked recursively. TJsonWriter keeps one
 * flag per open container to place commas, and FAfterKey lets the value after a key go in without
 * one, so callers must pair each Begin with its End and give each Key exactly one value.
 * TJsonAnswer wraps a writer around its own string, which starts with the envelope's opening, and
 * Text closes it.
 */
#include "JsonWriter.h"

#include <algorithm>
#include <charconv>

namespace Dorvik {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& AOut, unsigned AUnit) {
    const char Escape[] = {'\\',
                           'u',
                           HexDigits[(AUnit >> 12) & 0xF],
                           HexDigits[(AUnit >> 8) & 0xF],
                           HexDigits[(AUnit >> 4) & 0xF],
                           HexDigits[AUnit & 0xF]};
    AOut.append(Escape, sizeof Escape);
}

// A character that stands for itself in the answer.
bool IsPlainAscii(char32_t ACode) {
    return ACode >= 32 && ACode < 128 && ACode != '"' && ACode != '\\';
}

// Appends the escape of one character that is not plain ASCII.
void AppendEscaped(std::string& AOut, char32_t ACode) {
    if (const char* Escape = ShortEscape(ACode)) {
        AOut += Escape;
    } else if (ACode < 0x10000) {
        AppendUnicodeEscape(AOut, ACode);
    } else {
        const char32_t V = ACode - 0x10000;
        AppendUnicodeEscape(AOut, 0xD800 + (V >> 10));
        AppendUnicodeEscape(AOut, 0xDC00 + (V & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at AText[AIndex]; a malformed one reads as
// U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view AText, std::size_t& AIndex) {
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(AText[I]); };
    const unsigned char Lead = Byte(AIndex);
    int Length = 0;
    char32_t Code = 0;
    if (Lead < 0x80) {
        ++AIndex;
        return Lead;
    } else if ((Lead & 0xE0) == 0xC0) {
        Length = 2;
        Code = Lead & 0x1F;
    } else if ((Lead & 0xF0) == 0xE0) {
        Length = 3;
        Code = Lead & 0x0F;
    } else if ((Lead & 0xF8) == 0xF0) {
        Length = 4;
        Code = Lead & 0x07;
    } else {
        ++AIndex;
        return 0xFFFD;
    }
    if (AIndex + Length > AText.size()) {
        ++AIndex;
        return 0xFFFD;
    }
    for (int I = 1; I < Length; ++I) {
        const unsigned char Next = Byte(AIndex + I);
        if ((Next & 0xC0) != 0x80) {
            // Consuming just the lead lets a stray continuation byte or the next lead be read
            // afresh on the next call.
            ++AIndex;
            return 0xFFFD;
        }
        Code = (Code << 6) | (Next & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogate halves are malformed too: C0 80 decodes
    // to 0, which is below the 0x80 that a two-byte form needs.
    static const char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Smallest[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
        ++AIndex;
        return 0xFFFD;
    }
    AIndex += Length;
    return Code;
}

// Whole numbers written in place: the library's dump sets up a writer and
// a string of its own for each one, which shows in trees of many values.
template <class T> void AppendDecimal(std::string& AOut, T AValue) {
    // 24 chars hold any 64-bit value (at most 20 digits, or 19 and a sign), so to_chars cannot run
    // out of room.
    char Digits[24];
    const auto Written = std::to_chars(Digits, Digits + sizeof Digits, AValue);
    AOut.append(Digits, Written.ptr);
}

} // namespace

const char* ShortEscape(char32_t ACode) {
    switch (ACode) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    default:
        return nullptr;
    }
}

void AppendJsonString(std::string& AOut, std::string_view AUtf8) {
    AOut += '"';
    std::size_t I = 0;
    while (I < AUtf8.size()) {
        // Most text is plain ASCII: copy such runs whole.
        const std::size_t Run = I;
        // Bytes of 0x80 and above are not plain, so every multi-byte UTF-8 sequence goes through
        // NextCodePoint and leaves as an escape.
        while (I < AUtf8.size() && IsPlainAscii(static_cast<unsigned char>(AUtf8[I])))
            ++I;
        AOut.append(AUtf8.data() + Run, I - Run);
        if (I == AUtf8.size())
            break;
        AppendEscaped(AOut, NextCodePoint(AUtf8, I));
    }
    AOut += '"';
}

void TJsonWriter::Separate() {
    // A value right after its key takes no comma, because the key already placed it.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    // At top level there is no open container and so no comma.
    if (FHasItems.empty())
        return;
    if (FHasItems.back())
        FOut += ',';
    FHasItems.back() = true;
}

void TJsonWriter::Open(char ABracket) {
    Separate();
    FOut += ABracket;
    // Separate runs before the push, so the new container counts as a member of its parent.
    FHasItems.push_back(false);
}

void TJsonWriter::Close(char ABracket) {
    // Needs a matching earlier Open, since its flag is popped without a check.
    FHasItems.pop_back();
    FOut += ABracket;
}

void TJsonWriter::Key(std::string_view AName) {
    Separate();
    // Names are mostly plain ASCII: those go in with one append.
    if (std::all_of(AName.begin(), AName.end(),
                    [](char C) { return IsPlainAscii(static_cast<unsigned char>(C)); })) {
        FOut += '"';
        FOut += AName;
        FOut += "\":";
    } else {
        AppendJsonString(FOut, AName);
        FOut += ':';
    }
    FAfterKey = true;
}

// AKeyText must be KeyText's output, quote and colon included, as it goes in unchecked.
void TJsonWriter::PreparedKey(std::string_view AKeyText) {
    Separate();
    FOut += AKeyText;
    FAfterKey = true;
}

std::string TJsonWriter::KeyText(std::string_view AName) {
    std::string Text;
    AppendJsonString(Text, AName);
    Text += ':';
    return Text;
}

void TJsonWriter::String(std::string_view AUtf8) {
    Separate();
    AppendJsonString(FOut, AUtf8);
}

void TJsonWriter::String(const QString& AText) {
    Separate();
    FOut += '"';
    const char16_t* Units = reinterpret_cast<const char16_t*>(AText.constData());
    const qsizetype Size = AText.size();
    qsizetype I = 0;
    while (I < Size) {
        const qsizetype Run = I;
        while (I < Size && IsPlainAscii(Units[I]))
            ++I;
        if (I > Run) {
            const std::size_t Start = FOut.size();
            FOut.resize(Start + std::size_t(I - Run));
            // Plain units are below 128, so each narrows to one char.
            for (qsizetype K = Run; K < I; ++K)
                FOut[Start + std::size_t(K - Run)] = static_cast<char>(Units[K]);
        }
        if (I == Size)
            break;
        const char16_t Unit = Units[I++];
        // A high unit followed by a low one joins into one code point, which AppendEscaped writes
        // again as a pair of escapes.
        if (QChar::isHighSurrogate(Unit) && I < Size && QChar::isLowSurrogate(Units[I]))
            AppendEscaped(FOut, QChar::surrogateToUcs4(Unit, Units[I++]));
        else if (QChar::isSurrogate(Unit))
            FOut += '?';
        else
            AppendEscaped(FOut, Unit);
    }
    FOut += '"';
}

void TJsonWriter::Bool(bool AValue) {
    Separate();
    FOut += AValue ? "true" : "false";
}

void TJsonWriter::Raw(std::string_view AJson) {
    Separate();
    FOut += AJson;
}

void TJsonWriter::Null() {
    Separate();
    FOut += "null";
}

void TJsonWriter::Integer(std::int64_t AValue) {
    Separate();
    AppendDecimal(FOut, AValue);
}

void TJsonWriter::Unsigned(std::uint64_t AValue) {
    Separate();
    AppendDecimal(FOut, AValue);
}

void TJsonWriter::Value(const TJson& AValue) {
    switch (AValue.type()) {
    case TJson::value_t::object:
        BeginObject();
        for (auto It = AValue.begin(); It != AValue.end(); ++It) {
            Key(It.key());
            Value(It.value());
        }
        EndObject();
        break;
    case TJson::value_t::array:
        BeginArray();
        for (const TJson& Item : AValue)
            Value(Item);
        EndArray();
        break;
    case TJson::value_t::string:
        String(AValue.get_ref<const std::string&>());
        break;
    case TJson::value_t::binary:
        Separate();
        // Only raw numbers carry their text in binary form; they were checked when made and go out
        // verbatim, while any other binary is written as null.
        if (IsRawJsonNumber(AValue))
            FOut.append(AValue.get_binary().begin(), AValue.get_binary().end());
        else
            FOut += "null";
        break;
    case TJson::value_t::boolean:
        Bool(AValue.get<bool>());
        break;
    case TJson::value_t::number_integer:
        Integer(AValue.get<std::int64_t>());
        break;
    case TJson::value_t::number_unsigned:
        Unsigned(AValue.get<std::uint64_t>());
        break;
    case TJson::value_t::null:
        Null();
        break;
    default: // fractions: the library's shortest round-trip form, plain ASCII
        Separate();
        FOut += AValue.dump();
        break;
    }
}

// FText is declared before FWriter, so it is built first and the writer's reference points at a
// living string.
TJsonAnswer::TJsonAnswer() : FText("{\"ok\":true,\"data\":"), FWriter(FText) {}

TJsonAnswer::TJsonAnswer(std::atomic<std::size_t>* ALastSize) : TJsonAnswer() {
    FLastSize = ALastSize;
    // ALastSize must not be null here; the 64 spare bytes cover an answer a little larger than the
    // last.
    FText.reserve(ALastSize->load(std::memory_order_relaxed) + 64);
}

std::string TJsonAnswer::Text() {
    // Closes the envelope that the constructor opened; the text is then moved out, leaving this
    // answer spent.
    FText += '}';
    if (FLastSize)
        FLastSize->store(FText.size(), std::memory_order_relaxed);
    return std::move(FText);
}

TDorvikResponse TJsonAnswer::Response(int AStatus) {
    // The writer emits only ASCII, so FromAscii reads the bytes as they are.
    return TDorvikResponse::Json(FromAscii(Text()), AStatus);
}

} // namespace Dorvik
