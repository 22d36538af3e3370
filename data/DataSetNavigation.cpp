// TDataSet: moving the cursor, bookmarks, locating records and row access
// for views.

#include "DataSet.h"

#include "FieldValues.h"

int TDataSet::RecNo() const {
    // During an insert the record number is the insert position, so the pending row has its own
    // 1-based number.
    if (FState == dsInsert)
        return FInsertIndex + 1;
    return FCursor + 1;
}

void TDataSet::CheckBackwards() const {
    if (FUniDirectional)
        throw EDatabaseError(
            QStringLiteral("Operation not allowed on a unidirectional dataset (%1).").arg(objectName()));
}

// A scroll event is sent only when the position or a flag really changes, so a repeated First is
// silent.
void TDataSet::MoveTo(int AIndex, bool ABof, bool AEof) {
    const bool Changed = AIndex != FCursor || ABof != FBof || AEof != FEof;
    FCursor = AIndex;
    FBof = ABof;
    FEof = AEof;
    if (Changed)
        DataEvent(deDataSetScroll);
}

void TDataSet::SetRecNo(int AValue) {
    CheckBrowseMode();
    // Numbers run from 1; on an empty dataset every value throws, as the range is 1 to 0.
    if (AValue < 1 || AValue > RecordCount())
        throw EDatabaseError(QStringLiteral("Record number %1 is out of range (1 to %2) in %3.")
                                 .arg(AValue)
                                 .arg(RecordCount())
                                 .arg(objectName()));
    // Going to an earlier record counts as moving backwards, which a unidirectional dataset
    // refuses.
    if (AValue - 1 < FCursor)
        CheckBackwards();
    MoveTo(AValue - 1, false, false);
}

void TDataSet::First() {
    CheckBrowseMode();
    MoveTo(FRows.empty() ? -1 : 0, true, FRows.empty());
}

void TDataSet::Last() {
    CheckBrowseMode();
    // On an empty dataset RecordCount() - 1 is -1, giving cursor -1 with both flags set.
    MoveTo(RecordCount() - 1, FRows.empty(), true);
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int ADistance) {
    CheckBrowseMode();
    if (ADistance < 0)
        CheckBackwards();
    if (FRows.empty()) {
        MoveTo(-1, true, true);
        return 0;
    }
    if (ADistance == 0)
        return 0;
    // The target is computed in 64 bits so that a large distance cannot overflow. Overshooting
    // clamps: with 10 rows at cursor 7, MoveBy(5) lands on 9, sets Eof and returns 2.
    const qint64 Count = RecordCount();
    const qint64 Target = static_cast<qint64>(FCursor) + ADistance;
    if (Target >= Count) {
        const int Moved = static_cast<int>(Count - 1 - FCursor);
        MoveTo(static_cast<int>(Count - 1), false, true);
        return Moved;
    }
    if (Target < 0) {
        // Undershooting stops at 0 with Bof and returns the negative distance actually moved: from
        // cursor 3, MoveBy(-10) returns -3.
        const int Moved = -FCursor;
        MoveTo(0, true, false);
        return Moved;
    }
    MoveTo(static_cast<int>(Target), false, false);
    return ADistance;
}

TBookmark TDataSet::GetBookmark() const {
    // A pending insert or an empty dataset gives a null bookmark.
    if (!Active() || FState == dsInsert || FCursor < 0)
        return {};
    // The bookmark holds the row's Id, not its index, so inserts and deletes elsewhere do not
    // break it.
    return TBookmark{FRows[FCursor].Id};
}

int TDataSet::IndexOfBookmark(const TBookmark& ABookmark) const {
    if (ABookmark.IsNull())
        return -1;
    for (int I = 0; I < RecordCount(); ++I)
        if (FRows[I].Id == ABookmark.Id)
            return I;
    return -1;
}

bool TDataSet::BookmarkValid(const TBookmark& ABookmark) const {
    return Active() && IndexOfBookmark(ABookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark) {
    CheckBrowseMode();
    const int Index = IndexOfBookmark(ABookmark);
    if (Index < 0)
        throw EDatabaseError(
            QStringLiteral("Record not found: the bookmark of %1 is no longer valid.").arg(objectName()));
    if (Index < FCursor)
        CheckBackwards();
    MoveTo(Index, false, false);
}

bool TDataSet::RowMatches(const TRow& ARow, const QList<TField*>& AFields, const QVariantList& AValues,
                          TLocateOptions AOptions) const {
    const Qt::CaseSensitivity Case =
        AOptions.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int I = 0; I < AFields.size(); ++I) {
        const TField* Field = AFields[I];
        const QVariant& Value = ARow.Values[Field->Index()];
        const QVariant& Key = AValues[I];
        // A missing key matches only a missing value, and a missing value only a missing key.
        if (!Key.isValid() || !Value.isValid()) {
            if (Key.isValid() != Value.isValid())
                return false;
            continue;
        }
        // Text compares as strings under the case and partial-key options, partial meaning the
        // stored text starts with the key; other types compare as QVariant values, hence the key
        // conversion in Locate.
        if (Db::IsTextType(Field->DataType())) {
            const QString Text = Value.toString();
            const QString KeyText = Key.toString();
            const bool Match = AOptions.testFlag(loPartialKey) ? Text.startsWith(KeyText, Case)
                                                               : Text.compare(KeyText, Case) == 0;
            if (!Match)
                return false;
        } else if (Value != Key) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const QString& AKeyFields, const QVariant& AKeyValues, TLocateOptions AOptions) {
    CheckBrowseMode();
    // Locate scans from the first row, so it counts as moving backwards.
    CheckBackwards();
    QList<TField*> KeyFields;
    // Field names are separated by semicolons and trimmed: "Name; City" names two fields.
    for (const QString& Name : AKeyFields.split(u';'))
        KeyFields.append(FieldByName(Name.trimmed()));
    QVariantList Keys;
    // A variant list or string list gives one key per field; any other value is a single key.
    if (AKeyValues.metaType() == QMetaType::fromType<QVariantList>())
        Keys = AKeyValues.toList();
    else if (AKeyValues.metaType() == QMetaType::fromType<QStringList>())
        for (const QString& Text : AKeyValues.toStringList())
            Keys.append(Text);
    else
        Keys.append(AKeyValues);
    if (Keys.size() != KeyFields.size())
        throw EDatabaseError(QStringLiteral("Locate in %1 got %2 values for the %3 fields %4.")
                                 .arg(objectName())
                                 .arg(Keys.size())
                                 .arg(KeyFields.size())
                                 .arg(AKeyFields));
    // Keys take the fields' types once, so that rows compare as values.
    for (int I = 0; I < Keys.size(); ++I)
        if (!Db::IsTextType(KeyFields[I]->DataType()))
            Keys[I] = Db::ToFieldValue(KeyFields[I]->Def(), Keys[I]);
    // The first matching row wins; without a match the cursor stays put and false is returned.
    for (int I = 0; I < RecordCount(); ++I) {
        if (RowMatches(FRows[I], KeyFields, Keys, AOptions)) {
            MoveTo(I, false, false);
            return true;
        }
    }
    return false;
}

int TDataSet::ViewRowCount() const {
    return RecordCount() + (FState == dsInsert ? 1 : 0);
}

int TDataSet::ViewRowOfCursor() const {
    return FState == dsInsert ? FInsertIndex : FCursor;
}

QVariant TDataSet::ViewValue(int ARow, int AField) const {
    if (AField < 0 || AField >= FieldCount())
        return {};
    int Row = ARow;
    // The insert row and the edited row read from the buffer, so views show unposted values. Rows
    // after the insert point shift back by one: inserting at 2, view row 5 reads stored row 4.
    if (FState == dsInsert) {
        if (Row == FInsertIndex)
            return FBuffer.value(AField);
        if (Row > FInsertIndex)
            --Row;
    } else if (FState == dsEdit && Row == FCursor) {
        return FBuffer.value(AField);
    }
    if (Row < 0 || Row >= RecordCount())
        return {};
    return FRows[Row].Values.value(AField);
}

void TDataSet::MoveToViewRow(int ARow) {
    CheckActive();
    // Staying on the cursor's own view row keeps a pending edit or insert open.
    if (ARow == ViewRowOfCursor())
        return;
    // After the post the pending record sits at its view row, so view rows
    // and record numbers agree.
    CheckBrowseMode();
    if (ARow >= 0 && ARow < RecordCount())
        SetRecNo(ARow + 1);
}
