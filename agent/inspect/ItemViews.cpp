/*
 * Reads item views through plain model calls. TItemLevel flattens the rows below one item into
 * runs, splicing in the rows of views held by index widgets when reading deep, and At maps a flat
 * position back to a model index. A path is either row numbers or texts, one per level. FindByRows
 * and FindByTexts walk it level by level with a fresh TItemLevel each time, and FindByPathText
 * picks between them by trying the row form first. Cell texts follow the view's delegate, item
 * state comes from the selection model, the current index or the combo box, and CellRect clips a
 * cell to the visible viewport.
 */
#include "ItemViews.h"

#include "Core.h"
#include "ValueRendering.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace Dorvik {

namespace {

// Index widgets live on the viewport; a view with none there holds no view
// in a row, and deep reading costs it nothing.
bool HoldsViews(const QAbstractItemView* AView) {
    // findChild searches recursively, so a view nested anywhere in an index widget counts; this
    // one lookup lets a view without such widgets skip the per-row search in Add.
    return AView->viewport()->findChild<QAbstractItemView*>() != nullptr;
}

QAbstractItemView* ViewInRow(const QAbstractItemView* AView, const QModelIndex& ARow) {
    // An index widget can sit in any column of the row, so every sibling is tried; the first
    // column, from left to right, whose widget is a view or holds one wins.
    const int Columns = AView->model()->columnCount(ARow.parent());
    for (int C = 0; C < Columns; ++C)
        if (QWidget* Held = AView->indexWidget(ARow.sibling(ARow.row(), C))) {
            if (auto* View = qobject_cast<QAbstractItemView*>(Held))
                return View;
            if (auto* View = Held->findChild<QAbstractItemView*>())
                return View;
        }
    return nullptr;
}

const QHeaderView* ColumnHeader(const QAbstractItemView* AView) {
    if (const auto* Tree = qobject_cast<const QTreeView*>(AView))
        return Tree->header();
    if (const auto* Table = qobject_cast<const QTableView*>(AView))
        return Table->horizontalHeader();
    return nullptr;
}

// How many texts a refusal lists of the level where a path went astray.
constexpr int NamesShown = 10;

QString TextsThere(const TItemLevel& ALevel, const QAbstractItemView* AView) {
    if (ALevel.Count() == 0)
        return QStringLiteral("no items there");
    QStringList Texts;
    for (int I = 0; I < std::min(ALevel.Count(), NamesShown); ++I) {
        const TItem Item = ALevel.At(I);
        // An item from a spliced inner view carries its own View, so its text column is that
        // view's and not the outer view's.
        Texts.append(CellText(Item, TextColumn(Item.View ? Item.View : AView)));
    }
    // With 12 items, the refusal lists the first 10 texts followed by "...".
    if (ALevel.Count() > NamesShown)
        Texts.append(QStringLiteral("..."));
    return QStringLiteral("there: ") + Texts.join(QStringLiteral(", "));
}

} // namespace

QAbstractItemView* ItemViewOf(QWidget* AWidget) {
    if (auto* View = qobject_cast<QAbstractItemView*>(AWidget))
        return View;
    if (auto* Combo = qobject_cast<QComboBox*>(AWidget))
        return Combo->view();
    return nullptr;
}

QComboBox* ComboOf(const QAbstractItemView* AView) {
    // The list sits in the combo box's popup frame.
    for (QWidget* W = AView ? AView->parentWidget() : nullptr; W; W = W->parentWidget())
        if (auto* Combo = qobject_cast<QComboBox*>(W))
            return Combo->view() == AView ? Combo : nullptr;
    return nullptr;
}

TItem RootItem(QAbstractItemView* AView) {
    TItem Root;
    Root.View = AView;
    if (AView)
        Root.Index = AView->rootIndex();
    return Root;
}

TItemLevel::TItemLevel(const TItem& AParent, bool ADeep) {
    Add(AParent, ADeep);
}

void TItemLevel::Add(const TItem& AParent, bool ADeep) {
    const QAbstractItemModel* Model = AParent.View ? AParent.View->model() : nullptr;
    if (!Model)
        return;
    const int Rows = Model->rowCount(AParent.Index);
    const auto Run = [this, &AParent](int AFirst, int ACount) {
        if (ACount > 0) {
            FRuns.push_back(TRun{AParent, AFirst, ACount});
            FCount += ACount;
        }
    };
    // Without deep reading, or with no index widgets at all, the level is a single run of all the
    // rows.
    if (!ADeep || !HoldsViews(AParent.View))
        return Run(0, Rows);
    int Start = 0;
    for (int R = 0; R < Rows; ++R) {
        const QModelIndex Row = Model->index(R, 0, AParent.Index);
        QAbstractItemView* Inner = ViewInRow(AParent.View, Row);
        if (!Inner)
            continue;
        // The rows before a holding row form one run, and the holding row itself is replaced by
        // the inner view's rows. For example, 5 rows where row 2 holds a list of 3 give the runs
        // 0–1, the list's 3 rows, then 3–4: a count of 7.
        Run(Start, R - Start);
        TItem InnerRoot = RootItem(Inner);
        // The inner root remembers the outer row it came from, and each of its rows carries that
        // through Run.Parent.
        InnerRoot.Outer = AParent.View;
        InnerRoot.OuterIndex = Row;
        Add(InnerRoot, true);
        Start = R + 1;
    }
    Run(Start, Rows - Start);
}

TItem TItemLevel::At(int APosition) const {
    for (const TRun& Run : FRuns) {
        if (APosition < Run.Count) {
            TItem Item = Run.Parent;
            // Positions pass through the runs in order. With the runs above, position 4 skips the
            // first run of 2, lands at 2 in the inner list and yields that list's row 2.
            Item.Index = Run.Parent.View->model()->index(Run.First + APosition, 0, Run.Parent.Index);
            return Item;
        }
        APosition -= Run.Count;
    }
    // A position past Count gives an empty TItem with no view.
    return TItem();
}

int FetchRows(const TItem& AParent, int AWanted) {
    QAbstractItemModel* Model = AParent.View ? AParent.View->model() : nullptr;
    if (!Model)
        return 0;
    int Rows = Model->rowCount(AParent.Index);
    // A model that says it has more but never grows must not hold the request.
    for (int Round = 0; Rows < AWanted && Round < 10000 && Model->canFetchMore(AParent.Index); ++Round) {
        Model->fetchMore(AParent.Index);
        const int Now = Model->rowCount(AParent.Index);
        if (Now == Rows)
            break;
        Rows = Now;
    }
    return Rows;
}

QList<int> ShownColumns(const QAbstractItemView* AView) {
    QList<int> Columns;
    // A list view shows only its model column, so that column alone is listed.
    if (const auto* List = qobject_cast<const QListView*>(AView)) {
        Columns.append(List->modelColumn());
        return Columns;
    }
    const QHeaderView* Header = ColumnHeader(AView);
    if (!Header) {
        // A view with no column header, being neither a tree nor a table, is taken to show column
        // 0.
        Columns.append(0);
        return Columns;
    }
    // Sections are walked in visual order and mapped to logical numbers, so moved columns come out
    // in the order a person sees them and hidden ones drop out.
    for (int Visual = 0; Visual < Header->count(); ++Visual) {
        const int Logical = Header->logicalIndex(Visual);
        if (!Header->isSectionHidden(Logical))
            Columns.append(Logical);
    }
    return Columns;
}

int TextColumn(const QAbstractItemView* AView) {
    const QList<int> Columns = ShownColumns(AView);
    // The first shown column names the rows; after columns are moved, it can be a logical column
    // other than 0.
    return Columns.isEmpty() ? 0 : Columns.first();
}

int ColumnCount(const TItem& AItem) {
    const QAbstractItemModel* Model = AItem.View ? AItem.View->model() : nullptr;
    // Columns are counted among the item's siblings, under its parent, not among its children.
    return Model ? Model->columnCount(AItem.Index.parent()) : 0;
}

QString HeaderText(const QAbstractItemView* AView, int AColumn) {
    const QAbstractItemModel* Model = AView ? AView->model() : nullptr;
    return Model ? Model->headerData(AColumn, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

std::optional<TCellRole> CellRoleNamed(const QString& AName) {
    const QString Name = AName.trimmed().toLower();
    // Names are trimmed and matched regardless of case; an empty name chooses the display text
    // just as "display" does, and an unknown name gives nullopt.
    if (Name.isEmpty() || Name == u"display")
        return crDisplay;
    if (Name == u"edit")
        return crEdit;
    if (Name == u"tooltip")
        return crToolTip;
    if (Name == u"check")
        return crCheck;
    return std::nullopt;
}

QString CellText(const TItem& AItem, int AColumn, TCellRole ARole) {
    const QModelIndex Cell = AItem.Cell(AColumn);
    if (!Cell.isValid())
        return QString();
    switch (ARole) {
    case crEdit:
        return Cell.data(Qt::EditRole).toString();
    case crToolTip:
        return Cell.data(Qt::ToolTipRole).toString();
    case crCheck: {
        const QVariant State = Cell.data(Qt::CheckStateRole);
        if (!State.isValid())
            return QString();
        // Any check state other than checked or partially checked reads as unchecked.
        switch (State.value<Qt::CheckState>()) {
        case Qt::Checked:
            return QStringLiteral("checked");
        case Qt::PartiallyChecked:
            return QStringLiteral("partial");
        default:
            return QStringLiteral("unchecked");
        }
    }
    case crDisplay:
        break;
    }
    const QVariant Value = Cell.data(Qt::DisplayRole);
    // What the view paints: numbers and dates in its locale's forms.
    if (const auto* Delegate =
            qobject_cast<const QStyledItemDelegate*>(AItem.View->itemDelegateForIndex(Cell)))
        return Delegate->displayText(Value, AItem.View->locale());
    return Value.toString();
}

TItemState ItemStateOf(const TItem& AItem, const QList<int>& AColumns) {
    TItemState State;
    const QAbstractItemView* View = AItem.View;
    const QModelIndex Named = AItem.Cell(TextColumn(View));
    const QVariant Check = Named.data(Qt::CheckStateRole);
    // A cell counts as checkable when it holds a check state, or when the model flags it
    // user-checkable even though no state is set yet.
    State.Checkable = Check.isValid() || (Named.flags() & Qt::ItemIsUserCheckable);
    if (Check.isValid())
        State.Check = Check.value<Qt::CheckState>();
    // Selection is tested only in the columns asked for, so a row whose only selected cell lies in
    // a column not listed reads as unselected.
    if (const QItemSelectionModel* Selection = View->selectionModel())
        for (const int Column : AColumns)
            if (Selection->isSelected(AItem.Cell(Column))) {
                State.Selected = true;
                break;
            }
    // A combo box keeps its own current row, matched by row number under its root index; other
    // views compare their current index by row and parent, so a current cell in any column of the
    // row counts.
    if (const QComboBox* Combo = ComboOf(View))
        State.Current =
            Combo->currentIndex() == AItem.Index.row() && AItem.Index.parent() == Combo->rootModelIndex();
    else {
        const QModelIndex Current = View->currentIndex();
        State.Current = Current.isValid() && Current.row() == AItem.Index.row() &&
                        Current.parent() == AItem.Index.parent();
    }
    if (const auto* Tree = qobject_cast<const QTreeView*>(View)) {
        State.InTree = true;
        // Expandable comes from the model having children, whether or not the tree has shown them
        // yet.
        State.Expandable = View->model()->hasChildren(AItem.Index);
        State.Expanded = State.Expandable && Tree->isExpanded(AItem.Index);
    }
    return State;
}

QRect CellRect(const TItem& AItem, int AColumn) {
    QAbstractItemView* View = AItem.View;
    QWidget* Port = View->viewport();
    // A hidden viewport gives an empty rectangle before any geometry is read.
    if (!IsControlShowing(Port))
        return QRect();
    const QRect Area = View->visualRect(AItem.Cell(AColumn)).intersected(Port->rect());
    if (Area.isEmpty())
        return QRect();
    // visualRect is in viewport coordinates; adding the viewport's offset inside the view, such as
    // a header's height, gives view coordinates.
    return Area.translated(Port->mapTo(View, QPoint(0, 0)));
}

std::optional<QList<int>> ParseRowPath(const QString& AText) {
    QList<int> Rows;
    // A blank text stands for the root itself: no steps.
    if (AText.trimmed().isEmpty())
        return Rows;
    for (const QString& Step : AText.split(u'/')) {
        bool Ok = false;
        const QString Digits = Step.trimmed();
        const int Row = Digits.toInt(&Ok, 10);
        // Any step that is not a number makes the whole text a text path, and a leading "+" is
        // refused even though toInt would accept it. "2/0" gives row 2, then row 0 below it.
        if (!Ok || Row < 0 || Digits.startsWith(u'+'))
            return std::nullopt;
        Rows.append(Row);
    }
    return Rows;
}

QStringList ParseTextPath(const QString& AText) {
    QStringList Steps;
    if (AText.isEmpty())
        return Steps;
    QString Step;
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText[I];
        // A backslash escapes only a slash or another backslash and is kept as written before any
        // other character; A\/B/C gives the steps "A/B" and "C".
        if (C == u'\\' && I + 1 < AText.size() && (AText[I + 1] == u'/' || AText[I + 1] == u'\\'))
            Step += AText[++I];
        else if (C == u'/') {
            Steps.append(Step);
            Step.clear();
        } else
            Step += C;
    }
    // The last step is appended even when empty, so a trailing slash yields an empty final step.
    Steps.append(Step);
    return Steps;
}

QString RowPathText(const QList<int>& ARows) {
    QStringList Steps;
    for (const int Row : ARows)
        Steps.append(QString::number(Row));
    return Steps.join(u'/');
}

TItemFound FindByRows(const TItem& ARoot, const QList<int>& ARows, bool ADeep) {
    TItemFound Found;
    Found.Item = ARoot;
    for (const int Row : ARows) {
        const TItemLevel Level(Found.Item, ADeep);
        Found.Rows.append(Row);
        // Found.Rows already holds the failing row, so the refusal names the whole path tried:
        // with 3 rows at the second level, "1/5" gives "No such row: 1/5 (rows 0 to 2 there)".
        if (Row >= Level.Count()) {
            const QString There = Level.Count() == 0 ? QStringLiteral("no rows there")
                                                     : Format(QStringLiteral("rows 0 to %d there"),
                                                              QString::number(Level.Count() - 1));
            Found.Missing = Format(QStringLiteral("No such row: %s (%s)"), RowPathText(Found.Rows), There);
            return Found;
        }
        Found.Item = Level.At(Row);
    }
    return Found;
}

TItemFound FindByTexts(const TItem& ARoot, const QStringList& ATexts, bool ADeep) {
    TItemFound Found;
    Found.Item = ARoot;
    for (qsizetype Step = 0; Step < ATexts.size(); ++Step) {
        const TItemLevel Level(Found.Item, ADeep);
        // The wanted text and each cell text are trimmed before they are compared.
        const QString Wanted = ATexts[Step].trimmed();
        int Hit = -1;
        // Exactly as shown first; letter case decides only where nothing matches exactly.
        for (const Qt::CaseSensitivity Case : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            // The scan stops at the first match of the current pass, so among several equal texts
            // the first in reading order wins.
            for (int I = 0; I < Level.Count() && Hit < 0; ++I) {
                const TItem Item = Level.At(I);
                if (CellText(Item, TextColumn(Item.View)).trimmed().compare(Wanted, Case) == 0)
                    Hit = I;
            }
            if (Hit >= 0)
                break;
        }
        if (Hit < 0) {
            // The refusal names the path up to and including the step that missed, and lists the
            // texts found at that level.
            Found.Missing = Format(QStringLiteral("No such item: %s (%s)"),
                                   ATexts.mid(0, Step + 1).join(u'/'), TextsThere(Level, Found.Item.View));
            return Found;
        }
        Found.Rows.append(Hit);
        Found.Item = Level.At(Hit);
    }
    return Found;
}

TItemFound FindByPathText(const TItem& ARoot, const QString& AText, bool ADeep) {
    // A text made only of numbers, like "3", is always read as a row path, even where an item's
    // text is "3".
    if (const std::optional<QList<int>> Rows = ParseRowPath(AText))
        return FindByRows(ARoot, *Rows, ADeep);
    return FindByTexts(ARoot, ParseTextPath(AText), ADeep);
}

} // namespace Dorvik
