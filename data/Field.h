#pragma once
// TField: one column of a dataset, read and written through the dataset's
// current record. Fields belong to their dataset and live while it is
// open; they are plain objects, not part of the QObject tree.

#include "DataSetTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

#include <functional>

class TDataSet;
class TField;

// Gives the text of a field in place of its value's own text (a display
// format, a lookup); ADisplayText tells whether it is for showing.
using TFieldGetTextEvent = std::function<QString(const TField& ASender, bool ADisplayText)>;

class TField {
public:
    TField(TDataSet* ADataSet, const TFieldDef& ADef, int AIndex, bool ACalculated);

    TDataSet* DataSet() const { return FDataSet; }
    const TFieldDef& Def() const { return FDef; }
    const QString& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    bool Required() const { return FDef.Required; }
    int Index() const { return FIndex; }
    bool Calculated() const { return FCalculated; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool IsBlob() const { return FDef.DataType == ftBlob || FDef.DataType == ftMemo; }
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FDef.Name : FDisplayLabel; }
    void SetDisplayLabel(const QString& AValue) { FDisplayLabel = AValue; }

    // Reading: a field of no record reads as null.
    bool IsNull() const;
    QVariant Value() const; // the canonical value, invalid when null
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    quint64 AsLargeUInt() const;
    // The text of the field: the get-text handler's when there is one, else
    // the value's own (AsString).
    QString Text() const { return GetText(false); }
    QString DisplayText() const { return GetText(true); }
    void SetOnGetText(TFieldGetTextEvent AHandler) { FOnGetText = std::move(AHandler); }
    // The byte size of a blob or memo value, 0 for other types and null.
    int BlobSize() const;
    // The bytes a value of the field takes: the blob size for blobs and
    // memos, the fixed length of ftBytes, 0 for null.
    int DataSize() const;

    // Writing needs the dataset in edit or insert state (or a calculated
    // field while the dataset calculates); values are converted to the
    // field's type or refused with EDatabaseError.
    void SetValue(const QVariant& AValue);
    void SetAsString(const QString& AValue) { SetValue(AValue); }
    void SetAsInteger(int AValue) { SetValue(AValue); }
    void SetAsLargeInt(qint64 AValue) { SetValue(QVariant::fromValue<qlonglong>(AValue)); }
    void SetAsFloat(double AValue) { SetValue(AValue); }
    void SetAsBoolean(bool AValue) { SetValue(AValue); }
    void SetAsDateTime(const QDateTime& AValue) { SetValue(AValue); }
    void SetAsBytes(const QByteArray& AValue) { SetValue(AValue); }
    void Clear() { SetValue(QVariant()); }

private:
    // Reads converted to another type; throws when the value does not fit.
    QVariant ValueAs(TFieldType AType) const;
    QString GetText(bool ADisplayText) const;

    TDataSet* FDataSet;
    TFieldDef FDef;
    int FIndex;
    bool FCalculated;
    bool FReadOnly = false;
    QString FDisplayLabel;
    TFieldGetTextEvent FOnGetText;
};
