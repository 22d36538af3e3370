/*
 * Parses request text into a value of a property's type and writes it through WriteProperty,
 * returning an empty string on success or one sentence of refusal. SetPropertyFromText picks a
 * setter by TDorvikKind. Integers go through SplitNumber, ParseHex and range checks taken from the
 * metatype, colours accept names, #-notation or numbers, enumerations match keys
 * case-insensitively, and floats are read in the system locale. Dates try ISO 8601 before locale
 * formats, and references are resolved by component path. Values are converted to the exact
 * metatype before writing, and a failed conversion throws.
 */
#include "ValueConversion.h"

#include "ComponentPaths.h"
#include "Core.h"
#include "DateTimeText.h"

#include <QColor>
#include <QLocale>

#include <limits>

namespace Dorvik {

namespace {

// Bounds of an integer type. For quint64, Min and Max stay 0 and Unsigned64 is set instead,
// because its maximum does not fit a qint64.
struct TIntegerRange {
    qint64 Min = 0;
    qint64 Max = 0;
    bool Unsigned64 = false;
};

template <class T> TIntegerRange RangeOf() {
    if constexpr (std::is_same_v<T, quint64>)
        return {0, 0, true};
    else
        return {qint64(std::numeric_limits<T>::min()), qint64(std::numeric_limits<T>::max()), false};
}

// Maps a metatype to its bounds. A long gets the 64-bit range where it is 8 bytes and the 32-bit
// one otherwise. Any other type falls through to its storage size, and sizes other than 1, 2 and 8
// get the 32-bit range.
TIntegerRange IntegerRange(QMetaType AType) {
    switch (AType.id()) {
    case QMetaType::Char:
        return RangeOf<char>();
    case QMetaType::SChar:
        return RangeOf<signed char>();
    case QMetaType::UChar:
        return RangeOf<uchar>();
    case QMetaType::Short:
        return RangeOf<short>();
    case QMetaType::UShort:
        return RangeOf<ushort>();
    case QMetaType::Int:
        return RangeOf<int>();
    case QMetaType::UInt:
        return RangeOf<uint>();
    case QMetaType::Long:
        return sizeof(long) == 8 ? RangeOf<qint64>() : RangeOf<qint32>();
    case QMetaType::ULong:
        return sizeof(long) == 8 ? RangeOf<quint64>() : RangeOf<quint32>();
    case QMetaType::LongLong:
        return RangeOf<qint64>();
    case QMetaType::ULongLong:
        return RangeOf<quint64>();
    default:
        break;
    }
    // An enumeration Qt knows no names of: the width of its storage.
    switch (AType.sizeOf()) {
    case 1:
        return RangeOf<qint8>();
    case 2:
        return RangeOf<qint16>();
    case 8:
        return RangeOf<qint64>();
    default:
        return RangeOf<qint32>();
    }
}

// Accepts 1 to 16 hex digits in either case, so the result always fits 64 bits without overflow;
// e.g. 'fF' gives 255. AValue is left untouched on failure.
bool ParseHex(QStringView ADigits, quint64& AValue) {
    if (ADigits.isEmpty() || ADigits.size() > 16)
        return false;
    quint64 Value = 0;
    for (const QChar C : ADigits) {
        const char16_t U = C.unicode();
        int Digit = -1;
        if (U >= u'0' && U <= u'9')
            Digit = U - u'0';
        else if (U >= u'a' && U <= u'f')
            Digit = U - u'a' + 10;
        else if (U >= u'A' && U <= u'F')
            Digit = U - u'A' + 10;
        if (Digit < 0)
            return false;
        Value = Value * 16 + quint64(Digit);
    }
    AValue = Value;
    return true;
}

// Splits off a sign and a hexadecimal prefix.
bool SplitNumber(const QString& AText, bool& ANegative, bool& AHex, QStringView& ADigits) {
    QStringView Text(AText);
    ANegative = false;
    // At most one sign is taken, so '--5' leaves '-5' as the digits, which are then refused.
    if (!Text.isEmpty() && (Text[0] == u'-' || Text[0] == u'+')) {
        ANegative = Text[0] == u'-';
        Text = Text.mid(1);
    }
    AHex = false;
    if (Text.startsWith(u'$')) {
        AHex = true;
        Text = Text.mid(1);
    } else if (Text.size() > 2 && Text[0] == u'0' && (Text[1] == u'x' || Text[1] == u'X')) {
        AHex = true;
        Text = Text.mid(2);
    }
    ADigits = Text;
    // False when nothing is left after the sign and prefix, e.g. '-' or '$'.
    return !Text.isEmpty();
}

bool TryParseUInt64(const QString& AText, quint64& AValue) {
    bool Negative = false, Hex = false;
    QStringView Digits;
    // A minus sign is refused outright, so '-0' fails here and is left to the signed path.
    if (!SplitNumber(AText, Negative, Hex, Digits) || Negative)
        return false;
    if (Hex)
        return ParseHex(Digits, AValue);
    // Only ASCII digits reach toULongLong, which then reports values past 2^64-1 through Ok.
    for (const QChar C : Digits)
        if (C < u'0' || C > u'9')
            return false;
    bool Ok = false;
    AValue = Digits.toULongLong(&Ok, 10);
    return Ok;
}

// Converts only when the metatype differs, and an invalid AType leaves the value as it is. A
// failure throws EDorvikPropertyError instead of returning text, so it passes out of the setters.
QVariant Converted(const QVariant& AValue, QMetaType AType) {
    QVariant Result = AValue;
    if (AType.isValid() && Result.metaType() != AType && !Result.convert(AType))
        throw EDorvikPropertyError("The value does not convert to " + std::string(AType.name()) + ".");
    return Result;
}

QString TypeRefusal(const TDorvikProperty& AProperty) {
    return QStringLiteral("Type ") + AProperty.TypeName + QStringLiteral(" cannot be set from text.");
}

// The system locale with group separators refused, so '1,000' is never read as a thousand.
// SetFloatFromText then treats the comma as a decimal point.
QLocale ReadingLocale() {
    QLocale Locale = QLocale::system();
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::RejectGroupSeparator);
    return Locale;
}

} // namespace

// The property must be writable. The listed kinds are those that value= or a request body can set,
// and SubObject is not among them.
bool IsSettableFromText(const TDorvikProperty& AProperty) {
    if (!AProperty.Writable)
        return false;
    switch (AProperty.Kind) {
    case TDorvikKind::Integer:
    case TDorvikKind::Int64:
    case TDorvikKind::Boolean:
    case TDorvikKind::Enumeration:
    case TDorvikKind::Float:
    case TDorvikKind::DateTime:
    case TDorvikKind::Date:
    case TDorvikKind::Time:
    case TDorvikKind::String:
    case TDorvikKind::Color:
    case TDorvikKind::Reference:
    case TDorvikKind::List:
    case TDorvikKind::Picture:
        return true;
    default:
        return false;
    }
}

QString SetPropertyFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                            const QString& AText, int& AStatus) {
    // 400 is set first so that every refusal below carries it. Only SetReferenceFromText changes
    // it, to 404.
    AStatus = 400;
    if (!AProperty.Writable)
        return QStringLiteral("Property is read-only.");
    switch (AProperty.Kind) {
    case TDorvikKind::Integer:
    case TDorvikKind::Int64:
        return SetIntegerFromText(ATarget, AProperty, AText);
    case TDorvikKind::Color:
        return SetColorFromText(ATarget, AProperty, AText);
    case TDorvikKind::Boolean:
    case TDorvikKind::Enumeration:
        return SetEnumFromText(ATarget, AProperty, AText);
    case TDorvikKind::Float:
    case TDorvikKind::DateTime:
    case TDorvikKind::Date:
    case TDorvikKind::Time:
        return SetFloatFromText(ATarget, AProperty, AText);
    case TDorvikKind::String:
        // A byte-array string takes the UTF-8 bytes of the text, and any other string takes the
        // text itself. There is no Converted step here.
        WriteProperty(ATarget, AProperty,
                      AProperty.Type.id() == QMetaType::QByteArray ? QVariant(AText.toUtf8())
                                                                   : QVariant(AText));
        return QString();
    case TDorvikKind::Reference:
        return SetReferenceFromText(ATarget, AProperty, AText, AStatus);
    case TDorvikKind::SubObject:
        return QStringLiteral("Type ") + AProperty.TypeName +
               QStringLiteral(" cannot be set from text - it belongs to its owner and "
                              "is changed inside, through sub=.");
    default:
        return TypeRefusal(AProperty);
    }
}

// A negative hexadecimal number negates its bit pattern: '-$10' gives -16, and 64 set bits read as
// -1. Decimal text is parsed whole, sign included, so decimals outside qint64 fail through Ok.
bool TryParseInt64(const QString& AText, qint64& AValue, bool& AHexadecimal) {
    bool Negative = false;
    QStringView Digits;
    if (!SplitNumber(AText, Negative, AHexadecimal, Digits))
        return false;
    if (AHexadecimal) {
        quint64 Bits = 0;
        if (!ParseHex(Digits, Bits))
            return false;
        AValue = Negative ? -qint64(Bits) : qint64(Bits);
        return true;
    }
    for (const QChar C : Digits)
        if (C < u'0' || C > u'9')
            return false;
    bool Ok = false;
    AValue = AText.toLongLong(&Ok, 10);
    return Ok;
}

// quint64 has no qint64 maximum, so it only requires a value that is not negative. For example,
// Short accepts -32768..32767 and refuses 40000 with a message that names both bounds.
QString CheckOrdinalRange(const TDorvikProperty& AProperty, qint64 AValue) {
    const TIntegerRange Range = IntegerRange(AProperty.Type);
    if (Range.Unsigned64)
        return AValue >= 0 ? QString()
                           : Format(QStringLiteral("%d is outside the range of %s (0 and up)."), AValue,
                                    AProperty.TypeName);
    if (AValue >= Range.Min && AValue <= Range.Max)
        return QString();
    return Format(QStringLiteral("%d is outside the range of %s (%d..%d)."), AValue, AProperty.TypeName,
                  Range.Min, Range.Max);
}

// Tries three readings in order: a quint64 above the qint64 maximum, then a signed number, then a
// named constant of the type.
QString SetIntegerFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                           const QString& AText) {
    const QString Text = AText.trimmed();
    const TIntegerRange Range = IntegerRange(AProperty.Type);
    quint64 Unsigned = 0;
    // Only quint64 values too big for qint64 take this path, e.g. 18446744073709551615. Smaller
    // ones fall through to the signed path below.
    if (Range.Unsigned64 && TryParseUInt64(Text, Unsigned) &&
        Unsigned > quint64(std::numeric_limits<qint64>::max())) {
        WriteProperty(ATarget, AProperty, Converted(QVariant::fromValue<quint64>(Unsigned), AProperty.Type));
        return QString();
    }
    qint64 Value = 0;
    bool Hex = false;
    if (TryParseInt64(Text, Value, Hex)) {
        // Hexadecimal with the top bit set means the same bits in a signed 32-bit type.
        if (Hex && Value >= 0x80000000LL && Value <= 0xFFFFFFFFLL &&
            Range.Min == std::numeric_limits<int>::min() && Range.Max == std::numeric_limits<int>::max())
            Value = qint32(quint32(Value));
        const QString RangeError = CheckOrdinalRange(AProperty, Value);
        if (!RangeError.isEmpty())
            return RangeError;
        // The number stays qint64 except for quint64 targets. Converted then narrows it to the
        // real type, which is exact because the range check has already passed.
        const QVariant Number = Range.Unsigned64 ? QVariant::fromValue<quint64>(quint64(Value))
                                                 : QVariant::fromValue<qint64>(Value);
        WriteProperty(ATarget, AProperty, Converted(Number, AProperty.Type));
        return QString();
    }
    // Text that parses as a number never reaches the names.
    for (const TDorvikNamedConstant& C : NamedConstants(AProperty.Type))
        if (SameText(C.Name, Text)) {
            WriteProperty(ATarget, AProperty, Converted(C.Value, AProperty.Type));
            return QString();
        }
    return QStringLiteral("Expected a whole number or a known name.");
}

// Tries named constants first, then #-notation read by QColor::fromString, then a number of up to
// 32 bits.
QString SetColorFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                         const QString& AText) {
    const QString Text = AText.trimmed();
    for (const TDorvikNamedConstant& C : NamedConstants(AProperty.Type))
        if (SameText(C.Name, Text)) {
            WriteProperty(ATarget, AProperty, C.Value);
            return QString();
        }
    if (Text.startsWith(u'#')) {
        const QColor Color = QColor::fromString(Text);
        if (!Color.isValid())
            return QStringLiteral("Expected a whole number or a known name.");
        WriteProperty(ATarget, AProperty, QVariant::fromValue(Color));
        return QString();
    }
    qint64 Value = 0;
    bool Hex = false;
    if (!TryParseInt64(Text, Value, Hex))
        return QStringLiteral("Expected a whole number or a known name.");
    // Numbers are 32-bit ARGB. For example, 0xFF0000 is opaque red and 0x80FF0000 is red at alpha
    // 0x80; a top byte of 0 counts as opaque.
    if (Value < 0 || Value > 0xFFFFFFFFLL)
        return Format(QStringLiteral("%d is outside the range of %s (0..4294967295)."), Value,
                      AProperty.TypeName);
    // Without alpha bits the colour is opaque.
    const QColor Color = Value > 0xFFFFFF ? QColor::fromRgba(QRgb(Value)) : QColor::fromRgb(QRgb(Value));
    WriteProperty(ATarget, AProperty, QVariant::fromValue(Color));
    return QString();
}

QString SetEnumFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                        const QString& AText) {
    const QString Text = AText.trimmed();
    // The Boolean kind shares this setter and is read by TryParseBool.
    if (AProperty.Kind == TDorvikKind::Boolean) {
        bool Value = false;
        if (!TryParseBool(Text, Value))
            return QStringLiteral("Expected a boolean.");
        WriteProperty(ATarget, AProperty, QVariant(Value));
        return QString();
    }
    const QMetaEnum& Enum = AProperty.Enum;
    const QString Scope = QString::fromLatin1(Enum.scope());
    // A key matches bare, after the type name and a dot, or after the enum's scope and '::', each
    // case-insensitively. For example, with scope S and key Red, 'red', '<TypeName>.Red' and
    // 'S::red' all match.
    for (int I = 0; I < Enum.keyCount(); ++I) {
        const QString Key = QString::fromLatin1(Enum.key(I));
        if (SameText(Text, Key) || SameText(Text, AProperty.TypeName + u'.' + Key) ||
            (!Scope.isEmpty() && SameText(Text, Scope + QStringLiteral("::") + Key))) {
            WriteProperty(ATarget, AProperty, Converted(QVariant(Enum.value(I)), AProperty.Type));
            return QString();
        }
    }
    return QStringLiteral("Unknown value for ") + AProperty.TypeName + u'.';
}

QString SetFloatFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                         const QString& AText) {
    const QString Text = AText.trimmed();
    // The Date, DateTime and Time kinds share this setter; the parsed QDateTime is cut down to its
    // date or its time for the first and last of these.
    if (AProperty.Kind != TDorvikKind::Float) {
        QDateTime Value;
        if (!TryParseDateTimeText(Text, Value))
            return QStringLiteral(
                "Expected a date or time - ISO 8601 (2026-09-27, 2026-09-27T14:30:00) or as "
                "this machine writes it.");
        const QVariant Assigned = AProperty.Kind == TDorvikKind::Date   ? QVariant(Value.date())
                                  : AProperty.Kind == TDorvikKind::Time ? QVariant(Value.time())
                                                                        : QVariant(Value);
        WriteProperty(ATarget, AProperty, Assigned);
        return QString();
    }
    const QLocale Locale = ReadingLocale();
    const QString Point = Locale.decimalPoint();
    bool Ok = false;
    // The comma is tried as the decimal point first, then the dot. In a locale whose point is a
    // comma, '1.5' fails the first read and succeeds as '1,5'.
    double Value = Locale.toDouble(QString(Text).replace(u',', Point), &Ok);
    if (!Ok)
        Value = Locale.toDouble(QString(Text).replace(u'.', Point), &Ok);
    if (!Ok)
        return QStringLiteral("Expected a number.");
    WriteProperty(ATarget, AProperty, Converted(QVariant(Value), AProperty.Type));
    return QString();
}

bool TryParseDateTimeText(const QString& AText, QDateTime& AValue) {
    const QString Text = AText.trimmed();
    if (Text.isEmpty())
        return false;
    // Tries the full date-time first, then a date alone at the start of its day, then a time alone
    // on today's date.
    QDateTime Value = QDateTime::fromString(Text, Qt::ISODateWithMs);
    if (!Value.isValid()) {
        const QDate Day = QDate::fromString(Text, Qt::ISODate);
        if (Day.isValid())
            Value = Day.startOfDay();
    }
    if (!Value.isValid()) {
        const QTime Time = QTime::fromString(Text, Qt::ISODateWithMs);
        if (Time.isValid())
            Value = QDateTime(QDate::currentDate(), Time);
    }
    if (Value.isValid()) {
        // Values that carry a zone or UTC offset are shifted to local time, and local ones are
        // kept as they are.
        AValue = Value.timeSpec() == Qt::LocalTime ? Value : Value.toLocalTime();
        return true;
    }
    // Only text that no ISO form reads reaches the locale formats.
    return TryParseLocaleDateTime(Text, QLocale::system(), AValue);
}

QString SetReferenceFromText(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty,
                             const QString& AText, int& AStatus) {
    // Empty text clears the reference: Found stays null and a null pointer is written.
    const QString Text = AText.trimmed();
    QObject* Found = nullptr;
    if (!Text.isEmpty()) {
        Found = FindComponentByPath(Text);
        if (!Found) {
            // 404 is only for a path that names nothing; a component of the wrong class keeps 400.
            AStatus = 404;
            return QStringLiteral("No such component: ") + Text;
        }
        if (AProperty.Class && !Found->metaObject()->inherits(AProperty.Class))
            return Format(QStringLiteral("%s is a %s - %s takes a %s."), Text,
                          QString::fromLatin1(Found->metaObject()->className()), AProperty.Name,
                          QString::fromLatin1(AProperty.Class->className()));
    }
    // A pointer of the property's own type; QObject comes first in every QObject class.
    QVariant Value(AProperty.Type);
    *static_cast<QObject**>(Value.data()) = Found;
    WriteProperty(ATarget, AProperty, Value);
    return QString();
}

} // namespace Dorvik
