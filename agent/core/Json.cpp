#include "Json.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Dorvik {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// The binary subtype that marks a raw number ("N" and "um").
constexpr std::uint64_t RawNumberSubtype = 0x4E756D;

bool IsRawNumber(const TJson& AValue) {
    return AValue.is_binary() && AValue.get_binary().has_subtype() &&
           AValue.get_binary().subtype() == RawNumberSubtype;
}

void AppendUnicodeEscape(std::string& AOut, unsigned AUnit) {
    AOut += "\\u";
    AOut += HexDigits[(AUnit >> 12) & 0xF];
    AOut += HexDigits[(AUnit >> 8) & 0xF];
    AOut += HexDigits[(AUnit >> 4) & 0xF];
    AOut += HexDigits[AUnit & 0xF];
}

// A byte that stands for itself in the answer.
bool IsPlainAscii(char AByte) {
    const auto Byte = static_cast<unsigned char>(AByte);
    return Byte >= 32 && Byte < 128 && Byte != '"' && Byte != '\\';
}

// Decodes one UTF-8 sequence at AText[AIndex]; a malformed one reads as
// U+FFFD and consumes one byte.
char32_t NextCodePoint(const std::string& AText, std::size_t& AIndex) {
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
            ++AIndex;
            return 0xFFFD;
        }
        Code = (Code << 6) | (Next & 0x3F);
    }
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
    char Digits[24];
    const auto Written = std::to_chars(Digits, Digits + sizeof Digits, AValue);
    AOut.append(Digits, Written.ptr);
}

void AppendValue(std::string& AOut, const TJson& AValue) {
    switch (AValue.type()) {
    case TJson::value_t::object: {
        AOut += '{';
        bool First = true;
        for (auto It = AValue.begin(); It != AValue.end(); ++It) {
            if (!First)
                AOut += ',';
            First = false;
            AppendJsonString(AOut, It.key());
            AOut += ':';
            AppendValue(AOut, It.value());
        }
        AOut += '}';
        break;
    }
    case TJson::value_t::array: {
        AOut += '[';
        bool First = true;
        for (const auto& Item : AValue) {
            if (!First)
                AOut += ',';
            First = false;
            AppendValue(AOut, Item);
        }
        AOut += ']';
        break;
    }
    case TJson::value_t::string:
        AppendJsonString(AOut, AValue.get_ref<const std::string&>());
        break;
    case TJson::value_t::binary:
        if (IsRawNumber(AValue))
            AOut.append(AValue.get_binary().begin(), AValue.get_binary().end());
        else
            AOut += "null";
        break;
    case TJson::value_t::null:
        AOut += "null";
        break;
    case TJson::value_t::boolean:
        AOut += AValue.get<bool>() ? "true" : "false";
        break;
    case TJson::value_t::number_integer:
        AppendDecimal(AOut, AValue.get<std::int64_t>());
        break;
    case TJson::value_t::number_unsigned:
        AppendDecimal(AOut, AValue.get<std::uint64_t>());
        break;
    default: // fractions: the library's shortest round-trip form, plain ASCII
        AOut += AValue.dump();
        break;
    }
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

void AppendJsonString(std::string& AOut, const std::string& AUtf8) {
    AOut += '"';
    std::size_t I = 0;
    while (I < AUtf8.size()) {
        // Most text is plain ASCII: copy such runs whole.
        const std::size_t Run = I;
        while (I < AUtf8.size() && IsPlainAscii(AUtf8[I]))
            ++I;
        AOut.append(AUtf8, Run, I - Run);
        if (I == AUtf8.size())
            break;
        const char32_t Code = NextCodePoint(AUtf8, I);
        if (const char* Escape = ShortEscape(Code)) {
            AOut += Escape;
        } else if (Code < 32 || (Code >= 128 && Code < 0x10000)) {
            AppendUnicodeEscape(AOut, Code);
        } else if (Code >= 0x10000) {
            const char32_t V = Code - 0x10000;
            AppendUnicodeEscape(AOut, 0xD800 + (V >> 10));
            AppendUnicodeEscape(AOut, 0xDC00 + (V & 0x3FF));
        } else {
            AOut += static_cast<char>(Code);
        }
    }
    AOut += '"';
}

bool ParseJson(const std::string& AText, TJson& AValue) {
    // The keys seen so far in the object open at each depth.
    std::vector<std::vector<std::string>> Seen;
    const auto FirstWins = [&Seen](int ADepth, TJson::parse_event_t AEvent, TJson& AParsed) {
        const std::size_t Depth = static_cast<std::size_t>(ADepth);
        if (AEvent == TJson::parse_event_t::object_start) {
            if (Seen.size() < Depth + 2)
                Seen.resize(Depth + 2);
            Seen[Depth + 1].clear();
        } else if (AEvent == TJson::parse_event_t::key) {
            if (Seen.size() < Depth + 1)
                Seen.resize(Depth + 1);
            const std::string& Key = AParsed.get_ref<const std::string&>();
            for (const std::string& Known : Seen[Depth])
                if (Known == Key)
                    return false;
            Seen[Depth].push_back(Key);
        }
        return true;
    };
    AValue = TJson::parse(AText, FirstWins, false);
    return !AValue.is_discarded();
}

const TJson* JsonMember(const TJson* AObject, const char* AName) {
    if (!AObject || !AObject->is_object())
        return nullptr;
    const auto It = AObject->find(AName);
    return It == AObject->end() ? nullptr : &*It;
}

bool IsJsonNumberText(const std::string& AText) {
    std::size_t I = 0;
    const auto Digits = [&] {
        const std::size_t Start = I;
        while (I < AText.size() && AText[I] >= '0' && AText[I] <= '9')
            ++I;
        return I - Start;
    };
    if (I < AText.size() && AText[I] == '-')
        ++I;
    const std::size_t IntegerStart = I;
    const std::size_t IntegerDigits = Digits();
    if (IntegerDigits == 0 || (IntegerDigits > 1 && AText[IntegerStart] == '0'))
        return false;
    if (I < AText.size() && AText[I] == '.') {
        ++I;
        if (Digits() == 0)
            return false;
    }
    if (I < AText.size() && (AText[I] == 'e' || AText[I] == 'E')) {
        ++I;
        if (I < AText.size() && (AText[I] == '+' || AText[I] == '-'))
            ++I;
        if (Digits() == 0)
            return false;
    }
    return I == AText.size();
}

TJson RawJsonNumber(const std::string& AText) {
    if (!IsJsonNumberText(AText))
        throw std::invalid_argument("Not a JSON number: " + AText);
    return TJson::binary(std::vector<std::uint8_t>(AText.begin(), AText.end()), RawNumberSubtype);
}

void AppendJson(std::string& AOut, const TJson& AValue) {
    AppendValue(AOut, AValue);
}

std::string JsonText(const TJson& AValue) {
    std::string Out;
    AppendValue(Out, AValue);
    return Out;
}

} // namespace Dorvik
