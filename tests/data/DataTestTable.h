#pragma once
// A small table for the data-layer tests: an in-memory SQLite database with
// one dataset over the table "Item" (Number, Name, Price, Active, Born),
// filled with the rows given.

#include "DataSource.h"
#include "SqlConnection.h"
#include "SqlDataSet.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <vector>

// Plain SQL on a connection, bypassing every dataset; throws on failure.
QSqlQuery RunSql(const TSqlConnection& AConnection, const QString& AStatement);
// The single value of a one-row, one-column query.
QVariant FirstSqlValue(const TSqlConnection& AConnection, const QString& AStatement);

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

class TDataModule;

// A table with a field of every type ("Sample": Id, Small, Large, Unsigned,
// Flag, Ratio, Amount, Exact DECIMAL(18,2), Day, Clock, Moment, Code
// VARCHAR(10), Notes, Picture BLOB, Tag BINARY(4)) in a data module named
// SampleData, so that lookups by owner path find it as SampleData.cdsSample.
// Row 1 holds a value in every field, row 2 only its Id (every other field
// null); further rows count on from Id 3 with Code "C<Id>".
class TSampleTable {
public:
    explicit TSampleTable(int ARowCount = 2);
    ~TSampleTable();

    static QList<TFieldDef> Fields();
    // Row 1's values, as written.
    static const QDate Day;
    static const QTime Clock;
    static const QDateTime Moment;
    static constexpr int PictureBytes = 1234;

    QSqlQuery Sql(const QString& AStatement) const;
    QVariant SqlValue(const QString& AStatement) const;

    TSqlConnection Connection;
    TDataModule* Module; // owns Set
    TSqlDataSet* Set;
};
