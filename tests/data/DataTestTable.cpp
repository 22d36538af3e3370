/*
 * Builds the in-memory tables behind the data tests and reads them back with plain SQL. Each table
 * object holds its own TSqlConnection member, creates its table through the dataset from the
 * static Fields list, then appends and posts the given rows one at a time. Each constructor ends
 * on First, so tests start on record 1. Sql and SqlValue run RunSql and FirstSqlValue on that same
 * connection, so tests can check what really reached SQLite rather than what the dataset holds.
 * TSampleTable gives its dataset a data module as owner and deletes the module itself.
 */
#include "DataTestTable.h"

#include "DataModule.h"

#include <stdexcept>

// The Qt database is looked up by the connection's name. A failed exec throws with the statement
// text, so a bad statement fails the test instead of returning an empty query.
QSqlQuery RunSql(const TSqlConnection& AConnection, const QString& AStatement) {
    QSqlQuery Query(QSqlDatabase::database(AConnection.Name()));
    if (!Query.exec(AStatement))
        throw std::runtime_error("SQL failed: " + AStatement.toStdString());
    return Query;
}

// Only the first column of the first row is read. A query with no rows throws rather than
// returning an invalid QVariant.
QVariant FirstSqlValue(const TSqlConnection& AConnection, const QString& AStatement) {
    QSqlQuery Query = RunSql(AConnection, AStatement);
    if (!Query.next())
        throw std::runtime_error("SQL gave no row: " + AStatement.toStdString());
    return Query.value(0);
}

// Connection is declared before Set, so it already exists when its name is passed here, and Set is
// destroyed before it. Born is never written, so it stays null in every row. An empty ARows gives
// an empty table.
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
    // Ends on the first record, so every test starts on record 1 with Bof set.
    Set->First();
}

// The Numbers 1 to 5 match the record numbers, which the navigation tests rely on. The mixed case
// in the names gives case-sensitive searches something to test.
std::vector<TItemRow> TItemTable::DefaultRows() {
    return {{1, QStringLiteral("Apple"), 1.5, true},
            {2, QStringLiteral("banana"), 0.25, true},
            {3, QStringLiteral("Cherry"), 12.0, false},
            {4, QStringLiteral("apricot"), 3.75, true},
            {5, QStringLiteral("Date"), 7.0, false}};
}

// The order of this list fixes each field's index. Only Number is required, and only Name has a
// size.
QList<TFieldDef> TItemTable::Fields() {
    return {{QStringLiteral("Number"), ftInteger, 0, true},
            {QStringLiteral("Name"), ftString, 20, false},
            {QStringLiteral("Price"), ftFloat, 0, false},
            {QStringLiteral("Active"), ftBoolean, 0, false},
            {QStringLiteral("Born"), ftDateTime, 0, false}};
}

QSqlQuery TItemTable::Sql(const QString& AStatement) const {
    return RunSql(Connection, AStatement);
}

QVariant TItemTable::SqlValue(const QString& AStatement) const {
    return FirstSqlValue(Connection, AStatement);
}

QStringList TItemTable::StoredNames() const {
    // In SQLite, ordering by rowid gives the order in which the rows were inserted.
    QSqlQuery Query = Sql(QStringLiteral("SELECT Name FROM Item ORDER BY rowid"));
    QStringList Names;
    while (Query.next())
        Names << Query.value(0).toString();
    return Names;
}

// Row 1's date, time and moment are kept as statics, so tests compare against exactly what was
// written.
const QDate TSampleTable::Day(2026, 9, 27);
const QTime TSampleTable::Clock(14, 30, 0);
const QDateTime TSampleTable::Moment(QDate(2026, 9, 27), QTime(14, 30, 0));

// Module is declared before Set, so it exists when the dataset is created with it as owner. Row 1
// fills every field with extreme values: a large negative 64-bit number, the largest unsigned
// 64-bit value and a 16-digit decimal given as text. Row 2 holds only its Id, and later rows also
// get Code "C<Id>".
TSampleTable::TSampleTable(int ARowCount) : Module(new TDataModule), Set(new TSqlDataSet(Module)) {
    Module->setObjectName(QStringLiteral("SampleData"));
    Set->setObjectName(QStringLiteral("cdsSample"));
    Set->SetConnectionName(Connection.Name());
    Set->SetTableName(QStringLiteral("Sample"));
    Set->CreateTable(Fields());
    // Looks each field up by name on every call.
    const auto Field = [this](const char* AName) { return Set->FieldByName(QString::fromLatin1(AName)); };
    for (int Id = 1; Id <= ARowCount; ++Id) {
        Set->Append();
        Field("Id")->SetAsInteger(Id);
        if (Id == 1) {
            Field("Small")->SetAsInteger(-12);
            Field("Large")->SetAsLargeInt(-9000000000LL);
            Field("Unsigned")->SetValue(QVariant::fromValue<qulonglong>(18446744073709551615ULL));
            Field("Flag")->SetAsBoolean(true);
            Field("Ratio")->SetAsFloat(0.25);
            Field("Amount")->SetAsFloat(19.99);
            Field("Exact")->SetAsString(QStringLiteral("12345678901234.56"));
            Field("Day")->SetValue(Day);
            Field("Clock")->SetValue(Clock);
            Field("Moment")->SetAsDateTime(Moment);
            Field("Code")->SetAsString(QStringLiteral("ABC"));
            Field("Notes")->SetAsString(QStringLiteral("first line\nsecond line"));
            // Picture holds PictureBytes copies of one byte, so tests can check its size.
            Field("Picture")->SetAsBytes(QByteArray(PictureBytes, '\x7f'));
            // Only two bytes are written into the four-byte Tag field. The tests expect the stored
            // value to come back padded to four bytes.
            Field("Tag")->SetAsBytes(QByteArray("\x01\x02", 2));
        } else if (Id > 2) {
            Field("Code")->SetAsString(QStringLiteral("C%1").arg(Id));
        }
        Set->Post();
    }
    Set->First();
}

// Deleting the module also deletes Set. This runs before the Connection member is destroyed, so
// the dataset closes first.
TSampleTable::~TSampleTable() {
    // The dataset closes before its connection goes.
    delete Module;
}

// Exact is given 2 and 18, which come back as Size and Precision: a scale of 2 within 18 digits.
QList<TFieldDef> TSampleTable::Fields() {
    return {{QStringLiteral("Id"), ftInteger, 0, true},
            {QStringLiteral("Small"), ftSmallint},
            {QStringLiteral("Large"), ftLargeint},
            {QStringLiteral("Unsigned"), ftLargeUInt},
            {QStringLiteral("Flag"), ftBoolean},
            {QStringLiteral("Ratio"), ftFloat},
            {QStringLiteral("Amount"), ftCurrency},
            {QStringLiteral("Exact"), ftFMTBcd, 2, false, 18},
            {QStringLiteral("Day"), ftDate},
            {QStringLiteral("Clock"), ftTime},
            {QStringLiteral("Moment"), ftDateTime},
            {QStringLiteral("Code"), ftString, 10},
            {QStringLiteral("Notes"), ftMemo},
            {QStringLiteral("Picture"), ftBlob},
            {QStringLiteral("Tag"), ftBytes, 4}};
}

QSqlQuery TSampleTable::Sql(const QString& AStatement) const {
    return RunSql(Connection, AStatement);
}

QVariant TSampleTable::SqlValue(const QString& AStatement) const {
    return FirstSqlValue(Connection, AStatement);
}
