#include "DatasetJson.h"

#include "Core.h"

namespace Dorvik {

namespace {

TJson FieldValueToJson(const TField& AField) {
    if (AField.IsNull())
        return nullptr;
    switch (AField.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return AField.AsLargeInt();
    case ftLargeUInt:
        return AField.AsLargeUInt();
    case ftBoolean:
        return AField.AsBoolean();
    case ftFloat:
    case ftCurrency:
        return AField.AsFloat();
    case ftFMTBcd:
        return RawJsonNumber(Utf8(AField.AsString()));
    case ftDate:
        return Utf8(AField.Value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case ftTime:
        return Utf8(AField.Value().toTime().toString(QStringLiteral("hh:mm:ss")));
    case ftDateTime:
        return Utf8(AField.AsDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    case ftBlob:
    case ftBytes:
        return Utf8(BinaryPlaceholder(AField.DataSize()));
    default:
        return Utf8(AField.Text());
    }
}

} // namespace

QString BinaryPlaceholder(int ASize) {
    return Format(QStringLiteral("(binary, %d bytes)"), ASize);
}

bool IsBinaryPlaceholder(const QString& AText) {
    return AText.startsWith(QStringLiteral("(binary, ")) && AText.endsWith(QStringLiteral(" bytes)"));
}

TJson FieldToJson(const TField& AField) {
    try {
        return FieldValueToJson(AField);
    } catch (...) {
        return Utf8(QStringLiteral("(error: ") + ExceptionMessage(std::current_exception()) + u')');
    }
}

TJson RecordToJson(const TDataSet& ADataSet) {
    TJson Record = TJson::object();
    if (ADataSet.IsEmpty() || (ADataSet.Bof() && ADataSet.Eof()))
        return Record;
    for (const TField* Field : ADataSet.FieldList())
        Record[Utf8(Field->FieldName())] = FieldToJson(*Field);
    return Record;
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
    if (ADataSet.IsSequenced())
        Header["row"] = ADataSet.RecNo();
    TJson Fields = TJson::array();
    for (const TField* Field : ADataSet.FieldList())
        Fields.push_back(Utf8(Field->FieldName()));
    Header["fields"] = std::move(Fields);
    return Header;
}

} // namespace Dorvik
