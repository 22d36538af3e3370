#pragma once
// The table model behind a data grid: one row per record of the dataset
// (the record being inserted included), one column per grid column. It
// learns of changes only when the grid tells it, so that a dataset whose
// controls are disabled can move and change without the view noticing.

#include "DataGridColumns.h"
#include "DataSet.h"

#include <QAbstractTableModel>
#include <QVector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDataSetModel(const TDataGridColumns* AColumns, QObject* AParent = nullptr);

    // Reads the dataset's shape again (null or closed: no rows).
    void Reset(TDataSet* ADataSet);
    void RowChanged(int ARow);

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    // A cell of a field the dataset may change is edited as its text; the
    // record is posted at once, and a value the field refuses is reported
    // as the data controls report it.
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    // A value is being written: the view's editor is still open.
    bool Writing() const { return FWriting; }
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    TField* FieldOf(const QModelIndex& AIndex) const;

    const TDataGridColumns* FColumns;
    TDataSet* FDataSet = nullptr;
    int FRowCount = 0;
    bool FWriting = false;
    QVector<int> FFieldIndex; // per column, -1 without a field
};
