/*
 * Names dataset states and field types through Qt's meta-enum data and sorts field types into
 * families. The numeric family adds unsigned, float, currency and decimal to the signed whole
 * numbers. Blob and bytes are binary; string and memo are text.
 */
#include "DataSetTypes.h"

#include <QMetaEnum>

namespace Db {

QString StateName(TDataSetState AState) {
    return QString::fromLatin1(QMetaEnum::fromType<TDataSetState>().valueToKey(AState));
}

QString FieldTypeName(TFieldType AType) {
    return QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(AType));
}

bool IsWholeNumberType(TFieldType AType) {
    return AType == ftSmallint || AType == ftInteger || AType == ftLargeint;
}

bool IsNumericType(TFieldType AType) {
    return IsWholeNumberType(AType) || AType == ftLargeUInt || AType == ftFloat || AType == ftCurrency ||
           AType == ftFMTBcd;
}

bool IsBinaryType(TFieldType AType) {
    return AType == ftBlob || AType == ftBytes;
}

bool IsTextType(TFieldType AType) {
    return AType == ftString || AType == ftMemo;
}

bool IsDateTimeType(TFieldType AType) {
    return AType == ftDate || AType == ftTime || AType == ftDateTime;
}

} // namespace Db
