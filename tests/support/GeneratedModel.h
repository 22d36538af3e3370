#pragma once
// A table model whose rows are made up when asked for, so that a view of
// 100,000 rows costs nothing to fill: Number (10000 + row), Description
// ("Article " + row) and Price (row / 4). With a batch it loads lazily:
// that many rows at first and on each fetchMore.

#include <QAbstractTableModel>

class TGeneratedModel : public QAbstractTableModel {
public:
    explicit TGeneratedModel(int ARows, int ABatch = 0, QObject* AParent = nullptr)
        : QAbstractTableModel(AParent), FRows(ARows), FBatch(ABatch), FLoaded(ABatch > 0 ? ABatch : ARows) {}

    int rowCount(const QModelIndex& AParent = {}) const override { return AParent.isValid() ? 0 : FLoaded; }
    int columnCount(const QModelIndex& AParent = {}) const override { return AParent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override {
        if (!AIndex.isValid() ||
            (ARole != Qt::DisplayRole && ARole != Qt::EditRole && ARole != Qt::ToolTipRole))
            return {};
        const int Row = AIndex.row();
        if (ARole == Qt::ToolTipRole)
            return QStringLiteral("Row %1").arg(Row);
        switch (AIndex.column()) {
        case 0:
            return 10000 + Row;
        case 1:
            return QStringLiteral("Article %1").arg(Row);
        default:
            return Row / 4.0;
        }
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override {
        static const char* const Titles[] = {"Number", "Description", "Price"};
        if (ARole != Qt::DisplayRole || AOrientation != Qt::Horizontal || ASection < 0 || ASection > 2)
            return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
        return QString::fromLatin1(Titles[ASection]);
    }
    bool canFetchMore(const QModelIndex& AParent) const override {
        return !AParent.isValid() && FLoaded < FRows;
    }
    void fetchMore(const QModelIndex& AParent) override {
        if (!canFetchMore(AParent))
            return;
        const int More = std::min(FBatch, FRows - FLoaded);
        beginInsertRows(QModelIndex(), FLoaded, FLoaded + More - 1);
        FLoaded += More;
        endInsertRows();
    }

private:
    int FRows;
    int FBatch;
    int FLoaded;
};
