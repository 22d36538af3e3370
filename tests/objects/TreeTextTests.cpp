// The control tree, the catalogue of components and the component in full
// are written as text while they are walked. Their text must be, to the
// byte, what a tree of values built from the same facts and written at the
// end gives: the model here builds that tree the plain way, on the fixture
// with one more text of every awkward kind.

#include "AgentCalls.h"
#include "ComponentPaths.h"
#include "ObjectFixture.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <unordered_set>

using namespace Dorvik;

namespace {

// The properties and nodes as trees of values.
struct TTreeModel {
    bool WithPublic = false;
    QStringList Filter = {}; // empty: none
    int Cap = 0;             // lines of lists; 0: all
    int MaxDepth = 0;

    TJson Properties(const TDorvikInstance& AInstance, TJson* AMeta, bool AMayWrite) const {
        TJson Result = TJson::object();
        std::unordered_set<std::string> Taken;
        for (const TDorvikProperty& P : PropertiesOf(AInstance)) {
            const bool Listed =
                Filter.isEmpty() || std::any_of(Filter.begin(), Filter.end(),
                                                [&](const QString& N) { return SameText(N, P.Name); });
            if ((!P.Designable && !WithPublic) || !P.Readable || P.Kind == TDorvikKind::Hidden || !Listed ||
                !Taken.insert(Utf8(P.Name.toLower())).second)
                continue;
            const std::string Name = Utf8(P.Name);
            try {
                const QVariant Value = ReadProperty(AInstance, P);
                bool Truncated = false;
                Result[Name] = P.Kind == TDorvikKind::List ? LinesToJson(AInstance, P, Cap, 0, Truncated)
                                                           : TJson(Utf8(ValueText(P, Value)));
                const TJson Meta = AMeta ? PropertyMeta(AInstance, P, Value, AMayWrite, Cap) : TJson();
                if (!Meta.is_null())
                    (*AMeta)[Name] = Meta;
            } catch (...) {
                Result[Name] =
                    Utf8(QStringLiteral("(error: ") + ExceptionMessage(std::current_exception()) + u')');
            }
        }
        return Result;
    }

    TJson Node(const QWidget* AControl, int ADepth, bool AWithProperties) const {
        TJson N = TJson::object();
        N["name"] = Utf8(AControl->objectName());
        N["class"] = Utf8(ClassNameOf(AControl));
        N["path"] = Utf8(OwnerPath(AControl));
        N["parentPath"] = Utf8(ParentPath(AControl));
        N["visible"] =
            AControl->isWindow() ? AControl->isVisible() : AControl->isVisibleTo(ParentOf(AControl));
        N["enabled"] = AControl->isEnabled();
        N["bounds"] = ControlBoundsJson(AControl);
        if (AWithProperties)
            N["properties"] = Properties(TDorvikInstance(const_cast<QWidget*>(AControl)), nullptr, false);
        if (IsWindowedControl(AControl) && (MaxDepth <= 0 || ADepth < MaxDepth)) {
            TJson Children = TJson::array();
            for (const QWidget* Child : ChildControls(AControl))
                Children.push_back(Node(Child, ADepth + 1, AWithProperties));
            if (!Children.empty())
                N["children"] = Children;
        }
        return N;
    }

    TJson Forms(bool AWithProperties) const {
        TJson Forms = TJson::array();
        for (const QWidget* Form : Dorvik::Forms()) {
            TJson N = Node(Form, 0, AWithProperties);
            if (Form == ActiveForm())
                N["active"] = true;
            if (IsShownModally(Form))
                N["modal"] = true;
            Forms.push_back(N);
        }
        return Forms;
    }
};

// Keeps the first ALeft nodes in pre-order, dropping emptied child lists.
void KeepFirst(TJson& ANodes, int& ALeft) {
    TJson Kept = TJson::array();
    for (TJson& N : ANodes) {
        if (ALeft <= 0)
            break;
        --ALeft;
        if (N.contains("children")) {
            KeepFirst(N["children"], ALeft);
            if (N["children"].empty())
                N.erase("children");
        }
        Kept.push_back(N);
    }
    ANodes = Kept;
}

// Keeps the nodes of controls AKeep takes and those above them.
void KeepMatching(TJson& ANodes, const std::function<bool(const std::string&)>& AKeep) {
    TJson Kept = TJson::array();
    for (TJson& N : ANodes) {
        if (N.contains("children")) {
            KeepMatching(N["children"], AKeep);
            if (N["children"].empty())
                N.erase("children");
        }
        if (N.contains("children") || AKeep(N["class"].get<std::string>()))
            Kept.push_back(N);
    }
    ANodes = Kept;
}

int Count(const TJson& ANodes) {
    int Result = 0;
    for (const TJson& N : ANodes)
        Result += 1 + (N.contains("children") ? Count(N["children"]) : 0);
    return Result;
}

std::string Envelope(const TJson& AForms, int ACount, bool ATruncated) {
    TJson Data = TJson::object();
    Data["forms"] = AForms;
    Data["count"] = ACount;
    Data["truncated"] = ATruncated;
    return OkJson(Data);
}

// Every component met, as a tree of values, walked as the endpoint walks.
std::string CatalogueText(const QString& AClassFilter, int ACap, const QString& AOwner) {
    TJson Objects = TJson::array();
    int Count = 0;
    QSet<const QObject*> Seen;
    std::function<void(QObject*, const QString&)> Walk = [&](QObject* AComponent, const QString& AOwnerText) {
        if (Seen.contains(AComponent))
            return;
        Seen.insert(AComponent);
        const bool Listed = MatchesClass(AComponent, AClassFilter, false);
        Count += Listed;
        if (Listed && (ACap <= 0 || Count <= ACap)) {
            TJson E = TJson::object();
            E["name"] = Utf8(AComponent->objectName());
            E["class"] = Utf8(ClassNameOf(AComponent));
            E["owner"] = Utf8(AOwnerText);
            E["path"] = Utf8(OwnerPath(AComponent));
            E["visual"] = IsControl(AComponent);
            if (IsControl(AComponent))
                E["parentPath"] = Utf8(ParentPath(static_cast<const QWidget*>(AComponent)));
            Objects.push_back(E);
        }
        for (QObject* Owned : OwnedComponents(AComponent))
            Walk(Owned, AComponent->objectName());
    };
    QList<QObject*> Roots;
    for (QWidget* Form : Forms())
        Roots.append(Form);
    Roots.append(DataModules());
    Roots.append(ApplicationComponents());
    for (QObject* Root : Roots)
        if (AOwner.isEmpty() || SameText(Root->objectName(), AOwner) || SameText(ClassNameOf(Root), AOwner))
            Walk(Root, QString());
    TJson Data = TJson::object();
    Data["objects"] = Objects;
    Data["count"] = Count;
    Data["truncated"] = ACap > 0 && Count > ACap;
    return OkJson(Data);
}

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
