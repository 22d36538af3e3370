/*
 * Turns any QVariant a caller hands in into the one canonical value for a field type, and turns
 * canonical values back into text. ToFieldValue screens out null and blank input, then dispatches
 * on the field type to one converter per family of types. Each converter accepts the input types
 * its branches name and throws EDatabaseError for the rest. FieldValueText and the Parse functions
 * share fixed date and time forms, so date and time text written by FieldValueText parses back.
 */
#include "FieldValues.h"

#include "DecimalText.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace Db {

namespace {

// Marked noreturn, so a converter can end on it without returning a value.
[[noreturn]] void NotValid(const QVariant& AValue, const QString& AKind, const QString& AFieldName) {
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'.")
                             .arg(AValue.toString(), AKind, AFieldName));
}

// Both an invalid QVariant and a valid one holding a null value count as null.
bool IsNull(const QVariant& AValue) {
    return !AValue.isValid() || AValue.isNull();
}

// Bool is not in this list, so each converter handles it in its own branch before this test.
bool IsNumber(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant& AValue) {
    return AValue.typeId() == QMetaType::Double || AValue.typeId() == QMetaType::Float;
}

// Byte arrays count as text and are read through toString.
bool IsText(const QVariant& AValue) {
    return AValue.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QByteArray;
}

// A double must be finite, whole and below 9.2e18 in size so that its cast to qint64 stays in
// range: 3.0 gives 3, and 3.5 is refused. Unsigned 64-bit values above the qint64 maximum are
// refused before their cast. Text is trimmed and read as a base-10 integer.
QVariant ToWholeNumber(TFieldType AType, const QVariant& AValue, const QString& AFieldName) {
    qint64 Number = 0;
    if (AValue.typeId() == QMetaType::Bool) {
        Number = AValue.toBool() ? 1 : 0;
    } else if (IsFloating(AValue)) {
        const double D = AValue.toDouble();
        if (!std::isfinite(D) || D != std::trunc(D) || std::fabs(D) >= 9.2e18)
            NotValid(AValue, QStringLiteral("integer"), AFieldName);
        Number = static_cast<qint64>(D);
    } else if (AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::ULong) {
        if (AValue.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'.")
                                     .arg(AValue.toString(), AFieldName));
        Number = static_cast<qint64>(AValue.toULongLong());
    } else if (IsNumber(AValue)) {
        Number = AValue.toLongLong();
    } else if (IsText(AValue)) {
        bool Ok = false;
        Number = AValue.toString().trimmed().toLongLong(&Ok);
        if (!Ok)
            NotValid(AValue, QStringLiteral("integer"), AFieldName);
    } else {
        NotValid(AValue, QStringLiteral("integer"), AFieldName);
    }
    // The bounds follow the type: 16 bits for ftSmallint, 32 for ftInteger and the full qint64 for
    // ftLargeint. So "70000" parses but fails here for ftSmallint.
    qint64 Low = std::numeric_limits<qint64>::min();
    qint64 High = std::numeric_limits<qint64>::max();
    if (AType == ftSmallint) {
        Low = std::numeric_limits<qint16>::min();
        High = std::numeric_limits<qint16>::max();
    } else if (AType == ftInteger) {
        Low = std::numeric_limits<qint32>::min();
        High = std::numeric_limits<qint32>::max();
    }
    if (Number < Low || Number > High)
        throw EDatabaseError(
            QStringLiteral("Value %1 is out of range for field '%2'.").arg(Number).arg(AFieldName));
    // ftSmallint and ftInteger both come back as int.
    if (AType == ftLargeint)
        return QVariant::fromValue<qlonglong>(Number);
    return QVariant::fromValue<int>(static_cast<int>(Number));
}

QVariant ToUnsigned(const QVariant& AValue, const QString& AFieldName) {
    quint64 Number = 0;
    bool Ok = true;
    if (AValue.typeId() == QMetaType::Bool) {
        Number = AValue.toBool() ? 1 : 0;
    } else if (IsFloating(AValue)) {
        const double D = AValue.toDouble();
        // 1.8e19 lies just under 2^64, so any double passing this test converts within quint64.
        Ok = std::isfinite(D) && D == std::trunc(D) && D >= 0 && D < 1.8e19;
        Number = Ok ? static_cast<quint64>(D) : 0;
    } else if (AValue.typeId() == QMetaType::ULongLong || AValue.typeId() == QMetaType::ULong ||
               AValue.typeId() == QMetaType::UInt || AValue.typeId() == QMetaType::UShort ||
               AValue.typeId() == QMetaType::UChar) {
        Number = AValue.toULongLong();
    } else if (IsNumber(AValue)) {
        // Signed inputs below zero are out of range rather than invalid.
        const qint64 Signed = AValue.toLongLong();
        if (Signed < 0)
            throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'.")
                                     .arg(AValue.toString(), AFieldName));
        Number = static_cast<quint64>(Signed);
    } else if (IsText(AValue)) {
        const QString Text = AValue.toString().trimmed();
        // Text with a minus is read as signed only to tell a negative number, which is out of
        // range, from bad text. "-0" parses to 0 and passes with Number left at 0.
        if (Text.startsWith(u'-')) {
            const qint64 Signed = Text.toLongLong(&Ok);
            if (Ok && Signed < 0)
                throw EDatabaseError(
                    QStringLiteral("Value %1 is out of range for field '%2'.").arg(Text, AFieldName));
        } else {
            Number = Text.toULongLong(&Ok);
        }
    } else {
        Ok = false;
    }
    if (!Ok)
        NotValid(AValue, QStringLiteral("unsigned integer"), AFieldName);
    return QVariant::fromValue<qulonglong>(Number);
}

// Every input becomes text first, and NormalizeDecimal does the rest with the field's precision
// and scale. A double goes through its shortest round-trip text, so 0.1 gives "0.1" rather than
// the long expansion of its binary value.
QVariant ToDecimal(int APrecision, int AScale, const QVariant& AValue, const QString& AFieldName) {
    QString Text;
    if (AValue.typeId() == QMetaType::Bool)
        Text = AValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else if (IsFloating(AValue))
        // A float was a float before it came here; its shortest exact text is all it has.
        Text = QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    else if (IsNumber(AValue) || IsText(AValue))
        Text = AValue.toString();
    else
        NotValid(AValue, QStringLiteral("decimal"), AFieldName);
    QString Decimal;
    switch (NormalizeDecimal(Text, APrecision, AScale, Decimal)) {
    case TDecimalResult::Ok:
        return QVariant(Decimal);
    case TDecimalResult::OutOfRange:
        throw EDatabaseError(
            QStringLiteral("Value %1 is out of range for field '%2'.").arg(Text.trimmed(), AFieldName));
    // NotANumber leaves the switch and ends in NotValid below.
    case TDecimalResult::NotANumber:
        break;
    }
    NotValid(AValue, QStringLiteral("decimal"), AFieldName);
}

// With ASize 4, "ab" becomes "ab" followed by two zero bytes. With an ASize of 0 or less, the
// bytes pass through unchanged.
QVariant ToFixedBytes(int ASize, const QVariant& AValue, const QString& AFieldName) {
    QByteArray Bytes =
        AValue.typeId() == QMetaType::QByteArray ? AValue.toByteArray() : AValue.toString().toUtf8();
    if (ASize > 0 && Bytes.size() > ASize)
        throw EDatabaseError(QStringLiteral("Field '%1' holds %2 bytes, not %3.")
                                 .arg(AFieldName)
                                 .arg(ASize)
                                 .arg(Bytes.size()));
    if (ASize > 0)
        Bytes.append(ASize - Bytes.size(), '\0');
    return QVariant(Bytes);
}

QVariant ToBoolean(const QVariant& AValue, const QString& AFieldName) {
    if (AValue.typeId() == QMetaType::Bool)
        return AValue;
    // Any nonzero number is true, 0.5 included, because the test is made on its double.
    if (IsNumber(AValue))
        return QVariant(AValue.toDouble() != 0);
    // Text must spell true or false, in any case; text such as "1" or "yes" is refused.
    if (IsText(AValue)) {
        const QString Text = AValue.toString().trimmed();
        if (Text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (Text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
    }
    NotValid(AValue, QStringLiteral("boolean"), AFieldName);
}

// Text is read in the C locale, so the decimal mark is a point whatever the user's locale.
// Infinities and NaN are refused whether they arrive as numbers or as text. A bool is refused too,
// being neither a number nor text.
QVariant ToFloat(const QVariant& AValue, const QString& AFieldName) {
    double D = 0;
    bool Ok = false;
    if (IsNumber(AValue)) {
        D = AValue.toDouble();
        Ok = true;
    } else if (IsText(AValue)) {
        D = QLocale::c().toDouble(AValue.toString().trimmed(), &Ok);
    }
    if (!Ok || !std::isfinite(D))
        NotValid(AValue, QStringLiteral("floating point"), AFieldName);
    return QVariant(D);
}

QVariant ToDateOrTime(TFieldType AType, const QVariant& AValue, const QString& AFieldName) {
    QDateTime Moment;
    QDate Date;
    QTime Time;
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        // Date-times are moved to local time before any part is taken, so the date and time a
        // field keeps are local ones.
        Moment = AValue.toDateTime().toLocalTime();
        break;
    case QMetaType::QDate:
        Date = AValue.toDate();
        break;
    case QMetaType::QTime:
        Time = AValue.toTime();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString Text = AValue.toString();
        // Only when the text is not a date-time is it tried as a date alone and as a time alone.
        Moment = ParseDateTimeText(Text);
        if (!Moment.isValid()) {
            Date = ParseDateText(Text);
            Time = ParseTimeText(Text);
        }
        break;
    }
    default:
        break;
    }
    const QString Kind = AType == ftDate   ? QStringLiteral("date")
                         : AType == ftTime ? QStringLiteral("time")
                                           : QStringLiteral("date and time");
    if (Moment.isValid()) {
        if (AType == ftDate)
            return QVariant(Moment.date());
        if (AType == ftTime)
            return QVariant(Moment.time());
        return QVariant(Moment);
    }
    // A date alone fills an ftDateTime as the start of that day, but never an ftTime. A time alone
    // fits only ftTime.
    if (Date.isValid() && AType != ftTime)
        return AType == ftDate ? QVariant(Date) : QVariant(Date.startOfDay());
    if (Time.isValid() && AType == ftTime)
        return QVariant(Time);
    NotValid(AValue, Kind, AFieldName);
}

// Bools, floats, dates and times take the same text FieldValueText gives, and byte arrays decode
// as UTF-8. Truncation to ASize counts QString units, and an ASize of 0 or less keeps the whole
// text.
QVariant ToText(int ASize, const QVariant& AValue) {
    QString Text;
    if (AValue.typeId() == QMetaType::QByteArray)
        Text = QString::fromUtf8(AValue.toByteArray());
    else if (AValue.typeId() == QMetaType::QString)
        Text = AValue.toString();
    else if (AValue.typeId() == QMetaType::Bool)
        Text = FieldValueText(ftBoolean, AValue);
    else if (IsFloating(AValue))
        Text = FieldValueText(ftFloat, AValue);
    else if (AValue.typeId() == QMetaType::QDateTime)
        Text = FieldValueText(ftDateTime, AValue);
    else if (AValue.typeId() == QMetaType::QDate)
        Text = FieldValueText(ftDate, AValue);
    else if (AValue.typeId() == QMetaType::QTime)
        Text = FieldValueText(ftTime, AValue);
    else
        Text = AValue.toString();
    if (ASize > 0 && Text.size() > ASize)
        Text.truncate(ASize);
    return QVariant(Text);
}

} // namespace

QVariant ToFieldValue(const TFieldDef& ADef, const QVariant& AValue) {
    const TFieldType AType = ADef.DataType;
    const QString& AFieldName = ADef.Name;
    if (IsNull(AValue))
        return {};
    // Blank text for a non-text, non-binary type is taken as null, so an emptied entry clears a
    // number or date field instead of failing.
    if (!IsTextType(AType) && !IsBinaryType(AType) && IsText(AValue) && AValue.toString().trimmed().isEmpty())
        return {};
    switch (AType) {
    case ftString:
    case ftMemo:
        // Only ftString has a length limit; ftMemo gets 0, which ToText reads as no limit.
        return ToText(AType == ftString ? ADef.Size : 0, AValue);
    case ftLargeUInt:
        return ToUnsigned(AValue, AFieldName);
    case ftCurrency:
        return ToFloat(AValue, AFieldName);
    case ftFMTBcd:
        // The definition's Size serves as the decimal's scale.
        return ToDecimal(ADef.Precision, ADef.Size, AValue, AFieldName);
    case ftBytes:
        return ToFixedBytes(ADef.Size, AValue, AFieldName);
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return ToWholeNumber(AType, AValue, AFieldName);
    case ftBoolean:
        return ToBoolean(AValue, AFieldName);
    case ftFloat:
        return ToFloat(AValue, AFieldName);
    case ftDate:
    case ftTime:
    case ftDateTime:
        return ToDateOrTime(AType, AValue, AFieldName);
    case ftBlob:
        if (AValue.typeId() == QMetaType::QByteArray)
            return AValue;
        return QVariant(AValue.toString().toUtf8());
    case ftUnknown:
        break;
    }
    // ftUnknown, and any type no case returns for, ends here.
    throw EDatabaseError(QStringLiteral("Field '%1' has no type that holds values.").arg(AFieldName));
}

// The definition carries only a name and a type; every other member keeps TFieldDef's default.
QVariant ToFieldValue(TFieldType AType, const QVariant& AValue, const QString& AFieldName) {
    TFieldDef Def;
    Def.Name = AFieldName;
    Def.DataType = AType;
    return ToFieldValue(Def, AValue);
}

QString FieldValueText(TFieldType AType, const QVariant& AValue) {
    if (IsNull(AValue))
        return {};
    switch (AType) {
    case ftBoolean:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency:
        // Uses 15 significant digits in the C-locale form of QString::number, so 0.1 shows as
        // "0.1".
        return QString::number(AValue.toDouble(), 'g', 15);
    case ftDate:
        return AValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ftTime:
        return AValue.toTime().toString(QStringLiteral("hh:mm:ss"));
    case ftDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case ftBlob:
    case ftBytes:
        return QString::fromUtf8(AValue.toByteArray());
    default:
        return AValue.toString();
    }
}

QDateTime ParseDateTimeText(const QString& AText) {
    QString Text = AText.trimmed();
    // "yyyy-MM-dd hh:mm" is read like the ISO form with "T".
    if (Text.size() > 10 && Text[10] == u' ')
        Text[10] = u'T';
    // Position 10 must hold the separator. A plain "yyyy-MM-dd" fails here and is left to
    // ParseDateText.
    if (Text.size() <= 10 || Text[10] != u'T')
        return {};
    const QDateTime Moment = QDateTime::fromString(Text, Qt::ISODateWithMs);
    if (!Moment.isValid())
        return {};
    // Text with an offset or "Z" is moved to local time, matching what ToDateOrTime does with
    // QDateTime values.
    return Moment.timeSpec() == Qt::LocalTime ? Moment : Moment.toLocalTime();
}

QDate ParseDateText(const QString& AText) {
    return QDate::fromString(AText.trimmed(), Qt::ISODate);
}

QTime ParseTimeText(const QString& AText) {
    return QTime::fromString(AText.trimmed(), Qt::ISODateWithMs);
}

} // namespace Db
