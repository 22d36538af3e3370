/*
 * Turns dataset fields and records into JSON. ReadFieldValue chooses the form for each field type
 * and hands the value to a callable. That one choice feeds both FieldToJson, which builds a value,
 * and WriteField, which writes straight into a JSON writer. A read that throws becomes an "(error:
 * ...)" text in both. Dates and times with years from 1 to 9999 are written digit by digit into
 * strings of fixed size; any others go through Qt's formatting. DatasetHeader and TRowMembers
 * supply the members and field names that record answers share.
 */
#include "DatasetJson.h"

#include "Core.h"

#include <algorithm>

namespace Dorvik {

namespace {

// The digits of AValue, AWidth of them with leading zeros.
void PutDigits(QChar* AOut, int AValue, int AWidth) {
    // Fills from the right: PutDigits(Out, 7, 3) writes "007". A value with more digits than
    // AWidth loses its leading ones, as 12345 with width 4 gives "2345".
    for (int I = AWidth - 1; I >= 0; --I, AValue /= 10)
        AOut[I] = QChar(u'0' + AValue % 10);
}

// The texts of dates and times as Qt writes them in these formats, made
// without reading the format again for every value (it was a third of a
// long answer's time). Years past four digits go through Qt.
bool PlainYear(const QDate& ADate) {
    // Only these years fit PutDate's four digits; negative years and years past 9999 go to Qt.
    return ADate.isValid() && ADate.year() >= 1 && ADate.year() <= 9999;
}

// Writes ten characters, with the dashes at positions 4 and 7.
void PutDate(QChar* AOut, const QDate& ADate) { // yyyy-MM-dd
    PutDigits(AOut, ADate.year(), 4);
    AOut[4] = u'-';
    PutDigits(AOut + 5, ADate.month(), 2);
    AOut[7] = u'-';
    PutDigits(AOut + 8, ADate.day(), 2);
}

void PutTime(QChar* AOut, const QTime& ATime) { // hh:mm:ss
    PutDigits(AOut, ATime.hour(), 2);
    AOut[2] = u':';
    PutDigits(AOut + 3, ATime.minute(), 2);
    AOut[5] = u':';
    PutDigits(AOut + 6, ATime.second(), 2);
}

QString DateText(const QDate& ADate) {
    if (!PlainYear(ADate))
        return ADate.toString(QStringLiteral("yyyy-MM-dd"));
    // Qt::Uninitialized leaves the buffer unset, and PutDate writes each of its 10 characters.
    QString Text(10, Qt::Uninitialized);
    PutDate(Text.data(), ADate);
    return Text;
}

QString TimeText(const QTime& ATime) {
    // An invalid time keeps whatever text Qt gives it.
    if (!ATime.isValid())
        return ATime.toString(QStringLiteral("hh:mm:ss"));
    QString Text(8, Qt::Uninitialized);
    PutTime(Text.data(), ATime);
    return Text;
}

QString DateTimeText(const QDateTime& AValue) {
    const QDate Date = AValue.date();
    const QTime Time = AValue.time();
    if (!AValue.isValid() || !PlainYear(Date) || !Time.isValid())
        return AValue.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // 23 characters: 10 of date, "T", 8 of time, "." and 3 of milliseconds, each written below.
    QString Text(23, Qt::Uninitialized);
    QChar* Out = Text.data();
    PutDate(Out, Date);
    Out[10] = u'T';
    PutTime(Out + 11, Time);
    Out[19] = u'.';
    PutDigits(Out + 20, Time.msec(), 3);
    return Text;
}

// Reads one field and hands its value to AOut: a text as a QString, every
// other kind (null, numbers, true/false) as a value. Nothing reaches AOut
// when the read throws.
template <class TOut> void ReadFieldValue(const TField& AField, TOut& AOut) {
    // Null is checked before the type, so a null number comes out as JSON null, not 0.
    if (AField.IsNull())
        return AOut(TJson(nullptr));
    switch (AField.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return AOut(TJson(AField.AsLargeInt()));
    case ftLargeUInt:
        return AOut(TJson(AField.AsLargeUInt()));
    case ftBoolean:
        return AOut(TJson(AField.AsBoolean()));
    case ftFloat:
    case ftCurrency:
        return AOut(TJson(AField.AsFloat()));
    // FMTBcd goes as its text marked as a raw number, so its digits reach the answer without
    // passing through a double.
    case ftFMTBcd:
        return AOut(RawJsonNumber(Utf8(AField.AsString())));
    case ftDate:
        return AOut(DateText(AField.Value().toDate()));
    case ftTime:
        return AOut(TimeText(AField.Value().toTime()));
    case ftDateTime:
        return AOut(DateTimeText(AField.AsDateTime()));
    // Blob and bytes fields give only their size, as a placeholder text.
    case ftBlob:
    case ftBytes:
        return AOut(BinaryPlaceholder(AField.DataSize()));
    // Every other type goes as the field's display text.
    default:
        return AOut(AField.Text());
    }
}

// Called only inside a catch block, where current_exception is the exception being handled.
QString ReadError() {
    return QStringLiteral("(error: ") + ExceptionMessage(std::current_exception()) + u')';
}

} // namespace

QString BinaryPlaceholder(int ASize) {
    return Format(QStringLiteral("(binary, %d bytes)"), ASize);
}

// Matches BinaryPlaceholder's text by its start and end only.
bool IsBinaryPlaceholder(const QString& AText) {
    return AText.startsWith(QStringLiteral("(binary, ")) && AText.endsWith(QStringLiteral(" bytes)"));
}

TJson FieldToJson(const TField& AField) {
    struct {
        TJson Result;
        void operator()(TJson AValue) { Result = std::move(AValue); }
        // Text is stored as UTF-8 in the JSON value; a JSON value is kept as it is.
        void operator()(const QString& AText) { Result = Utf8(AText); }
    } Out;
    try {
        ReadFieldValue(AField, Out);
    } catch (...) {
        Out(ReadError());
    }
    return std::move(Out.Result);
}

void WriteField(TJsonWriter& AWriter, const TField& AField) {
    struct {
        TJsonWriter& W;
        void operator()(const TJson& AValue) { W.Value(AValue); }
        // Text goes to the writer directly as a string, with no JSON value built for it.
        void operator()(const QString& AText) { W.String(AText); }
    } Out{AWriter};
    try {
        ReadFieldValue(AField, Out);
    } catch (...) {
        Out(ReadError());
    }
}

TJson RecordToJson(const TDataSet& ADataSet) {
    TJson Record = TJson::object();
    // No current record gives an empty object, not null.
    if (ADataSet.IsEmpty() || (ADataSet.Bof() && ADataSet.Eof()))
        return Record;
    for (const TField* Field : ADataSet.FieldList())
        Record[Utf8(Field->FieldName())] = FieldToJson(*Field);
    return Record;
}

TRowMembers::TRowMembers(const QList<TField*>& AFields) {
    for (qsizetype I = 0; I < AFields.size(); ++I) {
        std::string Name = Utf8(AFields[I]->FieldName());
        const auto Same =
            std::find_if(List.begin(), List.end(), [&](const TMember& M) { return M.Name == Name; });
        if (Same != List.end())
            Same->Field = I;
        else
            List.push_back({std::move(Name), I});
    }
}

TJson DatasetHeader(const TDataSet& ADataSet) {
    TJson Header = TJson::object();
    Header["name"] = Utf8(ADataSet.objectName());
    Header["class"] = ADataSet.metaObject()->className();
    Header["state"] = Utf8(Db::StateName(ADataSet.State()));
    Header["recordCount"] = ADataSet.RecordCount();
    Header["bof"] = ADataSet.Bof();
    Header["eof"] = ADataSet.Eof();
    Header["sequenced"] = ADataSet.IsSequenced();
    // row is given only where the dataset numbers its records.
    if (ADataSet.IsSequenced())
        Header["row"] = ADataSet.RecNo();
    TJson Fields = TJson::array();
    for (const TField* Field : ADataSet.FieldList())
        Fields.push_back(Utf8(Field->FieldName()));
    Header["fields"] = std::move(Fields);
    return Header;
}

} // namespace Dorvik
