/*
 * Turns WebDriver send-keys text into steps the agent can replay: plain text, named keys, and
 * modifier chords spelled as Qt key sequences. CodePoints decodes UTF-8 into code points, and
 * SendKeysSteps walks them: it toggles held modifiers from the Modifiers table, clears them at
 * 0xE000, maps other keys in the WebDriver range through NamedKeys, and builds chords with Chord.
 * Utf8 encodes a single code point back, and consecutive text steps are merged into one.
 */
#include "WebDriverKeys.h"

#include "Errors.h"

#include <algorithm>
#include <map>

namespace WebDriver {

namespace {

// Keys with a name that the agent's key= and Qt's key sequences both read.
const std::map<char32_t, const char*>& NamedKeys() {
    // Several codes share a name (0xE00E and 0xE054 are both PgUp), and some codes map to single
    // characters such as "5" or "+".
    static const std::map<char32_t, const char*> Table = {
        {0xE002, "Help"},   {0xE003, "Backspace"}, {0xE004, "Tab"},    {0xE005, "Clear"},  {0xE006, "Return"},
        {0xE007, "Enter"},  {0xE00B, "Pause"},     {0xE00C, "Escape"}, {0xE00D, "Space"},  {0xE00E, "PgUp"},
        {0xE00F, "PgDown"}, {0xE010, "End"},       {0xE011, "Home"},   {0xE012, "Left"},   {0xE013, "Up"},
        {0xE014, "Right"},  {0xE015, "Down"},      {0xE016, "Insert"}, {0xE017, "Delete"}, {0xE018, ";"},
        {0xE019, "="},      {0xE01A, "0"},         {0xE01B, "1"},      {0xE01C, "2"},      {0xE01D, "3"},
        {0xE01E, "4"},      {0xE01F, "5"},         {0xE020, "6"},      {0xE021, "7"},      {0xE022, "8"},
        {0xE023, "9"},      {0xE024, "*"},         {0xE025, "+"},      {0xE026, ","},      {0xE027, "-"},
        {0xE028, "."},      {0xE029, "/"},         {0xE031, "F1"},     {0xE032, "F2"},     {0xE033, "F3"},
        {0xE034, "F4"},     {0xE035, "F5"},        {0xE036, "F6"},     {0xE037, "F7"},     {0xE038, "F8"},
        {0xE039, "F9"},     {0xE03A, "F10"},       {0xE03B, "F11"},    {0xE03C, "F12"},    {0xE054, "PgUp"},
        {0xE055, "PgDown"}, {0xE056, "End"},       {0xE057, "Home"},   {0xE058, "Left"},   {0xE059, "Up"},
        {0xE05A, "Right"},  {0xE05B, "Down"},      {0xE05C, "Insert"}, {0xE05D, "Delete"},
    };
    return Table;
}

const std::map<char32_t, const char*>& Modifiers() {
    // Each modifier has two codes, and either code toggles the same held name.
    static const std::map<char32_t, const char*> Table = {
        {0xE008, "Shift"}, {0xE009, "Ctrl"}, {0xE00A, "Alt"}, {0xE03D, "Meta"},
        {0xE050, "Shift"}, {0xE051, "Ctrl"}, {0xE052, "Alt"}, {0xE053, "Meta"},
    };
    return Table;
}

// The order Qt writes modifiers in.
constexpr const char* ModifierOrder[] = {"Ctrl", "Alt", "Shift", "Meta"};

} // namespace

std::u32string CodePoints(const std::string& AUtf8) {
    std::u32string Result;
    for (std::size_t I = 0; I < AUtf8.size();) {
        const unsigned char C = AUtf8[I];
        // Lead byte 0xxxxxxx gives 1 byte, 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4,
        // and anything else gives 0.
        const int Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
        // An invalid lead byte, or a sequence cut off by the end, is kept as that single byte's
        // value, and decoding resumes at the next byte; continuation bytes are not checked.
        if (Length == 0 || I + std::size_t(Length) > AUtf8.size()) {
            Result += char32_t(C);
            ++I;
            continue;
        }
        // The mask keeps the lead byte's payload bits. Example "é" = C3 A9: 0xC3 & (0x7F>>2 =
        // 0x1F) = 3, then (3<<6) | 0x29 = 0xE9.
        char32_t Point = Length == 1 ? C : C & (0x7F >> Length);
        for (int K = 1; K < Length; ++K)
            Point = (Point << 6) | (static_cast<unsigned char>(AUtf8[I + std::size_t(K)]) & 0x3F);
        Result += Point;
        I += std::size_t(Length);
    }
    return Result;
}

std::string Utf8(char32_t P) {
    std::string S;
    if (P < 0x80) {
        S += char(P);
    } else if (P < 0x800) {
        S += char(0xC0 | (P >> 6));
        S += char(0x80 | (P & 0x3F));
    } else if (P < 0x10000) {
        S += char(0xE0 | (P >> 12));
        S += char(0x80 | ((P >> 6) & 0x3F));
        S += char(0x80 | (P & 0x3F));
    } else {
        S += char(0xF0 | (P >> 18));
        S += char(0x80 | ((P >> 12) & 0x3F));
        S += char(0x80 | ((P >> 6) & 0x3F));
        S += char(0x80 | (P & 0x3F));
    }
    return S;
}

bool IsWebDriverKey(char32_t AKey) {
    // Codes in this range that neither table names make SendKeysSteps throw invalid argument.
    return AKey >= 0xE000 && AKey <= 0xE05D;
}

std::string QtKeyName(char32_t AKey) {
    const auto Found = NamedKeys().find(AKey);
    return Found == NamedKeys().end() ? std::string() : Found->second;
}

std::string ModifierName(char32_t AKey) {
    const auto Found = Modifiers().find(AKey);
    return Found == Modifiers().end() ? std::string() : Found->second;
}

// Modifiers come out in ModifierOrder whatever their given order: {"Shift","Ctrl"} with "a" gives
// "Ctrl+Shift+A". Names not in ModifierOrder are dropped.
std::string Chord(const std::vector<std::string>& AModifiers, const std::string& AKey) {
    std::string Result;
    for (const char* Name : ModifierOrder)
        if (std::find(AModifiers.begin(), AModifiers.end(), Name) != AModifiers.end())
            Result += std::string(Name) + "+";
    // Qt names a letter key by its capital.
    if (AKey.size() == 1 && AKey[0] >= 'a' && AKey[0] <= 'z')
        return Result + char(AKey[0] - 'a' + 'A');
    return Result + AKey;
}

std::vector<TKeyStep> SendKeysSteps(const std::string& AUtf8) {
    std::vector<TKeyStep> Steps;
    std::vector<std::string> Held;
    // Text steps merge, so "ab" becomes one step; key and chord steps never merge.
    const auto Add = [&Steps](TKeyStepKind AKind, const std::string& AValue) {
        if (AKind == ksText && !Steps.empty() && Steps.back().Kind == ksText)
            Steps.back().Value += AValue;
        else
            Steps.push_back({AKind, AValue});
    };
    for (const char32_t Point : CodePoints(AUtf8)) {
        // Clears every held modifier without emitting a step.
        if (Point == 0xE000) {
            Held.clear();
            continue;
        }
        // A second press of a held modifier, by either of its codes, releases it.
        if (const std::string Modifier = ModifierName(Point); !Modifier.empty()) {
            const auto At = std::find(Held.begin(), Held.end(), Modifier);
            if (At == Held.end())
                Held.push_back(Modifier);
            else
                Held.erase(At);
            continue;
        }
        std::string Key;
        // Modifiers were handled above, so a code in the range here must be a named key; otherwise
        // it fails with its code in hex.
        if (IsWebDriverKey(Point)) {
            Key = QtKeyName(Point);
            if (Key.empty())
                throw EWebDriverError(
                    InvalidArgument, "Key U+" + [Point] {
                        char Hex[8];
                        std::snprintf(Hex, sizeof Hex, "%04X", unsigned(Point));
                        return std::string(Hex);
                    }() + " has no counterpart in Qt");
        }
        // Shift alone with a character is that character as typed.
        const bool Chorded = !Held.empty() && !(Held.size() == 1 && Held[0] == "Shift" && Key.empty());
        if (Chorded)
            Add(ksChord, Chord(Held, Key.empty() ? Utf8(Point) : Key));
        else if (!Key.empty() && Key.size() > 1)
            Add(ksKey, Key);
        else if (!Held.empty() && Point >= 'a' && Point <= 'z')
            Add(ksText, std::string(1, char(Point - 'a' + 'A')));
        else
            Add(ksText, Key.empty() ? Utf8(Point) : Key);
    }
    return Steps;
}

} // namespace WebDriver
