#pragma once
// Compact JSON text written straight into a string while the data is
// walked, for answers too large to build as a tree first (a tree of many
// small values costs an allocation per value, and as much again to free).
// The text is exactly that of the tree's writer (AppendJson): pure ASCII,
// the same escapes, the same number forms.

#include "Core.h"
#include "Json.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dorvik {

class TJsonWriter {
public:
    explicit TJsonWriter(std::string& AOut) : FOut(AOut) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name of the next member of the open object.
    void Key(std::string_view AName);
    // The same with the name as KeyText made it, for names written often.
    void PreparedKey(std::string_view AKeyText);
    // A name as JSON text: quoted, escaped and followed by the colon.
    static std::string KeyText(std::string_view AName);

    void String(std::string_view AUtf8);
    // Written from UTF-16 as its UTF-8 form would be; an unpaired surrogate
    // becomes '?', as in QString::toStdString.
    void String(const QString& AText);
    void Bool(bool AValue);
    void Null();
    void Integer(std::int64_t AValue);
    void Unsigned(std::uint64_t AValue);
    void Value(const TJson& AValue);
    // A value that is JSON text of this writer's form already.
    void Raw(std::string_view AJson);

private:
    // The comma before a value that is not the first of its container.
    void Separate();
    void Open(char ABracket);
    void Close(char ABracket);

    std::string& FOut;
    std::vector<char> FHasItems; // one per open container: whether it has a member yet
    bool FAfterKey = false;
};

// The answer {"ok":true,"data":...} with its data written in place.
class TJsonAnswer {
public:
    TJsonAnswer();
    // ALastSize holds the size of the last answer of its kind and gets this
    // one's: room for as much is taken at once rather than grown by copies.
    explicit TJsonAnswer(std::atomic<std::size_t>* ALastSize);
    TJsonAnswer(const TJsonAnswer&) = delete; // its writer points into it
    TJsonAnswer& operator=(const TJsonAnswer&) = delete;
    TJsonWriter& Data() { return FWriter; }
    // The answer's text; Data must hold one whole value by now.
    std::string Text();
    TDorvikResponse Response(int AStatus);

private:
    std::string FText;
    TJsonWriter FWriter;
    std::atomic<std::size_t>* FLastSize = nullptr;
};

// Whether AValue is a number made by RawJsonNumber.
bool IsRawJsonNumber(const TJson& AValue);

} // namespace Dorvik
