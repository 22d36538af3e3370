#pragma once
// Values that belong to no property - a method's arguments and return value,
// a signal's arguments - described, converted from request text and shown
// as a property of their type would be. Main thread only for conversions.

#include "PropertyAdaptors.h"

#include <QVariant>

namespace Dorvik {

// AText as a value of AProperty's type (from PropertyOfType) into AValue;
// the refusal, empty when taken, with its status (400, or 404 for a
// component that is not there).
QString ValueFromText(const TDorvikProperty& AProperty, const QString& AText, QVariant& AValue, int& AStatus);

// The text of a value of type AType, as /property shows one.
QString TypedValueText(QMetaType AType, const QVariant& AValue);

} // namespace Dorvik
