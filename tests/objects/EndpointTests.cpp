// /components, /objects, /component and /property on the fixture, through
// the agent's in-process entry.

#include "AgentCalls.h"
#include "ObjectFixture.h"
#include "Pictures.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Fixture on the shared inspection app: SetUp builds a new agent on the main form for each test,
// so control access and other agent settings changed by one test do not reach the next.
class EndpointTest : public InspectionTest {
protected:
    TDorvikAgent* Agent = nullptr; // lives on the main form

    void SetUp() override {
        // The base SetUp has to run first, because the agent is built on App->Main.
        InspectionTest::SetUp();
        Agent = new TDorvikAgent(App->Main);
        Agent->setObjectName(QStringLiteral("Agent"));
    }

    // Sends a request through CallAgent with the agent's in-process entry. The body defaults to
    // empty, which is what GET and DELETE calls here pass.
    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl, const QString& ABody = QString()) {
        return CallAgent(*Agent, AMethod, AUrl, ABody);
    }
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }

    // Reads only the given level of nodes; children are not visited. For example, Names(Forms)
    // gives the form names, and Names(Forms[0]["children"]) gives the main form's direct children.
    static std::vector<std::string> Names(const TJson& ANodes) {
        std::vector<std::string> Result;
        for (const TJson& N : ANodes)
            Result.push_back(N["name"].get<std::string>());
        return Result;
    }

    // Depth-first search that matches on parentPath, not path, because only parentPath follows the
    // widget nesting. For example, edtInner is found as frmMain.pnlRight.pnlHidden.edtInner
    // although its path is frmMain.edtInner. The pointer returned points into ANodes and is valid
    // only while that JSON lives.
    static const TJson* FindNode(const TJson& ANodes, const std::string& APath) {
        for (const TJson& N : ANodes) {
            if (N["parentPath"] == APath)
                return &N;
            if (N.contains("children"))
                if (const TJson* Found = FindNode(N["children"], APath))
                    return Found;
        }
        return nullptr;
    }
};

using Strings = std::vector<std::string>;

} // namespace

// Forms come in the order frmMain, frmSecond, frmLater. The count must equal the nodes that
// CountNodes counts in the returned trees, and nothing is truncated.
TEST_F(EndpointTest, ComponentsListsEveryFormWithItsTree) {
    const TAgentAnswer A = Get(QStringLiteral("/components"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& Forms = A.Data()["forms"];
    EXPECT_EQ(Names(Forms), (Strings{"frmMain", "frmSecond", "frmLater"}));
    EXPECT_EQ(A.Data()["count"], CountNodes(Forms));
    EXPECT_EQ(A.Data()["truncated"], false);

    const TJson& Main = Forms[0];
    Strings Keys;
    // Compares the first eight keys in order, so it holds only if TJson keeps keys in the order
    // the agent wrote them.
    for (auto It = Main.begin(); It != Main.end(); ++It)
        Keys.push_back(It.key());
    EXPECT_EQ(Strings(Keys.begin(), Keys.begin() + 8),
              (Strings{"name", "class", "path", "parentPath", "visible", "enabled", "bounds", "children"}));
    EXPECT_EQ(Main["class"], "TFixtureForm");
    // Without props, a node has no properties key at all.
    EXPECT_FALSE(Main.contains("properties"));
    EXPECT_FALSE(Forms[2]["visible"].get<bool>()); // not shown yet

    // pnlHidden is hidden, yet its child edtInner still reports visible true and a null onScreen.
    // Visibility is the control's own flag, while onScreen reflects that it cannot be seen.
    const TJson* Hidden = FindNode(Forms, "frmMain.pnlRight.pnlHidden");
    ASSERT_TRUE(Hidden);
    EXPECT_EQ((*Hidden)["visible"], false);
    const TJson* Inner = FindNode(Forms, "frmMain.pnlRight.pnlHidden.edtInner");
    ASSERT_TRUE(Inner);
    EXPECT_EQ((*Inner)["visible"], true); // its own flag
    EXPECT_EQ((*Inner)["path"], "frmMain.edtInner");
    EXPECT_TRUE((*Inner)["bounds"]["onScreen"].is_null());
    // An unnamed control is addressed by its class in parentheses and an index, and it reports an
    // empty name.
    const TJson* Label = FindNode(Forms, "frmMain.pnlLeft.(QLabel)[1]");
    ASSERT_TRUE(Label);
    EXPECT_EQ((*Label)["name"], "");
}

// A class filter keeps every form and the containers on the way to a match, so the tree keeps its
// shape. The count of 9 covers those kept nodes, not only the four buttons.
TEST_F(EndpointTest, ComponentsWithAClassFilterKeepTheShape) {
    const TAgentAnswer A = Get(QStringLiteral("/components?class=QPushButton"));
    const TJson& Forms = A.Data()["forms"];
    EXPECT_EQ(Names(Forms), (Strings{"frmMain", "frmSecond", "frmLater"}));
    EXPECT_EQ(Names(Forms[0]["children"]), (Strings{"pnlLeft", "btnBold"}));
    EXPECT_EQ(Names(Forms[0]["children"][0]["children"]), (Strings{"btnSave"}));
    EXPECT_EQ(A.Data()["count"], 9);

    // The class is matched exactly by default, so the abstract base matches nothing. With
    // derived=1 the subclasses match, and the lower-case spelling shows the comparison ignores
    // case.
    EXPECT_EQ(Get(QStringLiteral("/components?class=QAbstractButton")).Data()["count"], 0);
    const TAgentAnswer Derived = Get(QStringLiteral("/components?class=qabstractbutton&derived=1"));
    EXPECT_EQ(Derived.Data()["count"], 9);

    // A matched form without a match inside is left out, with 200.
    const TAgentAnswer None = Get(QStringLiteral("/components?name=frmSecond&class=QLabel"));
    // An empty result is still a success, with an empty array rather than a 404.
    EXPECT_EQ(None.Status, 200);
    EXPECT_EQ(None.Data()["forms"], TJson::array());
}

// frmSecond is made active, and an application-modal dialog is opened on the main form. depth=1
// keeps the answer small, since only the form-level flags are checked.
TEST_F(EndpointTest, ActiveAndModalForms) {
    QApplication::setActiveWindow(App->Second);
    auto* Dialog = new QWidget(App->Main, Qt::Dialog);
    Dialog->setObjectName(QStringLiteral("dlgAsk"));
    Dialog->setWindowModality(Qt::ApplicationModal);
    Dialog->show();
    const TJson Forms = Get(QStringLiteral("/components?depth=1")).Data()["forms"];
    Strings Flags;
    // The active and modal keys appear only when true, so their presence alone is tested.
    for (const TJson& F : Forms)
        Flags.push_back(F["name"].get<std::string>() + (F.contains("active") ? "+active" : "") +
                        (F.contains("modal") ? "+modal" : ""));
    EXPECT_EQ(Flags, (Strings{"frmMain", "frmSecond+active", "frmLater", "dlgAsk+modal"}));
    // A dialog is a form of its own, not a control of the form it belongs to.
    EXPECT_EQ(Names(Forms[0]["children"]).size(), 6u);
    // Removes the modal dialog at once, so it does not stay behind as a top-level form in the app.
    delete Dialog;
}

// The name filter matches a form's name or its class, ignoring case: TFixtureForm matches two
// forms, and FRMLATER matches one. An unknown form gives 404.
TEST_F(EndpointTest, ComponentsByFormDepthAndCap) {
    EXPECT_EQ(Names(Get(QStringLiteral("/components?name=TFixtureForm")).Data()["forms"]),
              (Strings{"frmMain", "frmSecond"}));
    EXPECT_EQ(Names(Get(QStringLiteral("/components?name=FRMLATER")).Data()["forms"]), (Strings{"frmLater"}));
    const TAgentAnswer Missing = Get(QStringLiteral("/components?name=frmX"));
    EXPECT_EQ(Missing.Status, 404);
    EXPECT_EQ(Missing.Error(), "No such form: frmX");

    // depth=1 leaves the children key off the first-level controls. The count still equals the
    // nodes actually returned.
    const TAgentAnswer Flat = Get(QStringLiteral("/components?name=frmMain&depth=1"));
    for (const TJson& Child : Flat.Data()["forms"][0]["children"])
        EXPECT_FALSE(Child.contains("children")) << Child["name"];
    EXPECT_EQ(Flat.Data()["count"], CountNodes(Flat.Data()["forms"]));

    const int Full = Get(QStringLiteral("/components")).Data()["count"];
    // max=5 caps the nodes sent to five, but count reports the full total, and truncated shows the
    // cut.
    const TAgentAnswer Capped = Get(QStringLiteral("/components?max=5"));
    EXPECT_EQ(CountNodes(Capped.Data()["forms"]), 5);
    EXPECT_EQ(Capped.Data()["count"], Full);
    EXPECT_EQ(Capped.Data()["truncated"], true);
}

// props takes a comma list: spaces are trimmed, empty items are dropped, and names are matched
// ignoring case but reported in their own spelling. Booleans come back as "True". pnlLeft has no
// text property, so only enabled appears.
TEST_F(EndpointTest, ComponentsWithProperties) {
    const TJson Some =
        Get(QStringLiteral("/components?name=frmMain&props=text,%20Enabled,,")).Data()["forms"];
    EXPECT_EQ((*FindNode(Some, "frmMain.pnlLeft.btnSave"))["properties"].dump(),
              R"({"text":"Save","enabled":"True"})");
    EXPECT_EQ((*FindNode(Some, "frmMain.pnlLeft"))["properties"].dump(), R"({"enabled":"True"})");

    // props=1 gives the designable set, which has Amount but not Hint. A getter that throws shows
    // its message in place of the value instead of failing the request.
    const TJson Designable = Get(QStringLiteral("/components?name=frmMain&props=1")).Data()["forms"];
    const TJson& Probe = (*FindNode(Designable, "frmMain.prbValues"))["properties"];
    EXPECT_TRUE(Probe.contains("Amount"));
    EXPECT_FALSE(Probe.contains("Hint"));
    EXPECT_EQ(Probe["Fragile"], "(error: the getter broke)");
    // props=all adds properties outside the designable set, such as Hint. A list made only of
    // empty items does not yield Hint.
    const TJson All = Get(QStringLiteral("/components?name=frmMain&props=all")).Data()["forms"];
    EXPECT_TRUE((*FindNode(All, "frmMain.prbValues"))["properties"].contains("Hint"));
    const TJson Empty = Get(QStringLiteral("/components?name=frmMain&props=,,")).Data()["forms"];
    EXPECT_FALSE((*FindNode(Empty, "frmMain.prbValues"))["properties"].contains("Hint"));

    // The cap limits the lines of list properties too.
    const TJson Lines = Get(QStringLiteral("/components?name=frmMain&props=lines&max=500")).Data()["forms"];
    // memNotes holds 40 lines, so with max=500 all of them come through.
    EXPECT_EQ((*FindNode(Lines, "frmMain.memNotes"))["properties"]["lines"].size(), 40u);
}

// /objects is a flat list, and PlaceCounts must see each path once. Visual objects carry a
// parentPath; the non-visual tblItems has none and is placed by its owner, dmStore.
TEST_F(EndpointTest, ObjectsListsEveryComponentOnce) {
    const TAgentAnswer A = Get(QStringLiteral("/objects"));
    ASSERT_EQ(A.Status, 200);
    const TJson& Objects = A.Data()["objects"];
    EXPECT_EQ(A.Data()["count"], Objects.size());
    for (const auto& [Path, Count] : PlaceCounts(Objects))
        EXPECT_EQ(Count, 1) << Path;
    EXPECT_EQ(Objects[0].dump(), R"({"name":"frmMain","class":"TFixtureForm","owner":"","path":"frmMain",)"
                                 R"("visual":true,"parentPath":"frmMain"})");
    bool SawTable = false;
    for (const TJson& O : Objects)
        if (O["name"] == "tblItems") {
            SawTable = true;
            EXPECT_EQ(O.dump(), R"({"name":"tblItems","class":"QObject","owner":"dmStore",)"
                                R"("path":"dmStore.tblItems","visual":false})");
        }
    EXPECT_TRUE(SawTable);
}

// The owner filter accepts the owner's name or class, ignoring case. The result starts with the
// owner itself, followed by what it owns.
TEST_F(EndpointTest, ObjectsByOwnerClassAndCap) {
    for (const char* Owner : {"dmStore", "TDataModule", "DMSTORE"}) {
        const TJson Objects = Get(QStringLiteral("/objects?owner=") + QLatin1String(Owner)).Data()["objects"];
        EXPECT_EQ(Names(Objects), (Strings{"dmStore", "tblItems"})) << Owner;
    }
    const TAgentAnswer Buttons = Get(QStringLiteral("/objects?class=QPushButton"));
    // btnSave appears twice because names repeat across forms; the owner field tells them apart,
    // and the third entry belongs to frmSecond.
    EXPECT_EQ(Names(Buttons.Data()["objects"]), (Strings{"btnSave", "btnBold", "btnSave", "btnLater"}));
    EXPECT_EQ(Buttons.Data()["objects"][2]["owner"], "frmSecond");
    // The cap cuts the list to two, while count keeps the full four.
    const TAgentAnswer Capped = Get(QStringLiteral("/objects?class=QPushButton&max=2"));
    EXPECT_EQ(Capped.Data()["objects"].size(), 2u);
    EXPECT_EQ(Capped.Data()["count"], 4);
    EXPECT_EQ(Capped.Data()["truncated"], true);
}

// /component without a name is a 400. The keys of a full answer come in a fixed order, and the
// properties include public ones such as visible.
TEST_F(EndpointTest, ComponentInFull) {
    const TAgentAnswer Missing = Get(QStringLiteral("/component"));
    EXPECT_EQ(Missing.Status, 400);
    EXPECT_EQ(Missing.Error(), "Parameter name is required.");

    const TJson Button = Get(QStringLiteral("/component?name=btnSave")).Data();
    Strings Keys;
    for (auto It = Button.begin(); It != Button.end(); ++It)
        Keys.push_back(It.key());
    EXPECT_EQ(Keys, (Strings{"class", "name", "path", "bounds", "properties", "meta"}));
    EXPECT_EQ(Button["class"], "QPushButton");
    EXPECT_EQ(Button["path"], "frmMain.pnlLeft.btnSave");
    EXPECT_EQ(Button["properties"]["visible"], "True"); // public ones too
    // meta lists entries with something to say, here that width is read-only.
    EXPECT_EQ(Button["meta"]["width"].dump(), R"({"writable":false})");

    // sub=font answers for the QFont inside the button. It keeps the owner's name, adds sub, and
    // has no bounds, because it is not a control.
    const TJson Font = Get(QStringLiteral("/component?name=btnSave&sub=font")).Data();
    EXPECT_EQ(Font["class"], "QFont");
    EXPECT_EQ(Font["name"], "btnSave");
    EXPECT_EQ(Font["sub"], "font");
    EXPECT_FALSE(Font.contains("bounds"));
    EXPECT_TRUE(Font["properties"].contains("pointSize"));

    // A dotted name reaches an object through its owner. A non-visual object has no bounds.
    const TJson Table = Get(QStringLiteral("/component?name=dmStore.tblItems")).Data();
    EXPECT_EQ(Table["path"], "dmStore.tblItems");
    EXPECT_FALSE(Table.contains("bounds"));

    // An indexed sub such as Columns[1] picks one item from a collection property.
    const TAgentAnswer Column = Get(QStringLiteral("/component?name=prbValues&sub=Columns[1]"));
    EXPECT_EQ(Column.Data()["properties"].dump(), R"({"Title":"Column 1","Width":"64","objectName":""})");

    EXPECT_EQ(Get(QStringLiteral("/component?name=nothing")).Status, 404);
    // A sub naming a plain value rather than an object gives 404, with a pointer to prop=.
    const TAgentAnswer NoObject = Get(QStringLiteral("/component?name=btnSave&sub=text"));
    EXPECT_EQ(NoObject.Status, 404);
    EXPECT_EQ(NoObject.Error(), "text is not an object - read it with prop=text.");
}

// While access is open, Amount has no meta entry, Fixed is marked read-only, and Tint carries its
// colour. After acReadOnly every property is marked writable false, and the colour details stay.
TEST_F(EndpointTest, ComponentMetaFollowsTheControlArea) {
    const TJson Meta = Get(QStringLiteral("/component?name=prbValues")).Data()["meta"];
    EXPECT_FALSE(Meta.contains("Amount"));
    EXPECT_EQ(Meta["Fixed"].dump(), R"({"writable":false})");
    EXPECT_EQ(Meta["Tint"].dump(), R"({"named":"red","rgb":"#ff0000"})");
    Agent->SetControlAccess(acReadOnly);
    const TJson Closed = Get(QStringLiteral("/component?name=prbValues")).Data()["meta"];
    EXPECT_EQ(Closed["Amount"].dump(), R"({"writable":false})");
    EXPECT_EQ(Closed["Tint"].dump(), R"({"named":"red","rgb":"#ff0000","writable":false})");
}

TEST_F(EndpointTest, PropertyReads) {
    const TAgentAnswer NoProp = Get(QStringLiteral("/property?name=btnSave"));
    EXPECT_EQ(NoProp.Status, 400);
    EXPECT_EQ(NoProp.Error(), "Parameters name and prop are required.");
    // The property name is matched ignoring case (TEXT finds text), and the answer gives the
    // property's own spelling and its type.
    EXPECT_EQ(Get(QStringLiteral("/property?name=btnSave&prop=TEXT")).Data().dump(),
              R"({"name":"btnSave","property":"text","type":"QString","value":"Save"})");
    App->btnSave->setFont(QFont(QStringLiteral("Sans"), 13));
    EXPECT_EQ(Get(QStringLiteral("/property?name=btnSave&sub=font&prop=pointSize")).Data().dump(),
              R"({"name":"btnSave","sub":"font","property":"pointSize","type":"int","value":"13"})");
    EXPECT_EQ(Get(QStringLiteral("/property?name=btnSave&prop=nothing")).Error(),
              "No such property: nothing");

    const TJson Lines = Get(QStringLiteral("/property?name=memNotes&prop=lines&skip=2&max=3")).Data();
    EXPECT_EQ(Lines.dump(), R"({"name":"memNotes","property":"lines","type":"QStringList",)"
                            R"("value":["Line 3","Line 4","Line 5"],"count":40,"skip":2,"truncated":true})");
    // skip=38 leaves only two of the 40 lines, so max=3 returns two and truncated is false.
    const TJson Tail = Get(QStringLiteral("/property?name=memNotes&prop=lines&skip=38&max=3")).Data();
    EXPECT_EQ(Tail["value"], TJson::array({"Line 39", "Line 40"}));
    EXPECT_EQ(Tail["truncated"], false);

    // A getter that throws gives 500, with the exception's class before its message.
    const TAgentAnswer Broken = Get(QStringLiteral("/property?name=prbValues&prop=Fragile"));
    EXPECT_EQ(Broken.Status, 500);
    EXPECT_EQ(Broken.Error(), "std::runtime_error: the getter broke");
}

TEST_F(EndpointTest, PropertySetsScalarsAndLists) {
    // The value is stored with its spaces kept. For checked, "yes" is accepted and echoed back as
    // "True".
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=btnSave&prop=text&value=%20Keep%20")).Data().dump(),
              R"({"name":"btnSave","property":"text","value":" Keep "})");
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=btnBold&prop=checked&value=yes")).Data()["value"],
              "True");
    EXPECT_TRUE(App->btnBold->isChecked());
    EXPECT_EQ(
        Call(rmPost, QStringLiteral("/property?name=btnSave&sub=font&prop=pointSize&value=15")).Data().dump(),
        R"({"name":"btnSave","sub":"font","property":"pointSize","value":"15"})");
    EXPECT_EQ(App->btnSave->font().pointSize(), 15);

    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Refusals[] = {
        {"name=prbValues&prop=Amount&value=abc", 400, "Expected a whole number or a known name."},
        {"name=btnSave&prop=width&value=10", 400, "Property is read-only."},
        {"name=prbValues&prop=Guarded&value=-1", 400, "EInvalidOperation: Guarded does not go below zero"},
        {"name=prbValues&prop=Buddy&value=nothing", 404, "No such component: nothing"},
        {"name=btnSave&prop=font&value=x", 400,
         "Type QFont cannot be set from text - it belongs to its owner and is changed inside, through sub=."},
        {"name=nothing&prop=text&value=x", 404, "No such component: nothing"},
        {"name=btnSave&value=x", 400, "Parameters name and prop are required."},
    };
    // Each refusal is checked for its own status and its exact message.
    for (const auto& R : Refusals) {
        const TAgentAnswer A = Call(rmPost, QStringLiteral("/property?") + QLatin1String(R.Query));
        EXPECT_EQ(A.Status, R.Status) << R.Query;
        EXPECT_EQ(A.Error(), R.Error) << R.Query;
    }

    // A list is set from the body. Both \r\n and \n split it, and the trailing newline adds no
    // empty line, giving three lines.
    EXPECT_EQ(
        Call(rmPost, QStringLiteral("/property?name=memNotes&prop=lines"), QStringLiteral("a\r\nb\nc\n"))
            .Data()
            .dump(),
        R"({"name":"memNotes","property":"lines","type":"QStringList","count":3})");
    EXPECT_EQ(App->memNotes->toPlainText(), QStringLiteral("a\nb\nc"));
    // An empty body clears the list to a count of 0.
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=memNotes&prop=lines"), QString()).Data()["count"],
              0);
    // A lone \r also splits the body, giving two items.
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=prbValues&prop=Tags"), QStringLiteral("x\ry"))
                  .Data()["count"],
              2);
    // A list that cannot be written gives 409 rather than 400.
    const TAgentAnswer Fixed =
        Call(rmPost, QStringLiteral("/property?name=prbValues&prop=History"), QStringLiteral("x"));
    EXPECT_EQ(Fixed.Status, 409);
    EXPECT_EQ(Fixed.Error(), "History could not be written: Property is read-only.");
}

// A picture read as JSON gives a summary with its size instead of its pixels.
TEST_F(EndpointTest, PicturesInOutAndEmptied) {
    const TJson Logo = Get(QStringLiteral("/property?name=imgLogo&prop=pixmap")).Data();
    EXPECT_EQ(Logo.dump(), R"x({"name":"imgLogo","property":"pixmap","type":"QPixmap","value":"(QPixmap)",)x"
                           R"("empty":false,"width":16,"height":8})");

    // Raw: the PNG bytes themselves.
    TDorvikParams Raw;
    Raw.Add(QStringLiteral("name"), QStringLiteral("imgLogo"));
    Raw.Add(QStringLiteral("prop"), QStringLiteral("pixmap"));
    Raw.Add(QStringLiteral("raw"), QStringLiteral("true"));
    // SafeDispatch is used directly so the response's ContentType and Binary bytes can be checked.
    const TDorvikResponse Png =
        Agent->SafeDispatch(QStringLiteral("GET"), QStringLiteral("/property"), Raw, {});
    EXPECT_EQ(Png.StatusCode, 200);
    EXPECT_EQ(Png.ContentType, QStringLiteral("image/png"));
    EXPECT_EQ(QImage::fromData(Png.Binary).size(), QSize(16, 8));

    QImage Blue(5, 7, QImage::Format_RGB32);
    Blue.fill(Qt::blue);
    // A picture is posted as Base64 of its PNG bytes in the body.
    const QString Body = QString::fromLatin1(Dorvik::GraphicToPngBytes(Blue).toBase64());
    const TJson Set = Call(rmPost, QStringLiteral("/property?name=imgLogo&prop=pixmap"), Body).Data();
    EXPECT_EQ(
        Set.dump(),
        R"({"name":"imgLogo","property":"pixmap","type":"QPixmap","empty":false,"width":5,"height":7})");
    EXPECT_EQ(App->imgLogo->pixmap().toImage().pixelColor(2, 2), QColor(Qt::blue));

    const struct {
        const char* Body;
        const char* Error;
    } Refusals[] = {
        {"   ", "A picture belongs in the body, Base64 encoded. There is none."},
        {"hello", "The body is not valid Base64."},
        {"aGVsbG8gd29ybGQh", "That is not a picture anything here can read: Unsupported image format"},
    };
    for (const auto& R : Refusals) {
        const TAgentAnswer A =
            Call(rmPost, QStringLiteral("/property?name=imgLogo&prop=pixmap"), QLatin1String(R.Body));
        EXPECT_EQ(A.Status, 400) << R.Body;
        EXPECT_EQ(A.Error(), R.Error) << R.Body;
    }

    // DELETE empties only picture properties; a QString is refused with 400.
    const TAgentAnswer NotPicture = Call(rmDelete, QStringLiteral("/property?name=btnSave&prop=text"));
    EXPECT_EQ(NotPicture.Status, 400);
    EXPECT_EQ(NotPicture.Error(), "Only a picture property can be emptied. text is a QString.");
    EXPECT_EQ(Call(rmDelete, QStringLiteral("/property?name=imgLogo&prop=pixmap")).Data().dump(),
              R"({"name":"imgLogo","property":"pixmap","type":"QPixmap","empty":true})");
    EXPECT_TRUE(App->imgLogo->pixmap().isNull());
    // Once the picture is emptied, asking for it raw gives 404.
    const TAgentAnswer Nothing = Get(QStringLiteral("/property?name=imgLogo&prop=pixmap&raw=1"));
    EXPECT_EQ(Nothing.Status, 404);
    EXPECT_EQ(Nothing.Error(), "There is no picture in pixmap to hand out.");

    // A window icon is a picture too.
    EXPECT_EQ(Call(rmPost, QStringLiteral("/property?name=frmMain&prop=windowIcon"), Body).Data()["width"],
              5);
}
