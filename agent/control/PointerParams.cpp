#include "PointerParams.h"

#include <utility>

namespace Dorvik {

bool ReadButtonName(const QString& AName, Qt::MouseButton& AButton) {
    for (const auto& [Name, Button] :
         {std::pair{u"left", Qt::LeftButton}, std::pair{u"right", Qt::RightButton},
          std::pair{u"middle", Qt::MiddleButton}})
        if (AName == QStringView(Name)) {
            AButton = Button;
            return true;
        }
    return false;
}

QString ReadModifiers(const QString& AText, Qt::KeyboardModifiers& AModifiers) {
    AModifiers = Qt::NoModifier;
    for (const QString& Part : AText.split(u',', Qt::SkipEmptyParts)) {
        const QString Name = TrimText(Part).toLower();
        bool Known = false;
        for (const auto& [Text, Modifier] :
             {std::pair{u"ctrl", Qt::ControlModifier}, std::pair{u"shift", Qt::ShiftModifier},
              std::pair{u"alt", Qt::AltModifier}, std::pair{u"meta", Qt::MetaModifier}})
            if (Name == QStringView(Text)) {
                AModifiers |= Modifier;
                Known = true;
            }
        if (!Known)
            return QStringLiteral("Unknown modifier: ") + Name +
                   QStringLiteral(" (allowed: ctrl, shift, alt, meta)");
    }
    return {};
}

QString ReadPointerPress(const TDorvikParams& AParams, TPointerPress& APress) {
    const QString Button = TrimText(AParams.Value(QStringLiteral("button"))).toLower();
    if (!Button.isEmpty() && !ReadButtonName(Button, APress.Button))
        return QStringLiteral("Unknown button: ") + Button +
               QStringLiteral(" (allowed: left, right, middle)");
    APress.Double = ParamFlag(&AParams, QStringLiteral("double"));
    return ReadModifiers(AParams.Value(QStringLiteral("modifiers")), APress.Modifiers);
}

QString ReadPoint(const TDorvikParams& AParams, QPoint& APoint, bool& AHasPoint) {
    const QString XText = TrimText(AParams.Value(QStringLiteral("x")));
    const QString YText = TrimText(AParams.Value(QStringLiteral("y")));
    AHasPoint = !XText.isEmpty() || !YText.isEmpty();
    if (!AHasPoint)
        return {};
    bool XOk = false, YOk = false;
    APoint = QPoint(XText.toInt(&XOk, 10), YText.toInt(&YOk, 10));
    if (!XOk || !YOk)
        return QStringLiteral("x and y go together, and both are whole numbers - got x=") + XText +
               QStringLiteral(", y=") + YText + u'.';
    return {};
}

} // namespace Dorvik
