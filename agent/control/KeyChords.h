#pragma once
// Key chords in Qt's portable text (Ctrl+S, Ctrl+Shift+Z, F5, a sequence
// Ctrl+K, Ctrl+C) delivered as the keyboard delivers them: the modifier
// keys pressed, and each chord's press offered to the shortcuts first (the
// shortcut-override pass, then the application's shortcut map), so a
// shortcut fires exactly as from the keyboard. Main thread only.

#include <QKeySequence>
#include <QString>
#include <QWidget>

namespace Dorvik {

// The sequence a text names; an empty text, or the words of the 400
// refusal.
QString ReadKeyChords(const QString& AText, QKeySequence& ASequence);
// Each chord in turn to ATarget; stops when the target goes away.
void SendKeyChords(QWidget* ATarget, const QKeySequence& ASequence);

} // namespace Dorvik
