// The inspection endpoints against Stock Manager's main form, through the
// agent the form carries.

#include "DataGrid.h"
#include "DataGridColumns.h"
#include "DemoTestForm.h"
#include "Pictures.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Strings = std::vector<std::string>;

// Walks the JSON trees the endpoints return and compares them with the live form that DemoFormTest
// provides through Form.
class DemoInspection : public DemoFormTest {
protected:
    // Every node of a tree, depth first.
    static void Collect(const TJson& ANodes, std::vector<const TJson*>& AOut) {
        // Depth first, with each node before its children, so the pointers follow the order of the
        // tree. They point into ANodes, which must outlive AOut.
        for (const TJson& N : ANodes) {
            AOut.push_back(&N);
            if (N.contains("children"))
                Collect(N["children"], AOut);
        }
    }

    // Returns the first node with that name in depth-first order, or nullptr. The whole tree is
    // collected before the search.
    static const TJson* FindNode(const TJson& ANodes, const std::string& AName) {
        std::vector<const TJson*> All;
        Collect(ANodes, All);
        for (const TJson* N : All)
            if ((*N)["name"] == AName)
                return N;
        return nullptr;
    }

    // Names of the form's controls of exactly this class.
    Strings ControlsOfClass(const char* AClass) const {
        Strings Names;
        // findChildren searches all descendants, so nested controls count. Windows are left out,
        // and the class is compared exactly, so subclasses do not match. Sorting lets the list be
        // compared with one given in any order.
        for (const QWidget* W : Form->findChildren<QWidget*>())
            if (!W->isWindow() && qstrcmp(W->metaObject()->className(), AClass) == 0)
                Names.push_back(W->objectName().toStdString());
        std::sort(Names.begin(), Names.end());
        return Names;
    }
};

} // namespace

// Without parameters every form is listed with MainForm first, count equals the nodes in the tree,
// and nothing is truncated. A node has no properties unless they are asked for.
TEST_F(DemoInspection, ComponentsWithoutParameters) {
    const TAgentAnswer A = Get(QStringLiteral("/components"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text.left(300));
    const TJson& Forms = A.Data()["forms"];
    ASSERT_GE(Forms.size(), 1u);
    EXPECT_EQ(Forms[0]["name"], "MainForm");
    EXPECT_EQ(Forms[0]["class"], "TMainForm");
    EXPECT_EQ(A.Data()["count"], CountNodes(Forms));
    EXPECT_EQ(A.Data()["truncated"], false);
    const TJson* New = FindNode(Forms, "btnNew");
    ASSERT_TRUE(New);
    EXPECT_EQ((*New)["path"], "MainForm.btnNew");
    // parentPath follows the Qt parent chain, including the tab widget's own stacked widget, while
    // path is just the form and the name.
    EXPECT_EQ((*New)["parentPath"],
              "MainForm.pgcMain.qt_tabwidget_stackedwidget.tsArticles.pnlArticlesTop.btnNew");
    EXPECT_FALSE(New->contains("properties"));
    EXPECT_EQ((*New)["bounds"]["width"], Form->btnNew->width());
}

// With class=QPushButton the test takes nodes without children as the matches and checks them
// against the form's own QPushButtons. count covers every node of the tree, including the
// containers on the way.
TEST_F(DemoInspection, ComponentsWithAClassFilter) {
    const TAgentAnswer Buttons = Get(QStringLiteral("/components?class=QPushButton"));
    std::vector<const TJson*> Nodes;
    Collect(Buttons.Data()["forms"], Nodes);
    Strings Found;
    for (const TJson* N : Nodes) {
        if (!N->contains("children")) {
            EXPECT_EQ((*N)["class"], "QPushButton") << (*N)["name"];
            Found.push_back((*N)["name"].get<std::string>());
        }
    }
    std::sort(Found.begin(), Found.end());
    EXPECT_EQ(Found, ControlsOfClass("QPushButton"));
    EXPECT_EQ(Buttons.Data()["count"], int(Nodes.size()));

    // A subclass counts only with derived.
    EXPECT_EQ(Get(QStringLiteral("/components?class=QAbstractButton")).Data()["count"], 0);
    // With derived, subclasses of QAbstractButton match too, so tool buttons and check boxes
    // appear and the count grows past the plain button count. Without it the abstract class itself
    // matches nothing.
    const TAgentAnswer Derived = Get(QStringLiteral("/components?class=QAbstractButton&derived=true"));
    std::vector<const TJson*> DerivedNodes;
    Collect(Derived.Data()["forms"], DerivedNodes);
    Strings Classes;
    for (const TJson* N : DerivedNodes)
        if (!N->contains("children"))
            Classes.push_back((*N)["class"].get<std::string>());
    EXPECT_NE(std::find(Classes.begin(), Classes.end(), "QPushButton"), Classes.end());
    EXPECT_NE(std::find(Classes.begin(), Classes.end(), "QToolButton"), Classes.end());
    EXPECT_NE(std::find(Classes.begin(), Classes.end(), "QCheckBox"), Classes.end());
    EXPECT_GT(Derived.Data()["count"].get<int>(), Buttons.Data()["count"].get<int>());
}

// name matches a form by object name or by class, and an unknown one is a 404 with that message.
// depth=1 keeps the form's direct children but none of theirs.
TEST_F(DemoInspection, ComponentsByFormDepthAndCap) {
    const TAgentAnswer ByClass = Get(QStringLiteral("/components?name=TMainForm"));
    ASSERT_EQ(ByClass.Data()["forms"].size(), 1u);
    EXPECT_EQ(ByClass.Data()["forms"][0]["name"], "MainForm");
    const TAgentAnswer Missing = Get(QStringLiteral("/components?name=frmX"));
    EXPECT_EQ(Missing.Status, 404);
    EXPECT_EQ(Missing.Error(), "No such form: frmX");

    const TAgentAnswer Flat = Get(QStringLiteral("/components?name=MainForm&depth=1"));
    const TJson& Children = Flat.Data()["forms"][0]["children"];
    ASSERT_FALSE(Children.empty());
    for (const TJson& Child : Children)
        EXPECT_FALSE(Child.contains("children")) << Child["name"];

    // max caps the nodes in the answer at five while count still reports the full number, and
    // truncated says some were cut.
    const int Full = Get(QStringLiteral("/components?name=MainForm")).Data()["count"];
    const TAgentAnswer Capped = Get(QStringLiteral("/components?name=MainForm&max=5"));
    EXPECT_EQ(CountNodes(Capped.Data()["forms"]), 5);
    EXPECT_EQ(Capped.Data()["count"], Full);
    EXPECT_EQ(Capped.Data()["truncated"], true);
}

// props=text,enabled lists only the named properties a component has, so pnlHeader shows just
// enabled; values are texts such as "True". props=1 gives a narrower set in which font is shown as
// "(QFont)" and visible and memLog's lines are absent. props=all adds both, with lines as an
// array.
TEST_F(DemoInspection, ComponentsWithProperties) {
    const TJson Some = Get(QStringLiteral("/components?name=MainForm&props=text,enabled")).Data()["forms"];
    EXPECT_EQ((*FindNode(Some, "btnNew"))["properties"].dump(), R"({"text":"New","enabled":"True"})");
    EXPECT_EQ((*FindNode(Some, "pnlHeader"))["properties"].dump(), R"({"enabled":"True"})");

    const TJson Designable = Get(QStringLiteral("/components?name=MainForm&props=1")).Data()["forms"];
    const TJson& NewProps = (*FindNode(Designable, "btnNew"))["properties"];
    EXPECT_EQ(NewProps["text"], "New");
    EXPECT_EQ(NewProps["font"], "(QFont)");
    EXPECT_FALSE(NewProps.contains("visible"));
    EXPECT_FALSE((*FindNode(Designable, "memLog"))["properties"].contains("lines"));

    const TJson All = Get(QStringLiteral("/components?name=MainForm&props=all")).Data()["forms"];
    EXPECT_TRUE((*FindNode(All, "btnNew"))["properties"].contains("visible"));
    EXPECT_TRUE((*FindNode(All, "memLog"))["properties"]["lines"].is_array());
}

// Every key PlaceCounts builds must occur once, and the keys for the form, StockData and the agent
// must be present. owner accepts the module's name or its class and lists the module first, then
// its components in order. The second entry must dump exactly as given.
TEST_F(DemoInspection, ObjectsListsEachComponentOnce) {
    const TAgentAnswer A = Get(QStringLiteral("/objects"));
    ASSERT_EQ(A.Status, 200);
    const TJson& Objects = A.Data()["objects"];
    EXPECT_EQ(A.Data()["count"], Objects.size());
    const std::map<std::string, int> Seen = PlaceCounts(Objects);
    for (const auto& [Key, Count] : Seen)
        EXPECT_EQ(Count, 1) << Key;
    EXPECT_EQ(Seen.count("MainForm|MainForm"), 1u);
    EXPECT_EQ(Seen.count("StockData|"), 1u);
    EXPECT_EQ(Seen.count("MainForm.Agent|"), 1u);

    const Strings Module{"StockData", "cdsArticle", "dsArticle", "cdsMovement", "dsMovement"};
    for (const char* Owner : {"StockData", "TStockData"}) {
        const TJson Owned = Get(QStringLiteral("/objects?owner=") + QLatin1String(Owner)).Data();
        Strings Names;
        for (const TJson& O : Owned["objects"])
            Names.push_back(O["name"].get<std::string>());
        EXPECT_EQ(Names, Module) << Owner;
        EXPECT_EQ(Owned["objects"][1].dump(),
                  R"({"name":"cdsArticle","class":"TSqlDataSet","owner":"StockData",)"
                  R"("path":"StockData.cdsArticle","visual":false})");
    }
}

// sub=font describes the button's font: name stays btnNew, sub is echoed, there are no bounds and
// pointSize is a text. Once the agent is set to acReadOnly, every listed property of the button is
// marked not writable.
TEST_F(DemoInspection, ComponentOfAButtonAndItsFont) {
    const TJson Button = Get(QStringLiteral("/component?name=btnNew")).Data();
    EXPECT_EQ(Button["class"], "QPushButton");
    EXPECT_EQ(Button["path"], "MainForm.pgcMain.qt_tabwidget_stackedwidget.tsArticles.pnlArticlesTop.btnNew");
    EXPECT_TRUE(Button.contains("bounds"));
    const TJson Font = Get(QStringLiteral("/component?name=btnNew&sub=font")).Data();
    EXPECT_EQ(Font["class"], "QFont");
    EXPECT_EQ(Font["name"], "btnNew");
    EXPECT_EQ(Font["sub"], "font");
    EXPECT_FALSE(Font.contains("bounds"));
    EXPECT_EQ(Font["properties"]["pointSize"], std::to_string(Form->btnNew->font().pointSize()));
    EXPECT_FALSE(Font["meta"].contains("pointSize"));

    Form->Agent->SetControlAccess(acReadOnly);
    const TJson Closed = Get(QStringLiteral("/component?name=btnNew")).Data();
    for (auto It = Closed["properties"].begin(); It != Closed["properties"].end(); ++It)
        EXPECT_EQ(Closed["meta"][It.key()]["writable"], false) << It.key();
}

// Grid columns are reached as Columns[n], and the grid's meta marks Columns as indexed. The count
// must exceed two so that Columns[1] exists. Every bad index is a 404: a negative, non-numeric or
// misplaced index; one past the end, reported with the holder's class and count; and any index on
// a property that holds no elements.
TEST_F(DemoInspection, GridColumnsAreNumberedElements) {
    const int Count = Form->grdArticles->Columns()->count();
    ASSERT_GT(Count, 2);
    const TJson Column = Get(QStringLiteral("/component?name=grdArticles&sub=Columns[1]")).Data();
    EXPECT_EQ(Column["class"], "TDataGridColumn");
    EXPECT_EQ(Column["properties"]["FieldName"],
              Form->grdArticles->Columns()->Column(1)->FieldName().toStdString());
    EXPECT_EQ(Get(QStringLiteral("/component?name=grdArticles")).Data()["meta"]["Columns"]["indexed"], true);

    const struct {
        const char* Sub;
        std::string Error;
    } Refusals[] = {
        {"Columns[-1]", "An index does not go below zero: Columns[-1]."},
        {"Columns[x]", "Columns[x] is not a step - the index has to be a whole number."},
        {"Columns[2]x", "Columns[2]x is not a step - an index goes in brackets at the end, like Columns[2]."},
        {"Columns[999]", "TDataGridColumns holds " + std::to_string(Count) + ", so 999 is past the end."},
        {"DataSource[0]", "TDataSource holds no numbered elements."},
    };
    for (const auto& R : Refusals) {
        const TAgentAnswer A = Get(QStringLiteral("/component?name=grdArticles&sub=") + QLatin1String(R.Sub));
        EXPECT_EQ(A.Status, 404) << R.Sub;
        EXPECT_EQ(A.Error(), R.Error) << R.Sub;
    }
    // A column's property, read and set.
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=grdArticles&sub=Columns[0]&prop=Width&value=77"))
                  .Data()["value"],
              "77");
    // A POST with prop and value on Columns[0] sets the column's Width, read back here from the
    // grid.
    EXPECT_EQ(Form->grdArticles->Columns()->Column(0)->Width(), 77);
}

// A read answers with name, property, type and value; a successful set leaves out type.
TEST_F(DemoInspection, PropertyReadsAndSets) {
    EXPECT_EQ(Get(QStringLiteral("/property?name=btnNew&prop=text")).Data().dump(),
              R"({"name":"btnNew","property":"text","type":"QString","value":"New"})");
    EXPECT_EQ(
        Get(QStringLiteral("/property?name=pnlArticlesTop.btnNew&sub=font&prop=pointSize")).Data()["value"],
        std::to_string(Form->btnNew->font().pointSize()));

    // Twelve lines let skip and max be traced: skip=2, max=3 gives entries 3 to 5, count stays 12
    // and truncated is true.
    QStringList Lines;
    for (int I = 1; I <= 12; ++I)
        Lines << QStringLiteral("entry %1").arg(I);
    Form->memLog->setPlainText(Lines.join(u'\n'));
    EXPECT_EQ(Get(QStringLiteral("/property?name=memLog&prop=lines&skip=2&max=3")).Data().dump(),
              R"({"name":"memLog","property":"lines","type":"QStringList",)"
              R"("value":["entry 3","entry 4","entry 5"],"count":12,"skip":2,"truncated":true})");
    // A POST without value takes the body as the lines, one per line break: a\nb\nc gives three,
    // and an empty body gives none.
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=memLog&prop=lines"), QStringLiteral("a\nb\nc"))
                  .Data()["count"],
              3);
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=memLog&prop=lines"), QString()).Data()["count"], 0);

    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=btnNew&prop=text&value=Add")).Data().dump(),
              R"({"name":"btnNew","property":"text","value":"Add"})");
    EXPECT_EQ(Form->btnNew->text(), QStringLiteral("Add"));
    const TAgentAnswer Abc =
        Call(rmPost, QStringLiteral("/property?name=btnNew&prop=minimumWidth&value=abc"));
    EXPECT_EQ(Abc.Status, 400);
    EXPECT_EQ(Abc.Error(), "Expected a whole number or a known name.");
    // width is read-only, so setting it is refused with 400. DELETE is refused with 400 for
    // anything but a picture, and the message names the property's type.
    const TAgentAnswer ReadOnly = Call(rmPost, QStringLiteral("/property?name=btnNew&prop=width&value=5"));
    EXPECT_EQ(ReadOnly.Status, 400);
    EXPECT_EQ(ReadOnly.Error(), "Property is read-only.");
    const TAgentAnswer NotPicture = Call(rmDelete, QStringLiteral("/property?name=btnNew&prop=text"));
    EXPECT_EQ(NotPicture.Status, 400);
    EXPECT_EQ(NotPicture.Error(), "Only a picture property can be emptied. text is a QString.");
}

// A picture is set by posting its PNG bytes as Base64 in the body, and the answer gives the type
// and the size, 12 by 9. A body that is not Base64, or Base64 of bytes that are not an image, is
// refused with 400.
TEST_F(DemoInspection, APictureSetFetchedAndEmptied) {
    QImage Green(12, 9, QImage::Format_ARGB32);
    Green.fill(Qt::green);
    const QString Body = QString::fromLatin1(Dorvik::GraphicToPngBytes(Green).toBase64());
    const TAgentAnswer Set = Call(rmPost, QStringLiteral("/property?name=MainForm&prop=windowIcon"), Body);
    ASSERT_EQ(Set.Status, 200) << qPrintable(Set.Text);
    EXPECT_EQ(Set.Data().dump(), R"({"name":"MainForm","property":"windowIcon","type":"QIcon","empty":false,)"
                                 R"("width":12,"height":9})");

    const TAgentAnswer Hello =
        Call(rmPost, QStringLiteral("/property?name=MainForm&prop=windowIcon"), "hello");
    EXPECT_EQ(Hello.Status, 400);
    EXPECT_EQ(Hello.Error(), "The body is not valid Base64.");
    const TAgentAnswer Text = Call(rmPost, QStringLiteral("/property?name=MainForm&prop=windowIcon"),
                                   QString::fromLatin1(QByteArray("just some words").toBase64()));
    EXPECT_EQ(Text.Status, 400);
    EXPECT_EQ(Text.Error(), "That is not a picture anything here can read: Unsupported image format");

    // Raw: Execute hands the bytes over as Base64.
    const TAgentAnswer Raw = Get(QStringLiteral("/property?name=MainForm&prop=windowIcon&raw=1"));
    // With raw=1, Text holds the picture as Base64 PNG bytes rather than JSON, so it is decoded
    // here and checked for size and one pixel's colour.
    EXPECT_EQ(Raw.Status, 200);
    const QImage Fetched = QImage::fromData(QByteArray::fromBase64(Raw.Text.toLatin1()), "PNG");
    EXPECT_EQ(Fetched.size(), QSize(12, 9));
    EXPECT_EQ(Fetched.pixelColor(4, 4), QColor(Qt::green));

    // DELETE empties the picture, after which raw=1 has nothing to hand out and answers with an
    // error.
    EXPECT_EQ(Call(rmDelete, QStringLiteral("/property?name=MainForm&prop=windowIcon")).Data()["empty"],
              true);
    EXPECT_EQ(Get(QStringLiteral("/property?name=MainForm&prop=windowIcon&raw=1")).Error(),
              "There is no picture in windowIcon to hand out.");
}
