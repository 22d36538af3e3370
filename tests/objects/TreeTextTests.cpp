// The control tree, the catalogue of components and the component in full
// are written as text while they are walked. Their text must be, to the
// byte, what a tree of values built from the same facts and written at the
// end gives: the model here builds that tree the plain way, on the fixture
// with one more text of every awkward kind.

#include "ObjectFixture.h"
#include "TreeModel.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <unordered_set>

using namespace Dorvik;
using namespace TreeModel;

namespace {

class TreeTextTest : public InspectionTest {
protected:
    TDorvikAgent* Agent = nullptr;

    void SetUp() override {
        InspectionTest::SetUp();
        Agent = new TDorvikAgent(App->Main);
        Agent->setObjectName(QStringLiteral("Agent"));
        Agent->SetMaxItems(0);
        // Quotation marks, backslash, control characters, DEL, Latin-1,
        // the euro sign, a pair of surrogates and one without its mate.
        const QString Awkward = QStringLiteral("\"q\" \\ \t\n\r\x01\x1F\x7F \u00E4\u20AC ") +
                                QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + u'.';
        App->Probe->SetNote(Awkward);
        App->Probe->SetTags({Awkward, QString(), QStringLiteral("plain")});
        App->Probe->SetRatio(-1.5e-7);
        App->Probe->SetStamp(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
        App->Label0->setText(Awkward);
        App->btnSave->setObjectName(QStringLiteral("btn\u00C9t\u00E9"));
    }

    std::string Text(const QString& AUrl) {
        const TAgentAnswer A = CallAgent(*Agent, rmGet, AUrl);
        EXPECT_EQ(A.Status, 200) << qPrintable(AUrl);
        return Utf8(A.Text);
    }
};

} // namespace

TEST_F(TreeTextTest, TreeWithPropertiesOfEveryKind) {
    const struct {
        const char* Query;
        TTreeModel Model;
        bool WithProperties;
    } Cases[] = {
        {"", {}, false},
        {"?props=1", {}, true},
        {"?props=all", {.WithPublic = true}, true},
        {"?props=Note,%20tags,History,font,geometry,palette,Tint,Buddy,Fragile,text",
         {.WithPublic = true,
          .Filter = {"Note", "tags", "History", "font", "geometry", "palette", "Tint", "Buddy", "Fragile",
                     "text"}},
         true},
        {"?props=1&depth=1", {.MaxDepth = 1}, true},
    };
    for (const auto& Case : Cases) {
        const TJson Forms = Case.Model.Forms(Case.WithProperties);
        EXPECT_EQ(Text(QStringLiteral("/components") + QLatin1String(Case.Query)),
                  Envelope(Forms, Count(Forms), false))
            << Case.Query;
    }
}

TEST_F(TreeTextTest, CappedAndFilteredTrees) {
    // The cap limits nodes and lines alike; the count is of every node.
    const TJson Full = TTreeModel{.WithPublic = true, .Cap = 7}.Forms(true);
    TJson Capped = Full;
    int Left = 7;
    KeepFirst(Capped, Left);
    EXPECT_EQ(Text(QStringLiteral("/components?props=all&max=7")), Envelope(Capped, Count(Full), true));

    TJson Buttons = TTreeModel().Forms(false);
    KeepMatching(Buttons, [](const std::string& AClass) { return AClass == "QPushButton"; });
    EXPECT_EQ(Text(QStringLiteral("/components?class=QPushButton")),
              Envelope(Buttons, Count(Buttons), false));
}

TEST_F(TreeTextTest, ComponentInFull) {
    for (const QString& Name : {QStringLiteral("frmMain.prbValues"), QStringLiteral("frmMain.memNotes")}) {
        QObject* Component = FindComponentByPath(Name);
        ASSERT_TRUE(Component) << qPrintable(Name);
        const TDorvikInstance Target(Component);
        TJson Data = TJson::object();
        Data["class"] = Utf8(Target.ClassName());
        Data["name"] = Utf8(Component->objectName());
        Data["path"] = Utf8(ParentPath(static_cast<QWidget*>(Component)));
        Data["bounds"] = ControlBoundsJson(static_cast<QWidget*>(Component));
        TJson Meta = TJson::object();
        Data["properties"] = TTreeModel{.WithPublic = true, .Cap = 5}.Properties(Target, &Meta, true);
        Data["meta"] = Meta;
        EXPECT_EQ(Text(QStringLiteral("/component?max=5&name=") + Name), OkJson(Data));
    }
}

TEST_F(TreeTextTest, CatalogueOfComponents) {
    const struct {
        const char* Query;
        const char* ClassFilter;
        int Cap;
        const char* Owner;
    } Cases[] = {
        {"", "", 0, ""},
        {"?class=QPushButton&max=2", "QPushButton", 2, ""},
        {"?owner=frmMain&max=5", "", 5, "frmMain"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Text(QStringLiteral("/objects") + QLatin1String(Case.Query)),
                  CatalogueText(QLatin1String(Case.ClassFilter), Case.Cap, QLatin1String(Case.Owner)))
            << Case.Query;
}
