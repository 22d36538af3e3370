#include "DataTestTable.h"

#include <stdexcept>

TItemTable::TItemTable(const std::vector<TItemRow>& ARows) : Set(std::make_unique<TSqlDataSet>()) {
    Set->setObjectName(QStringLiteral("cdsItem"));
    Set->SetConnectionName(Connection.Name());
    Set->SetTableName(QStringLiteral("Item"));
    Set->CreateTable(Fields());
    for (const TItemRow& Row : ARows) {
        Set->Append();
        Set->FieldByName(QStringLiteral("Number"))->SetAsInteger(Row.Number);
        Set->FieldByName(QStringLiteral("Name"))->SetAsString(Row.Name);
        Set->FieldByName(QStringLiteral("Price"))->SetAsFloat(Row.Price);
        Set->FieldByName(QStringLiteral("Active"))->SetAsBoolean(Row.Active);
        Set->Post();
    }
    Set->First();
}

std::vector<TItemRow> TItemTable::DefaultRows() {
    return {{1, QStringLiteral("Apple"), 1.5, true},
            {2, QStringLiteral("banana"), 0.25, true},
            {3, QStringLiteral("Cherry"), 12.0, false},
            {4, QStringLiteral("apricot"), 3.75, true},
            {5, QStringLiteral("Date"), 7.0, false}};
}

QList<TFieldDef> TItemTable::Fields() {
    return {{QStringLiteral("Number"), ftInteger, 0, true},
            {QStringLiteral("Name"), ftString, 20, false},
            {QStringLiteral("Price"), ftFloat, 0, false},
            {QStringLiteral("Active"), ftBoolean, 0, false},
            {QStringLiteral("Born"), ftDateTime, 0, false}};
}

QSqlQuery TItemTable::Sql(const QString& AStatement) const {
    QSqlQuery Query(QSqlDatabase::database(Connection.Name()));
    if (!Query.exec(AStatement))
        throw std::runtime_error("SQL failed: " + AStatement.toStdString());
    return Query;
}

QVariant TItemTable::SqlValue(const QString& AStatement) const {
    QSqlQuery Query = Sql(AStatement);
    if (!Query.next())
        throw std::runtime_error("SQL gave no row: " + AStatement.toStdString());
    return Query.value(0);
}

QStringList TItemTable::StoredNames() const {
    QSqlQuery Query = Sql(QStringLiteral("SELECT Name FROM Item ORDER BY rowid"));
    QStringList Names;
    while (Query.next())
        Names << Query.value(0).toString();
    return Names;
}
