// /dataset on Stock Manager's data module, through the agent on its main
// form: lookups, locating, inserting and editing articles, and a read while
// the article grid shows the table.

#include "DataGrid.h"
#include "DemoTestForm.h"

namespace {

// Dataset passes the whole query, so each test names the dataset itself. Op always posts to
// cdsArticle with op= followed by the operation and its parameters, and the body is the JSON of
// field values. Article reads a field of the article dataset's current record for the checks.
class StockDataset : public DemoFormTest {
protected:
    TAgentAnswer Dataset(const QString& AQuery) { return Get(QStringLiteral("/dataset?") + AQuery); }
    TAgentAnswer Op(const QString& AQuery, const QString& ABody = QString()) {
        return Call(rmPost, QStringLiteral("/dataset?name=cdsArticle&op=") + AQuery, ABody);
    }
    TField* Article(const char* AField) const {
        return Data.cdsArticle->FieldByName(QString::fromLatin1(AField));
    }
};

} // namespace

// The bare name, the module-qualified name and a mixed-case form of that name all reach the same
// dataset. Each answer reports the component's own name, all 20 articles and the nine fields in
// their order. The grid is a control, not a dataset, so its name gives 404.
TEST_F(StockDataset, ArticlesByNameAndByDataModulePath) {
    for (const char* Name : {"cdsArticle", "StockData.cdsArticle", "stockdata.CDSARTICLE"}) {
        const TAgentAnswer A = Dataset(QStringLiteral("name=") + QString::fromLatin1(Name));
        ASSERT_EQ(A.Status, 200) << Name;
        EXPECT_EQ(A.Data()["name"], "cdsArticle");
        EXPECT_EQ(A.Data()["recordCount"], 20);
        EXPECT_EQ(A.Data()["count"], 20);
        EXPECT_EQ(
            A.Data()["fields"],
            TJson::parse(R"(["Number","Description","Group","Price","Stock","Minimum","Blocked","Supplier",
                                   "Changed"])"));
        EXPECT_EQ(A.Data()["rows"][4]["Description"], "Load cell 150 kg");
        EXPECT_EQ(A.Data()["rows"][14]["Blocked"], true);
    }
    const TAgentAnswer Grid = Dataset(QStringLiteral("name=grdArticles"));
    EXPECT_EQ(Grid.Status, 404);
    EXPECT_EQ(Grid.Error(), "No such dataset: grdArticles");
}

// locate moves the cursor to the matching article and answers found, its record and row 5. The
// two-field search matches even though the supplier's case differs, so matching ignores case by
// default. With case=true the same search fails, and the record still shows 1302: a failed locate
// leaves the cursor where it was.
TEST_F(StockDataset, LocateAnArticleByNumber) {
    const TAgentAnswer A = Op(QStringLiteral("locate"), QStringLiteral(R"({"Number":1012})"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["found"], true);
    EXPECT_EQ(A.Record()["Description"], "Load cell 150 kg");
    EXPECT_EQ(A.Record()["Price"], 415.9);
    EXPECT_EQ(A.Data()["row"], 5);
    const TAgentAnswer Both =
        Op(QStringLiteral("locate"), QStringLiteral(R"({"Supplier":"printware ltd","Stock":96})"));
    EXPECT_EQ(Both.Data()["found"], true);
    EXPECT_EQ(Both.Record()["Number"], 1302);
    const TAgentAnswer Cased =
        Op(QStringLiteral("locate&case=true"), QStringLiteral(R"({"Supplier":"printware ltd","Stock":96})"));
    EXPECT_EQ(Cased.Data()["found"], false);
    EXPECT_EQ(Cased.Record()["Number"], 1302);
}

// insert adds the record with the given values and posts it: 21 records, the cursor on row 21,
// state back to dsBrowse. An unknown field name gives 409 naming the field. The dataset is back in
// dsBrowse with still 21 records, so the failed insert is cancelled, not left open.
TEST_F(StockDataset, InsertAnArticleAndRefuseAnUnknownField) {
    const TAgentAnswer A =
        Op(QStringLiteral("insert"), QStringLiteral(R"({"Number":2000,"Description":"x"})"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Record()["Number"], 2000);
    EXPECT_EQ(A.Record()["Description"], "x");
    EXPECT_EQ(A.Data()["recordCount"], 21);
    EXPECT_EQ(A.Data()["row"], 21);
    EXPECT_EQ(A.Data()["state"], "dsBrowse");

    const TAgentAnswer Bad =
        Op(QStringLiteral("insert"), QStringLiteral(R"({"Number":2001,"NoSuchField":1})"));
    EXPECT_EQ(Bad.Status, 409);
    EXPECT_EQ(Bad.Error(), "Dataset insert: Unknown field: NoSuchField");
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);
    EXPECT_EQ(Data.cdsArticle->RecordCount(), 21);
}

// goto row 3 first so the edit lands on a known article, number 1010. A value sent without
// milliseconds comes back with .000. Text that is not ISO 8601 gives 409, the edit is cancelled,
// and the field keeps the value the first edit posted.
TEST_F(StockDataset, EditTheChangedTime) {
    Op(QStringLiteral("goto&row=3"));
    const TAgentAnswer A = Op(QStringLiteral("edit"), QStringLiteral(R"({"Changed":"2026-09-27T14:30:00"})"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Record()["Changed"], "2026-09-27T14:30:00.000");
    EXPECT_EQ(A.Record()["Number"], 1010);
    const TAgentAnswer Bad = Op(QStringLiteral("edit"), QStringLiteral(R"({"Changed":"yesterday"})"));
    EXPECT_EQ(Bad.Status, 409);
    EXPECT_EQ(Bad.Error(),
              "Dataset edit: Field Changed expects a date or time in ISO 8601 form, not yesterday");
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);
    EXPECT_EQ(Article("Changed")->AsDateTime(), QDateTime(QDate(2026, 9, 27), QTime(14, 30)));
}

// edit without a body only puts the dataset into dsEdit and leaves it there. Full reads are
// refused until post ends the edit.
TEST_F(StockDataset, AnEditWithoutBodyHoldsUntilPosted) {
    ASSERT_EQ(Op(QStringLiteral("edit")).Status, 200);
    const TAgentAnswer Read = Dataset(QStringLiteral("name=cdsArticle"));
    EXPECT_EQ(Read.Status, 409);
    EXPECT_NE(Read.Error().find("is being edited (dsEdit)"), std::string::npos);
    EXPECT_EQ(Op(QStringLiteral("post")).Status, 200);
    EXPECT_EQ(Dataset(QStringLiteral("name=cdsArticle")).Status, 200);
}

// Record 8 is grid row 7. skip=3 with max=2 returns articles 1011 and 1012. Afterwards the grid
// row, RecNo and the current article's number 1300 are all unchanged.
TEST_F(StockDataset, AReadLeavesTheArticleGridOnItsRow) {
    Data.cdsArticle->SetRecNo(8);
    TDataGrid* Grid = Form->grdArticles;
    ASSERT_EQ(Grid->currentIndex().row(), 7);
    const TAgentAnswer A = Dataset(QStringLiteral("name=cdsArticle&skip=3&max=2"));
    ASSERT_EQ(A.Status, 200);
    EXPECT_EQ(Column(A.Data()["rows"], "Number"), (std::vector<TJson>{1011, 1012}));
    EXPECT_EQ(A.Data()["truncated"], true);
    EXPECT_EQ(Grid->currentIndex().row(), 7);
    EXPECT_EQ(Data.cdsArticle->RecNo(), 8);
    EXPECT_EQ(Article("Number")->AsInteger(), 1300);
}
