/*
 * Serves three endpoints. HandleComponents writes the control tree of the widget forms and the
 * Quick windows through TTreeWriter. HandleObjects lists every component reachable from the forms,
 * Quick windows, data modules and application components through TCatalogue. HandleComponent
 * describes one resolved target with its properties. Each handler reads its query parameters first
 * and then touches objects only inside RunSyncResponse under a TPathCacheScope. Both walkers keep
 * counting past the item limit, so a reply can give the full count together with a truncated flag.
 */
#include "ComponentTree.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "PropertyPaths.h"
#include "QuickItems.h"
#include "TreeNodes.h"
#include "ValueRendering.h"

#include <QGuiApplication>
#include <QHash>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace Dorvik {

namespace {

// What /components shows, read from the query.
struct TTreeRequest {
    QString Name;
    TDorvikListOptions Options;
    QStringList Filter;
};

TTreeRequest ReadTreeRequest(const TDorvikContext& C, const TDorvikParams& AParams) {
    TTreeRequest R;
    R.Name = AParams.Value(QStringLiteral("name")).trimmed();
    R.Options = C.ListOptions(AParams);
    bool Ok = false;
    const int Depth = AParams.Value(QStringLiteral("depth")).trimmed().toInt(&Ok);
    // A missing or non-numeric depth becomes 0, and OpenNode takes 0 or any negative value as no
    // depth limit.
    R.Options.MaxDepth = Ok ? Depth : 0;
    const QString Props = AParams.Value(QStringLiteral("props")).trimmed();
    if (Props.isEmpty())
        return R;
    R.Options.WithProperties = true;
    // "all" or "*" also brings in public properties. "1" or "true" shows only the designable ones.
    // Any other text is read as a comma-separated list of names, so "Text, ,Color" yields the
    // filter {Text, Color}.
    const bool All = SameText(Props, u"all") || Props == u"*";
    if (All || Props == u"1" || SameText(Props, u"true")) {
        R.Options.WithPublic = All;
        return R;
    }
    for (const QString& Name : Props.split(u','))
        if (!Name.trimmed().isEmpty())
            R.Filter.append(Name.trimmed());
    // A list names designable and other properties alike; an empty one
    // shows the designable ones.
    R.Options.WithPublic = !R.Filter.isEmpty();
    return R;
}

// Writes the tree nodes of one request, with one node counter for all.
class TTreeWriter {
public:
    // Member order matters: FOptions is declared before FProperties, so it is already initialised
    // when FProperties is built from its fields. FProperties is handed a pointer into
    // ARequest.Filter (null when the list is empty), so the request must outlive the writer.
    TTreeWriter(const TTreeRequest& ARequest, TJsonWriter& AWriter)
        : FOptions(ARequest.Options), FWriter(AWriter),
          FProperties(ARequest.Filter.isEmpty() ? nullptr : &ARequest.Filter, FOptions.WithPublic,
                      FOptions.Limit) {}

    int Counter() const { return FCounter; }

    // Writes the node of a control or Quick element and leaves its object
    // open for the caller to add to and close. False when it shows no node:
    // it and its subtree do not match, or it lies past the cap.
    bool OpenNode(const QObject* ANode, int ADepth) {
        if (!SubtreeMatches(ANode))
            return false;
        // The counter rises before the cap check, so nodes past the cap still count. With Limit 2,
        // the third kept node sets FCounter to 3, is not written, and its descendants are tallied
        // by CountKept.
        ++FCounter;
        if (FOptions.Limit > 0 && FCounter > FOptions.Limit) {
            // Past the cap the rest is counted, not written.
            for (const QObject* Child : NodeChildren(ANode))
                CountKept(Child);
            return false;
        }
        TJsonWriter& W = FWriter;
        W.BeginObject();
        W.Key("name");
        W.String(NodeName(ANode));
        W.Key("class");
        W.String(NodeClass(ANode));
        if (const QString CppClass = NodeCppClass(ANode); !CppClass.isEmpty()) {
            W.Key("cppClass");
            W.String(CppClass);
        }
        W.Key("path");
        W.String(NodePath(ANode));
        W.Key("parentPath");
        W.String(NodeParentPath(ANode));
        W.Key("visible");
        W.Bool(NodeVisible(ANode));
        W.Key("enabled");
        W.Bool(NodeEnabled(ANode));
        W.Key("bounds");
        WriteNodeBounds(W, ANode);
        if (FOptions.WithProperties) {
            W.Key("properties");
            FProperties.Write(W, TDorvikInstance(const_cast<QObject*>(ANode)));
        }
        // Forms sit at depth 0, so depth=1 shows each form and its direct children only. At depth
        // 1 the test 1 < 1 fails and no grandchildren are written or counted.
        if (NodeExpands(ANode) && (FOptions.MaxDepth <= 0 || ADepth < FOptions.MaxDepth)) {
            // Every child is visited: past the cap they are still counted.
            const QList<const QObject*> Children = NodeChildren(ANode);
            // The "children" key appears only when at least one child will actually be written, so
            // no empty arrays are produced. For this to hold, AnyNodeAmong must decide the same
            // way OpenNode does.
            const bool Listed = AnyNodeAmong(Children);
            if (Listed) {
                W.Key("children");
                W.BeginArray();
            }
            for (const QObject* Child : Children)
                if (OpenNode(Child, ADepth + 1))
                    W.EndObject();
            if (Listed)
                W.EndArray();
        }
        return true;
    }

private:
    // A node is kept when it or any of its descendants matches the class filter, so the chain of
    // ancestors leading down to a match stays visible. The child call is placed before the || so
    // that every descendant is evaluated and memoised even after Result is already true. OpenNode,
    // AnyNodeAmong and CountKept then reuse these results.
    bool SubtreeMatches(const QObject* ANode) {
        if (FOptions.ClassFilter.isEmpty())
            return true;
        const auto It = FMatches.constFind(ANode);
        if (It != FMatches.constEnd())
            return It.value();
        bool Result = MatchesClass(ANode, FOptions.ClassFilter, FOptions.Derived);
        if (NodeExpands(ANode))
            for (const QObject* Child : NodeChildren(ANode))
                Result = SubtreeMatches(Child) || Result;
        FMatches.insert(ANode, Result);
        return Result;
    }

    // Whether OpenNode writes a node for one of AControls. Nodes are counted
    // only as they are written, so the first match decides it.
    bool AnyNodeAmong(const QList<const QObject*>& ANodes) {
        // Once the counter equals the limit, the next OpenNode would push it past the limit and
        // write nothing. For example, with Limit 5 and FCounter 5, the next node gets 6.
        if (FOptions.Limit > 0 && FCounter >= FOptions.Limit)
            return false;
        return std::any_of(ANodes.begin(), ANodes.end(),
                           [this](const QObject* ANode) { return SubtreeMatches(ANode); });
    }

    // Counts by the same rule as OpenNode: an ancestor that does not match is still counted when
    // something below it matches.
    void CountKept(const QObject* ANode) {
        if (SubtreeMatches(ANode))
            ++FCounter;
        for (const QObject* Child : NodeChildren(ANode))
            CountKept(Child);
    }

    TDorvikListOptions FOptions;
    TJsonWriter& FWriter;
    TPropertiesWriter FProperties;
    int FCounter = 0;
    // Keyed by pointer, so the entries are meaningful only during the one walk this writer serves.
    QHash<const QObject*, bool> FMatches;
};

// The catalogue walk of /objects: every component met, written as it is met.
class TCatalogue {
public:
    // The constructor opens the object and its "objects" array, and Finish closes both. Finish
    // must therefore be called exactly once, after the last Walk.
    TCatalogue(const TDorvikListOptions& AOptions, TJsonWriter& AOut) : FOptions(AOptions), FOut(AOut) {
        FOut.BeginObject();
        FOut.Key("objects");
        FOut.BeginArray();
    }

    // FVisited stops a component that is reached from more than one root or owner from being
    // listed twice. FCount counts every match, while FWritten counts only those written within the
    // limit. Finish compares the two to set the truncated flag.
    void Walk(QObject* AComponent, const QString& AOwnerText) {
        if (FVisited.contains(AComponent))
            return;
        FVisited.insert(AComponent);
        if (MatchesClass(AComponent, FOptions.ClassFilter, FOptions.Derived)) {
            ++FCount;
            if (FOptions.Limit <= 0 || FWritten < FOptions.Limit) {
                WriteEntry(AComponent, AOwnerText);
                ++FWritten;
            }
        }
        // Within a Quick form, the owner text of each item is the form's Quick name, and the
        // form's Qt-owned components are not walked.
        if (IsQuickForm(AComponent)) {
            for (QObject* Item : QuickOwned(AComponent))
                Walk(Item, QuickName(AComponent));
            return;
        }
        // Components owned by this one are listed with this component's object name as their
        // owner.
        const QString OwnerText = AComponent->objectName();
        for (QObject* Owned : OwnedComponents(AComponent))
            Walk(Owned, OwnerText);
        // The items a widget shows belong to the form the widget is on.
        if (AComponent->isWidgetType() && HostsQuickItems(static_cast<const QWidget*>(AComponent)))
            for (QObject* Item : QuickOwned(AComponent))
                Walk(Item, AOwnerText);
    }

    // Closes the data; the walk is over.
    void Finish() {
        FOut.EndArray();
        FOut.Key("count");
        FOut.Integer(FCount);
        FOut.Key("truncated");
        FOut.Bool(FWritten < FCount);
        FOut.EndObject();
    }

private:
    void WriteEntry(const QObject* AComponent, const QString& AOwnerText) {
        FOut.BeginObject();
        FOut.Key("name");
        FOut.String(NodeName(AComponent));
        FOut.Key("class");
        FOut.String(NodeClass(AComponent));
        if (const QString CppClass = NodeCppClass(AComponent); !CppClass.isEmpty()) {
            FOut.Key("cppClass");
            FOut.String(CppClass);
        }
        FOut.Key("owner");
        FOut.String(AOwnerText);
        FOut.Key("path");
        FOut.String(OwnerPath(AComponent));
        const bool Visual = IsControl(AComponent) || IsQuickItem(AComponent) || IsQuickForm(AComponent);
        FOut.Key("visual");
        FOut.Bool(Visual);
        if (Visual) {
            FOut.Key("parentPath");
            FOut.String(NodeParentPath(AComponent));
        }
        FOut.EndObject();
    }

    const TDorvikListOptions& FOptions;
    TJsonWriter& FOut;
    QSet<const QObject*> FVisited;
    int FCount = 0;
    int FWritten = 0;
};

// A widget form by FormMatches; a Quick form by its name, its QML type or its path.
bool AnyFormMatches(const QObject* AForm, const QString& AName) {
    // Comparing against FindQuickElement's result lets a Quick form be matched by a dotted path.
    // This path lookup is tried last.
    if (AForm->isWidgetType())
        return FormMatches(static_cast<const QWidget*>(AForm), AName);
    return SameText(QuickName(AForm), AName) || SameText(QmlTypeName(AForm), AName) ||
           SameText(ClassNameOf(AForm), AName) || FindQuickElement(AName) == AForm;
}

} // namespace

TDorvikResponse HandleComponents(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TTreeRequest Request = ReadTreeRequest(C, AParams);
    return RunSyncResponse([&Request] {
        // One size record per endpoint, kept across calls and handed to TJsonAnswer.
        static std::atomic<std::size_t> LastSize{0};
        TPathCacheScope Cache;
        TJsonAnswer Answer(&LastSize);
        TJsonWriter& W = Answer.Data();
        TTreeWriter Tree(Request, W);
        const QWidget* Active = ActiveForm();
        W.BeginObject();
        W.Key("forms");
        W.BeginArray();
        bool Matched = false;
        QList<const QObject*> AllForms;
        // Widget forms come before Quick forms, and the reply lists them in that order.
        for (const QWidget* Form : Dorvik::Forms())
            AllForms.append(Form);
        for (const QObject* Form : QuickForms())
            AllForms.append(Form);
        for (const QObject* Form : AllForms) {
            // Matched is set before OpenNode runs. A form whose name matches but which the class
            // filter or the cap leaves out therefore still prevents the not-found reply.
            if (!Request.Name.isEmpty() && !AnyFormMatches(Form, Request.Name))
                continue;
            Matched = true;
            // When OpenNode returns false it wrote nothing for this form, so no EndObject is owed.
            if (!Tree.OpenNode(Form, 0))
                continue;
            // A widget form is marked active when it is the active form; a Quick form is marked
            // active when it is the window holding focus.
            if (Form == Active || (IsQuickForm(Form) && QGuiApplication::focusWindow() == Form)) {
                W.Key("active");
                W.Bool(true);
            }
            if (Form->isWidgetType() && IsShownModally(static_cast<const QWidget*>(Form))) {
                W.Key("modal");
                W.Bool(true);
            }
            W.EndObject();
        }
        W.EndArray();
        // This reply replaces the partly written data, which is dropped together with Answer.
        if (!Request.Name.isEmpty() && !Matched)
            return NotFoundResponse(QStringLiteral("form"), Request.Name);
        W.Key("count");
        W.Integer(Tree.Counter());
        W.Key("truncated");
        // For example, with Limit 10 and 14 kept nodes, the count is 14 and truncated is true.
        // With no limit, truncated is always false.
        W.Bool(Request.Options.Limit > 0 && Request.Options.Limit < Tree.Counter());
        W.EndObject();
        return Answer.Response(200);
    });
}

TDorvikResponse HandleObjects(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TDorvikListOptions Options = C.ListOptions(AParams);
    const QString Owner = AParams.Value(QStringLiteral("owner")).trimmed();
    return RunSyncResponse([&Options, &Owner] {
        TPathCacheScope Cache;
        QList<QObject*> Roots;
        for (QWidget* Form : Forms())
            Roots.append(Form);
        for (QQuickWindow* Form : QuickForms())
            Roots.append(Form);
        Roots.append(DataModules());
        Roots.append(ApplicationComponents());
        static std::atomic<std::size_t> LastSize{0};
        TJsonAnswer Answer(&LastSize);
        TCatalogue Catalogue(Options, Answer.Data());
        // The owner filter tests only a root's name or class name. A root that passes is walked
        // with all its owned components, starting from an empty owner text.
        for (QObject* Root : Roots)
            if (Owner.isEmpty() || SameText(NodeName(Root), Owner) || SameText(ClassNameOf(Root), Owner))
                Catalogue.Walk(Root, QString());
        Catalogue.Finish();
        return Answer.Response(200);
    });
}

TDorvikResponse HandleComponent(const TDorvikContext& C, const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const QString Sub = AParams.Value(QStringLiteral("sub")).trimmed();
    const int Cap = C.ItemLimit(&AParams);
    // Only full control access lets the property writer offer writable values.
    const bool MayWrite = C.EffectiveAccess(arControl) == acFull;
    return RunSyncResponse([&] {
        TPathCacheScope Cache;
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikResponse Refusal;
        // ResolveTarget fills either Component and Target or Refusal. The refusal is returned as
        // the whole reply.
        if (!ResolveTarget(Name, Sub, Component, Target, Refusal))
            return Refusal;
        const QWidget* Control = AsControl(Component);
        const bool Quick = IsQuickElement(Component);
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        W.Key("class");
        // A Quick element addressed without a sub-object reports its QML type as its class and its
        // C++ class separately.
        W.String(Quick && Sub.isEmpty() ? QmlTypeName(Component) : Target.ClassName());
        if (Quick && Sub.isEmpty()) {
            W.Key("cppClass");
            W.String(Target.ClassName());
        }
        W.Key("name");
        W.String(Quick ? QuickName(Component) : Component->objectName());
        W.Key("path");
        // The path is the parent path for a control, the Quick path for a Quick element, and the
        // owner path for anything else.
        W.String(Control ? ParentPath(Control) : Quick ? QuickPath(Component, true) : OwnerPath(Component));
        // With a sub-object, its name is echoed in place of bounds, since the properties then
        // describe the sub-object and not the component.
        if (!Sub.isEmpty()) {
            W.Key("sub");
            W.String(Sub);
        } else if (Control) {
            W.Key("bounds");
            WriteControlBounds(W, Control);
        } else if (IsQuickItem(Component) || IsQuickForm(Component)) {
            W.Key("bounds");
            WriteQuickBounds(W, Component);
        }
        TJson Meta = TJson::object();
        W.Key("properties");
        // The writer fills Meta while it writes the properties, which is why meta is written after
        // them.
        TPropertiesWriter(nullptr, true, Cap).Write(W, Target, &Meta, MayWrite);
        W.Key("meta");
        W.Value(Meta);
        W.EndObject();
        return Answer.Response(200);
    });
}

} // namespace Dorvik
