#include "KeyChords.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

// Qt's own road of a key press from the window system through the
// shortcuts: exported by QtGui for its test library, which declares it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace Dorvik {

namespace {

constexpr std::pair<Qt::KeyboardModifier, Qt::Key> ModifierKeys[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                                                                     {Qt::ControlModifier, Qt::Key_Control},
                                                                     {Qt::AltModifier, Qt::Key_Alt},
                                                                     {Qt::MetaModifier, Qt::Key_Meta}};

// The text a press types: a printable key's character, unless Ctrl, Alt or
// Meta make it a command.
QString TypedText(QKeyCombination AChord) {
    const Qt::KeyboardModifiers Command = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const int Key = AChord.key();
    if ((AChord.keyboardModifiers() & Command) || Key < 0x20 || Key > 0x7e)
        return {};
    const QChar Character(Key);
    return AChord.keyboardModifiers() & Qt::ShiftModifier ? QString(Character) : QString(Character.toLower());
}

// A press that a shortcut takes goes no further; the release always does.
void SendKey(QPointer<QWidget>& ATarget, int AKey, Qt::KeyboardModifiers AModifiers, bool APress,
             const QString& AText = {}) {
    if (!ATarget)
        return;
    if (APress && qt_sendShortcutOverrideEvent(ATarget, 0, AKey, AModifiers, AText, false, 1))
        return;
    if (!ATarget)
        return;
    QKeyEvent Event(APress ? QEvent::KeyPress : QEvent::KeyRelease, AKey, AModifiers, AText);
    QCoreApplication::sendEvent(ATarget, &Event);
}

void SendChord(QPointer<QWidget>& ATarget, QKeyCombination AChord) {
    const Qt::KeyboardModifiers Wanted = AChord.keyboardModifiers();
    Qt::KeyboardModifiers Held;
    for (const auto& [Modifier, Key] : ModifierKeys)
        if (Wanted & Modifier) {
            Held |= Modifier;
            SendKey(ATarget, Key, Held, true);
        }
    const QString Text = TypedText(AChord);
    SendKey(ATarget, AChord.key(), Wanted, true, Text);
    SendKey(ATarget, AChord.key(), Wanted, false, Text);
    for (auto It = std::rbegin(ModifierKeys); It != std::rend(ModifierKeys); ++It)
        if (Wanted & It->first) {
            Held &= ~It->first;
            SendKey(ATarget, It->second, Held, false);
        }
}

} // namespace

QString ReadKeyChords(const QString& AText, QKeySequence& ASequence) {
    ASequence = QKeySequence::fromString(AText.trimmed(), QKeySequence::PortableText);
    bool Sound = !ASequence.isEmpty();
    for (int I = 0; I < ASequence.count() && Sound; ++I)
        Sound = ASequence[I].key() != Qt::Key_unknown && ASequence[I].key() != 0;
    // Qt reads what it cannot place as an unknown key.
    if (!Sound)
        return QStringLiteral(
                   "Parameter keys is no key chord in Qt's portable text (for instance Ctrl+S, F5 or "
                   "Ctrl+K, Ctrl+C): ") +
               AText;
    return {};
}

void SendKeyChords(QWidget* ATarget, const QKeySequence& ASequence) {
    QPointer<QWidget> Target(ATarget);
    for (int I = 0; I < ASequence.count() && Target; ++I)
        SendChord(Target, ASequence[I]);
}

} // namespace Dorvik
