// Key names to codes, and codes to the Qt keys they are delivered as.

#include "KeyNames.h"

#include <gtest/gtest.h>

using namespace Dorvik;

// Names match in any case. A single character gives its uppercase code (x and X both give 88, 9
// gives 57). Two or more digits are read as a code, so "09" gives 9; 254 is accepted and 255 gives
// 0. F1 to F24 run from 112 to 135, and "F01" reads as F1. A lone F is the letter (70). Zero is
// returned for anything unknown: F0, F25, "+", "Shift", overflowing digits and the empty string.
TEST(KeyNames, CodesOfNames) {
    const struct {
        const char* Name;
        int Code;
    } Cases[] = {
        {"x", 88},      {"X", 88},      {"a", 65},     {"9", 57},      {"09", 9},        {"0", 48},
        {"1", 49},      {"12", 12},     {"254", 254},  {"255", 0},     {"0000", 0},      {"-1", 0},
        {"+", 0},       {"-", 0},       {"?", 0},      {"Return", 13}, {"ENTER", 13},    {"tab", 9},
        {"Esc", 27},    {"escape", 27}, {"space", 32}, {"Back", 8},    {"backspace", 8}, {"Delete", 46},
        {"insert", 45}, {"Home", 36},   {"end", 35},   {"Up", 38},     {"down", 40},     {"Left", 37},
        {"right", 39},  {"PageUp", 33}, {"prior", 33}, {"PgUp", 33},   {"PageDown", 34}, {"next", 34},
        {"pgdn", 34},   {"F1", 112},    {"f12", 123},  {"F13", 124},   {"F24", 135},     {"F25", 0},
        {"F0", 0},      {"F", 70},      {"Fx", 0},     {"F01", 112},   {"Shift", 0},     {"99999999999", 0},
        {"", 0},
    };
    // Streaming the name makes a failure show which case broke.
    for (const auto& Case : Cases)
        EXPECT_EQ(KeyCode(QString::fromUtf8(Case.Name)), Case.Code) << Case.Name;
}

// Only Backspace, Tab, Return and Escape carry text. Codes 96 and 107 come back as Key_0 and
// Key_Plus with the keypad modifier, and an unmapped code such as 7 gives Key_unknown.
TEST(KeyNames, QtKeysOfCodes) {
    const struct {
        int Code;
        Qt::Key Key;
        const char* Text;
        bool Keypad;
    } Cases[] = {
        {8, Qt::Key_Backspace, "\b", false}, {9, Qt::Key_Tab, "\t", false},
        {13, Qt::Key_Return, "\r", false},   {27, Qt::Key_Escape, "\x1b", false},
        {32, Qt::Key_Space, "", false},      {33, Qt::Key_PageUp, "", false},
        {34, Qt::Key_PageDown, "", false},   {35, Qt::Key_End, "", false},
        {36, Qt::Key_Home, "", false},       {37, Qt::Key_Left, "", false},
        {38, Qt::Key_Up, "", false},         {39, Qt::Key_Right, "", false},
        {40, Qt::Key_Down, "", false},       {45, Qt::Key_Insert, "", false},
        {46, Qt::Key_Delete, "", false},     {48, Qt::Key_0, "", false},
        {57, Qt::Key_9, "", false},          {65, Qt::Key_A, "", false},
        {90, Qt::Key_Z, "", false},          {112, Qt::Key_F1, "", false},
        {135, Qt::Key_F24, "", false},       {96, Qt::Key_0, "", true},
        {107, Qt::Key_Plus, "", true},       {186, Qt::Key_Semicolon, "", false},
        {7, Qt::Key_unknown, "", false},
    };
    for (const auto& Case : Cases) {
        const TQtKey Key = QtKeyOf(Case.Code);
        EXPECT_EQ(Key.Key, Case.Key) << Case.Code;
        EXPECT_EQ(Key.Text, QString::fromLatin1(Case.Text)) << Case.Code;
        EXPECT_EQ(Key.Modifiers.testFlag(Qt::KeypadModifier), Case.Keypad) << Case.Code;
    }
}

// Letters map to their key in either case, and both \n and \r map to Return.
TEST(KeyNames, KeysOfTypedCharacters) {
    EXPECT_EQ(QtKeyOfCharacter(U'a'), Qt::Key_A);
    EXPECT_EQ(QtKeyOfCharacter(U'A'), Qt::Key_A);
    EXPECT_EQ(QtKeyOfCharacter(U' '), Qt::Key_Space);
    EXPECT_EQ(QtKeyOfCharacter(U'1'), Qt::Key_1);
    EXPECT_EQ(QtKeyOfCharacter(U'\u00e4'), Qt::Key_Adiaeresis);
    EXPECT_EQ(QtKeyOfCharacter(U'\n'), Qt::Key_Return);
    EXPECT_EQ(QtKeyOfCharacter(U'\r'), Qt::Key_Return);
    EXPECT_EQ(QtKeyOfCharacter(U'\b'), Qt::Key_Backspace);
    // Typed, these are characters without a key: no focus move, no dialog closed.
    EXPECT_EQ(QtKeyOfCharacter(U'\t'), Qt::Key_unknown);
    EXPECT_EQ(QtKeyOfCharacter(U'\x1b'), Qt::Key_unknown);
}
