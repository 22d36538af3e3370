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

bool IsTextType(TFieldType AType) {
    return AType == ftString || AType == ftMemo;
}

bool IsDateTimeType(TFieldType AType) {
    return AType == ftDate || AType == ftTime || AType == ftDateTime;
}

} // namespace Db
