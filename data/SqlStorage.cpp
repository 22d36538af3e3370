#include "SqlStorage.h"

#include "FieldValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace Db {

QString DeclaredType(TFieldType AType, int ASize) {
    switch (AType) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(ASize > 0 ? ASize : 255);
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
    return QStringLiteral("TEXT");
}

void ParseDeclaredType(const QString& ADeclared, TFieldType& AType, int& ASize) {
    static const QRegularExpression Pattern(
        QStringLiteral("^\\s*([A-Za-z ]+?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch Match = Pattern.match(ADeclared);
    const QString Name = Match.hasMatch() ? Match.captured(1).toUpper() : ADeclared.trimmed().toUpper();
    const int Length = Match.hasMatch() ? Match.captured(2).toInt() : 0;
    ASize = 0;
    if (Name == QLatin1String("VARCHAR") || Name == QLatin1String("CHAR") ||
        Name == QLatin1String("CHARACTER") || Name == QLatin1String("NVARCHAR")) {
        AType = Length > 0 ? ftString : ftMemo;
        ASize = Length;
    } else if (Name == QLatin1String("SMALLINT")) {
        AType = ftSmallint;
    } else if (Name == QLatin1String("INTEGER") || Name == QLatin1String("INT")) {
        AType = ftInteger;
    } else if (Name == QLatin1String("BIGINT")) {
        AType = ftLargeint;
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
        return QVariant(AValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    default:
        return AValue;
    }
}

QVariant FromStoredValue(TFieldType AType, const QVariant& AStored, const QString& AFieldName) {
    if (!AStored.isValid() || AStored.isNull())
        return {};
    return ToFieldValue(AType, 0, AStored, AFieldName);
}

QString QuoteIdentifier(const QString& AName) {
    QString Quoted = AName;
    Quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + Quoted + u'"';
}

} // namespace Db
