// Operating items: selecting, checking, expanding, editing through the
// view's own editor, scrolling, clicks of each kind landing on the item,
// and the refusals.

#include "ItemFixture.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

namespace {

// toPercentEncoding also encodes spaces and slashes, so a whole path of texts travels as one
// parameter value.
QString Encoded(const char* AText) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(AText)));
}

// Row 5000 starts far below the visible rows. Selecting it scrolls the view, so the cell's centre
// ends up inside the viewport. The follow-up read then gives the row a rectangle, where
// PagesColumnsAndRoles finds null bounds for that same row before any scroll.
TEST_F(ItemTest, SelectScrollsTheRowIntoViewAndMakesItCurrent) {
    const TAgentAnswer A = Post(QStringLiteral("/item?name=tblBig&row=5000&column=1&op=select"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data(),
              TJson({{"view", "frmItems.tblBig"}, {"path", "5000"}, {"column", 1}, {"op", "select"}}));
    const QModelIndex Cell = App->BigModel->index(5000, 1);
    EXPECT_EQ(App->tblBig->currentIndex(), Cell);
    EXPECT_TRUE(App->tblBig->selectionModel()->isSelected(Cell));
    EXPECT_TRUE(App->tblBig->viewport()->rect().contains(App->tblBig->visualRect(Cell).center()));
    // Now it has a place on the screen.
    const TAgentAnswer Read = Get(QStringLiteral("/items?name=tblBig&offset=5000&limit=1&columns=1"));
    EXPECT_TRUE(Read.Data()["rows"][0]["bounds"][0].is_object());
    EXPECT_EQ(Read.Data()["rows"][0]["current"], true);
}

// A check by text path answers with the numeric path 0/0/0. The uncheck names the same item as row
// 0 under parent 0/0. In the loop, rows[1] of the top-level read is Vegetables, so its expanded
// flag must follow each operation.
TEST_F(ItemTest, ChecksExpandsAndCollapsesTreeItems) {
    QTreeWidgetItem* Red = App->tvwTree->topLevelItem(0)->child(0)->child(0);
    TAgentAnswer A = Post(QStringLiteral("/item?name=tvwTree&path=") + Encoded("Fruit/Apple/Red Delicious") +
                          QStringLiteral("&op=check"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["checked"], true);
    EXPECT_EQ(A.Data()["path"], "0/0/0");
    EXPECT_EQ(Red->checkState(0), Qt::Checked);
    // Going there opened the rows above it.
    EXPECT_TRUE(App->tvwTree->topLevelItem(0)->isExpanded());
    A = Post(QStringLiteral("/item?name=tvwTree&parent=0/0&row=0&op=uncheck"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(Red->checkState(0), Qt::Unchecked);

    QTreeWidgetItem* Vegetables = App->tvwTree->topLevelItem(1);
    for (const auto& [Op, Expanded] : {std::pair{"expand", true}, std::pair{"collapse", false}}) {
        A = Post(QStringLiteral("/item?name=tvwTree&path=Vegetables&op=") + QLatin1String(Op));
        ASSERT_EQ(A.Status, 200) << Op << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["expanded"], Expanded) << Op;
        EXPECT_EQ(Vegetables->isExpanded(), Expanded) << Op;
        const TJson Row = Get(QStringLiteral("/items?name=tvwTree")).Data()["rows"][1];
        EXPECT_EQ(Row["expanded"], Expanded) << Op;
    }
}

// Beta is row 1, so the model's second string changes. Without a column, the table edits column 0.
TEST_F(ItemTest, EditsThroughTheViewsOwnEditor) {
    TAgentAnswer A = Post(QStringLiteral("/item?name=lstNames&path=Beta&op=edit&value=Bravo"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["value"], "Bravo");
    EXPECT_EQ(App->NamesModel->stringList().at(1), "Bravo");

    A = Post(QStringLiteral("/item?name=tblPercent&row=1&op=edit&value=42"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(App->PercentModel->item(1, 0)->text(), "42");
    // Editing one cell after another confirms nothing twice.
    A = Post(QStringLiteral("/item?name=tblPercent&row=2&op=edit&value=100"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(App->PercentModel->item(2, 0)->text(), "100");
    // No editor widget stays open on the last cell after its value is committed.
    EXPECT_EQ(App->tblPercent->indexWidget(App->PercentModel->index(2, 0)), nullptr);
}

// Each refusal is checked on row 0, whose value 7 must survive. The message has the same form
// whatever refused, and no editor may be left open on the cell.
TEST_F(ItemTest, AValueTheEditorOrModelRefusesIsReportedAndLeavesTheCell) {
    const struct {
        const char* Value;
        const char* Why;
    } Cases[] = {
        {"500", "the validator keeps the last key back"},
        {"abc", "the validator takes no letters"},
        {"13", "the delegate writes nothing"},
        {"", "the validator takes no empty text"},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A =
            Post(QStringLiteral("/item?name=tblPercent&row=0&op=edit&value=") + QLatin1String(C.Value));
        EXPECT_EQ(A.Status, 409) << C.Why << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Error(),
                  "Item 0 of tblPercent refused the value \"" + std::string(C.Value) + "\"; it holds \"7\"")
            << C.Why;
        EXPECT_EQ(App->PercentModel->item(0, 0)->text(), "7") << C.Why;
        EXPECT_EQ(App->tblPercent->indexWidget(App->PercentModel->index(0, 0)), nullptr)
            << C.Why << ": editor left open";
    }
}

// The answer's x and y are the global centre of the cell's visual rectangle, which is where the
// press lands. The current index changes only after events are served, hence the wait.
TEST_F(ItemTest, ClicksLandOnTheItem) {
    // A press in a table makes the cell under it current.
    TAgentAnswer A = Post(QStringLiteral("/item?name=tblBig&row=3&column=2&op=click"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const QModelIndex Cell = App->BigModel->index(3, 2);
    const QPoint Centre = App->tblBig->viewport()->mapToGlobal(App->tblBig->visualRect(Cell).center());
    EXPECT_EQ(A.Data()["x"], Centre.x());
    EXPECT_EQ(A.Data()["y"], Centre.y());
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return App->tblBig->currentIndex() == Cell; }));

    // A double click opens the list's editor, a right click its context menu.
    A = Post(QStringLiteral("/item?name=lstNames&row=2&op=doubleclick"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const QModelIndex Gamma = App->NamesModel->index(2);
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return App->lstNames->indexWidget(Gamma) != nullptr; }));
    App->lstNames->setFocus(); // leaves the editor, as a person clicking elsewhere
    A = Post(QStringLiteral("/item?name=lstNames&path=Delta&op=rightclick"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return App->Ran.contains(QStringLiteral("menu at Delta")); }))
        << qPrintable(App->Ran.join(u','));

    // An item inside a list held by a tree item.
    A = Post(QStringLiteral("/item?name=tvwBox&path=") + Encoded("Buttons/Tool Button") +
             QStringLiteral("&deep=true&op=click"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_TRUE(TestSupport::ServeUntil([&] { return App->lstButtons->currentRow() == 1; }));
}

// Ran must hold exactly one entry, so the click chose Munich the way a user choice does and fired
// activated once, with index 2.
TEST_F(ItemTest, AComboBoxItemIsChosenAsFromItsList) {
    const TAgentAnswer A = Post(QStringLiteral("/item?name=cboTown&path=Munich&op=click"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(App->cboTown->currentIndex(), 2);
    EXPECT_EQ(App->cboTown->currentText(), "Munich");
    EXPECT_EQ(App->Ran, QStringList{QStringLiteral("activated 2")});
}

// tblLazy is hidden first so that clicking it gives the not-visible refusal. Codes follow the kind
// of fault: 400 for bad or missing parameters, 404 for a row, column or item that does not exist,
// and 409 for a control or item that cannot take the operation. The last check shows that the
// refused check left Pear (Fruit's child 1) unchecked.
TEST_F(ItemTest, RefusesOperationsAPersonCouldNotDo) {
    App->tblLazy->hide();
    const struct {
        const char* Url;
        int Status;
        const char* Error;
    } Cases[] = {
        {"/item?name=tblBig&op=select", 400, "Give the item by row (and parent) or by path."},
        {"/item?name=tblBig&row=1&path=2&op=select", 400, "Give either row or path, not both."},
        {"/item?name=tblBig&row=1&op=poke", 400,
         "Parameter op is one of click, doubleclick, rightclick, select, check, uncheck, expand, collapse, "
         "edit, "
         "scroll."},
        {"/item?name=tblBig&row=1", 400, "Parameter op is required."},
        {"/item?name=tblBig&row=1&op=edit", 400, "Parameter value is required with op=edit."},
        {"/item?name=tblBig&row=100000&op=select", 404, "No such row: 100000 (rows 0 to 99999 there)"},
        {"/item?name=tblBig&row=1&column=3&op=select", 404, "No such column: 3 (columns 0 to 2)"},
        {"/item?name=tvwTree&path=Fruit/Kiwi&op=select", 404,
         "No such item: Fruit/Kiwi (there: Apple, Pear)"},
        {"/item?name=lstOff&row=0&op=click", 409, "Control lstOff is disabled"},
        {"/item?name=tblLazy&row=0&op=click", 409, "Control tblLazy is not visible"},
        {"/item?name=tvwTree&path=Fruit/Pear&op=check", 409, "Item 0/1 of tvwTree is disabled"},
        {"/item?name=lstNames&row=0&op=check", 409, "Item 0 of lstNames is not checkable"},
        {"/item?name=tblPercent&row=0&column=1&op=edit&value=x", 409, "Item 0 of tblPercent is not editable"},
        {"/item?name=tvwTree&path=Vegetables/Leek&op=expand", 409,
         "Item 1/0 of tvwTree has no rows below it"},
        {"/item?name=tblBig&row=0&op=expand", 409, "Control tblBig is no tree"},
        {"/item?name=cboTown&row=0&op=doubleclick", 409,
         "Control cboTown is a combo box: its items take click, select, check, uncheck and scroll"},
        {"/item?name=btnPlain&row=0&op=click", 409,
         "Control btnPlain shows no items (it is no item view or combo box)"},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Post(QLatin1String(C.Url));
        EXPECT_EQ(A.Status, C.Status) << C.Url << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Error(), C.Error) << C.Url;
    }
    EXPECT_FALSE(App->tvwTree->topLevelItem(0)->child(1)->checkState(0) == Qt::Checked);
}

} // namespace
