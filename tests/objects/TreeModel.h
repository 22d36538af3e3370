/*
 * Builds, the slow and direct way, the JSON that the control tree, full component and catalogue
 * endpoints are expected to answer with, so each value is finished in memory before it is written.
 * TTreeModel's settings (public properties, name filter, line cap, depth limit) steer Properties,
 * which Node calls for each control while it recurses over child controls; Forms starts one Node
 * per form. KeepFirst and KeepMatching trim a finished forest the way a node cap or class filter
 * does, Count tallies its nodes and Envelope wraps forms, count and truncated flag into the OK
 * answer. CatalogueText walks forms, data modules and application components, then everything they
 * own, into a flat list.
 */
#pragma once
// The control tree and the catalogue of components built the plain way, as
// trees of values written at the end: the reference the endpoints' text,
// written while they walk, is held to.

#include "AgentCalls.h"
#include "ComponentPaths.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace TreeModel {

using namespace Dorvik;

// The properties and nodes as trees of values.
struct TTreeModel {
    // When false, a property must be designable to be listed; when true, non-designable ones are
    // listed as well.
    bool WithPublic = false;
    QStringList Filter = {}; // empty: none
    int Cap = 0;             // lines of lists; 0: all
    // Zero or less means no depth limit; with 1 a form, at depth 0, lists its direct children and
    // those children list none.
    int MaxDepth = 0;

    TJson Properties(const TDorvikInstance& AInstance, TJson* AMeta, bool AMayWrite) const {
        TJson Result = TJson::object();
        // Holds lower-cased names, so a later property whose name differs only in case from one
        // already listed is skipped and the first one met keeps the entry.
        std::unordered_set<std::string> Taken;
        for (const TDorvikProperty& P : PropertiesOf(AInstance)) {
            const bool Listed =
                Filter.isEmpty() || std::any_of(Filter.begin(), Filter.end(),
                                                [&](const QString& N) { return SameText(N, P.Name); });
            // The insert into Taken comes last, so the || stops before it for a property that
            // fails any other test; a skipped hidden or unlisted property therefore never blocks a
            // later one of the same name.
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
        // A window reports its own visibility; a child reports isVisibleTo its parent, which
        // answers whether it would show once that parent shows, so children of a hidden form are
        // not all reported invisible.
        N["visible"] =
            AControl->isWindow() ? AControl->isVisible() : AControl->isVisibleTo(ParentOf(AControl));
        N["enabled"] = AControl->isEnabled();
        N["bounds"] = ControlBoundsJson(AControl);
        if (AWithProperties)
            N["properties"] = Properties(TDorvikInstance(const_cast<QWidget*>(AControl)), nullptr, false);
        // Example with MaxDepth 2: the form (depth 0) and its children (depth 1) list their
        // children, and nodes at depth 2 list none. An empty children array is never added.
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
        // Dorvik:: is needed because the local array and this method are both named Forms.
        for (const QWidget* Form : Dorvik::Forms()) {
            TJson N = Node(Form, 0, AWithProperties);
            // The active and modal flags are only added when true, so their absence means false.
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
inline void KeepFirst(TJson& ANodes, int& ALeft) {
    // Example with ALeft 2 and nodes A (children B, C) and D: A is kept with 1 left, B with 0
    // left, C and D are dropped, giving A with child B. ALeft is shared through the recursion, so
    // parents are counted before their children.
    TJson Kept = TJson::array();
    for (TJson& N : ANodes) {
        if (ALeft <= 0)
            break;
        --ALeft;
        if (N.contains("children")) {
            KeepFirst(N["children"], ALeft);
            // A node kept just as ALeft reaches zero would otherwise keep an empty children array.
            if (N["children"].empty())
                N.erase("children");
        }
        Kept.push_back(N);
    }
    ANodes = Kept;
}

// Keeps the nodes of controls AKeep takes and those above them.
inline void KeepMatching(TJson& ANodes, const std::function<bool(const std::string&)>& AKeep) {
    // Children are filtered first, so a node whose own class does not match still stays when some
    // descendant does.
    TJson Kept = TJson::array();
    for (TJson& N : ANodes) {
        if (N.contains("children")) {
            KeepMatching(N["children"], AKeep);
            if (N["children"].empty())
                N.erase("children");
        }
        // After the erase above, contains("children") is true only when at least one descendant
        // was kept.
        if (N.contains("children") || AKeep(N["class"].get<std::string>()))
            Kept.push_back(N);
    }
    ANodes = Kept;
}

// Counts each node once plus every node below it; for A (children B, C) and D the result is 4.
inline int Count(const TJson& ANodes) {
    int Result = 0;
    for (const TJson& N : ANodes)
        Result += 1 + (N.contains("children") ? Count(N["children"]) : 0);
    return Result;
}

inline std::string Envelope(const TJson& AForms, int ACount, bool ATruncated) {
    TJson Data = TJson::object();
    Data["forms"] = AForms;
    Data["count"] = ACount;
    Data["truncated"] = ATruncated;
    return OkJson(Data);
}

// Every component met, as a tree of values, walked as the endpoint walks.
inline std::string CatalogueText(const QString& AClassFilter, int ACap, const QString& AOwner) {
    // Count includes every listed component, also those past the cap, so with ACap 2 and five
    // matches Objects holds two entries, count is 5 and truncated is true.
    TJson Objects = TJson::array();
    int Count = 0;
    QSet<const QObject*> Seen;
    // Seen stops a component reached twice from being listed or walked a second time, which also
    // ends any cycle of ownership.
    std::function<void(QObject*, const QString&)> Walk = [&](QObject* AComponent, const QString& AOwnerText) {
        if (Seen.contains(AComponent))
            return;
        Seen.insert(AComponent);
        const bool Listed = MatchesClass(AComponent, AClassFilter, false);
        // The bool adds 1 or 0.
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

} // namespace TreeModel
