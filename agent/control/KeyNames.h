#pragma once
// Key names as clients write them (Return, F4, x, 9, 09), the key codes
// they stand for, and the Qt key each code is delivered as. The codes are
// the classic virtual-key numbers that clients of this interface send.

#include <QString>

#include <Qt>

namespace Dorvik {

// Key codes of the dialog keys and the keys whose press also types a
// control character.
constexpr int KeyBackspace = 8;
constexpr int KeyTab = 9;
constexpr int KeyReturn = 13;
constexpr int KeyEscape = 27;

// The code of a key name, 0 when the text names no key: one letter or
// digit, a number 1-254, a name of the table (Return, PgUp, ...) or F1-F24.
int KeyCode(const QString& AName);

// How a code is delivered: the Qt key (Key_unknown where Qt has none), a
// modifier for keypad keys, and the character a press types (empty for
// most keys; Backspace, Tab, Return and Escape type theirs).
struct TQtKey {
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
};
TQtKey QtKeyOf(int ACode);

// The Qt key of one character (a code point) of typed text, as a keyboard
// would report it.
Qt::Key QtKeyOfCharacter(char32_t AChar);

} // namespace Dorvik
