/*
 * Performs operations on items of item views and combo boxes. HandleItem reads op, row or path,
 * parent, column and value into a TItemRequest, then Operate runs on the main thread. Operate
 * finds the view and the item, and refuses what a person could not do there: a disabled, hidden or
 * blocked control, a disabled cell, or an op a combo box lacks. Otherwise it brings the item into
 * view and carries out the op. Clicks move the real pointer to the cell's centre, edits type into
 * the delegate's editor, and check, expand and select act on the model, tree and selection model;
 * each reply describes the view, row path, column and op.
 */
#include "ItemEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "ItemEditing.h"
#include "ItemRequests.h"
#include "MainThread.h"
#include "PointerInput.h"
#include "RefName.h"
#include "ValueRendering.h"
#include "WholeParam.h"

#include <QComboBox>
#include <QTreeView>

namespace Dorvik {

namespace {

enum TItemOp {
    ioClick,
    ioDoubleClick,
    ioRightClick,
    ioSelect,
    ioCheck,
    ioUncheck,
    ioExpand,
    ioCollapse,
    ioEdit,
    ioScroll
};

// Matched against the trimmed, lower-cased op, so "Click " works. The refusal text in ReadRequest
// lists the same names.
constexpr std::pair<const char16_t*, TItemOp> OpNames[] = {
    {u"click", ioClick},
    {u"doubleclick", ioDoubleClick},
    {u"rightclick", ioRightClick},
    {u"select", ioSelect},
    {u"check", ioCheck},
    {u"uncheck", ioUncheck},
    {u"expand", ioExpand},
    {u"collapse", ioCollapse},
    {u"edit", ioEdit},
    {u"scroll", ioScroll},
};

// Row and Column stay -1 when not given. A Row of -1 means the item is named by path, and a Column
// of -1 means the view's text column.
struct TItemRequest {
    QString Name;
    TItemOp Op = ioClick;
    QString OpName;
    int Row = -1;
    int Column = -1;
    QString Parent;
    QString Path;
    bool Deep = false;
    QString Value;
};

QString ReadRequest(const TDorvikParams& AParams, TItemRequest& R) {
    R.Name = AParams.Value(QStringLiteral("name"));
    R.OpName = AParams.Value(QStringLiteral("op")).trimmed().toLower();
    const auto* Op = std::find_if(std::begin(OpNames), std::end(OpNames),
                                  [&R](const auto& AEntry) { return R.OpName == QStringView(AEntry.first); });
    if (Op == std::end(OpNames))
        return QStringLiteral(
            "Parameter op is one of click, doubleclick, rightclick, select, check, uncheck, "
            "expand, collapse, edit, scroll.");
    R.Op = Op->second;
    R.Parent = AParams.Value(QStringLiteral("parent")).trimmed();
    R.Path = AParams.Value(QStringLiteral("path")).trimmed();
    R.Deep = ParamFlag(&AParams, QStringLiteral("deep"));
    R.Value = AParams.Value(QStringLiteral("value"));
    // A malformed row is reported before a malformed column.
    for (const QString& Error : {ReadWholeParam(AParams, QStringLiteral("row"), 0, R.Row),
                                 ReadWholeParam(AParams, QStringLiteral("column"), 0, R.Column)})
        if (!Error.isEmpty())
            return Error;
    // Exactly one of row and path is required: row names an item below parent, path names it from
    // the top.
    if (R.Row < 0 && R.Path.isEmpty())
        return QStringLiteral("Give the item by row (and parent) or by path.");
    if (R.Row >= 0 && !R.Path.isEmpty())
        return QStringLiteral("Give either row or path, not both.");
    if (!R.Parent.isEmpty() && !R.Path.isEmpty())
        return QStringLiteral("Parameter parent goes with row; a path names the item from the top.");
    // For op=edit the value must be present but may be empty, so a cell can be cleared.
    if (R.Op == ioEdit && !AParams.Has(QStringLiteral("value")))
        return QStringLiteral("Parameter value is required with op=edit.");
    return QString();
}

// The item a request names: by path, or by row below parent.
std::optional<TDorvikResponse> FindRequestedItem(const TViewTarget& ATarget, const TItemRequest& R,
                                                 TItemFound& AFound) {
    if (!R.Path.isEmpty())
        return FindItem(ATarget, R.Path, R.Deep, AFound);
    TItemFound Parent;
    if (auto Refusal = FindItem(ATarget, R.Parent, R.Deep, Parent))
        return Refusal;
    // The row is found below the parent, and the parent's rows are prefixed so Rows is the full
    // path from the top; parent rows [2] and row 1 give [2, 1].
    AFound = FindByRows(Parent.Item, {R.Row}, R.Deep);
    AFound.Rows = Parent.Rows + AFound.Rows;
    if (!AFound.Missing.isEmpty())
        return ErrorResponse(FindByRows(RootItem(ATarget.View), AFound.Rows, R.Deep).Missing, 404);
    return std::nullopt;
}

// "Item 2/1 of tvwFiles"
QString ItemName(const TViewTarget& ATarget, const TItemFound& AFound) {
    return RowPathText(AFound.Rows) + QStringLiteral(" of ") + RefText(ATarget.Name);
}

TDorvikResponse ItemConflict(const TViewTarget& ATarget, const TItemFound& AFound, const QString& AReason) {
    return ErrorResponse(QStringLiteral("Item ") + ItemName(ATarget, AFound) + u' ' + AReason, 409);
}

// Why a person could not operate the view now, empty when nothing stands in the way.
QString ViewRefusal(const QWidget* AControl) {
    if (!AControl->isEnabled())
        return QStringLiteral("is disabled");
    if (!IsControlShowing(AControl))
        return QStringLiteral("is not visible");
    return BlockingReason(AControl);
}

// Collapsed rows above it are opened and the views it sits in scrolled, as
// a person goes to an item before acting on it.
void BringIntoView(const TItem& AItem, int AColumn) {
    // When the item sits in an outer view, that view is scrolled to it first.
    if (AItem.Outer)
        AItem.Outer->scrollTo(AItem.OuterIndex);
    // Every ancestor up to the tree's root index is expanded, from the nearest upward, so the
    // item's row can be shown.
    if (auto* Tree = qobject_cast<QTreeView*>(AItem.View))
        for (QModelIndex Above = AItem.Index.parent(); Above.isValid() && Above != Tree->rootIndex();
             Above = Above.parent())
            Tree->expand(Above);
    AItem.View->scrollTo(AItem.Cell(AColumn));
}

void SelectItem(const TItem& AItem, int AColumn) {
    if (QComboBox* Combo = ComboOf(AItem.View)) {
        // As picking it from the open list: the box's activation signals too.
        Combo->setCurrentIndex(AItem.Index.row());
        emit Combo->activated(AItem.Index.row());
        emit Combo->textActivated(Combo->currentText());
        return;
    }
    QItemSelectionModel* Selection = AItem.View->selectionModel();
    if (!Selection)
        return;
    // ClearAndSelect replaces the selection and widens to whole rows or columns when the view
    // selects them. A view without selection only moves its current cell.
    QItemSelectionModel::SelectionFlags Flags = QItemSelectionModel::ClearAndSelect;
    if (AItem.View->selectionMode() == QAbstractItemView::NoSelection)
        Flags = QItemSelectionModel::NoUpdate;
    else if (AItem.View->selectionBehavior() == QAbstractItemView::SelectRows)
        Flags |= QItemSelectionModel::Rows;
    else if (AItem.View->selectionBehavior() == QAbstractItemView::SelectColumns)
        Flags |= QItemSelectionModel::Columns;
    Selection->setCurrentIndex(AItem.Cell(AColumn), Flags);
}

TDorvikResponse Operate(const TItemRequest& R) {
    TViewTarget Target;
    if (auto Refusal = FindItemView(R.Name, Target))
        return *Refusal;
    TItemFound Found;
    if (auto Refusal = FindRequestedItem(Target, R, Found))
        return *Refusal;
    const TItem& Item = Found.Item;
    // Without a column, the view's text column is used, and whichever column is chosen must exist
    // for this item.
    const int Column = R.Column >= 0 ? R.Column : TextColumn(Item.View);
    if (auto Refusal = CheckColumns({Column}, ColumnCount(Item)))
        return *Refusal;
    if (const QString Reason = ViewRefusal(Target.Control); !Reason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"), R.Name, Reason);
    const QModelIndex Cell = Item.Cell(Column);
    // The exact cell is checked, so one disabled column in an enabled row refuses the op.
    if (!(Cell.flags() & Qt::ItemIsEnabled))
        return ItemConflict(Target, Found, QStringLiteral("is disabled"));
    const bool InCombo = ComboOf(Item.View) != nullptr;
    // A combo box allows click, select, check, uncheck and scroll, and its clicks become
    // selections below.
    if (InCombo && (R.Op == ioDoubleClick || R.Op == ioRightClick || R.Op == ioExpand || R.Op == ioCollapse ||
                    R.Op == ioEdit))
        return ConflictResponse(QStringLiteral("Control"), R.Name,
                                QStringLiteral("is a combo box: its items take click, select, check, uncheck "
                                               "and scroll"));
    if (!InCombo)
        BringIntoView(Item, Column);
    auto* Tree = qobject_cast<QTreeView*>(Item.View);
    TJson Data = TJson::object();
    Data["view"] = Utf8(ParentPath(Target.Control));
    Data["path"] = Utf8(RowPathText(Found.Rows));
    Data["column"] = Column;
    Data["op"] = Utf8(R.OpName);
    switch (R.Op) {
    case ioCheck:
    case ioUncheck: {
        // Both the flag and an existing check state are required. The reply reads the state back,
        // because the model may not take the new one.
        if (!(Cell.flags() & Qt::ItemIsUserCheckable) || !Cell.data(Qt::CheckStateRole).isValid())
            return ItemConflict(Target, Found, QStringLiteral("is not checkable"));
        Item.View->model()->setData(Cell, R.Op == ioCheck ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        Data["checked"] = Cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        break;
    }
    case ioExpand:
    case ioCollapse:
        if (!Tree)
            return ConflictResponse(QStringLiteral("Control"), R.Name, QStringLiteral("is no tree"));
        // Only items with rows below them can be expanded or collapsed, and isExpanded afterwards
        // reports what the tree did.
        if (!Item.View->model()->hasChildren(Item.Index))
            return ItemConflict(Target, Found, QStringLiteral("has no rows below it"));
        Tree->setExpanded(Item.Index, R.Op == ioExpand);
        Data["expanded"] = Tree->isExpanded(Item.Index);
        break;
    case ioSelect:
        SelectItem(Item, Column);
        break;
    // Scroll needs nothing more: bringing the item into view above was the whole op.
    case ioScroll:
        break;
    case ioEdit: {
        if (!(Cell.flags() & Qt::ItemIsEditable))
            return ItemConflict(Target, Found, QStringLiteral("is not editable"));
        // The cell is made current before editing, as a person's click would make it.
        SelectItem(Item, Column);
        const TEditOutcome Outcome = EditCell(Item.View, Cell, R.Value);
        // The cell's text is read whatever the outcome, so a refusal can quote what the cell holds
        // now.
        const QString Holds = CellText(Item, Column);
        if (Outcome == eoNoEditor)
            return ItemConflict(Target, Found, QStringLiteral("opened no editor"));
        if (Outcome == eoRefused)
            return ItemConflict(
                Target, Found,
                Format(QStringLiteral("refused the value \"%s\"; it holds \"%s\""), R.Value, Holds));
        Data["value"] = Utf8(Holds);
        break;
    }
    case ioClick:
    case ioDoubleClick:
    case ioRightClick: {
        if (InCombo) {
            SelectItem(Item, Column);
            break;
        }
        const QRect Area = CellRect(Item, Column);
        // An empty rectangle leaves no point to click, so the op is refused.
        if (Area.isEmpty())
            return ItemConflict(Target, Found, QStringLiteral("is not on the screen"));
        // The cell's centre in screen coordinates: the pointer is moved there before the press,
        // and the point goes into the reply.
        const QPoint Point = Item.View->mapToGlobal(Area.center());
        MovePointer(Point);
        TPointerPress Press;
        Press.Button = R.Op == ioRightClick ? Qt::RightButton : Qt::LeftButton;
        Press.Double = R.Op == ioDoubleClick;
        ClickPointer(Press);
        Data["x"] = Point.x();
        Data["y"] = Point.y();
        break;
    }
    }
    return OkResponse(Data);
}

} // namespace

TDorvikResponse HandleItem(const TDorvikParams& AParams) {
    TItemRequest R;
    // Request errors are answered with 400 before anything runs on the main thread.
    if (const QString Error = ReadRequest(AParams, R); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    return RunSyncResponse([&R] { return Operate(R); });
}

} // namespace Dorvik
