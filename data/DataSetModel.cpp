/*
 * Shows an open dataset as a Qt table whose columns are the grid's columns, each mapped to a field
 * index when Reset runs. Only Reset and RowChanged refresh the view, so the cached row count and
 * field map hold until the grid calls them again. Cells are read through the dataset's view rows,
 * which include a pending insert. setData moves to the row, edits, sets the text and posts in one
 * step, and cancels when a step throws.
 */
#include "DataSetModel.h"

#include "ControlErrors.h"
#include "FieldValues.h"

#include <QScopedValueRollback>

TDataSetModel::TDataSetModel(const TDataGridColumns* AColumns, QObject* AParent)
    : QAbstractTableModel(AParent), FColumns(AColumns) {}

void TDataSetModel::Reset(TDataSet* ADataSet) {
    beginResetModel();
    // A closed dataset counts as none: zero rows, while every column still exists and maps to -1.
    FDataSet = ADataSet && ADataSet->Active() ? ADataSet : nullptr;
    FRowCount = FDataSet ? FDataSet->ViewRowCount() : 0;
    FFieldIndex.clear();
    for (int I = 0; I < FColumns->count(); ++I) {
        const TField* Field = FDataSet ? FDataSet->FindField(FColumns->Column(I)->FieldName()) : nullptr;
        FFieldIndex.append(Field ? Field->Index() : -1);
    }
    endResetModel();
}

void TDataSetModel::RowChanged(int ARow) {
    if (ARow >= 0 && ARow < FRowCount && !FFieldIndex.isEmpty())
        emit dataChanged(index(ARow, 0), index(ARow, static_cast<int>(FFieldIndex.size()) - 1));
}

int TDataSetModel::rowCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : static_cast<int>(FFieldIndex.size());
}

TField* TDataSetModel::FieldOf(const QModelIndex& AIndex) const {
    if (!FDataSet || !FDataSet->Active() || !AIndex.isValid() || AIndex.column() >= FFieldIndex.size())
        return nullptr;
    const int FieldIndex = FFieldIndex[AIndex.column()];
    // The index is checked against the current field count because the fields may have changed
    // since the last Reset.
    return FieldIndex < 0 || FieldIndex >= FDataSet->FieldCount() ? nullptr : FDataSet->Fields(FieldIndex);
}

QVariant TDataSetModel::data(const QModelIndex& AIndex, int ARole) const {
    const TField* Field = FieldOf(AIndex);
    if (!Field)
        return {};
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Db::FieldValueText(Field->DataType(), FDataSet->ViewValue(AIndex.row(), Field->Index()));
    case Qt::TextAlignmentRole:
        if (Db::IsNumericType(Field->DataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& AIndex) const {
    Qt::ItemFlags Flags = QAbstractTableModel::flags(AIndex);
    const TField* Field = FieldOf(AIndex);
    if (Field && FDataSet->CanModify() && !Field->ReadOnly() && !Field->Calculated() && !Field->IsBlob())
        Flags |= Qt::ItemIsEditable;
    return Flags;
}

bool TDataSetModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    // Going through flags applies the same editability rules that the view sees.
    if (ARole != Qt::EditRole || !(flags(AIndex) & Qt::ItemIsEditable))
        return false;
    TField* Field = FieldOf(AIndex);
    bool Posted = false;
    // Writing stays true for the whole write and returns to its old value when setData leaves,
    // even by exception.
    const QScopedValueRollback Writing(FWriting, true);
    // Moving first settles any other pending record; Posted is set only after Post returns, and
    // the second function cancels the edit.
    Db::Guarded(
        [&] {
            FDataSet->MoveToViewRow(AIndex.row());
            FDataSet->Edit();
            Field->SetAsString(AValue.toString());
            FDataSet->Post();
            Posted = true;
        },
        [this] { FDataSet->Cancel(); });
    if (Posted)
        emit dataChanged(AIndex, AIndex);
    return Posted;
}

QVariant TDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    const TDataGridColumn* Column = FColumns->Column(ASection);
    return Column ? QVariant(Column->Title()) : QVariant();
}
