#pragma once
// The protocol's keys (the private-use characters U+E000..U+E05D) as the
// agent's keys: typed text, one named key, or a chord in Qt's portable text
// (Ctrl+Shift+Z) while modifiers are held.

#include <string>
#include <vector>

namespace WebDriver {

enum TKeyStepKind { ksText, ksKey, ksChord };

struct TKeyStep {
    TKeyStepKind Kind = ksText;
    std::string Value; // the text, the key's name, or the chord
    bool operator==(const TKeyStep&) const = default;
};

// The code points of UTF-8 text; invalid bytes stand for themselves.
std::u32string CodePoints(const std::string& AUtf8);
std::string Utf8(char32_t ACodePoint);

// Whether the character is one of the protocol's keys; its Qt key name
// ("Return", "Left", "F5") when it is one that is not a modifier.
bool IsWebDriverKey(char32_t AKey);
std::string QtKeyName(char32_t AKey);
// The modifier it names: "Shift", "Ctrl", "Alt", "Meta"; empty for others.
std::string ModifierName(char32_t AKey);

// The steps of an element's send keys: a modifier key holds until it comes
// again or the null key (U+E000); while one is held, every character and
// key is a chord. Unknown private-use keys are refused (invalid argument).
std::vector<TKeyStep> SendKeysSteps(const std::string& AUtf8);

// The chord of a key with the modifiers held, in Qt's portable text.
std::string Chord(const std::vector<std::string>& AModifiers, const std::string& AKey);

} // namespace WebDriver
