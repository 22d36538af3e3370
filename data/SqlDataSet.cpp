/*
 * Keeps a dataset's records in one SQLite table of a named connection, using each row's rowid as
 * the record key. StoredFieldDefs reads the column list into FDefs. That order then shapes the
 * SELECT in LoadRows and the parameters of every insert, update and delete. The three row
 * statements are prepared on first use and kept until ReleaseStorage drops them along with FDefs,
 * so the next open builds them again.
 */
#include "SqlDataSet.h"

#include "SqlStorage.h"

#include <QSqlError>
#include <QStringList>

using Db::QuoteIdentifier;

TSqlDataSet::TSqlDataSet(QObject* AParent) : TDataSet(AParent) {}

TSqlDataSet::~TSqlDataSet() {
    Close();
}

// The connection and table can change only while the dataset is closed, because FDefs and the
// prepared statements belong to the open table.
void TSqlDataSet::CheckInactive(const char* AWhat) const {
    if (Active())
        throw EDatabaseError(QStringLiteral("%1 of %2 cannot change while it is open.")
                                 .arg(QString::fromLatin1(AWhat), objectName()));
}

void TSqlDataSet::SetConnectionName(const QString& AValue) {
    CheckInactive("The connection");
    FConnectionName = AValue;
}

void TSqlDataSet::SetTableName(const QString& AValue) {
    CheckInactive("The table");
    FTableName = AValue;
}

QSqlDatabase TSqlDataSet::Database() const {
    if (!QSqlDatabase::contains(FConnectionName))
        throw EDatabaseError(
            QStringLiteral("%1 has no connection named '%2'.").arg(objectName(), FConnectionName));
    // Passing false finds the connection without opening it, so a closed connection is reported
    // here instead of being reopened.
    QSqlDatabase Db = QSqlDatabase::database(FConnectionName, false);
    if (!Db.isOpen())
        throw EDatabaseError(
            QStringLiteral("The connection '%1' of %2 is not open.").arg(FConnectionName, objectName()));
    return Db;
}

void TSqlDataSet::Exec(QSqlQuery& AQuery, const QString& AWhat) const {
    if (!AQuery.exec())
        throw EDatabaseError(
            QStringLiteral("%1 of %2 failed: %3").arg(AWhat, objectName(), AQuery.lastError().text()));
}

// Any existing table of this name is dropped with its rows before the new one is made. Afterwards
// the dataset opens on the new table.
void TSqlDataSet::CreateTable(const QList<TFieldDef>& ADefs) {
    Close();
    if (FTableName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 has no table name.").arg(objectName()));
    if (ADefs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 needs at least one field.").arg(objectName()));
    QStringList Columns;
    for (const TFieldDef& Def : ADefs) {
        // Each column is its quoted name followed by the type DeclaredType gives for the
        // definition; Required adds NOT NULL.
        QString Column = QuoteIdentifier(Def.Name) + u' ' + Db::DeclaredType(Def);
        if (Def.Required)
            Column += QStringLiteral(" NOT NULL");
        Columns << Column;
    }
    QSqlDatabase Db = Database();
    QSqlQuery Drop(Db);
    Drop.prepare(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuoteIdentifier(FTableName)));
    Exec(Drop, QStringLiteral("Dropping the old table"));
    QSqlQuery Create(Db);
    Create.prepare(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(FTableName), Columns.join(u", ")));
    Exec(Create, QStringLiteral("Creating the table"));
    Open();
}

QList<TFieldDef> TSqlDataSet::StoredFieldDefs() {
    if (FTableName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 has no table name.").arg(objectName()));
    QSqlQuery Info(Database());
    Info.prepare(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?)"));
    Info.addBindValue(FTableName);
    Exec(Info, QStringLiteral("Reading the table definition"));
    FDefs.clear();
    while (Info.next()) {
        TFieldDef Def;
        Def.Name = Info.value(0).toString();
        Db::ParseDeclaredType(Info.value(1).toString(), Def);
        Def.Required = Info.value(2).toInt() != 0;
        FDefs.append(Def);
    }
    // A table that does not exist gives no rows, and that is how its absence shows.
    if (FDefs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: table '%2' does not exist.").arg(objectName(), FTableName));
    return FDefs;
}

QList<TDataSet::TStoredRow> TSqlDataSet::LoadRows() {
    QStringList Columns;
    for (const TFieldDef& Def : FDefs)
        Columns << QuoteIdentifier(Def.Name);
    QSqlQuery Select(Database());
    // Forward-only suits the single pass below.
    Select.setForwardOnly(true);
    Select.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                       .arg(Columns.join(u", "), QuoteIdentifier(FTableName)));
    Exec(Select, QStringLiteral("Reading the rows"));
    QList<TStoredRow> Rows;
    while (Select.next()) {
        TStoredRow Row;
        Row.Key = Select.value(0);
        Row.Values.reserve(FDefs.size());
        for (int I = 0; I < FDefs.size(); ++I)
            Row.Values.append(Db::FromStoredValue(FDefs[I], Select.value(I + 1)));
        Rows.append(std::move(Row));
    }
    return Rows;
}

// Each slot is prepared once and then reused. If preparing throws, the slot stays empty and the
// next call tries again.
QSqlQuery& TSqlDataSet::Prepared(std::unique_ptr<QSqlQuery>& ASlot, const QString& ASql) {
    if (!ASlot) {
        auto Query = std::make_unique<QSqlQuery>(Database());
        if (!Query->prepare(ASql))
            throw EDatabaseError(QStringLiteral("Preparing a statement of %1 failed: %2")
                                     .arg(objectName(), Query->lastError().text()));
        ASlot = std::move(Query);
    }
    return *ASlot;
}

void TSqlDataSet::BindValues(QSqlQuery& AQuery, const QVector<QVariant>& AValues) const {
    // Values bind by position in FDefs order. AValues.value gives an invalid QVariant for any
    // position the vector lacks.
    for (int I = 0; I < FDefs.size(); ++I)
        AQuery.bindValue(I, Db::ToStoredValue(FDefs[I].DataType, AValues.value(I)));
}

QVariant TSqlDataSet::InsertRow(const QVector<QVariant>& AValues) {
    QStringList Columns, Marks;
    for (const TFieldDef& Def : FDefs) {
        Columns << QuoteIdentifier(Def.Name);
        Marks << QStringLiteral("?");
    }
    QSqlQuery& Query =
        Prepared(FInsert, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(QuoteIdentifier(FTableName), Columns.join(u", "), Marks.join(u", ")));
    BindValues(Query, AValues);
    Exec(Query, QStringLiteral("Inserting a row"));
    // The new rowid becomes the record's key, and finish ends the statement so the cached query
    // can run again.
    const QVariant Key = Query.lastInsertId();
    Query.finish();
    return Key;
}

void TSqlDataSet::UpdateRow(const QVariant& AKey, const QVector<QVariant>& AValues) {
    QStringList Sets;
    for (const TFieldDef& Def : FDefs)
        Sets << QuoteIdentifier(Def.Name) + QStringLiteral(" = ?");
    QSqlQuery& Query = Prepared(FUpdate, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                             .arg(QuoteIdentifier(FTableName), Sets.join(u", ")));
    BindValues(Query, AValues);
    // The key fills the last placeholder, which comes after one placeholder per column.
    Query.bindValue(static_cast<int>(FDefs.size()), AKey);
    Exec(Query, QStringLiteral("Updating a row"));
    const int Affected = Query.numRowsAffected();
    Query.finish();
    // No row, or more than one, matched the rowid, so the change is refused.
    if (Affected != 1)
        throw EDatabaseError(
            QStringLiteral("%1: the record was changed or deleted by another user.").arg(objectName()));
}

void TSqlDataSet::DeleteRow(const QVariant& AKey) {
    QSqlQuery& Query =
        Prepared(FDelete, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteIdentifier(FTableName)));
    Query.bindValue(0, AKey);
    Exec(Query, QStringLiteral("Deleting a row"));
    const int Affected = Query.numRowsAffected();
    Query.finish();
    if (Affected != 1)
        throw EDatabaseError(
            QStringLiteral("%1: the record was changed or deleted by another user.").arg(objectName()));
}

// The statements must go because their SQL names the table and columns of the last open.
void TSqlDataSet::ReleaseStorage() {
    FInsert.reset();
    FUpdate.reset();
    FDelete.reset();
    FDefs.clear();
}
