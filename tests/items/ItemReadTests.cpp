// Reading the rows of item views: pages, columns, roles, bounds and states,
// tree levels by row path and by texts, lists held in items, lazy models,
// the search through them, and the refusals.

#include "ItemFixture.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

namespace {

using TRows = std::vector<std::vector<std::string>>;

// The prices in the cells step by 0.25 per row, printed in the C locale the fixture sets. A table
// without check states or children reports neither checked nor expandable. onScreen is the cell's
// top-left in global coordinates, and inParent is the same corner mapped from the viewport into
// the view itself.
TEST_F(ItemTest, ATablePageHasHeadersCellsAndWhereEachCellIs) {
    const TAgentAnswer A = Get(QStringLiteral("/items?name=tblBig&limit=3"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& D = A.Data();
    EXPECT_EQ(D["view"], "frmItems.tblBig");
    EXPECT_EQ(D["class"], "QTableView");
    EXPECT_EQ(D["headers"], TJson::array({"Number", "Description", "Price"}));
    EXPECT_EQ(D["columns"], TJson::array({0, 1, 2}));
    EXPECT_EQ(D["total"], 100000);
    EXPECT_EQ(
        Cells(A),
        (TRows{{"10000", "Article 0", "0"}, {"10001", "Article 1", "0.25"}, {"10002", "Article 2", "0.5"}}));
    const TJson& Row = D["rows"][1];
    EXPECT_EQ(Row["row"], 1);
    EXPECT_EQ(Row["path"], "1");
    EXPECT_EQ(Row["selected"], false);
    EXPECT_EQ(Row["current"], false);
    EXPECT_FALSE(Row.contains("checked"));
    EXPECT_FALSE(Row.contains("expandable"));
    // The cell's rectangle as a person sees it.
    const QModelIndex Cell = App->BigModel->index(1, 2);
    const QRect Visual = App->tblBig->visualRect(Cell);
    const QPoint OnScreen = App->tblBig->viewport()->mapToGlobal(Visual.topLeft());
    const TJson& Bounds = Row["bounds"][2];
    EXPECT_EQ(Bounds["width"], Visual.width());
    EXPECT_EQ(Bounds["height"], Visual.height());
    EXPECT_EQ(Bounds["onScreen"], TJson({{"left", OnScreen.x()}, {"top", OnScreen.y()}}));
    const QPoint InView = App->tblBig->viewport()->mapTo(App->tblBig, Visual.topLeft());
    EXPECT_EQ(Bounds["inParent"], TJson({{"left", InView.x()}, {"top", InView.y()}}));
}

// An offset near the end gives a short page, and offset=100000 gives no rows. Total stays 100000
// throughout. Columns come back in the requested order, 2 then 0. The check role gives empty text
// for items without a check state. The last row's price, 99999 × 0.25 = 24999.75, reads 24999.8 as
// painted.
TEST_F(ItemTest, PagesColumnsAndRoles) {
    const struct {
        const char* Query;
        TRows Cells;
    } Cases[] = {
        {"offset=99998&limit=5",
         {{"109998", "Article 99998", "24999.5"}, {"109999", "Article 99999", "24999.8"}}},
        {"offset=100000", {}},
        {"offset=7&limit=1&columns=2,0", {{"1.75", "10007"}}},
        {"offset=7&limit=1&columns=1&role=tooltip", {{"Row 7"}}},
        {"offset=7&limit=1&columns=2&role=edit", {{"1.75"}}},
        {"limit=1&columns=1&role=check", {{""}}},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Get(QStringLiteral("/items?name=tblBig&") + QLatin1String(C.Query));
        ASSERT_EQ(A.Status, 200) << C.Query << ": " << qPrintable(A.Text);
        EXPECT_EQ(Cells(A), C.Cells) << C.Query;
        EXPECT_EQ(A.Data()["total"], 100000) << C.Query;
    }
    // Numbers as the view paints them in its locale.
    App->tblBig->setLocale(QLocale(QLocale::German));
    EXPECT_EQ(Cells(Get(QStringLiteral("/items?name=tblBig&offset=4321&limit=1"))),
              (TRows{{"14.321", "Article 4321", "1.080,25"}}));
    // Rows far from the visible ones have no place on the screen.
    const TAgentAnswer Far = Get(QStringLiteral("/items?name=tblBig&offset=5000&limit=1"));
    // One null per requested column, since no column of the row is on screen.
    EXPECT_EQ(Far.Data()["rows"][0]["bounds"], TJson::array({nullptr, nullptr, nullptr}));
}

// Row 5 is made current and selected as a whole row. Reading rows 4 to 6 leaves both unchanged,
// and only the middle row of the page reports current and selected.
TEST_F(ItemTest, ReadingMovesNeitherTheCurrentRowNorTheSelection) {
    QTableView* View = App->tblBig;
    View->selectionModel()->setCurrentIndex(App->BigModel->index(5, 1),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndexList Before = View->selectionModel()->selectedIndexes();
    const TAgentAnswer A = Get(QStringLiteral("/items?name=tblBig&offset=4&limit=3"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(View->currentIndex(), App->BigModel->index(5, 1));
    EXPECT_EQ(View->selectionModel()->selectedIndexes(), Before);
    const TJson& Rows = A.Data()["rows"];
    EXPECT_EQ(Column(Rows, "current"), (std::vector<TJson>{false, true, false}));
    EXPECT_EQ(Column(Rows, "selected"), (std::vector<TJson>{false, true, false}));
}

// A parent can be named by row numbers or by texts, and texts match in any letter case. The
// escaped slash in Root\/Tuber names the single item rather than two levels. A leaf parent gives
// no rows and a total of 0. The first row's path is always the parent's numeric path plus /0.
TEST_F(ItemTest, TreeLevelsByRowPathAndByTexts) {
    const TAgentAnswer Top = Get(QStringLiteral("/items?name=tvwTree"));
    ASSERT_EQ(Top.Status, 200) << qPrintable(Top.Text);
    EXPECT_EQ(Cells(Top), (TRows{{"Fruit", "3"}, {"Vegetables", "2"}}));
    EXPECT_EQ(Top.Data()["headers"], TJson::array({"Name", "Size"}));
    const TJson& Fruit = Top.Data()["rows"][0];
    EXPECT_EQ(Fruit["checked"], false);
    EXPECT_EQ(Fruit["expandable"], true);
    EXPECT_EQ(Fruit["expanded"], false);
    const struct {
        const char* Parent;
        const char* Path; // of the first row
        TRows Cells;
    } Cases[] = {
        {"0", "0/0", {{"Apple", "2"}, {"Pear", "1"}}},
        {"Fruit/Apple", "0/0/0", {{"Red Delicious", "1"}, {"Granny Smith", "1"}}},
        {"0/0", "0/0/0", {{"Red Delicious", "1"}, {"Granny Smith", "1"}}},
        {"fruit/apple", "0/0/0", {{"Red Delicious", "1"}, {"Granny Smith", "1"}}},
        {"Vegetables/Root\\/Tuber", "1/1/0", {}},
        {"0/0/1", "0/0/1/0", {}},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Get(QStringLiteral("/items?name=tvwTree&parent=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(C.Parent))));
        ASSERT_EQ(A.Status, 200) << C.Parent << ": " << qPrintable(A.Text);
        EXPECT_EQ(Cells(A), C.Cells) << C.Parent;
        EXPECT_EQ(A.Data()["total"], C.Cells.size()) << C.Parent;
        if (!C.Cells.empty()) {
            EXPECT_EQ(A.Data()["rows"][0]["path"], C.Path) << C.Parent;
        }
    }
    const TAgentAnswer Apples = Get(QStringLiteral("/items?name=tvwTree&parent=Fruit/Apple"));
    // Granny Smith was created checked, and neither apple has children.
    EXPECT_EQ(Column(Apples.Data()["rows"], "checked"), (std::vector<TJson>{false, true}));
    EXPECT_EQ(Column(Apples.Data()["rows"], "expandable"), (std::vector<TJson>{false, false}));
}

// Without deep, the Buttons category shows only its holder row, whose text is empty. With deep,
// the held list's entries replace it, and the paths skip the holder: 0/1 is category 0, list row
// 1. The rectangle comes from the list's own visual rectangle.
TEST_F(ItemTest, ListsHeldInItemsAreReadAsRowsBelowThemWhenDeep) {
    const TAgentAnswer Plain = Get(QStringLiteral("/items?name=tvwBox&parent=Buttons"));
    ASSERT_EQ(Plain.Status, 200) << qPrintable(Plain.Text);
    EXPECT_EQ(Cells(Plain), (TRows{{""}}));
    const TAgentAnswer Deep = Get(QStringLiteral("/items?name=tvwBox&parent=Buttons&deep=true"));
    ASSERT_EQ(Deep.Status, 200) << qPrintable(Deep.Text);
    EXPECT_EQ(Cells(Deep), (TRows{{"Push Button"}, {"Tool Button"}}));
    EXPECT_EQ(Deep.Data()["rows"][1]["path"], "0/1");
    const TJson& Bounds = Deep.Data()["rows"][0]["bounds"][0];
    ASSERT_TRUE(Bounds.is_object()) << Deep.Text.toStdString();
    const QRect Visual = App->lstButtons->visualRect(App->lstButtons->model()->index(0, 0));
    const QPoint OnScreen = App->lstButtons->viewport()->mapToGlobal(Visual.topLeft());
    EXPECT_EQ(Bounds["onScreen"], TJson({{"left", OnScreen.x()}, {"top", OnScreen.y()}}));
}

// The combo box's current flag follows the index set just before the read.
TEST_F(ItemTest, ListsAndComboBoxes) {
    EXPECT_EQ(Cells(Get(QStringLiteral("/items?name=lstNames&offset=1&limit=2"))),
              (TRows{{"Beta"}, {"Gamma"}}));
    App->cboTown->setCurrentIndex(1);
    const TAgentAnswer A = Get(QStringLiteral("/items?name=cboTown"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["class"], "QComboBox");
    EXPECT_EQ(Cells(A), (TRows{{"Berlin"}, {"Hamburg"}, {"Munich"}}));
    EXPECT_EQ(Column(A.Data()["rows"], "current"), (std::vector<TJson>{false, true, false}));
    // The closed list has no place on the screen.
    EXPECT_EQ(A.Data()["rows"][0]["bounds"], TJson::array({nullptr}));
}

// Before fetching, the model reports 100 rows, so offset 250 is past the end and the page is
// empty. With fetch=true the total grows to 300, enough to cover rows 250 to 259, and the first of
// them reads Article 250.
TEST_F(ItemTest, ALazyModelLoadsUpToThePageOnlyWhenAsked) {
    const TAgentAnswer Plain = Get(QStringLiteral("/items?name=tblLazy&offset=250&limit=10"));
    ASSERT_EQ(Plain.Status, 200) << qPrintable(Plain.Text);
    EXPECT_EQ(Plain.Data()["total"], 100);
    EXPECT_TRUE(Cells(Plain).empty());
    const TAgentAnswer Fetched = Get(QStringLiteral("/items?name=tblLazy&offset=250&limit=10&fetch=true"));
    ASSERT_EQ(Fetched.Status, 200) << qPrintable(Fetched.Text);
    EXPECT_EQ(Fetched.Data()["total"], 300);
    const TRows Rows = Cells(Fetched);
    ASSERT_EQ(Rows.size(), 10u);
    EXPECT_EQ(Rows.front().at(1), "Article 250");
}

// The default match is contains, ignoring case. With limit=3, "article 9999" stops at rows 9999,
// 99990 and 99991 and sets truncated. The regex on column 0 matches Numbers 10000 to 10002, so
// rows 0 to 2. Without deep, a tree search sees only the top level. With a parent, it looks only
// below it, where both Leek and Root/Tuber contain e.
TEST_F(ItemTest, FindsRowsByTheirTexts) {
    const struct {
        const char* Query;
        std::vector<TJson> Paths;
        bool Truncated;
    } Cases[] = {
        {"name=tblBig&text=Article%204242&match=exact", {"4242"}, false},
        {"name=tblBig&text=article%209999&limit=3", {"9999", "99990", "99991"}, true},
        {"name=tblBig&text=%5E1000%5B0-2%5D%24&match=regex&column=0", {"0", "1", "2"}, false},
        {"name=tblBig&text=Article&column=0", {}, false},
        {"name=tvwTree&text=granny", {}, false},
        {"name=tvwTree&text=granny&deep=true", {"0/0/1"}, false},
        {"name=tvwTree&text=e&deep=true&parent=Vegetables", {"1/0", "1/1"}, false},
        {"name=tvwBox&text=Push%20Button&deep=true", {"0/0"}, false},
        {"name=cboTown&text=mun", {"2"}, false},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Get(QStringLiteral("/items/find?") + QLatin1String(C.Query));
        ASSERT_EQ(A.Status, 200) << C.Query << ": " << qPrintable(A.Text);
        EXPECT_EQ(Column(A.Data()["matches"], "path"), C.Paths) << C.Query;
        EXPECT_EQ(A.Data()["count"], C.Paths.size()) << C.Query;
        EXPECT_EQ(A.Data()["truncated"], C.Truncated) << C.Query;
    }
    // The match gives the column that matched and every text of its row. For row 4242 these are
    // 10000 + 4242 = 14242 and price 4242 × 0.25 = 1060.5.
    const TJson Match =
        Get(QStringLiteral("/items/find?name=tblBig&text=Article%204242&match=exact")).Data()["matches"][0];
    EXPECT_EQ(Match["column"], 1);
    EXPECT_EQ(Match["text"], "Article 4242");
    EXPECT_EQ(Match["texts"], TJson::array({"14242", "Article 4242", "1060.5"}));
}

// The regex error text is not fixed here, so that case only requires some error. The codes follow
// the same split as the item refusals: 400 for parameters, 404 for missing controls, rows, items
// and columns, and 409 for a control without items.
TEST_F(ItemTest, RefusesWhatNamesNoItems) {
    const struct {
        const char* Url;
        int Status;
        const char* Error;
    } Cases[] = {
        {"/items?name=nope", 404, "No such control: nope"},
        {"/items?name=btnPlain", 409, "Control btnPlain shows no items (it is no item view or combo box)"},
        {"/items", 400, "Parameter name is required."},
        {"/items?name=tblBig&limit=1001", 400, "Parameter limit must be a whole number from 1 to 1000."},
        {"/items?name=tblBig&offset=-1", 400, "Parameter offset must be a whole number from 0 on."},
        {"/items?name=tblBig&columns=1,x", 400,
         "Parameter columns lists column numbers from 0, for instance 0,2,5."},
        {"/items?name=tblBig&columns=3", 404, "No such column: 3 (columns 0 to 2)"},
        {"/items?name=tblBig&role=font", 400, "Parameter role is one of display, edit, tooltip, check."},
        {"/items?name=tvwTree&parent=0/5", 404, "No such row: 0/5 (rows 0 to 1 there)"},
        {"/items?name=tvwTree&parent=0/0/0/0", 404, "No such row: 0/0/0/0 (no rows there)"},
        {"/items?name=tvwTree&parent=Fruit/Plum", 404, "No such item: Fruit/Plum (there: Apple, Pear)"},
        {"/items/find?name=tblBig", 400, "Parameter text is required."},
        {"/items/find?name=tblBig&text=(&match=regex", 400, nullptr},
        {"/items/find?name=tblBig&text=a&match=fuzzy", 400,
         "Parameter match is one of contains, exact, regex."},
        {"/items/find?name=tblBig&text=a&column=9", 404, "No such column: 9 (columns 0 to 2)"},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Get(QLatin1String(C.Url));
        EXPECT_EQ(A.Status, C.Status) << C.Url << ": " << qPrintable(A.Text);
        if (C.Error) {
            EXPECT_EQ(A.Error(), C.Error) << C.Url;
        } else {
            EXPECT_FALSE(A.Error().empty()) << C.Url;
        }
    }
}

} // namespace
