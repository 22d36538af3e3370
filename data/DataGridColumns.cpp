/*
 * Each column setter emits the column's Changed signal, and Append forwards it to the collection's
 * Changed signal, so an edit to one column reaches the grid. Columns are QObject children of the
 * collection and are also listed in FColumns, which gives their order and indexes. Until the first
 * Add, the set follows the fields. Add drops the derived columns once and sets FFixed, and Clear
 * returns the set to following the fields.
 */
#include "DataGridColumns.h"

#include "Field.h"

#include <algorithm>

void TDataGridColumn::SetFieldName(const QString& AValue) {
    FFieldName = AValue;
    emit Changed();
}

void TDataGridColumn::SetTitle(const QString& AValue) {
    FTitle = AValue;
    emit Changed();
}

void TDataGridColumn::SetWidth(int AValue) {
    // A negative width becomes 0.
    FWidth = std::max(AValue, 0);
    emit Changed();
}

void TDataGridColumn::SetVisible(bool AValue) {
    FVisible = AValue;
    emit Changed();
}

int TDataGridColumn::Index() const {
    const auto* Columns = qobject_cast<const TDataGridColumns*>(parent());
    return Columns ? Columns->IndexOf(this) : -1;
}

TDataGridColumn* TDataGridColumns::Column(int AIndex) const {
    return AIndex >= 0 && AIndex < FColumns.size() ? FColumns[AIndex] : nullptr;
}

int TDataGridColumns::IndexOf(const TDataGridColumn* AColumn) const {
    return static_cast<int>(FColumns.indexOf(const_cast<TDataGridColumn*>(AColumn)));
}

TDataGridColumn* TDataGridColumns::Append(const QString& AFieldName, const QString& ATitle, int AWidth) {
    auto* Column = new TDataGridColumn(this);
    Column->SetFieldName(AFieldName);
    Column->SetTitle(ATitle);
    Column->SetWidth(AWidth);
    // The connection is made after the three setters, so their signals go unheard; Add and
    // FollowFields emit the collection's Changed once themselves.
    connect(Column, &TDataGridColumn::Changed, this, &TDataGridColumns::Changed);
    FColumns.append(Column);
    return Column;
}

TDataGridColumn* TDataGridColumns::Add(const QString& AFieldName) {
    if (!FFixed) {
        qDeleteAll(FColumns);
        FColumns.clear();
        FFixed = true;
    }
    TDataGridColumn* Column = Append(AFieldName, AFieldName, 90);
    emit Changed();
    return Column;
}

void TDataGridColumns::Clear() {
    qDeleteAll(FColumns);
    FColumns.clear();
    FFixed = false;
    emit Changed();
}

void TDataGridColumns::FollowFields(const QList<TField*>& AFields) {
    if (FFixed)
        return;
    // The same fields again keep their columns as the user set them.
    bool Same = AFields.size() == FColumns.size();
    // Fields match columns by position and name only, so reordered fields count as different.
    for (int I = 0; Same && I < AFields.size(); ++I)
        Same = AFields[I]->FieldName() == FColumns[I]->FieldName();
    if (Same)
        return;
    qDeleteAll(FColumns);
    FColumns.clear();
    for (const TField* Field : AFields) {
        // String columns get 7 per character, kept within 60 to 320. For example, size 10 gives
        // 70, size 5 gives 35 and so 60, size 100 gives 700 and so 320. Other types get 90.
        const int Width = Field->DataType() == ftString ? std::clamp(Field->Size() * 7, 60, 320) : 90;
        Append(Field->FieldName(), Field->DisplayLabel(), Width);
    }
    emit Changed();
}
