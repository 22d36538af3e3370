#pragma once
// TSqlDataSet: a dataset over one table of a Qt SQL connection. Opening
// reads the field types from the table definition and every row (ordered
// by rowid) into memory; posts and deletes are written through with
// prepared statements. Made for SQLite.

#include "DataSet.h"

#include <QSqlQuery>

#include <memory>

class TSqlDataSet : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionName READ ConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)

public:
    explicit TSqlDataSet(QObject* AParent = nullptr);
    ~TSqlDataSet() override;

    QString ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& AValue);
    QString TableName() const { return FTableName; }
    void SetTableName(const QString& AValue);

    // Creates the table afresh (an existing one of that name is dropped)
    // with one column per definition, then opens the dataset on it.
    void CreateTable(const QList<TFieldDef>& ADefs);

protected:
    QList<TFieldDef> StoredFieldDefs() override;
    QList<TStoredRow> LoadRows() override;
    QVariant InsertRow(const QVector<QVariant>& AValues) override;
    void UpdateRow(const QVariant& AKey, const QVector<QVariant>& AValues) override;
    void DeleteRow(const QVariant& AKey) override;
    void ReleaseStorage() override;

private:
    void CheckInactive(const char* AWhat) const;
    QSqlDatabase Database() const;
    void Exec(QSqlQuery& AQuery, const QString& AWhat) const;
    QSqlQuery& Prepared(std::unique_ptr<QSqlQuery>& ASlot, const QString& ASql);
    void BindValues(QSqlQuery& AQuery, const QVector<QVariant>& AValues) const;

    QString FConnectionName;
    QString FTableName;
    QList<TFieldDef> FDefs; // the stored fields while open
    std::unique_ptr<QSqlQuery> FInsert;
    std::unique_ptr<QSqlQuery> FUpdate;
    std::unique_ptr<QSqlQuery> FDelete;
};
