#pragma once
// How field types and values are kept in SQLite: the declared column type
// of each field type, the field type read back from a declared type, and
// the stored form of each value (booleans as 0/1, dates and times as ISO
// text, blobs as bytes).

#include "DataSetTypes.h"

#include <QVariant>

namespace Db {

// "VARCHAR(60)", "INTEGER", "BOOLEAN", "DATETIME", ...
QString DeclaredType(TFieldType AType, int ASize);
// The field type and size of a declared column type; unknown declarations
// are read as text without a length limit.
void ParseDeclaredType(const QString& ADeclared, TFieldType& AType, int& ASize);

QVariant ToStoredValue(TFieldType AType, const QVariant& AValue);
// Throws EDatabaseError (naming the field) when a stored value does not
// fit the field's type.
QVariant FromStoredValue(TFieldType AType, const QVariant& AStored, const QString& AFieldName);

// A name as a quoted SQL identifier.
QString QuoteIdentifier(const QString& AName);

} // namespace Db
