/*
 * Reads go through the owning dataset by the field's index. Typed reads convert that value with
 * Db::ToFieldValue for the wanted type alone, so they throw EDatabaseError when it does not fit.
 * Writes convert with the field's full definition, so size, precision and scale apply before the
 * dataset stores the value.
 */
#include "Field.h"

#include "DataSet.h"
#include "FieldValues.h"

TField::TField(TDataSet* ADataSet, const TFieldDef& ADef, int AIndex, bool ACalculated)
    : FDataSet(ADataSet), FDef(ADef), FIndex(AIndex), FCalculated(ACalculated) {}

QVariant TField::Value() const {
    return FDataSet->FieldValue(FIndex);
}

bool TField::IsNull() const {
    // In the canonical form null is an invalid QVariant, so validity alone decides.
    return !Value().isValid();
}

QVariant TField::ValueAs(TFieldType AType) const {
    return Db::ToFieldValue(AType, Value(), FDef.Name);
}

QString TField::AsString() const {
    return Db::FieldValueText(FDef.DataType, Value());
}

int TField::AsInteger() const {
    return ValueAs(ftInteger).toInt();
}

qint64 TField::AsLargeInt() const {
    return ValueAs(ftLargeint).toLongLong();
}

quint64 TField::AsLargeUInt() const {
    return ValueAs(ftLargeUInt).toULongLong();
}

QString TField::GetText(bool ADisplayText) const {
    return FOnGetText ? FOnGetText(*this, ADisplayText) : AsString();
}

double TField::AsFloat() const {
    return ValueAs(ftFloat).toDouble();
}

bool TField::AsBoolean() const {
    return ValueAs(ftBoolean).toBool();
}

QDateTime TField::AsDateTime() const {
    return ValueAs(ftDateTime).toDateTime();
}

QByteArray TField::AsBytes() const {
    const QVariant V = Value();
    if (!V.isValid())
        return {};
    // Byte arrays come out as they are; any other value comes out as the UTF-8 of its text.
    return V.typeId() == QMetaType::QByteArray ? V.toByteArray() : AsString().toUtf8();
}

int TField::BlobSize() const {
    if (!IsBlob() || IsNull())
        return 0;
    return static_cast<int>(AsBytes().size());
}

int TField::DataSize() const {
    if (IsNull())
        return 0;
    // Only ftBytes, blobs and memos report a size, since BlobSize gives 0 for every other type.
    return FDef.DataType == ftBytes ? static_cast<int>(AsBytes().size()) : BlobSize();
}

void TField::SetValue(const QVariant& AValue) {
    FDataSet->SetFieldValue(*this, Db::ToFieldValue(FDef, AValue));
}
