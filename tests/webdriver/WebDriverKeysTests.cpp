// The protocol's keys as the agent's: text, named keys and chords.

#include "Errors.h"
#include "WebDriverKeys.h"

#include <gtest/gtest.h>

using namespace WebDriver;

namespace {

struct TStepsCase {
    const char* Text;
    std::vector<TKeyStep> Expected;
};

TEST(WebDriverKeys, SendKeysSteps) {
    const TStepsCase Cases[] = {
        {"plain text", {{ksText, "plain text"}}},
        {"ä€😀", {{ksText, "ä€😀"}}},
        {"ab\xee\x80\x87"
         "cd",
         {{ksText, "ab"}, {ksKey, "Enter"}, {ksText, "cd"}}}, // U+E007
        {"\xee\x80\x86", {{ksKey, "Return"}}},                // U+E006
        {"x\xee\x80\x84\xee\x80\x83",
         {{ksText, "x"}, {ksKey, "Tab"}, {ksKey, "Backspace"}}}, // Tab, Backspace
        {"\xee\x80\x89"
         "a\xee\x80\x80"
         "b",
         {{ksChord, "Ctrl+A"}, {ksText, "b"}}},                     // Ctrl, a, Null
        {"\xee\x80\x89\xee\x80\x88z", {{ksChord, "Ctrl+Shift+Z"}}}, // Ctrl, Shift, z
        {"\xee\x80\x88"
         "ab",
         {{ksText, "AB"}}},                                  // Shift types capitals
        {"\xee\x80\x8a\xee\x80\xb5", {{ksChord, "Alt+F5"}}}, // Alt, F5
        {"\xee\x80\x89"
         "c\xee\x80\x89"
         "c",
         {{ksChord, "Ctrl+C"}, {ksText, "c"}}}, // Ctrl again lets go
        {"\xee\x80\x9a", {{ksText, "0"}}},      // numpad 0
        {"\xee\x81\x97", {{ksKey, "Home"}}},    // U+E057
    };
    for (const TStepsCase& Case : Cases)
        EXPECT_EQ(SendKeysSteps(Case.Text), Case.Expected) << Case.Text;
}

TEST(WebDriverKeys, NamesAndModifiers) {
    const std::pair<char32_t, const char*> Names[] = {
        {0xE003, "Backspace"}, {0xE00C, "Escape"}, {0xE00E, "PgUp"}, {0xE00F, "PgDown"},
        {0xE012, "Left"},      {0xE017, "Delete"}, {0xE031, "F1"},   {0xE03C, "F12"},
        {0xE05D, "Delete"},    {0xE008, ""},       {'a', ""}};
    for (const auto& [Key, Name] : Names)
        EXPECT_EQ(QtKeyName(Key), Name) << std::hex << unsigned(Key);
    const std::pair<char32_t, const char*> Modifiers[] = {{0xE008, "Shift"}, {0xE009, "Ctrl"},
                                                          {0xE00A, "Alt"},   {0xE03D, "Meta"},
                                                          {0xE051, "Ctrl"},  {0xE006, ""}};
    for (const auto& [Key, Name] : Modifiers)
        EXPECT_EQ(ModifierName(Key), Name) << std::hex << unsigned(Key);
    EXPECT_EQ(Chord({"Shift", "Meta", "Ctrl"}, "x"), "Ctrl+Shift+Meta+X");
    EXPECT_EQ(Chord({}, "Return"), "Return");
}

TEST(WebDriverKeys, RefusesKeysWithoutCounterpart) {
    for (const char* Text : {"\xee\x80\x81", "a\xee\x80\xaa", "\xee\x81\x80"}) { // Cancel, U+E02A, Zenkaku
        try {
            SendKeysSteps(Text);
            ADD_FAILURE() << "accepted " << Text;
        } catch (const EWebDriverError& E) {
            EXPECT_EQ(E.Code(), "invalid argument");
        }
    }
}

TEST(WebDriverKeys, CodePointsRoundTrip) {
    const std::string Text = "aä€😀";
    const std::u32string Points = CodePoints(Text);
    EXPECT_EQ(Points, (std::u32string{U'a', U'ä', U'€', U'😀'}));
    std::string Back;
    for (const char32_t P : Points)
        Back += Utf8(P);
    EXPECT_EQ(Back, Text);
    // A broken sequence keeps its bytes as they are.
    EXPECT_EQ(CodePoints("\xc3"), std::u32string(1, char32_t(0xC3)));
}

} // namespace
