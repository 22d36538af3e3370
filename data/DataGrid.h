#pragma once
// TDataGrid: a table view of every record of the dataset behind a data
// source. The selected row follows the cursor, and selecting a row moves
// the cursor there (posting a pending edit first). Its columns are a
// numbered collection (Columns) outside the QObject tree.

#include "DataGridColumns.h"
#include "DataSource.h"

#include <QTableView>

#include <memory>

class TDataSetModel;

class TDataGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TDataGridColumns* Columns READ Columns)

public:
    explicit TDataGrid(QWidget* AParent = nullptr);
    ~TDataGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ASource);
    TDataGridColumns* Columns() const { return FColumns.get(); }

private:
    class TGridLink;
    friend class TGridLink;

    void FieldsChanged();
    void Rebuild();
    void ApplyColumns();
    void SyncCurrentRow();
    void CurrentRowChanged(const QModelIndex& ACurrent);

    std::unique_ptr<TDataGridColumns> FColumns;
    std::unique_ptr<TDataSetModel> FModel;
    std::unique_ptr<TGridLink> FLink;
    bool FSyncing = false;
    bool FRebuildQueued = false;
};
