/*
 * Builds the item-view form the ItemTest fixture drives and gives tests a way to call its agent.
 * The TItemApp constructor creates every view under Main, fills them, adds the agent, and shows
 * and activates Main. The destructor deletes Main, which takes its child views, their models and
 * the agent with it. SetUp makes a fresh TItemApp for each test and waits until it is active. Get
 * and Post pass requests to that app's agent, and Cells flattens an /items answer into row texts.
 * Ran collects texts from the context-menu and combo-box handlers so tests can check which ones
 * ran.
 */
#include "ItemFixture.h"

#include "DorvikAgent.h"
#include "TestSupport.h"
#include "TestWidgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Whole numbers from 0 to 100 in the editor; 13 passes the editor and is
// then kept from the model.
class TPercentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator accepts whole numbers from 0 to 100. It is parented to the editor, so it is
    // deleted with it.
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* Editor = new QLineEdit(AParent);
        Editor->setValidator(new QIntValidator(0, 100, Editor));
        return Editor;
    }
    // The cast relies on the editor being the QLineEdit from createEditor. For the text 13 nothing
    // is written, so the model keeps its old value even though the validator accepted the text.
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        if (static_cast<QLineEdit*>(AEditor)->text() != u"13")
            QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    }
};

// With a null AParent the item is parentless, and the caller adds it as a top-level item. Every
// branch gets a check box in column 0, starting at ACheck.
QTreeWidgetItem* Branch(QTreeWidgetItem* AParent, const QString& AName, const QString& ASize,
                        Qt::CheckState ACheck = Qt::Unchecked) {
    auto* Item = new QTreeWidgetItem(AParent, {AName, ASize});
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(0, ACheck);
    return Item;
}

// A category of a widget box: one row holding the list of its entries.
QListWidget* Category(QTreeWidget* ABox, const QString& AName, const QStringList& AEntries) {
    auto* Title = new QTreeWidgetItem(ABox, {AName});
    auto* Holder = new QTreeWidgetItem(Title);
    auto* List = new QListWidget;
    List->addItems(AEntries);
    List->setFixedHeight(60);
    ABox->setItemWidget(Holder, 0, List);
    return List;
}

} // namespace

TItemApp::TItemApp() {
    Main = new QWidget;
    Main->setObjectName(QStringLiteral("frmItems"));
    Main->setGeometry(50, 40, 900, 720);

    tblBig = MakeWidget<QTableView>(Main, "tblBig", 10, 10, 420, 200);
    // ItemReadTests expects 100000 rows from BigModel. For tblLazy's model it expects a total of
    // 100 until fetch=true is given.
    BigModel = new TGeneratedModel(100000, 0, tblBig);
    tblBig->setModel(BigModel);
    // Numbers read the same on every machine; the texts are what the view paints.
    tblBig->setLocale(QLocale::c());
    tblLazy = MakeWidget<QTableView>(Main, "tblLazy", 440, 10, 420, 120);
    tblLazy->setModel(new TGeneratedModel(1000, 100, tblLazy));

    tvwTree = MakeWidget<QTreeWidget>(Main, "tvwTree", 10, 220, 300, 220);
    tvwTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    // Granny Smith starts checked and Pear is disabled. The slash in Root/Tuber has to be escaped
    // when the item is named by a path of texts.
    auto* Fruit = Branch(nullptr, QStringLiteral("Fruit"), QStringLiteral("3"));
    tvwTree->addTopLevelItem(Fruit);
    auto* Apple = Branch(Fruit, QStringLiteral("Apple"), QStringLiteral("2"));
    Branch(Apple, QStringLiteral("Red Delicious"), QStringLiteral("1"));
    Branch(Apple, QStringLiteral("Granny Smith"), QStringLiteral("1"), Qt::Checked);
    auto* Pear = Branch(Fruit, QStringLiteral("Pear"), QStringLiteral("1"));
    Pear->setDisabled(true);
    auto* Vegetables = Branch(nullptr, QStringLiteral("Vegetables"), QStringLiteral("2"));
    tvwTree->addTopLevelItem(Vegetables);
    Branch(Vegetables, QStringLiteral("Leek"), QStringLiteral("1"));
    Branch(Vegetables, QStringLiteral("Root/Tuber"), QStringLiteral("1"));

    tvwBox = MakeWidget<QTreeWidget>(Main, "tvwBox", 320, 220, 200, 260);
    tvwBox->setHeaderHidden(true);
    lstButtons = Category(tvwBox, QStringLiteral("Buttons"),
                          {QStringLiteral("Push Button"), QStringLiteral("Tool Button")});
    lstButtons->setObjectName(QStringLiteral("lstButtons"));
    Category(tvwBox, QStringLiteral("Layouts"),
             {QStringLiteral("Vertical Layout"), QStringLiteral("Horizontal Layout")});
    // Expanding everything keeps the holder rows, and so the lists inside them, on screen.
    tvwBox->expandAll();

    lstNames = MakeWidget<QListView>(Main, "lstNames", 530, 220, 150, 120);
    NamesModel = new QStringListModel(
        {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")},
        lstNames);
    lstNames->setModel(NamesModel);
    // With a custom policy a right click emits customContextMenuRequested. The handler records
    // "menu at" followed by the text of the item under the point.
    lstNames->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lstNames, &QListView::customContextMenuRequested, Main, [this](const QPoint& APos) {
        Ran << QStringLiteral("menu at ") + lstNames->indexAt(APos).data().toString();
    });

    cboTown = MakeWidget<QComboBox>(Main, "cboTown", 690, 220, 150, 24);
    cboTown->setEditable(true);
    cboTown->addItems({QStringLiteral("Berlin"), QStringLiteral("Hamburg"), QStringLiteral("Munich")});
    // activated is emitted for a choice made by the user, not for setCurrentIndex. Tests that set
    // the index directly therefore add nothing to Ran.
    QObject::connect(cboTown, &QComboBox::activated, Main,
                     [this](int AIndex) { Ran << QStringLiteral("activated %1").arg(AIndex); });

    tblPercent = MakeWidget<QTableView>(Main, "tblPercent", 530, 350, 300, 120);
    PercentModel = new QStandardItemModel(3, 2, tblPercent);
    // Column 0 holds 7, 14 and 21. Column 1 reads fixed and cannot be edited, which the refusal
    // tests rely on.
    for (int Row = 0; Row < 3; ++Row) {
        PercentModel->setItem(Row, 0, new QStandardItem(QString::number(7 * (Row + 1))));
        auto* Fixed = new QStandardItem(QStringLiteral("fixed"));
        Fixed->setEditable(false);
        PercentModel->setItem(Row, 1, Fixed);
    }
    tblPercent->setModel(PercentModel);
    tblPercent->setItemDelegate(new TPercentDelegate(tblPercent));

    lstOff = MakeWidget<QListWidget>(Main, "lstOff", 10, 450, 150, 80);
    lstOff->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    // A disabled list and a button without items give the refusals their two cases.
    lstOff->setEnabled(false);
    btnPlain = MakeWidget<QPushButton>(Main, "btnPlain", 170, 450, 80, 24);

    Agent = new TDorvikAgent(Main);
    Agent->setObjectName(QStringLiteral("Agent"));
    // Activation arrives through the event loop, which is why SetUp waits for it.
    Main->show();
    Main->activateWindow();
}

TItemApp::~TItemApp() {
    delete Main;
}

void ItemTest::SetUp() {
    App = std::make_unique<TItemApp>();
    // A failed ASSERT here ends the test before its body runs.
    ASSERT_TRUE(TestSupport::ServeUntil([this] { return App->Main->isActiveWindow(); }));
}

void ItemTest::TearDown() {
    App.reset();
}

TAgentAnswer ItemTest::Get(const QString& AUrl) {
    return CallAgent(*App->Agent, rmGet, AUrl);
}

TAgentAnswer ItemTest::Post(const QString& AUrl) {
    return CallAgent(*App->Agent, rmPost, AUrl);
}

// Refusals and other answers without rows give an empty result. A row lacking cells gives an empty
// vector.
std::vector<std::vector<std::string>> ItemTest::Cells(const TAgentAnswer& AAnswer) {
    std::vector<std::vector<std::string>> Rows;
    const TJson& Data = AAnswer.Data();
    if (!Data.is_object() || !Data.contains("rows"))
        return Rows;
    for (const TJson& Row : Data["rows"])
        Rows.push_back(Row.value("cells", std::vector<std::string>()));
    return Rows;
}
