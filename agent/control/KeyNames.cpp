/*
 * Translates key names written by clients into numeric key codes, and those codes into the Qt key,
 * modifiers and text that a key event carries. KeyCode reads a name as a single letter or digit, a
 * number, a table name, or F1–F24. QtKeyOf maps a code through letters and digits, function keys,
 * the keypad and a fallback table. QtKeyOfCharacter does the same for one character of typed text,
 * which TypeText uses.
 */
#include "KeyNames.h"

#include "Core.h"

#include <QHash>

namespace Dorvik {

namespace {

// One accepted spelling; several spellings share a code.
struct TNamedKey {
    const char16_t* Name;
    int Code;
};

// The names clients may use, with the codes they stand for.
constexpr TNamedKey NamedKeys[] = {
    {u"ENTER", KeyReturn}, {u"RETURN", KeyReturn}, {u"TAB", KeyTab},  {u"ESCAPE", KeyEscape},
    {u"ESC", KeyEscape},   {u"SPACE", 32},         {u"BACKSPACE", 8}, {u"BACK", 8},
    {u"DELETE", 46},       {u"INSERT", 45},        {u"HOME", 36},     {u"END", 35},
    {u"UP", 38},           {u"DOWN", 40},          {u"LEFT", 37},     {u"RIGHT", 39},
    {u"PAGEUP", 33},       {u"PRIOR", 33},         {u"PGUP", 33},     {u"PAGEDOWN", 34},
    {u"NEXT", 34},         {u"PGDN", 34},
};

constexpr int FirstFunctionKey = 112; // F1; F24 is 135

// A whole number written with digits only (a sign is allowed); false for
// anything else, and for numbers too large to hold.
bool ReadWholeNumber(const QString& AText, int& AValue) {
    // Examples: "42" and "+13" read; "-", "+", "" and "4a" do not; "99999999999" does not, because
    // toInt reports overflow.
    if (AText.isEmpty())
        return false;
    for (qsizetype I = 0; I < AText.size(); ++I)
        if (!AText[I].isDigit() && !(I == 0 && (AText[I] == u'-' || AText[I] == u'+') && AText.size() > 1))
            return false;
    bool Ok = false;
    AValue = AText.toInt(&Ok, 10);
    return Ok;
}

// Codes that are neither letters, digits nor function keys.
const QHash<int, Qt::Key>& OtherKeys() {
    // Codes missing from this table come back as Key_unknown through the default passed to value.
    static const QHash<int, Qt::Key> Table = {
        {8, Qt::Key_Backspace},    {9, Qt::Key_Tab},
        {12, Qt::Key_Clear},       {13, Qt::Key_Return},
        {16, Qt::Key_Shift},       {17, Qt::Key_Control},
        {18, Qt::Key_Alt},         {19, Qt::Key_Pause},
        {20, Qt::Key_CapsLock},    {27, Qt::Key_Escape},
        {32, Qt::Key_Space},       {33, Qt::Key_PageUp},
        {34, Qt::Key_PageDown},    {35, Qt::Key_End},
        {36, Qt::Key_Home},        {37, Qt::Key_Left},
        {38, Qt::Key_Up},          {39, Qt::Key_Right},
        {40, Qt::Key_Down},        {41, Qt::Key_Select},
        {42, Qt::Key_Printer},     {43, Qt::Key_Execute},
        {44, Qt::Key_Print},       {45, Qt::Key_Insert},
        {46, Qt::Key_Delete},      {47, Qt::Key_Help},
        {91, Qt::Key_Super_L},     {92, Qt::Key_Super_R},
        {93, Qt::Key_Menu},        {95, Qt::Key_Sleep},
        {144, Qt::Key_NumLock},    {145, Qt::Key_ScrollLock},
        {160, Qt::Key_Shift},      {161, Qt::Key_Shift},
        {162, Qt::Key_Control},    {163, Qt::Key_Control},
        {164, Qt::Key_Alt},        {165, Qt::Key_Alt},
        {166, Qt::Key_Back},       {167, Qt::Key_Forward},
        {168, Qt::Key_Refresh},    {169, Qt::Key_Stop},
        {170, Qt::Key_Search},     {171, Qt::Key_Favorites},
        {172, Qt::Key_HomePage},   {173, Qt::Key_VolumeMute},
        {174, Qt::Key_VolumeDown}, {175, Qt::Key_VolumeUp},
        {176, Qt::Key_MediaNext},  {177, Qt::Key_MediaPrevious},
        {178, Qt::Key_MediaStop},  {179, Qt::Key_MediaTogglePlayPause},
        {180, Qt::Key_LaunchMail}, {181, Qt::Key_LaunchMedia},
        {182, Qt::Key_Launch0},    {183, Qt::Key_Launch1},
        {186, Qt::Key_Semicolon},  {187, Qt::Key_Equal},
        {188, Qt::Key_Comma},      {189, Qt::Key_Minus},
        {190, Qt::Key_Period},     {191, Qt::Key_Slash},
        {192, Qt::Key_QuoteLeft},  {219, Qt::Key_BracketLeft},
        {220, Qt::Key_Backslash},  {221, Qt::Key_BracketRight},
        {222, Qt::Key_Apostrophe}, {226, Qt::Key_Less},
        {250, Qt::Key_Play},       {251, Qt::Key_Zoom},
        {254, Qt::Key_Clear},
    };
    return Table;
}

// The keypad: digits 96-105, then * + separator - . /
const QHash<int, Qt::Key>& KeypadKeys() {
    // Only the keypad operator keys are here; the keypad digits are handled by range in QtKeyOf.
    static const QHash<int, Qt::Key> Table = {
        {106, Qt::Key_Asterisk}, {107, Qt::Key_Plus},   {108, Qt::Key_Comma},
        {109, Qt::Key_Minus},    {110, Qt::Key_Period}, {111, Qt::Key_Slash},
    };
    return Table;
}

} // namespace

// Examples: "x" gives 88, "9" gives 57, "F" gives 70 (the letter), "09" gives 9, "f5" gives 116
// and "." gives 0. A one-character name never reaches the named table.
int KeyCode(const QString& AName) {
    if (AName.size() == 1) {
        const char16_t C = AName[0].unicode();
        if (C >= u'a' && C <= u'z')
            return C - u'a' + u'A';
        if ((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z'))
            return C;
        return 0;
    }
    int Number = 0;
    // Anything that reads as a number ends the lookup here: "300" and "-5" give 0 rather than
    // being tried as names.
    if (ReadWholeNumber(AName, Number))
        return Number >= 1 && Number <= 254 ? Number : 0;
    for (const TNamedKey& Named : NamedKeys)
        if (SameText(AName, QStringView(Named.Name)))
            return Named.Code;
    // "F24" gives 135 and "F25" gives 0, because the digits after F must lie within 1 to 24.
    if (AName.startsWith(u'F', Qt::CaseInsensitive)) {
        int N = 0;
        if (ReadWholeNumber(AName.mid(1), N) && N >= 1 && N <= 24)
            return FirstFunctionKey - 1 + N;
    }
    return 0;
}

// Examples: 65 gives Key_A; 116 gives Key_F5; 100 gives Key_4 with KeypadModifier; 107 gives
// Key_Plus with KeypadModifier; an unmapped code such as 200 gives Key_unknown.
TQtKey QtKeyOf(int ACode) {
    TQtKey Result;
    if ((ACode >= '0' && ACode <= '9') || (ACode >= 'A' && ACode <= 'Z'))
        Result.Key = Qt::Key(ACode); // Qt numbers these keys by their characters
    else if (ACode >= FirstFunctionKey && ACode < FirstFunctionKey + 24)
        Result.Key = Qt::Key(Qt::Key_F1 + (ACode - FirstFunctionKey));
    else if (ACode >= 96 && ACode <= 105) {
        Result.Key = Qt::Key(Qt::Key_0 + (ACode - 96));
        Result.Modifiers = Qt::KeypadModifier;
    } else if (KeypadKeys().contains(ACode)) {
        Result.Key = KeypadKeys().value(ACode);
        Result.Modifiers = Qt::KeypadModifier;
    } else
        Result.Key = OtherKeys().value(ACode, Qt::Key_unknown);
    // Only these four codes carry text; their code is also the character they type, so 13 gives
    // "\r".
    if (ACode == KeyBackspace || ACode == KeyTab || ACode == KeyReturn || ACode == KeyEscape)
        Result.Text = QString(QChar(ACode));
    return Result;
}

// Example: "a" gives Key_A and "\r\n" gives two Return keys, since TypeText sends each character
// on its own. A tab gives Key_unknown.
Qt::Key QtKeyOfCharacter(char32_t AChar) {
    switch (AChar) {
    case u'\r':
    case u'\n':
        return Qt::Key_Return;
    case u'\b':
        return Qt::Key_Backspace;
    default:
        break;
    }
    // A tab, an escape and other control characters are typed characters
    // here, not keys: they carry no key, so they move no focus and close
    // no dialog.
    if (!QChar::isPrint(AChar))
        return Qt::Key_unknown;
    // Qt numbers printable keys by their upper-case character.
    return Qt::Key(QChar::toUpper(AChar));
}

} // namespace Dorvik
