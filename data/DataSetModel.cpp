#include "DataSetModel.h"

#include "FieldValues.h"

TDataSetModel::TDataSetModel(const TDataGridColumns* AColumns, QObject* AParent)
    : QAbstractTableModel(AParent), FColumns(AColumns) {}

void TDataSetModel::Reset(TDataSet* ADataSet) {
    beginResetModel();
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

QVariant TDataSetModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!FDataSet || !FDataSet->Active() || !AIndex.isValid() || AIndex.column() >= FFieldIndex.size())
        return {};
    const int FieldIndex = FFieldIndex[AIndex.column()];
    if (FieldIndex < 0 || FieldIndex >= FDataSet->FieldCount())
        return {};
    const TField* Field = FDataSet->Fields(FieldIndex);
    switch (ARole) {
    case Qt::DisplayRole:
        return Db::FieldValueText(Field->DataType(), FDataSet->ViewValue(AIndex.row(), FieldIndex));
    case Qt::TextAlignmentRole:
        if (Db::IsNumericType(Field->DataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    const TDataGridColumn* Column = FColumns->Column(ASection);
    return Column ? QVariant(Column->Title()) : QVariant();
}
