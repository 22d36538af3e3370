/*
 * Shows the dataset behind a data source in a table view through TDataSetModel. TGridLink turns
 * dataset notifications into grid actions: active or layout changes re-derive the columns,
 * whole-dataset changes rebuild the model, scrolls move the selection, and record or editing
 * changes refresh one row. Selection changes go the other way and move the dataset cursor.
 * FSyncing marks changes the grid makes itself, so the Changed signal of the columns and the
 * currentRowChanged signal they trigger neither rebuild nor move the cursor a second time.
 */
#include "DataGrid.h"

#include "ControlErrors.h"
#include "DataSetModel.h"

#include <QHeaderView>

class TDataGrid::TGridLink : public TDataLink {
public:
    explicit TGridLink(TDataGrid* AGrid) : FGrid(AGrid) {}

protected:
    void ActiveChanged() override { FGrid->FieldsChanged(); }
    void DataSetChanged() override { FGrid->Rebuild(); }
    void LayoutChanged() override { FGrid->FieldsChanged(); }
    void DataSetScrolled() override { FGrid->SyncCurrentRow(); }
    // Only the view row under the cursor is refreshed, and EditingChanged reuses this with a null
    // field.
    void RecordChanged(TField* AField) override {
        (void)AField;
        if (TDataSet* Set = DataSet())
            FGrid->FModel->RowChanged(Set->ViewRowOfCursor());
    }
    void EditingChanged() override { RecordChanged(nullptr); }

private:
    TDataGrid* FGrid;
};

TDataGrid::TDataGrid(QWidget* AParent)
    : QTableView(AParent), FColumns(std::make_unique<TDataGridColumns>()),
      FModel(std::make_unique<TDataSetModel>(FColumns.get())), FLink(std::make_unique<TGridLink>(this)) {
    setModel(FModel.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell is edited as in a spreadsheet: on a double click or F2.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) { CurrentRowChanged(ACurrent); });
    connect(FColumns.get(), &TDataGridColumns::Changed, this, [this] {
        if (!FSyncing)
            Rebuild();
    });
}

TDataGrid::~TDataGrid() {
    // The link goes first, so dataset notifications stop reaching the grid before the model is
    // detached and destroyed.
    FLink.reset();
    setModel(nullptr);
}

void TDataGrid::FieldsChanged() {
    if (FLink->Active()) {
        FSyncing = true;
        FColumns->FollowFields(FLink->DataSet()->FieldList());
        FSyncing = false;
    }
    Rebuild();
}

void TDataGrid::Rebuild() {
    // While the model is writing a cell, the rebuild is posted as a queued call, and
    // FRebuildQueued folds several requests into one.
    if (FModel->Writing()) {
        // Not under the cell's open editor: the view closes it first.
        if (!FRebuildQueued) {
            FRebuildQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FRebuildQueued = false;
                    Rebuild();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    TDataSet* Set = FLink->Active() ? FLink->DataSet() : nullptr;
    FSyncing = true;
    FModel->Reset(Set);
    ApplyColumns();
    FSyncing = false;
    SyncCurrentRow();
}

void TDataGrid::ApplyColumns() {
    for (int I = 0; I < FColumns->count(); ++I) {
        const TDataGridColumn* Column = FColumns->Column(I);
        setColumnHidden(I, !Column->Visible());
        setColumnWidth(I, Column->Width());
    }
}

void TDataGrid::SyncCurrentRow() {
    TDataSet* Set = FLink->Active() ? FLink->DataSet() : nullptr;
    const int Row = Set ? Set->ViewRowOfCursor() : -1;
    // There is nothing to select without a current record (Row -1, for example on an empty
    // dataset), with a row beyond the model, or with no columns.
    if (Row < 0 || Row >= FModel->rowCount() || FModel->columnCount() == 0)
        return;
    // Moving rows keeps the current column, or column 0 when no cell is current.
    const int Column = currentIndex().isValid() ? currentIndex().column() : 0;
    FSyncing = true;
    setCurrentIndex(FModel->index(Row, Column));
    scrollTo(currentIndex());
    FSyncing = false;
}

void TDataGrid::CurrentRowChanged(const QModelIndex& ACurrent) {
    if (FSyncing || !FLink->Active() || !ACurrent.isValid())
        return;
    TDataSet* Set = FLink->DataSet();
    // If the move fails, the second lambda puts the selection back on the cursor's row.
    Db::Guarded([&] { Set->MoveToViewRow(ACurrent.row()); }, [this] { SyncCurrentRow(); });
}

TDataSource* TDataGrid::DataSource() const {
    return FLink->DataSource();
}

void TDataGrid::SetDataSource(TDataSource* ASource) {
    FLink->SetDataSource(ASource);
}
