#pragma once
// The JSON form of a dataset as /dataset shows it: its header, one field's
// value, the current record. Main thread only.

#include "Json.h"

#include "DataSet.h"

namespace Dorvik {

// One field of the current record: null, a number (an exact decimal from its
// text), true/false, a date or time text, "(binary, N bytes)", or the field's
// text; a field whose read throws gives "(error: " + message + ")".
TJson FieldToJson(const TField& AField);
// Every field of the current record by name, in field order; an empty
// object without a current record.
TJson RecordToJson(const TDataSet& ADataSet);
// name, class, state, recordCount, bof, eof, sequenced, row (when
// sequenced), fields.
TJson DatasetHeader(const TDataSet& ADataSet);

// The text that stands for a binary value, and its test.
QString BinaryPlaceholder(int ASize);
bool IsBinaryPlaceholder(const QString& AText);

} // namespace Dorvik
