#pragma once
// The vocabulary of the data layer: dataset states, field types, locate
// options, the events a dataset sends to its data sources, field
// definitions, bookmarks and the error type.

#include <QFlags>
#include <QObject>
#include <QString>

#include <stdexcept>

namespace Db {
Q_NAMESPACE

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };
Q_ENUM_NS(TDataSetState)

enum TFieldType {
    ftUnknown,
    ftString,   // text with a maximum length
    ftSmallint, // 16-bit whole number
    ftInteger,  // 32-bit whole number
    ftLargeint, // 64-bit whole number
    ftBoolean,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,      // bytes
    ftMemo,      // text without a length limit
    ftCurrency,  // an amount of money, held as a float
    ftFMTBcd,    // exact decimal with a precision and a scale, held as its decimal text
    ftLargeUInt, // unsigned 64-bit whole number
    ftBytes      // binary data of a fixed length
};
Q_ENUM_NS(TFieldType)

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_FLAG_NS(TLocateOptions)

// What a dataset tells its data sources.
enum TDataEvent {
    deFieldChange,   // one field of the current record changed
    deRecordChange,  // the current record changed as a whole
    deDataSetChange, // rows, order or the current record changed
    deDataSetScroll, // the cursor moved
    deLayoutChange,  // the fields changed
    deUpdateRecord,  // about to post: controls write their pending values
    deUpdateState    // the state changed
};

// The name of a state ("dsBrowse") and of a field type ("ftInteger").
QString StateName(TDataSetState AState);
QString FieldTypeName(TFieldType AType);
// Whole-number (signed), text, date/time and binary families.
bool IsWholeNumberType(TFieldType AType);
bool IsBinaryType(TFieldType AType);
// Every type that holds a number (whole, unsigned, float, money, decimal).
bool IsNumericType(TFieldType AType);
bool IsTextType(TFieldType AType);
bool IsDateTimeType(TFieldType AType);

} // namespace Db

Q_DECLARE_OPERATORS_FOR_FLAGS(Db::TLocateOptions)

using Db::TDataEvent;
using Db::TDataSetState;
using Db::TFieldType;
using Db::TLocateOption;
using Db::TLocateOptions;
using enum Db::TDataSetState;
using enum Db::TFieldType;
using enum Db::TLocateOption;
using enum Db::TDataEvent;

// Raised by datasets and fields for every refused operation.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& AMessage) : std::runtime_error(AMessage.toStdString()) {}
};

// A field of a dataset as defined before it opens.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // maximum length of ftString, byte length of ftBytes, scale of ftFMTBcd
    bool Required = false;
    int Precision = 0; // total digits of ftFMTBcd; 0: any number of digits and any scale
};

// Marks a record so that the cursor can return to it after moving
// elsewhere; stays valid as long as the record exists.
struct TBookmark {
    quint64 Id = 0;
    bool IsNull() const { return Id == 0; }
    friend bool operator==(const TBookmark&, const TBookmark&) = default;
};
