// TDataSet: opening and closing, fields, state and the notifications to
// data sources.

#include "DataSet.h"

#include "DataSource.h"

#include <QHash>

TDataSet::TDataSet(QObject* AParent) : QObject(AParent) {}

TDataSet::~TDataSet() {
    // The subclass has closed already; only the sources are left to tell.
    for (TDataSource* Source : QList<TDataSource*>(FDataSources))
        Source->DataSetDestroyed();
}

void TDataSet::SetActive(bool AValue) {
    if (AValue)
        Open();
    else
        Close();
}

void TDataSet::Open() {
    if (Active())
        return;
    // Fields are rebuilt on every open: stored fields first, then calculated fields continuing the
    // numbering. For example, 3 stored and 2 calculated give indexes 0 to 4, with
    // FStoredFieldCount 3.
    const QList<TFieldDef> Stored = StoredFieldDefs();
    FFields.clear();
    int Index = 0;
    for (const TFieldDef& Def : Stored)
        FFields.push_back(std::make_unique<TField>(this, Def, Index++, false));
    FStoredFieldCount = Index;
    for (const TFieldDef& Def : FCalculatedDefs)
        FFields.push_back(std::make_unique<TField>(this, Def, Index++, true));
    try {
        ReadRows();
    } catch (...) {
        FFields.clear();
        FRows.clear();
        ReleaseStorage();
        throw;
    }
    // After opening, Bof always holds, and Eof only for an empty result, whose cursor is -1.
    FCursor = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    FModified = false;
    SetState(dsBrowse);
}

void TDataSet::Close() {
    if (!Active())
        return;
    FBuffer.clear();
    FModified = false;
    // The state change is announced before rows and fields are dropped.
    SetState(dsInactive);
    FRows.clear();
    FFields.clear();
    FCursor = -1;
    FBof = FEof = true;
    ReleaseStorage();
}

void TDataSet::ReadRows() {
    // Rows that come again keep their bookmark identity.
    QHash<QString, quint64> OldIds;
    for (const TRow& Before : FRows)
        OldIds.insert(Before.Key.toString(), Before.Id);
    const QList<TStoredRow> Stored = LoadRows();
    FRows.clear();
    FRows.reserve(Stored.size());
    for (const TStoredRow& S : Stored) {
        TRow Row;
        Row.Key = S.Key;
        Row.Values = S.Values;
        // The stored values are padded with null variants up to the field count, leaving slots for
        // calculated fields.
        Row.Values.resize(FieldCount());
        Row.Id = OldIds.value(S.Key.toString(), 0);
        if (Row.Id == 0)
            Row.Id = FNextId++;
        CalculateFields(Row.Values);
        FRows.push_back(std::move(Row));
    }
}

void TDataSet::AddCalculatedField(const TFieldDef& ADef) {
    // Calculated fields can only be added while closed, because Open builds the field list.
    if (Active())
        throw EDatabaseError(
            QStringLiteral("Cannot add field '%1' to the open dataset %2.").arg(ADef.Name, objectName()));
    FCalculatedDefs.append(ADef);
}

TField* TDataSet::Fields(int AIndex) const {
    if (AIndex < 0 || AIndex >= FieldCount())
        throw EDatabaseError(
            QStringLiteral("Field index %1 is out of range (%2 fields).").arg(AIndex).arg(FieldCount()));
    return FFields[AIndex].get();
}

TField* TDataSet::FindField(const QString& AName) const {
    // The name comparison ignores case, and the first match wins.
    for (const auto& Field : FFields)
        if (Field->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
            return Field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& AName) const {
    TField* Field = FindField(AName);
    if (!Field)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found.").arg(objectName(), AName));
    return Field;
}

QList<TField*> TDataSet::FieldList() const {
    QList<TField*> List;
    for (const auto& Field : FFields)
        List.append(Field.get());
    return List;
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(
            QStringLiteral("Cannot perform this operation on a closed dataset (%1).").arg(objectName()));
}

const QVector<QVariant>* TDataSet::ActiveValues() const {
    // Field reads come from the calculation target, the edit buffer, or the cursor's row,
    // depending on the state; inactive or rowless states give null.
    switch (FState) {
    case dsCalcFields:
        return FCalcTarget;
    case dsEdit:
    case dsInsert:
        return &FBuffer;
    case dsBrowse:
    case dsSetKey:
        return FCursor >= 0 ? &FRows[FCursor].Values : nullptr;
    case dsInactive:
        break;
    }
    return nullptr;
}

QVariant TDataSet::FieldValue(int AIndex) const {
    const QVector<QVariant>* Values = ActiveValues();
    // A missing record or an index out of range reads as a null variant.
    if (!Values || AIndex < 0 || AIndex >= Values->size())
        return {};
    return (*Values)[AIndex];
}

void TDataSet::SetState(TDataSetState AState) {
    if (AState == FState)
        return;
    FState = AState;
    DataEvent(deUpdateState);
}

void TDataSet::DisableControls() {
    // Only the outermost disable records the state, so nested pairs compare against the state at
    // the start.
    if (FDisableCount == 0)
        FDisableState = FState;
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    // An unmatched enable is ignored.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // On the last enable, a changed state is announced, then a whole-dataset change if the dataset
    // was active both before and after.
    if (FDisableState != FState)
        DataEvent(deUpdateState);
    if (FDisableState != dsInactive && FState != dsInactive)
        DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent AEvent, TField* AField) {
    // Controls write their pending values before a post even while the
    // others are kept quiet.
    if (ControlsDisabled() && AEvent != deUpdateRecord)
        return;
    for (TDataSource* Source : QList<TDataSource*>(FDataSources))
        if (FDataSources.contains(Source))
            Source->DataEvent(AEvent, AField);
}

void TDataSet::AddDataSource(TDataSource* ASource) {
    if (!FDataSources.contains(ASource))
        FDataSources.append(ASource);
}

void TDataSet::RemoveDataSource(TDataSource* ASource) {
    FDataSources.removeAll(ASource);
}
