#pragma once
// JSON documents keep their members in insertion order. The compact writer
// here gives the agent's answers their exact form: pure ASCII, with every
// other character as \u and four upper-case hexadecimal digits.

#include <nlohmann/json.hpp>

#include <QString>

#include <string>
#include <string_view>

using TJson = nlohmann::ordered_json;

namespace Dorvik {

// Parses AText; false when it is no JSON. Where an object names a member
// twice, the first occurrence counts.
bool ParseJson(const std::string& AText, TJson& AValue);

// The member AName of an object (the first of that name), or null when
// AObject is none, no object, or has no such member.
const TJson* JsonMember(const TJson* AObject, const char* AName);

// A number written exactly as AText (which must be a JSON number), for
// values that a double would round (exact decimals). Only the compact
// writer knows it; elsewhere it is a binary value.
TJson RawJsonNumber(const std::string& AText);
// Whether AText has the grammar of a JSON number.
bool IsJsonNumberText(const std::string& AText);

// Compact, pure ASCII text of a JSON value, alone or appended to AOut.
std::string JsonText(const TJson& AValue);
void AppendJson(std::string& AOut, const TJson& AValue);
// The two-character escape of the quotation mark, the backslash and the
// five control characters that have one (\b \t \n \f \r); null for others.
const char* ShortEscape(char32_t ACode);
// Appends one escaped string, with its quotation marks.
void AppendJsonString(std::string& AOut, std::string_view AUtf8);

inline std::string Utf8(const QString& AText) {
    return AText.toStdString();
}
inline QString FromUtf8(const std::string& AText) {
    return QString::fromStdString(AText);
}
inline QString FromAscii(const std::string& AText) {
    return QString::fromLatin1(AText.data(), qsizetype(AText.size()));
}

} // namespace Dorvik
