// The stock data module: its components, the tables' fields and sample
// rows, and new articles.

#include "DemoData.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace {

// Lists the field names in the order of the set's field list.
QStringList FieldNames(const TDataSet& ASet) {
    QStringList Names;
    for (const TField* F : ASet.FieldList())
        Names << F->FieldName();
    return Names;
}

// Reads one field of every row as text, then restores the bookmark so the caller's cursor stays
// where it was, as the later RecNo check shows.
QStringList ColumnOf(TDataSet& ASet, const QString& AField) {
    QStringList Values;
    const TBookmark Mark = ASet.GetBookmark();
    for (ASet.First(); !ASet.Eof(); ASet.Next())
        Values << ASet.FieldByName(AField)->AsString();
    ASet.GotoBookmark(Mark);
    return Values;
}

} // namespace

// findChildren also collects grandchildren, so any extra object anywhere below the module breaks
// the exact list, and the list also fixes the order of the four.
TEST(StockData, OwnsItsFourComponentsInOrderAndNothingElse) {
    TStockData Data;
    EXPECT_EQ(Data.objectName(), QStringLiteral("StockData"));
    EXPECT_STREQ(Data.metaObject()->className(), "TStockData");
    EXPECT_TRUE(TDataModule::DataModules().contains(&Data));
    QStringList Tree;
    for (QObject* Child : Data.findChildren<QObject*>())
        Tree << Child->objectName() + u':' + QString::fromLatin1(Child->metaObject()->className());
    EXPECT_EQ(Tree, (QStringList{"cdsArticle:TSqlDataSet", "dsArticle:TDataSource", "cdsMovement:TSqlDataSet",
                                 "dsMovement:TDataSource"}));
    // Each data source is wired to its own data set, not to the other one.
    EXPECT_EQ(Data.dsArticle->DataSet(), Data.cdsArticle);
    EXPECT_EQ(Data.dsMovement->DataSet(), Data.cdsMovement);
}

TEST(StockData, StartsWithTheSampleArticlesOnTheFirst) {
    TStockData Data;
    TDataSet& A = *Data.cdsArticle;
    EXPECT_EQ(FieldNames(A), (QStringList{"Number", "Description", "Group", "Price", "Stock", "Minimum",
                                          "Blocked", "Supplier", "Changed"}));
    // Types and Sizes run parallel to the nine field names, and the size is 0 for every non-string
    // field.
    const TFieldType Types[] = {ftInteger, ftString,  ftString, ftFloat,   ftInteger,
                                ftInteger, ftBoolean, ftString, ftDateTime};
    const int Sizes[] = {0, 60, 20, 0, 0, 0, 0, 40, 0};
    for (int I = 0; I < 9; ++I) {
        EXPECT_EQ(A.Fields(I)->DataType(), Types[I]) << I;
        EXPECT_EQ(A.Fields(I)->Size(), Sizes[I]) << I;
    }
    // Opening leaves the cursor on the first of the 20 rows, 1001, and the rows come in ascending
    // Number order.
    ASSERT_EQ(A.RecordCount(), 20);
    EXPECT_EQ(A.RecNo(), 1);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Number"))->AsInteger(), 1001);
    EXPECT_EQ(
        ColumnOf(A, QStringLiteral("Number")).join(u' '),
        QStringLiteral("1001 1002 1010 1011 1012 1200 1201 1300 1301 1302 1400 1401 1402 1500 1501 1600 "
                       "1601 1700 1701 1800"));
    EXPECT_EQ(A.RecNo(), 1);

    // The expected texts are what AsString gives: 124 without decimals, False or True for Blocked,
    // and an empty string for the supplier of 1800.
    const struct {
        int Number;
        const char* Description;
        const char* Group;
        const char* Price;
        const char* Stock;
        const char* Minimum;
        const char* Blocked;
        const char* Supplier;
    } Samples[] = {
        {1002, "Weighing pan, stainless steel 400x400", "Accessory", "124", "7", "10", "False",
         "Sommer Metalwork"},
        {1010, "Load cell 6 kg", "Part", "212.75", "15", "5", "False", "Sensorik Nord"},
        {1301, "Label roll 60x40, 1000 pcs", "Supply", "18.9", "240", "50", "False", "Printware Ltd"},
        {1501, "Power supply 12V 5A (discontinued)", "Part", "41.8", "5", "0", "True", "Vogel Electric"},
        {1800, "Legacy device QV-1 (blocked)", "Device", "0", "2", "0", "True", ""},
    };
    const QDateTime Now = QDateTime::currentDateTime();
    for (const auto& S : Samples) {
        // Locate moves the cursor, so each sample row is read right after it is found.
        ASSERT_TRUE(A.Locate(QStringLiteral("Number"), S.Number)) << S.Number;
        const QStringList Row{A.FieldByName(QStringLiteral("Description"))->AsString(),
                              A.FieldByName(QStringLiteral("Group"))->AsString(),
                              A.FieldByName(QStringLiteral("Price"))->AsString(),
                              A.FieldByName(QStringLiteral("Stock"))->AsString(),
                              A.FieldByName(QStringLiteral("Minimum"))->AsString(),
                              A.FieldByName(QStringLiteral("Blocked"))->AsString(),
                              A.FieldByName(QStringLiteral("Supplier"))->AsString()};
        EXPECT_EQ(Row,
                  (QStringList{S.Description, S.Group, S.Price, S.Stock, S.Minimum, S.Blocked, S.Supplier}));
        const QDateTime Changed = A.FieldByName(QStringLiteral("Changed"))->AsDateTime();
        EXPECT_LE(Changed, Now);
        // Each Changed lies at most 400 hours, plus a minute, before Now.
        EXPECT_GT(Changed, Now.addSecs(-400LL * 3600 - 60));
        // Each Changed is also a whole number of hours before Now, within a minute either way. For
        // example, 18003 seconds leaves 3 and passes the first test, while 17990 leaves 3590 and
        // passes the second.
        EXPECT_EQ(Changed.secsTo(Now) % 3600 < 60 || Changed.secsTo(Now) % 3600 > 3540, true);
    }
}

TEST(StockData, StartsWithTheSampleMovementsOnTheFirst) {
    TStockData Data;
    TDataSet& M = *Data.cdsMovement;
    EXPECT_EQ(FieldNames(M), (QStringList{"Article", "Kind", "Quantity", "Who", "When"}));
    EXPECT_EQ(M.FieldByName(QStringLiteral("Kind"))->Size(), 12);
    EXPECT_EQ(M.FieldByName(QStringLiteral("Who"))->Size(), 20);
    EXPECT_EQ(M.FieldByName(QStringLiteral("When"))->DataType(), ftDateTime);
    // There are ten movements with the cursor on the first; Article, Quantity, Who and Kind are
    // then checked column by column in row order.
    ASSERT_EQ(M.RecordCount(), 10);
    EXPECT_EQ(M.RecNo(), 1);
    EXPECT_EQ(ColumnOf(M, QStringLiteral("Article")).join(u' '),
              QStringLiteral("1001 1001 1002 1002 1010 1010 1011 1402 1402 1301"));
    // In these rows every receipt has a positive quantity and every issue a negative one.
    EXPECT_EQ(ColumnOf(M, QStringLiteral("Quantity")).join(u' '),
              QStringLiteral("50 -8 20 -13 20 -5 -12 2 -1 500"));
    EXPECT_EQ(
        ColumnOf(M, QStringLiteral("Who")).join(u','),
        QStringLiteral("Sommer,Counter 1,Sommer,Counter 1,Nord,Assembly,Assembly,Sued,Test bench,Printware"));
    EXPECT_EQ(ColumnOf(M, QStringLiteral("Kind")).join(u','),
              QStringLiteral("Receipt,Issue,Receipt,Issue,Receipt,Issue,Issue,Receipt,Issue,Receipt"));
    // Each entry is the number of days before today of that row's When. A row created 34 days back
    // reads daysTo 34, or 35 if the date turned between creation and the check.
    const int DaysBack[] = {34, 12, 30, 5, 21, 3, 2, 60, 9, 18};
    const QDate Today = QDate::currentDate();
    int I = 0;
    for (M.First(); !M.Eof(); M.Next(), ++I) {
        const QDate When = M.FieldByName(QStringLiteral("When"))->AsDateTime().date();
        EXPECT_LE(When.daysTo(Today) - DaysBack[I], 1) << I; // midnight may pass during the test
        EXPECT_GE(When.daysTo(Today) - DaysBack[I], 0) << I;
    }
}

TEST(StockData, NewArticleNumbersOnFromTheHighest) {
    TStockData Data;
    TDataSet& A = *Data.cdsArticle;
    // Starting on row 5 means that any walk over the rows the data source reports would show up as
    // record numbers below 20 in SeenRecords.
    A.SetRecNo(5);
    QList<int> SeenRecords; // where the cursor stood at each data change
    Data.dsArticle->SetOnDataChange([&](QObject*, TField*) { SeenRecords << A.RecNo(); });
    // The new row is posted and appended as row 21 with the cursor on it. It is numbered one above
    // the highest, 1800 + 1 = 1801, and gets the defaults checked below.
    Data.NewArticle();
    EXPECT_EQ(A.State(), dsBrowse);
    EXPECT_EQ(A.RecordCount(), 21);
    EXPECT_EQ(A.RecNo(), 21);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Number"))->AsInteger(), 1801);
    EXPECT_EQ(A.FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("New article"));
    EXPECT_EQ(A.FieldByName(QStringLiteral("Group"))->AsString(), QStringLiteral("Accessory"));
    EXPECT_EQ(A.FieldByName(QStringLiteral("Price"))->AsFloat(), 0.0);
    EXPECT_FALSE(A.FieldByName(QStringLiteral("Blocked"))->AsBoolean());
    EXPECT_TRUE(A.FieldByName(QStringLiteral("Supplier"))->IsNull());
    EXPECT_LE(A.FieldByName(QStringLiteral("Changed"))->AsDateTime().secsTo(QDateTime::currentDateTime()),
              60);
    // The walk through the rows for the highest number is not seen.
    ASSERT_FALSE(SeenRecords.isEmpty());
    for (const int RecNo : SeenRecords)
        EXPECT_GE(RecNo, 20);
    // The number comes from the current highest, now 1801, so the second new article is 1802.
    Data.NewArticle();
    EXPECT_EQ(A.FieldByName(QStringLiteral("Number"))->AsInteger(), 1802);
}

// First is on the heap so that it can be destroyed halfway through the test.
TEST(StockData, EachModuleHasADatabaseOfItsOwn) {
    auto First = std::make_unique<TStockData>();
    TStockData Second;
    // An article added to First leaves Second at 20 rows.
    First->NewArticle();
    EXPECT_EQ(First->cdsArticle->RecordCount(), 21);
    EXPECT_EQ(Second.cdsArticle->RecordCount(), 20);
    const QString Connection = First->cdsArticle->ConnectionName();
    // Destroying the module removes its connection from the QSqlDatabase registry, and Second
    // keeps working afterwards.
    First.reset();
    EXPECT_FALSE(QSqlDatabase::contains(Connection));
    EXPECT_EQ(Second.cdsArticle->RecordCount(), 20);
}
