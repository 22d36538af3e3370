// An agent linked into a Qt Quick program, given its window (no widget
// anywhere): the window as the form, items named by id and classed by QML
// type, unnamed steps, /property, /click and /key by events, the refusals of
// a disabled, hidden or covered item, and the window's picture.

#include "AgentCalls.h"
#include "TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window has id quickForm and a Column of controls. Among them are a button disabled only
// through its parent offGroup, a hidden button, and three rectangles of which only the middle one
// is named. A modal popup, blocker, starts closed.
constexpr const char* QuickWindowQml = R"(
import QtQuick
import QtQuick.Controls

Window {
    id: quickForm
    title: "Quick form"
    width: 320
    height: 240
    property int clicks: 0

    Column {
        TextField { id: entryField; width: 200 }
        Button { id: countButton; text: "Count"; onClicked: quickForm.clicks++ }
        Button { id: offButton; text: "Off"; enabled: false }
        Item {
            id: offGroup
            width: 100
            height: 30
            enabled: false
            Button { id: innerButton; text: "Inner" }
        }
        Button { id: hiddenButton; text: "Hidden"; visible: false }
        Rectangle { width: 10; height: 10 }
        Rectangle { width: 10; height: 10; objectName: "marked" }
        Rectangle { width: 10; height: 10 }
    }
    Popup { id: blocker; modal: true; width: 100; height: 100 }
}
)";

// Each test builds a fresh window from the QML above and an agent given that window, and tears
// both down again after the test.
class QuickItemsTest : public testing::Test {
protected:
    // Set once for the suite, because Qt needs the graphics API chosen before the first Quick
    // window is created.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override {
        FComponent = std::make_unique<QQmlComponent>(&FEngine);
        // The URL's file name becomes the root's QML type, and the tree test expects that type as
        // the form's class.
        FComponent->setData(QuickWindowQml, QUrl(QStringLiteral("qrc:/QuickItemsTests.qml")));
        // create() returns a QObject; the cast gives null when the root is no QQuickWindow, and
        // the next check then prints the component's errors.
        FWindow.reset(qobject_cast<QQuickWindow*>(FComponent->create()));
        ASSERT_TRUE(FWindow) << FComponent->errorString().toStdString();
        FWindow->show();
        // The agent is made only once the window is exposed, so its items have geometry on the
        // screen.
        ASSERT_TRUE(TestSupport::ServeUntil([this] { return FWindow->isExposed(); }));
        // Linked in: the agent's owner is the Quick window.
        FAgent = std::make_unique<TDorvikAgent>(FWindow.get());
    }

    void TearDown() override {
        // The agent goes first, since it was given the window.
        FAgent.reset();
        FWindow.reset();
    }

    TAgentAnswer Get(const QString& AUrl) { return CallAgent(*FAgent, rmGet, AUrl); }
    TAgentAnswer Post(const QString& AUrl) { return CallAgent(*FAgent, rmPost, AUrl); }
    // A missing value reads as an empty string, so a failed read fails the comparison instead of
    // throwing.
    std::string Text(const char* AName) {
        return Get(QStringLiteral("/property?name=%1&prop=text").arg(QLatin1String(AName)))
            .Data()
            .value("value", std::string());
    }

    QQmlEngine FEngine;
    std::unique_ptr<QQmlComponent> FComponent;
    std::unique_ptr<QQuickWindow> FWindow;
    std::unique_ptr<TDorvikAgent> FAgent;
};

// Searches depth first through "children" and returns the first node whose name matches, or null
// when none does.
const TJson* FindNode(const TJson& ANode, const std::string& AName) {
    if (ANode.value("name", std::string()) == AName)
        return &ANode;
    if (ANode.contains("children"))
        for (const TJson& Child : ANode["children"])
            if (const TJson* Found = FindNode(Child, AName))
                return Found;
    return nullptr;
}

TEST_F(QuickItemsTest, TheWindowIsTheFormAndItemsAreNamedByIdAndQmlType) {
    const TAgentAnswer Ping = Get(QStringLiteral("/ping"));
    EXPECT_EQ(Ping.Data()["mainForm"], "quickForm");
    EXPECT_EQ(Ping.Data()["formCount"], 1);

    const TAgentAnswer Tree = Get(QStringLiteral("/components"));
    ASSERT_EQ(Tree.Status, 200) << Tree.Text.toStdString();
    const TJson& Form = Tree.Data()["forms"][0];
    EXPECT_EQ(Form["name"], "quickForm");
    // The document's root is of the document's own type.
    EXPECT_EQ(Form["class"], "QuickItemsTests");
    for (const auto& [Id, Type] :
         {std::pair{"entryField", "TextField"}, std::pair{"countButton", "Button"}}) {
        const TJson* Node = FindNode(Form, Id);
        ASSERT_NE(Node, nullptr) << Id;
        EXPECT_EQ((*Node)["class"], Type);
        EXPECT_NE((*Node)["cppClass"], Type) << "the C++ class is another member";
        // The Column has no id, so its step is the unnamed form "(Column)[0]".
        EXPECT_EQ((*Node)["path"], std::string("quickForm.(Column)[0].") + Id);
        EXPECT_GT((*Node)["bounds"]["width"].get<int>(), 0);
    }
    // Unnamed steps count the unnamed siblings of their type; a named one
    // does not count.
    const TAgentAnswer Third = Get(QStringLiteral("/component?name=quickForm.(Column)[0].(Rectangle)[1]"));
    ASSERT_EQ(Third.Status, 200) << Third.Text.toStdString();
    EXPECT_EQ(Third.Data()["class"], "Rectangle");
    EXPECT_EQ(Third.Data()["bounds"]["inForm"]["top"].get<int>(),
              Get(QStringLiteral("/component?name=marked")).Data()["bounds"]["inForm"]["top"].get<int>() +
                  10);
    EXPECT_EQ(Get(QStringLiteral("/component?name=nothingSoNamed")).Status, 404);
}

TEST_F(QuickItemsTest, PropertiesClicksAndKeysReachTheItems) {
    EXPECT_EQ(Post(QStringLiteral("/property?name=entryField&prop=text&value=set")).Status, 200);
    EXPECT_EQ(Text("entryField"), "set");
    // %20 decodes to a leading space, and the typed text lands after "set", which gives "set
    // typed".
    EXPECT_EQ(Post(QStringLiteral("/key?name=entryField&text=%20typed")).Status, 200);
    EXPECT_EQ(Text("entryField"), "set typed");

    const TAgentAnswer Click = Post(QStringLiteral("/click?name=countButton"));
    ASSERT_EQ(Click.Status, 200) << Click.Text.toStdString();
    EXPECT_EQ(Click.Data()["class"], "Button");
    EXPECT_EQ(FWindow->property("clicks").toInt(), 1);
}

TEST_F(QuickItemsTest, AClickAtAPointAndThePointerOverAnItem) {
    // The point is taken within the item. y=500 lies outside the button, so that click gives 400
    // and the count stays at 1.
    const TAgentAnswer At = Post(QStringLiteral("/click?name=countButton&x=3&y=3"));
    ASSERT_EQ(At.Status, 200) << At.Text.toStdString();
    EXPECT_EQ(FWindow->property("clicks").toInt(), 1);
    const TAgentAnswer Outside = Post(QStringLiteral("/click?name=countButton&x=3&y=500"));
    EXPECT_EQ(Outside.Status, 400) << Outside.Text.toStdString();
    EXPECT_EQ(FWindow->property("clicks").toInt(), 1);
    // The pointer goes to the item's centre on the screen, where its bounds say it is.
    const TJson Bounds = Get(QStringLiteral("/component?name=countButton")).Data()["bounds"];
    const TAgentAnswer Moved = Post(QStringLiteral("/mouse?name=countButton"));
    ASSERT_EQ(Moved.Status, 200) << Moved.Text.toStdString();
    // Within a pixel: an item's geometry is fractional, its bounds whole numbers.
    EXPECT_NEAR(Moved.Data()["x"].get<int>(),
                Bounds["onScreen"]["left"].get<int>() + Bounds["width"].get<int>() / 2, 1);
    EXPECT_NEAR(Moved.Data()["y"].get<int>(),
                Bounds["onScreen"]["top"].get<int>() + Bounds["height"].get<int>() / 2, 1);
    // A disabled item refuses the pointer move too, with 409.
    EXPECT_EQ(Post(QStringLiteral("/mouse?name=offButton")).Status, 409);
}

TEST_F(QuickItemsTest, ClicksAreRefusedAsAUserWouldBeStopped) {
    const struct {
        const char* Name;
        const char* Error;
    } Cases[] = {
        {"offButton", "Control offButton is disabled"},
        {"innerButton", "Control innerButton sits in quickForm.(Column)[0].offGroup, which is disabled"},
        {"hiddenButton", "Control hiddenButton is not visible"},
    };
    // innerButton is enabled itself, but its ancestor offGroup is not, and the message names that
    // ancestor by its path.
    for (const auto& Case : Cases) {
        const TAgentAnswer Answer = Post(QStringLiteral("/click?name=") + QLatin1String(Case.Name));
        EXPECT_EQ(Answer.Status, 409) << Case.Name;
        EXPECT_EQ(Answer.Error(), Case.Error);
    }
    QObject* Blocker = nullptr;
    // The popup is found by class name; the QML holds only one.
    for (QObject* Child : FWindow->findChildren<QObject*>())
        if (Child->inherits("QQuickPopup"))
            Blocker = Child;
    ASSERT_NE(Blocker, nullptr);
    QMetaObject::invokeMethod(Blocker, "open");
    // The click is made only after the popup reports itself opened.
    ASSERT_TRUE(TestSupport::ServeUntil([Blocker] { return Blocker->property("opened").toBool(); }));
    const TAgentAnswer Covered = Post(QStringLiteral("/click?name=countButton"));
    EXPECT_EQ(Covered.Status, 409);
    EXPECT_EQ(Covered.Error(), "Control countButton is behind a modal dialog (blocker) - answer that first");
    // No refused click in this test changed the counter.
    EXPECT_EQ(FWindow->property("clicks").toInt(), 0);
}

TEST_F(QuickItemsTest, TheWindowIsPicturedAtItsSize) {
    const TAgentAnswer Shot = Get(QStringLiteral("/screenshot?name=quickForm"));
    ASSERT_EQ(Shot.Status, 200) << Shot.Text.left(300).toStdString();
    EXPECT_EQ(Shot.Data()["width"], FWindow->width());
    EXPECT_EQ(Shot.Data()["height"], FWindow->height());
    // A control's picture is cut from its window's picture, so it is marked clipped and names
    // quickForm as its source.
    const TAgentAnswer Part = Get(QStringLiteral("/screenshot?name=countButton"));
    ASSERT_EQ(Part.Status, 200) << Part.Text.left(300).toStdString();
    EXPECT_EQ(Part.Data()["clipped"], true);
    EXPECT_EQ(Part.Data()["from"], "quickForm");
}

} // namespace
