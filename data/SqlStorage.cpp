/*
 * Maps the dataset's field types to SQLite column declarations and back, and converts values
 * between their field form and the form stored in SQLite. DeclaredType writes a column type and
 * ParseDeclaredType reads such a declaration back into type, size and precision, so a type written
 * by one returns through the other (VARCHAR(40) comes back as ftString of size 40). ToStoredValue
 * runs on values before they are bound and FromStoredValue on values after they are read; the
 * latter passes its result to ToFieldValue for the final conversion. QuoteIdentifier wraps names
 * for the SQL text.
 */
#include "SqlStorage.h"

#include "FieldValues.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace Db {

QString DeclaredType(const TFieldDef& ADef) {
    switch (ADef.DataType) {
    case ftString:
        // A string without a positive size is declared 255 long, so it reads back as ftString of
        // size 255, not as an unlimited memo.
        return QStringLiteral("VARCHAR(%1)").arg(ADef.Size > 0 ? ADef.Size : 255);
    case ftFMTBcd:
        // SQLite would turn a decimal text into a float in a DECIMAL column
        // (its NUMERIC affinity); the "TEXT" in the name keeps it exact.
        if (ADef.Precision <= 0)
            return QStringLiteral("DECIMAL_TEXT");
        // Precision 18 with Size 2 gives DECIMAL_TEXT(18,2); a negative Size is written as 0
        // decimals.
        return QStringLiteral("DECIMAL_TEXT(%1,%2)").arg(ADef.Precision).arg(std::max(ADef.Size, 0));
    case ftCurrency:
        return QStringLiteral("MONEY");
    case ftLargeUInt:
        return QStringLiteral("UNSIGNED BIG INT");
    case ftBytes:
        return QStringLiteral("BINARY(%1)").arg(ADef.Size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("DOUBLE");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
        return QStringLiteral("DATETIME");
    case ftBlob:
        return QStringLiteral("BLOB");
    case ftMemo:
    case ftUnknown:
        break;
    }
    // ftMemo, ftUnknown and any enum value not listed above are declared TEXT, which
    // ParseDeclaredType reads back as ftMemo.
    return QStringLiteral("TEXT");
}

void ParseDeclaredType(const QString& ADeclared, TFieldDef& ADef) {
    // Group 1 is the type name (letters, underscores and spaces, taken lazily so trailing blanks
    // stay out), group 2 the first number in parentheses and group 3 an optional second; anything
    // else before the closing parenthesis is ignored. "DECIMAL_TEXT(18,2)" gives DECIMAL_TEXT, 18
    // and 2.
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*([A-Za-z_ ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch Match = Pattern.match(ADeclared);
    // A declaration the pattern does not match, such as one with digits in its name, is compared
    // whole with no length, and since every listed name would have matched, it always ends as
    // ftMemo.
    const QString Name = Match.hasMatch() ? Match.captured(1).toUpper() : ADeclared.trimmed().toUpper();
    const int Length = Match.hasMatch() ? Match.captured(2).toInt() : 0;
    TFieldType& AType = ADef.DataType;
    int& ASize = ADef.Size;
    // Size and precision are reset first so a reused definition keeps nothing from an earlier
    // type.
    ASize = 0;
    ADef.Precision = 0;
    if (Name == QLatin1String("VARCHAR") || Name == QLatin1String("CHAR") ||
        Name == QLatin1String("CHARACTER") || Name == QLatin1String("NVARCHAR")) {
        // VARCHAR without a length, or VARCHAR(0), is read as an unlimited memo.
        AType = Length > 0 ? ftString : ftMemo;
        ASize = Length;
    } else if (Name == QLatin1String("SMALLINT")) {
        AType = ftSmallint;
    } else if (Name == QLatin1String("INTEGER") || Name == QLatin1String("INT")) {
        AType = ftInteger;
    } else if (Name == QLatin1String("BIGINT")) {
        AType = ftLargeint;
    } else if (Name == QLatin1String("UNSIGNED BIG INT") || Name == QLatin1String("BIGINT UNSIGNED")) {
        AType = ftLargeUInt;
    } else if (Name == QLatin1String("DECIMAL") || Name == QLatin1String("NUMERIC") ||
               Name == QLatin1String("DECIMAL_TEXT")) {
        // DECIMAL(p) has no decimals; plain DECIMAL takes any number of digits.
        AType = ftFMTBcd;
        ADef.Precision = Length;
        // The scale comes from the second number: NUMERIC(10,3) gives Precision 10 and Size 3.
        ASize = Match.hasMatch() ? Match.captured(3).toInt() : 0;
    } else if (Name == QLatin1String("MONEY") || Name == QLatin1String("CURRENCY")) {
        AType = ftCurrency;
    } else if (Name == QLatin1String("BINARY") && Length > 0) {
        AType = ftBytes;
        ASize = Length;
    } else if (Name == QLatin1String("BOOLEAN") || Name == QLatin1String("BOOL")) {
        AType = ftBoolean;
    } else if (Name == QLatin1String("DOUBLE") || Name == QLatin1String("REAL") ||
               Name == QLatin1String("FLOAT") || Name == QLatin1String("DOUBLE PRECISION")) {
        AType = ftFloat;
    } else if (Name == QLatin1String("DATE")) {
        AType = ftDate;
    } else if (Name == QLatin1String("TIME")) {
        AType = ftTime;
    } else if (Name == QLatin1String("DATETIME") || Name == QLatin1String("TIMESTAMP")) {
        AType = ftDateTime;
    } else if (Name == QLatin1String("BLOB")) {
        AType = ftBlob;
    } else {
        AType = ftMemo;
    }
}

QVariant ToStoredValue(TFieldType AType, const QVariant& AValue) {
    // An invalid value stays invalid whatever the field type.
    if (!AValue.isValid())
        return {};
    switch (AType) {
    case ftBoolean:
        return QVariant(AValue.toBool() ? 1 : 0);
    case ftDate:
        return QVariant(AValue.toDate().toString(Qt::ISODate));
    case ftTime:
        return QVariant(AValue.toTime().toString(Qt::ISODateWithMs));
    case ftDateTime:
        // Milliseconds are kept but no time-zone suffix is written.
        return QVariant(AValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    case ftLargeUInt:
        // Values above the signed maximum keep their bits and read as negative in SQLite: 2^64-1
        // is stored as -1.
        return QVariant::fromValue<qlonglong>(static_cast<qint64>(AValue.toULongLong()));
    default:
        return AValue;
    }
}

QVariant FromStoredValue(const TFieldDef& ADef, const QVariant& AStored) {
    // Both SQL NULL and an invalid value become an invalid QVariant.
    if (!AStored.isValid() || AStored.isNull())
        return {};
    if (ADef.DataType == ftLargeUInt && AStored.typeId() == QMetaType::LongLong)
        return QVariant::fromValue<qulonglong>(static_cast<quint64>(AStored.toLongLong()));
    if (ADef.DataType == ftFMTBcd && AStored.typeId() == QMetaType::Double) {
        // SQLite's NUMERIC affinity keeps a decimal text as a float when it
        // looks like one; its scale tells how many decimals were meant.
        const bool Scaled = ADef.Precision > 0;
        // With a scale the float is printed with exactly Size decimals (12.5 at scale 2 gives
        // "12.50"); without one it uses the shortest text that reads back to the same double (0.1
        // gives "0.1").
        return ToFieldValue(
            ADef, QString::number(AStored.toDouble(), Scaled ? 'f' : 'g',
                                  Scaled ? std::max(ADef.Size, 0) : QLocale::FloatingPointShortest));
    }
    TFieldDef Def = ADef;
    // Only decimal and byte fields pass their Size on to ToFieldValue; every other type is given
    // 0.
    Def.Size = ADef.DataType == ftFMTBcd || ADef.DataType == ftBytes ? ADef.Size : 0;
    return ToFieldValue(Def, AStored);
}

QString QuoteIdentifier(const QString& AName) {
    QString Quoted = AName;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    Quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Quoted + u'"';
}

} // namespace Db
