/*
 * Parses JSON text into TJson with duplicate keys resolved to their first occurrence, and finds
 * object members. Numbers can also be carried as exact text: RawJsonNumber checks the text against
 * the JSON number grammar and stores its bytes as a binary value with a marking subtype, which
 * TJsonWriter writes back unchanged. AppendJson and JsonText write through TJsonWriter, so tree
 * and streamed answers share one text form.
 */
#include "Json.h"

#include "JsonWriter.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Dorvik {

namespace {

// The binary subtype that marks a raw number ("N" and "um").
constexpr std::uint64_t RawNumberSubtype = 0x4E756D;

} // namespace

bool ParseJson(const std::string& AText, TJson& AValue) {
    // The keys seen so far in the object open at each depth.
    std::vector<std::vector<std::string>> Seen;
    // Returning false on a key event makes the parser drop that key and its value, so a repeated
    // key within one object keeps its first value. An object's keys arrive at one depth more than
    // its object_start, which is why the start clears slot Depth + 1; a sibling object, such as
    // the second in [{"a":1},{"a":2}], then starts empty.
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
    // With exceptions off, a parse error gives a discarded value instead of throwing.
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
    // "01" and "" fail here, "1." fails at the fraction, and "-0.5e+3" passes.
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

bool IsRawJsonNumber(const TJson& AValue) {
    return AValue.is_binary() && AValue.get_binary().has_subtype() &&
           AValue.get_binary().subtype() == RawNumberSubtype;
}

void AppendJson(std::string& AOut, const TJson& AValue) {
    TJsonWriter(AOut).Value(AValue);
}

std::string JsonText(const TJson& AValue) {
    std::string Out;
    AppendJson(Out, AValue);
    return Out;
}

} // namespace Dorvik
