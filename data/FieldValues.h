#pragma once
// Field values: every field type holds one canonical Qt type (QString,
// int, qlonglong, qulonglong, bool, double, QDate, QTime, QDateTime,
// QByteArray; an exact decimal holds its plain decimal text); a null field
// holds an invalid QVariant. These functions convert to and from that form.

#include "DataSetTypes.h"

#include <QDateTime>
#include <QVariant>

namespace Db {

// Converts AValue to the canonical value of a field defined by ADef; an
// invalid or null value, and empty text for a non-text field, give null.
// Text is cut to the size of an ftString, bytes padded with zero bytes to
// the size of an ftBytes (longer ones are refused), decimals rounded to
// their scale. Throws EDatabaseError naming the field when the value does
// not fit.
QVariant ToFieldValue(const TFieldDef& ADef, const QVariant& AValue);
// The same for a field of AType without size, precision or scale.
QVariant ToFieldValue(TFieldType AType, const QVariant& AValue, const QString& AFieldName);

// The text of a canonical value: "" for null, "True"/"False", numbers in
// invariant form, yyyy-MM-dd, hh:mm:ss, yyyy-MM-dd hh:mm:ss, binary data as
// UTF-8.
QString FieldValueText(TFieldType AType, const QVariant& AValue);

// ISO 8601 forms with "T" or a blank, with or without seconds and
// milliseconds; invalid results when the text does not parse.
QDateTime ParseDateTimeText(const QString& AText);
QDate ParseDateText(const QString& AText);
QTime ParseTimeText(const QString& AText);

} // namespace Db
