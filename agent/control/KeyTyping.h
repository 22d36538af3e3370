#pragma once
// Keys as a keyboard gives them to one widget or window: a press and release each,
// sent straight to it, so nothing goes through the system's keyboard.
// Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace Dorvik {

// Sends one press and release; false when the target went away meanwhile.
bool SendKey(QPointer<QObject>& ATarget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
             quint32 ANativeKey = 0);
void TypeText(QPointer<QObject>& ATarget, const QString& AText);
bool SendKey(QPointer<QWidget>& ATarget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
             quint32 ANativeKey = 0);
// Each character (a surrogate pair counts as one) as a key carrying it.
void TypeText(QPointer<QWidget>& ATarget, const QString& AText);

} // namespace Dorvik
