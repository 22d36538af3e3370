#pragma once
// Turning the text of a request (value=) into a value of a property's own
// type and assigning it, or one sentence that says why not. Main thread only.

#include "PropertyAdaptors.h"

#include <QDateTime>

namespace Dorvik {

// Whether value= (or, for lists and pictures, the body) can set it.
bool IsSettableFromText(const TDorvikProperty& AProperty);

// Converts and assigns; the error text (empty on success) with AStatus 400,
// or 404 for a component reference that names nothing. Exceptions of the
// assignment itself pass through.
QString SetPropertyFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                            const QString& AText, int& AStatus);

// The kinds, each with the same contract.
QString SetIntegerFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                           const QString& AText);
QString SetColorFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                         const QString& AText);
QString SetEnumFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                        const QString& AText);
QString SetFloatFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                         const QString& AText);
QString SetReferenceFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                             const QString& AText, int& AStatus);

// The range message for V, empty when V fits the property's type.
QString CheckOrdinalRange(const TDorvikProperty& AProperty, qint64 AValue);
// A whole number: decimal with an optional sign, or hexadecimal after "$"
// or "0x" (up to 64 bits, read as their two's complement).
bool TryParseInt64(const QString& AText, qint64& AValue, bool& AHexadecimal);
// ISO 8601 first (a zone is converted to local time), then the locale's
// formats (TryParseLocaleDateTime).
bool TryParseDateTimeText(const QString& AText, QDateTime& AValue);

} // namespace Dorvik
