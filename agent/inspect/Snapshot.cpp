/*
 * Walks widget and Qt Quick trees in reading order and formats each element as one snapshot line.
 * TWalker carries the walk options and the visitor, descending through widgets, their child
 * elements, tab pages and hosted Quick items. A false return from the visitor sets FStopped, which
 * every step checks so the walk ends at once. An element not worth listing gets no level of its
 * own, so its listed descendants take its level.
 */
#include "Snapshot.h"

#include "ElementRefs.h"
#include "ItemViews.h"
#include "ObjectModel.h"
#include "QuickItems.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace Dorvik {

namespace {

// Long values (a log, a document) are cut: the line is a glance, /property
// reads the whole text.
constexpr int ValueChars = 60;

// Quotes and backslashes are escaped, a newline becomes \n, and CR and tab become spaces, so each
// element stays on one line: a"b becomes "a\"b".
QString Quoted(const QString& AText) {
    QString Result;
    Result.reserve(AText.size() + 2);
    Result += u'"';
    for (const QChar C : AText) {
        if (C == u'"' || C == u'\\')
            Result += u'\\';
        if (C == u'\n')
            Result += QStringLiteral("\\n");
        else if (C == u'\r' || C == u'\t')
            Result += u' ';
        else
            Result += C;
    }
    return Result + u'"';
}

// With 60 characters allowed, a 100-character value becomes its first 60 followed by "...", 63 in
// all.
QString Shortened(const QString& AValue) {
    return AValue.size() <= ValueChars ? AValue : AValue.left(ValueChars) + QStringLiteral("...");
}

class TWalker {
public:
    TWalker(const TSnapshotWalk& AWalk, const std::function<bool(const TSnapshotItem&)>& AVisit)
        : FWalk(AWalk), FVisit(AVisit) {}

    void Widget(QWidget* AWidget, int ALevel, bool ARoot) {
        // The root is walked even when it is a window or hidden; below it, separate windows and
        // hidden widgets are cut off along with their whole subtree.
        if (FStopped || !Within(ALevel) || (!ARoot && (AWidget->isWindow() || AWidget->isHidden())))
            return;
        if (auto* Tabs = qobject_cast<QTabWidget*>(AWidget))
            return TabWidget(Tabs, ALevel);
        if (qobject_cast<QTabWidget*>(AWidget->parentWidget()) && qobject_cast<QTabBar*>(AWidget))
            return; // its tabs are listed with the tab widget
        TSnapshotItem Item{TElement{AWidget}, DescribeElement(TElement{AWidget}), ALevel};
        // An unlisted widget still walks its children, at its own level.
        const bool Listed = ARoot || Listable(AWidget, Item.Info);
        if (Listed && !Emit(Item))
            return;
        const int Inner = Listed ? ALevel + 1 : ALevel;
        // Child elements come before child widgets and are emitted even for a leaf role; a leaf
        // role stops only the descent into child widgets, unless Everything is set.
        ChildElements(AWidget, Inner);
        if (!FWalk.Everything && IsLeafRole(Item.Info.Role))
            return;
        Children(AWidget, Inner);
    }

    void Children(QWidget* AWidget, int ALevel) {
        for (QWidget* Child : ChildControls(AWidget))
            Widget(Child, ALevel, false);
        if (HostsQuickItems(AWidget))
            for (QObject* Child : QuickTreeChildren(AWidget))
                Quick(Child, ALevel, false);
    }

    // A Quick window or item, and the items below it in stacking order.
    void Quick(QObject* AElement, int ALevel, bool ARoot) {
        if (FStopped || !Within(ALevel) || (!ARoot && !QuickVisible(AElement)))
            return;
        // No widget and child index -1: the element stands for the Quick object alone.
        const TElement Element{nullptr, -1, AElement};
        TSnapshotItem Item{Element, DescribeElement(Element), ALevel};
        // With no widget, the label-buddy test in Listable does not apply.
        const bool Listed = ARoot || Listable(nullptr, Item.Info);
        if (Listed && !Emit(Item))
            return;
        if (!FWalk.Everything && IsLeafRole(Item.Info.Role))
            return;
        for (QObject* Child : QuickTreeChildren(AElement))
            Quick(Child, Listed ? ALevel + 1 : ALevel, false);
    }

private:
    // MaxDepth 2 admits levels 0, 1 and 2; -1 admits every level.
    bool Within(int ALevel) const { return FWalk.MaxDepth < 0 || ALevel <= FWalk.MaxDepth; }

    // Once the visitor returns false, FStopped stays set and no later item reaches it.
    bool Emit(const TSnapshotItem& AItem) {
        if (!FStopped && !FVisit(AItem))
            FStopped = true;
        return !FStopped;
    }

    bool Listable(const QWidget* AWidget, const TElementInfo& AInfo) const {
        if (FWalk.Everything)
            return true;
        if (AInfo.Role == u"text") {
            // A label that names an editor says nothing the editor's line does not.
            const auto* Label = qobject_cast<const QLabel*>(AWidget);
            return !AInfo.Name.isEmpty() && !(Label && Label->buddy());
        }
        // Interactive roles are always listed; headings only when they have a name.
        return IsInteractiveRole(AInfo.Role) || (IsHeadingRole(AInfo.Role) && !AInfo.Name.isEmpty());
    }

    void ChildElements(QWidget* AWidget, int ALevel) {
        if (!Within(ALevel))
            return;
        // Child elements are indexed 0 to Count-1 on the widget and emitted flat at ALevel, with
        // no descent below them.
        const int Count = ChildElementCount(AWidget);
        for (int I = 0; I < Count && !FStopped; ++I)
            Emit(ItemOf(TElement{AWidget, I}, ALevel));
    }

    // The tabs head their pages: the page in front is walked below its tab,
    // the others are one line each.
    void TabWidget(QTabWidget* ATabs, int ALevel) {
        TSnapshotItem Item{TElement{ATabs}, DescribeElement(TElement{ATabs}), ALevel};
        Item.Info.Role = QStringLiteral("tabs");
        // If the depth limit excludes the tabs, the tab widget's line is all that is shown.
        if (!Emit(Item) || !Within(ALevel + 1))
            return;
        QTabBar* Bar = ATabs->tabBar();
        for (int I = 0; I < ATabs->count() && !FStopped; ++I) {
            // A hidden tab is skipped together with its page.
            if (!ATabs->isTabVisible(I))
                continue;
            if (!Emit(ItemOf(TElement{Bar, I}, ALevel + 1)))
                return;
            // The front page, or every page with IntoHiddenPages, is walked at ALevel+2, below its
            // tab's line.
            if (I == ATabs->currentIndex() || FWalk.IntoHiddenPages)
                Children(ATabs->widget(I), ALevel + 2);
        }
    }

    // Held by reference, so a walker must not outlive the arguments it was built from;
    // WalkElements uses it only as a temporary.
    const TSnapshotWalk& FWalk;
    const std::function<bool(const TSnapshotItem&)>& FVisit;
    bool FStopped = false;
};

// Rows a snapshot shows of a view; its line says how many it has, and
// /items reads the others by its ref.
constexpr int RowsShown = 3;

} // namespace

void WalkElements(QWidget* ARoot, const TSnapshotWalk& AWalk,
                  const std::function<bool(const TSnapshotItem&)>& AVisit) {
    // A null root visits nothing.
    if (ARoot)
        TWalker(AWalk, AVisit).Widget(ARoot, 0, true);
}

void WalkElements(const TElement& ARoot, const TSnapshotWalk& AWalk,
                  const std::function<bool(const TSnapshotItem&)>& AVisit) {
    // A widget takes precedence over a Quick element when both are set.
    if (ARoot.Widget)
        TWalker(AWalk, AVisit).Widget(ARoot.Widget, 0, true);
    else if (ARoot.Quick)
        TWalker(AWalk, AVisit).Quick(ARoot.Quick, 0, true);
}

TSnapshotItem ItemOf(const TElement& AElement, int ALevel) {
    return TSnapshotItem{AElement, DescribeElement(AElement), ALevel};
}

QString SnapshotLine(const TSnapshotItem& AItem) {
    const TElementInfo& I = AItem.Info;
    // Level 2 gives four spaces of indent.
    QString Line(2 * AItem.Level, u' ');
    Line += QStringLiteral("- ") + (I.Role.isEmpty() ? QStringLiteral("generic") : I.Role);
    if (!I.Name.isEmpty())
        Line += u' ' + Quoted(I.Name);
    if (I.HasValue && !I.Value.isEmpty())
        Line += QStringLiteral(" value=") + Quoted(Shortened(I.Value));
    if (!I.Extra.isEmpty())
        Line += u' ' + I.Extra;
    // States are written in this fixed order, whatever order they were set in.
    const std::pair<bool, const char*> States[] = {{I.Checked, " [checked]"},   {I.Mixed, " [mixed]"},
                                                   {I.Selected, " [selected]"}, {I.Disabled, " [disabled]"},
                                                   {I.ReadOnly, " [readonly]"}, {I.Modal, " [modal]"}};
    for (const auto& [On, Text] : States)
        if (On)
            Line += QLatin1String(Text);
    // The ref comes before [focused], matching the line format in the header.
    Line += QStringLiteral(" [ref=") + RefOf(AItem.Element.Object(), AItem.Element.Child) + u']';
    if (I.Focused)
        Line += QStringLiteral(" [focused]");
    return Line;
}

QStringList ViewRowLines(QWidget* AWidget, int ALevel) {
    QStringList Lines;
    auto* View = qobject_cast<QAbstractItemView*>(AWidget);
    if (!View || !View->model())
        return Lines;
    const TItemLevel Rows(RootItem(View), false);
    const QList<int> Columns = ShownColumns(View);
    const bool InTree = qobject_cast<QTreeView*>(View) != nullptr;
    // A tree view gives treeitem even with several columns; otherwise several columns give row,
    // and one column gives listitem.
    const QString Role = InTree               ? QStringLiteral("treeitem")
                         : Columns.size() > 1 ? QStringLiteral("row")
                                              : QStringLiteral("listitem");
    const QString Indent(2 * ALevel, u' ');
    // At most RowsShown rows: a view with ten rows gives lines for rows 0 to 2.
    for (int I = 0; I < std::min(Rows.Count(), RowsShown); ++I) {
        const TItem Item = Rows.At(I);
        QStringList Texts;
        for (const int Column : Columns)
            Texts.append(CellText(Item, Column));
        const TItemState State = ItemStateOf(Item, Columns);
        // The cells are joined with " | " first, and the joined text as a whole is shortened.
        QString Line = Indent + QStringLiteral("- ") + Role + u' ' +
                       Quoted(Shortened(Texts.join(QStringLiteral(" | "))));
        // Checked requires a checkable row, and collapsed requires an expandable one that is not
        // expanded.
        const std::pair<bool, const char*> States[] = {
            {State.Checkable && State.Check == Qt::Checked, " [checked]"},
            {State.Selected, " [selected]"},
            {State.Current, " [current]"},
            {State.Expanded, " [expanded]"},
            {State.Expandable && !State.Expanded, " [collapsed]"}};
        for (const auto& [On, Text] : States)
            if (On)
                Line += QLatin1String(Text);
        // row= is the row's index within the level that was read, the number /items takes.
        Lines.append(Line + QStringLiteral(" [row=") + QString::number(I) + u']');
    }
    return Lines;
}

} // namespace Dorvik
