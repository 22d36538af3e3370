#pragma once
// How field types and values are kept in SQLite: the declared column type
// of each field type, the field type read back from a declared type, and
// the stored form of each value (booleans as 0/1, dates and times as ISO
// text, blobs and fixed bytes as bytes, decimals as their text, unsigned
// 64-bit numbers as the same 64 bits in SQLite's signed integer).

#include "DataSetTypes.h"

#include <QVariant>

namespace Db {

// "VARCHAR(60)", "INTEGER", "BOOLEAN", "DATETIME", "DECIMAL_TEXT(18,2)", ...
QString DeclaredType(const TFieldDef& ADef);
// The field type, size and precision of a declared column type; unknown
// declarations are read as text without a length limit.
void ParseDeclaredType(const QString& ADeclared, TFieldDef& ADef);

QVariant ToStoredValue(TFieldType AType, const QVariant& AValue);
// Throws EDatabaseError (naming the field) when a stored value does not
// fit the field's type.
QVariant FromStoredValue(const TFieldDef& ADef, const QVariant& AStored);

// A name as a quoted SQL identifier.
QString QuoteIdentifier(const QString& AName);

} // namespace Db
