/*
 * Names components by dotted paths and finds them again from such text. A step is the object name,
 * or, for an unnamed component, "(Class)[n]", where n is its rank among unnamed siblings of the
 * same class. Owner paths chain steps up the owner chain; parent paths chain them up the widget
 * parent chain. Lookups resolve ref names directly. Otherwise they search forms, data modules and
 * application components, then the control tree, then Quick elements. Text with a dot is matched
 * against path endings, and text without one against names. While a TPathCacheScope lives,
 * ActiveCache memoizes the numbering and both kinds of path.
 */
#include "ComponentPaths.h"

#include "Core.h"
#include "ElementRefs.h"
#include "ObjectModel.h"
#include "QuickItems.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>

namespace Dorvik {

namespace {

struct TPathCache {
    QHash<const QObject*, int> Index; // of unnamed components
    QSet<const QObject*> Numbered;    // parents and owners whose unnamed members have an index
    // Entries are never dropped while the scope lives, so paths reflect the tree as it stood when
    // they were first built.
    QHash<const QObject*, QString> OwnerPaths;
    QHash<const QObject*, QString> ParentPaths;
};

// Set only by TPathCacheScope. While it is null, every call computes afresh.
TPathCache* ActiveCache = nullptr;

// Numbers every unnamed member of AMembers within its class.
void NumberUnnamed(const QList<QObject*>& AMembers, QHash<const QObject*, int>& AIndex) {
    // Example: the members unnamed QLabel, Edit1, unnamed QLabel and unnamed QPushButton give the
    // labels 0 and 1 and the button 0.
    QHash<const QMetaObject*, int> Next;
    for (const QObject* M : AMembers)
        if (M->objectName().isEmpty())
            AIndex.insert(M, Next[M->metaObject()]++);
}

// AAmongControls picks the container's child controls as the sibling list instead of its owned
// components.
int UnnamedIndex(const QObject* AComponent, const QObject* AContainer, bool AAmongControls) {
    const auto Members = [&] {
        QList<QObject*> Result;
        if (AAmongControls) {
            for (QWidget* W : ChildControls(static_cast<const QWidget*>(AContainer)))
                Result.append(W);
        } else {
            Result = OwnedComponents(AContainer);
        }
        return Result;
    };
    if (ActiveCache) {
        // The container's members are all numbered the first time any one of them is asked about;
        // later calls are hash lookups.
        if (!ActiveCache->Numbered.contains(AContainer)) {
            ActiveCache->Numbered.insert(AContainer);
            NumberUnnamed(Members(), ActiveCache->Index);
        }
        // Named components and components not found get 0.
        return ActiveCache->Index.value(AComponent, 0);
    }
    // Without a cache, the rank is the count of earlier unnamed members of the same class, which
    // costs one pass per call.
    int N = 0;
    const QMetaObject* Class = AComponent->metaObject();
    for (const QObject* M : Members()) {
        if (M == AComponent)
            break;
        if (M->objectName().isEmpty() && M->metaObject() == Class)
            ++N;
    }
    return N;
}

// Only spaces count as blank; an empty name is blank too.
bool IsBlank(const QString& AText) {
    for (const QChar C : AText)
        if (C != u' ')
            return false;
    return true;
}

// The path equals the wanted text or ends with "." and it (whole steps).
bool PathMatches(const QString& APath, const QString& AWanted) {
    // Example: "Form1.Panel1.Button1" matches "panel1.button1" because a dot precedes the
    // 14-character tail. It does not match "el1.Button1", where an 'n' precedes the tail.
    if (APath.size() < AWanted.size())
        return false;
    if (APath.size() == AWanted.size())
        return SameText(APath, AWanted);
    const qsizetype Start = APath.size() - AWanted.size();
    return APath[Start - 1] == u'.' && SameText(QStringView(APath).mid(Start), AWanted);
}

bool NameMatches(const QObject* AComponent, const QString& AWanted) {
    const QString Name = AComponent->objectName();
    return !Name.isEmpty() && SameText(Name, AWanted);
}

// A path can only match when the component's own step ends like the wanted
// text; checking that first spares building the paths of everything else.
bool StepMayMatch(const QObject* AComponent, const QString& AWanted) {
    // Without a dot, lastIndexOf gives -1, so Last is the whole text.
    const QStringView Last = QStringView(AWanted).mid(AWanted.lastIndexOf(u'.') + 1);
    const QString Name = AComponent->objectName();
    if (!Name.isEmpty())
        return Name.endsWith(Last, Qt::CaseInsensitive);
    // An unnamed step is "(Class)[n]"; a wanted step without brackets is a
    // name, and unnamed components never match a name.
    return Last.endsWith(u']') && StepName(AComponent).endsWith(Last, Qt::CaseInsensitive);
}

// A single unnamed step is the whole path of an unnamed form only; as the end
// of a longer path it would fit every such control.
bool WholePathMatches(const QObject* AComponent, const QString& AWanted) {
    return AWanted.endsWith(u']') && AComponent->objectName().isEmpty() &&
           SameText(OwnerPath(AComponent), AWanted);
}

// Text with a dot is matched against path endings. Text without one is matched against the name,
// or against a whole unnamed path.
bool OwnerPassMatches(const QObject* AComponent, const QString& AWanted, bool ADotted) {
    if (!ADotted)
        return NameMatches(AComponent, AWanted) || WholePathMatches(AComponent, AWanted);
    return StepMayMatch(AComponent, AWanted) && PathMatches(OwnerPath(AComponent), AWanted);
}

bool ControlPassMatches(const QWidget* AControl, const QString& AWanted, bool ADotted) {
    if (!ADotted)
        return NameMatches(AControl, AWanted) || WholePathMatches(AControl, AWanted);
    // A control is found by either its parent path or its owner path.
    return StepMayMatch(AControl, AWanted) &&
           (PathMatches(ParentPath(AControl), AWanted) || PathMatches(OwnerPath(AControl), AWanted));
}

QWidget* FindBelow(QWidget* AControl, const QString& AWanted, bool ADotted) {
    // Depth-first in child order: each child is tested before its descendants, and only windowed
    // controls are descended into.
    for (QWidget* Child : ChildControls(AControl)) {
        if (ControlPassMatches(Child, AWanted, ADotted))
            return Child;
        if (IsWindowedControl(Child))
            if (QWidget* Found = FindBelow(Child, AWanted, ADotted))
                return Found;
    }
    return nullptr;
}

QObject* FindInContainer(QObject* AContainer, const QString& AWanted, bool ADotted) {
    if (OwnerPassMatches(AContainer, AWanted, ADotted))
        return AContainer;
    QObject* Found = nullptr;
    // Returning false stops the walk at the first match. The second argument is not used here.
    ForEachOwned(AContainer, [&](QObject* AItem, const QObject*) {
        if (OwnerPassMatches(AItem, AWanted, ADotted))
            Found = AItem;
        return Found == nullptr;
    });
    return Found;
}

} // namespace

TPathCacheScope::TPathCacheScope() {
    // Only the outermost scope creates the cache and later deletes it; inner scopes reuse it.
    if (!ActiveCache) {
        ActiveCache = new TPathCache;
        FOwns = true;
    }
}

TPathCacheScope::~TPathCacheScope() {
    if (FOwns) {
        delete ActiveCache;
        ActiveCache = nullptr;
    }
}

QString StepName(const QObject* AComponent) {
    if (!AComponent)
        return QString();
    if (IsQuickElement(AComponent))
        return QuickStepName(AComponent);
    const QString Name = AComponent->objectName();
    if (!Name.isEmpty())
        return Name;
    int N = 0;
    const QWidget* Parent =
        IsControl(AComponent) ? ParentOf(static_cast<const QWidget*>(AComponent)) : nullptr;
    // A control's rank among its parent's child controls takes precedence over its rank among the
    // owner's components.
    if (Parent)
        N = UnnamedIndex(AComponent, Parent, true);
    else if (const QObject* Owner = OwnerOf(AComponent))
        N = UnnamedIndex(AComponent, Owner, false);
    // Built in one piece: a tree names thousands of unnamed controls.
    return QLatin1Char('(') % QLatin1StringView(AComponent->metaObject()->className()) % QLatin1String(")[") %
           QString::number(N) % QLatin1Char(']');
}

QString OwnerPath(const QObject* AComponent) {
    if (!AComponent)
        return QString();
    if (IsQuickElement(AComponent))
        return QuickPath(AComponent, false);
    if (ActiveCache) {
        const auto It = ActiveCache->OwnerPaths.constFind(AComponent);
        if (It != ActiveCache->OwnerPaths.constEnd())
            return It.value();
    }
    const QString Step = StepName(AComponent);
    QString Result = Step;
    const QObject* Owner = OwnerOf(AComponent);
    // Components owned by the application object, and ownerless components that are not controls,
    // start a path of their own.
    if (Owner && Owner != ApplicationObject()) {
        Result = OwnerPath(Owner) % QLatin1Char('.') % Step;
    } else if (!Owner && IsControl(AComponent)) {
        // An ownerless control takes its place under the owner path of its widget parent.
        if (const QWidget* Parent = ParentOf(static_cast<const QWidget*>(AComponent)))
            Result = OwnerPath(Parent) % QLatin1Char('.') % Step;
    }
    if (ActiveCache)
        ActiveCache->OwnerPaths.insert(AComponent, Result);
    return Result;
}

QString ParentPath(const QWidget* AControl) {
    if (!AControl)
        return QString();
    if (ActiveCache) {
        const auto It = ActiveCache->ParentPaths.constFind(AControl);
        if (It != ActiveCache->ParentPaths.constEnd())
            return It.value();
    }
    // Follows widget parents only and ignores owners.
    const QWidget* Parent = ParentOf(AControl);
    const QString Result =
        Parent ? QString(ParentPath(Parent) % QLatin1Char('.') % StepName(AControl)) : StepName(AControl);
    if (ActiveCache)
        ActiveCache->ParentPaths.insert(AControl, Result);
    return Result;
}

QObject* FindByOwnerPath(const QString& AName) {
    // A ref name never falls back to a path search, even when it resolves to nothing.
    if (IsRefName(AName))
        return ResolveRef(RefText(AName)).Object;
    if (IsBlank(AName))
        return nullptr;
    // The search order decides which of several equal matches wins: forms first, then data
    // modules, then the application's own components.
    const bool Dotted = AName.contains(u'.');
    for (QWidget* Form : Forms())
        if (QObject* Found = FindInContainer(Form, AName, Dotted))
            return Found;
    for (QObject* Module : DataModules())
        if (QObject* Found = FindInContainer(Module, AName, Dotted))
            return Found;
    for (QObject* Own : ApplicationComponents())
        if (OwnerPassMatches(Own, AName, Dotted))
            return Own;
    return nullptr;
}

QWidget* FindInControlTree(const QString& AName) {
    if (IsRefName(AName))
        return AsControl(ResolveRef(RefText(AName)).Object);
    if (IsBlank(AName))
        return nullptr;
    const bool Dotted = AName.contains(u'.');
    for (QWidget* Form : Forms()) {
        if (ControlPassMatches(Form, AName, Dotted))
            return Form;
        if (QWidget* Found = FindBelow(Form, AName, Dotted))
            return Found;
    }
    return nullptr;
}

QObject* FindComponentByPath(const QString& AName) {
    // Owner paths are tried first, then the control tree, then Quick elements.
    if (QObject* Found = FindByOwnerPath(AName))
        return Found;
    if (QWidget* Found = FindInControlTree(AName))
        return Found;
    return FindQuickElement(AName);
}

QObject* FindQuickElement(const QString& AName) {
    // Ref names are resolved by the other lookups; here they find nothing.
    if (IsRefName(AName) || IsBlank(AName))
        return nullptr;
    const bool Dotted = AName.contains(u'.');
    const QString Last = AName.mid(AName.lastIndexOf(u'.') + 1);
    QObject* Found = nullptr;
    ForEachQuickElement([&](QObject* AElement) {
        if (!SameText(QuickStepName(AElement), Last))
            return true;
        // A name alone finds the first element so named; an unnamed step
        // alone only a whole path (a form's).
        if (!Dotted) {
            // A plain name takes the first element with that step name. A bare unnamed step
            // matches only an element with no Quick tree parent.
            if (!Last.endsWith(u']') || !QuickTreeParent(AElement))
                Found = AElement;
        } else if (PathMatches(QuickPath(AElement, false), AName) ||
                   PathMatches(QuickPath(AElement, true), AName)) {
            Found = AElement;
        }
        return Found == nullptr;
    });
    return Found;
}

QWidget* FindControlByPath(const QString& AName) {
    return AsControl(FindComponentByPath(AName));
}

bool MatchesClass(const QObject* AComponent, const QString& AClassFilter, bool ADerived) {
    const QString Filter = AClassFilter.trimmed();
    // An empty or all-whitespace filter matches anything, null included.
    if (Filter.isEmpty())
        return true;
    if (!AComponent)
        return false;
    // A Quick element also matches by its QML type name, whatever ADerived says.
    if (IsQuickElement(AComponent) && SameText(QmlTypeName(AComponent), Filter))
        return true;
    if (!ADerived)
        return SameText(ClassNameOf(AComponent), Filter);
    // With ADerived, the meta-object chain is walked, so "QAbstractButton" matches a QPushButton.
    for (const QMetaObject* M = AComponent->metaObject(); M; M = M->superClass())
        if (SameText(QString::fromLatin1(M->className()), Filter))
            return true;
    return false;
}

bool FormMatches(const QWidget* AForm, const QString& AName) {
    if (!AForm)
        return false;
    if (IsRefName(AName))
        return ResolveRef(RefText(AName)).Object == AForm;
    // The form's object name or class name is tested first. The dotted-path test and the whole
    // unnamed path test come last.
    if ((!AForm->objectName().isEmpty() && SameText(AForm->objectName(), AName)) ||
        SameText(ClassNameOf(AForm), AName))
        return true;
    return (AName.contains(u'.') && PathMatches(OwnerPath(AForm), AName)) || WholePathMatches(AForm, AName);
}

} // namespace Dorvik
