// Stock Manager's article grid as an item view: its first rows read, an
// article found and clicked (the record follows), and a price edited
// through the grid and read back from the dataset.

#include "DataGrid.h"
#include "DemoTestForm.h"

namespace {

// Shows the demo form active before each test so clicks and edits reach the grid. CurrentNumber
// reads the Number field of the record cdsArticle is on.
class DemoItems : public DemoFormTest {
protected:
    void SetUp() override {
        DemoFormTest::SetUp();
        ShowActive();
    }
    int CurrentNumber() const { return Data.cdsArticle->FieldByName(QStringLiteral("Number"))->AsInteger(); }
};

// Row 0 is the dataset's current record, the article numbered 1001 as the last test also expects.
// Its column 1 has an on-screen rectangle because the row is visible.
TEST_F(DemoItems, TheGridReadsLikeAnyView) {
    const TAgentAnswer A = Get(QStringLiteral("/items?name=grdArticles&limit=2&columns=0,1,3"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["class"], "TDataGrid");
    EXPECT_EQ(A.Data()["total"], Data.cdsArticle->RecordCount());
    EXPECT_EQ(A.Data()["headers"][1], "Description");
    const TJson& First = A.Data()["rows"][0];
    EXPECT_EQ(First["cells"][0], "1001");
    EXPECT_EQ(First["current"], true); // the record the dataset is on
    EXPECT_TRUE(First["bounds"][1].is_object());
}

// The match's path names the grid row, and the record is asserted not to be on 1402 before the
// click. The dataset moves only as events are served, so the test waits for it. The edit's
// reported value must equal the cell text read back at offset Row, which treats the flat grid's
// path as its row number.
TEST_F(DemoItems, AClickOnAnArticleMovesTheRecordAndAnEditPostsThePrice) {
    const TAgentAnswer Found = Get(QStringLiteral("/items/find?name=grdArticles&text=1402&column=0&match=exact"));
    ASSERT_EQ(Found.Status, 200) << qPrintable(Found.Text);
    ASSERT_EQ(Found.Data()["count"], 1);
    const QString Row = QString::fromStdString(Found.Data()["matches"][0]["path"].get<std::string>());
    ASSERT_NE(CurrentNumber(), 1402);

    const TAgentAnswer Click = Post(QStringLiteral("/item?name=grdArticles&column=1&op=click&row=") + Row);
    ASSERT_EQ(Click.Status, 200) << qPrintable(Click.Text);
    EXPECT_TRUE(TestSupport::ServeUntil([this] { return CurrentNumber() == 1402; })) << CurrentNumber();

    const TAgentAnswer Edit = Post(QStringLiteral("/item?name=grdArticles&column=3&op=edit&value=412.5&row=") + Row);
    ASSERT_EQ(Edit.Status, 200) << qPrintable(Edit.Text);
    const TAgentAnswer Read = Call(rmPost, QStringLiteral("/dataset?name=cdsArticle&op=locate"),
                                   QStringLiteral(R"({"Number":1402})"));
    ASSERT_EQ(Read.Status, 200) << qPrintable(Read.Text);
    EXPECT_EQ(Read.Record()["Price"], 412.5);
    EXPECT_EQ(Edit.Data()["value"], Get(QStringLiteral("/items?name=grdArticles&columns=3&limit=1&offset=") + Row)
                                        .Data()["rows"][0]["cells"][0]);
}

// A price the field refuses gives 409. The dataset is back in browse state rather than left
// editing, and it stays on record 1001.
TEST_F(DemoItems, APriceTheFieldRefusesLeavesTheRecordAsItWas) {
    const TAgentAnswer Edit = Post(QStringLiteral("/item?name=grdArticles&column=3&op=edit&value=cheap&row=0"));
    EXPECT_EQ(Edit.Status, 409) << qPrintable(Edit.Text);
    EXPECT_EQ(Data.cdsArticle->State(), dsBrowse);
    EXPECT_EQ(Data.cdsArticle->FieldByName(QStringLiteral("Number"))->AsInteger(), 1001);
}

} // namespace
