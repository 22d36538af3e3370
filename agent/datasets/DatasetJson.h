#pragma once
// The JSON form of a dataset as /dataset shows it: its header, one field's
// value, the current record. Main thread only.

#include "Json.h"
#include "JsonWriter.h"

#include "DataSet.h"

#include <string>
#include <vector>

namespace Dorvik {

// One field of the current record: null, a number (an exact decimal from its
// text), true/false, a date or time text, "(binary, N bytes)", or the field's
// text; a field whose read throws gives "(error: " + message + ")".
TJson FieldToJson(const TField& AField);
// The same value written in place.
void WriteField(TJsonWriter& AWriter, const TField& AField);
// Every field of the current record by name, in field order; an empty
// object without a current record.
TJson RecordToJson(const TDataSet& ADataSet);
// The members of a row's object: each name once, where its first field
// stands, with the value of its last field, as an object of name to value
// keeps them.
struct TRowMembers {
    struct TMember {
        std::string Name;
        qsizetype Field; // in the field list
    };
    explicit TRowMembers(const QList<TField*>& AFields);
    std::vector<TMember> List;
};
// name, class, state, recordCount, bof, eof, sequenced, row (when
// sequenced), fields.
TJson DatasetHeader(const TDataSet& ADataSet);

// The text that stands for a binary value, and its test.
QString BinaryPlaceholder(int ASize);
bool IsBinaryPlaceholder(const QString& AText);

} // namespace Dorvik
