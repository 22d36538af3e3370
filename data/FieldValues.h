#pragma once
// Field values: every field type holds one canonical Qt type (QString,
// int, qlonglong, bool, double, QDate, QTime, QDateTime, QByteArray); a
// null field holds an invalid QVariant. These functions convert to and
// from that form.

#include "DataSetTypes.h"

#include <QDateTime>
#include <QVariant>

namespace Db {

// Converts AValue to the canonical value of a field of AType; an invalid
// or null value, and empty text for a non-text field, give null. Text is
// cut to ASize characters when ASize > 0. Throws EDatabaseError naming
// AFieldName when the value does not fit.
QVariant ToFieldValue(TFieldType AType, int ASize, const QVariant& AValue, const QString& AFieldName);

// The text of a canonical value: "" for null, "True"/"False", numbers in
// invariant form, yyyy-MM-dd, hh:mm:ss, yyyy-MM-dd hh:mm:ss, blobs as UTF-8.
QString FieldValueText(TFieldType AType, const QVariant& AValue);

// ISO 8601 forms with "T" or a blank, with or without seconds and
// milliseconds; invalid results when the text does not parse.
QDateTime ParseDateTimeText(const QString& AText);
QDate ParseDateText(const QString& AText);
QTime ParseTimeText(const QString& AText);

} // namespace Db
