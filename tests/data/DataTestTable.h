#pragma once
// A small table for the data-layer tests: an in-memory SQLite database with
// one dataset over the table "Item" (Number, Name, Price, Active, Born),
// filled with the rows given.

#include "DataSource.h"
#include "SqlConnection.h"
#include "SqlDataSet.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <vector>

struct TItemRow {
    int Number;
    QString Name;
    double Price;
    bool Active;
};

class TItemTable {
public:
    explicit TItemTable(const std::vector<TItemRow>& ARows = DefaultRows());

    static std::vector<TItemRow> DefaultRows();
    static QList<TFieldDef> Fields();

    // Plain SQL on the same database, bypassing the dataset.
    QSqlQuery Sql(const QString& AStatement) const;
    // The single value of a one-row, one-column query.
    QVariant SqlValue(const QString& AStatement) const;
    // The names in rowid order, read with plain SQL.
    QStringList StoredNames() const;
    // The Number of the dataset's current record.
    int Current() const { return Set->FieldByName(QStringLiteral("Number"))->AsInteger(); }

    TSqlConnection Connection;
    std::unique_ptr<TSqlDataSet> Set;
};
