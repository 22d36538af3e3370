// TDataSet: the edit buffer, posting through to the storage, cancelling,
// deleting, refreshing and calculated fields.

#include "DataSet.h"

void TDataSet::CheckCanModify() const {
    CheckActive();
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset (%1).").arg(objectName()));
}

// Controls first write their pending values through deUpdateRecord, then a changed record is
// posted and an unchanged one cancelled; browse state returns at once.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deUpdateRecord);
    if (FModified)
        Post();
    else
        Cancel();
}

// Bof and Eof are saved for Cancel to restore, and the cursor is not moved. The buffer gets one
// empty value per field, stored and calculated, and calculated fields are filled before the state
// change is announced.
void TDataSet::StartInsert(int AIndex) {
    FInsertIndex = AIndex;
    FBuffer = QVector<QVariant>(FieldCount());
    FModified = false;
    FBofBeforeInsert = FBof;
    FEofBeforeInsert = FEof;
    FBof = FEof = false;
    CalculateFields(FBuffer);
    SetState(dsInsert);
    DataEvent(deDataSetChange);
}

void TDataSet::Append() {
    CheckCanModify();
    CheckBrowseMode();
    StartInsert(RecordCount());
}

void TDataSet::Insert() {
    CheckCanModify();
    CheckBrowseMode();
    // With no current record (cursor -1) the new record goes to index 0; otherwise it goes before
    // the current record.
    StartInsert(FCursor < 0 ? 0 : FCursor);
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckCanModify();
    if (FRows.empty()) {
        Append();
        return;
    }
    FBuffer = FRows[FCursor].Values;
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

QVector<QVariant> TDataSet::StoredPart(const QVector<QVariant>& AValues) const {
    return AValues.mid(0, FStoredFieldCount);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode (%1).").arg(objectName()));
    DataEvent(deUpdateRecord);
    // Only stored fields are checked, and an invalid QVariant counts as no value; the check
    // follows deUpdateRecord so that values still held by controls are seen.
    for (int I = 0; I < FStoredFieldCount; ++I)
        if (FFields[I]->Required() && !FBuffer[I].isValid())
            throw EDatabaseError(
                QStringLiteral("Field '%1' must have a value.").arg(FFields[I]->FieldName()));
    CalculateFields(FBuffer);
    // Storage receives only the stored part, while the cached row keeps the calculated values too;
    // each new row takes the next id, which bookmarks refer to.
    if (FState == dsInsert) {
        TRow Row;
        Row.Key = InsertRow(StoredPart(FBuffer));
        Row.Id = FNextId++;
        Row.Values = FBuffer;
        FRows.insert(FRows.begin() + FInsertIndex, std::move(Row));
        FCursor = FInsertIndex;
    } else {
        UpdateRow(FRows[FCursor].Key, StoredPart(FBuffer));
        FRows[FCursor].Values = FBuffer;
    }
    FBuffer.clear();
    FModified = false;
    FBof = FEof = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Only an insert changed Bof and Eof, so only an insert restores them.
    if (FState == dsInsert) {
        FBof = FBofBeforeInsert;
        FEof = FEofBeforeInsert;
    }
    FBuffer.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting the record being inserted only discards it, before the read-only check.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRows.empty())
        throw EDatabaseError(
            QStringLiteral("Cannot perform this operation on an empty dataset (%1).").arg(objectName()));
    CheckCanModify();
    DeleteRow(FRows[FCursor].Key);
    if (FState == dsEdit) {
        FBuffer.clear();
        FModified = false;
        SetState(dsBrowse);
    }
    FRows.erase(FRows.begin() + FCursor);
    if (FRows.empty()) {
        FCursor = -1;
        FBof = FEof = true;
    } else {
        // The cursor keeps its index, which now holds the following record, or steps back from the
        // end: deleting index 4 of 5 rows leaves it at 3.
        FCursor = std::min(FCursor, RecordCount() - 1);
        FBof = FEof = false;
    }
    DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    const TBookmark Mark = GetBookmark();
    const int OldIndex = FCursor;
    ReadRows();
    // The cursor goes back to the same record if it survived the reread, else to the old index
    // clipped to the new count; with rows left, -1 becomes 0.
    int Index = IndexOfBookmark(Mark);
    if (Index < 0)
        Index = std::min(OldIndex, RecordCount() - 1);
    FCursor = FRows.empty() ? -1 : std::max(Index, 0);
    FBof = FEof = FRows.empty();
    DataEvent(deDataSetChange);
}

void TDataSet::SetFieldValue(TField& AField, const QVariant& AValue) {
    // During a calculation only calculated fields may be set, and they go into the values being
    // calculated rather than FBuffer.
    if (FState == dsCalcFields) {
        if (!AField.Calculated())
            throw EDatabaseError(
                QStringLiteral("Field '%1' cannot be modified while calculating.").arg(AField.FieldName()));
        (*FCalcTarget)[AField.Index()] = AValue;
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode (%1).").arg(objectName()));
    if (AField.ReadOnly() || AField.Calculated())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified.").arg(AField.FieldName()));
    FBuffer[AField.Index()] = AValue;
    FModified = true;
    CalculateFields(FBuffer);
    DataEvent(deFieldChange, &AField);
}

void TDataSet::CalculateFields(QVector<QVariant>& AValues) {
    // Skipped without a handler or without calculated fields; otherwise calculated slots are
    // cleared so the handler starts from empty values.
    if (!FOnCalcFields || FStoredFieldCount == FieldCount())
        return;
    for (int I = FStoredFieldCount; I < AValues.size(); ++I)
        AValues[I] = QVariant();
    // The state changes without notice: nothing outside sees this pass.
    const TDataSetState Saved = FState;
    QVector<QVariant>* SavedTarget = FCalcTarget;
    FState = dsCalcFields;
    FCalcTarget = &AValues;
    // State and target are restored on both paths, so nested calculations and a throwing handler
    // leave the dataset as they found it.
    try {
        FOnCalcFields(*this);
    } catch (...) {
        FState = Saved;
        FCalcTarget = SavedTarget;
        throw;
    }
    FState = Saved;
    FCalcTarget = SavedTarget;
}
