/*
 * Sends synthetic key presses and releases straight to one object through
 * QCoreApplication::sendEvent, one pair per character of text. The QPointer target is checked
 * before every event, so delivery stops as soon as a handler deletes the target. The widget
 * overloads wrap the same QObject path.
 */
#include "KeyTyping.h"

#include "KeyNames.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace Dorvik {

bool SendKey(QPointer<QObject>& ATarget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
             quint32 ANativeKey) {
    // The pointer is checked before the press and again before the release, so a target destroyed
    // by its own press gets no release.
    for (QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!ATarget)
            return false;
        QKeyEvent Event(Type, AKey, AModifiers, 0, ANativeKey, 0, AText);
        QCoreApplication::sendEvent(ATarget, &Event);
    }
    return true;
}

void TypeText(QPointer<QObject>& ATarget, const QString& AText) {
    for (qsizetype I = 0; I < AText.size() && ATarget;) {
        // A high surrogate followed by a low one is taken as one character; a lone surrogate goes
        // out as a character of length 1.
        const qsizetype Length =
            AText[I].isHighSurrogate() && I + 1 < AText.size() && AText[I + 1].isLowSurrogate() ? 2 : 1;
        const QString Character = AText.mid(I, Length);
        SendKey(ATarget, QtKeyOfCharacter(Character.toUcs4().value(0)), Qt::NoModifier, Character);
        I += Length;
    }
}

bool SendKey(QPointer<QWidget>& ATarget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AText,
             quint32 ANativeKey) {
    // A separate QObject pointer is built here, while the caller's widget pointer still tracks the
    // same object.
    QPointer<QObject> Target(ATarget.data());
    return SendKey(Target, AKey, AModifiers, AText, ANativeKey);
}

void TypeText(QPointer<QWidget>& ATarget, const QString& AText) {
    QPointer<QObject> Target(ATarget.data());
    TypeText(Target, AText);
}

} // namespace Dorvik
