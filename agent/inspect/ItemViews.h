#pragma once
// The items of an item view (a table, tree, list or column view, the
// *Widget kinds, a combo box's list): which rows one level holds, the texts
// and state of their cells and where a cell is on the screen. Reading never
// moves the current index or the selection, and touches only the rows asked
// for. Main thread only.

#include <QAbstractItemView>
#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QComboBox;

namespace Dorvik {

// The view that shows AWidget's items: the view itself, or a combo box's
// list. Null for other widgets.
QAbstractItemView* ItemViewOf(QWidget* AWidget);
// The combo box whose list AView is, or null.
QComboBox* ComboOf(const QAbstractItemView* AView);

// A row of a view's model (its index in column 0); an invalid index stands
// for the view's root. A view that sits inside an item of another view
// (read deep) knows that item.
struct TItem {
    QAbstractItemView* View = nullptr;
    QModelIndex Index;
    QAbstractItemView* Outer = nullptr;
    QModelIndex OuterIndex;

    QModelIndex Cell(int AColumn) const { return Index.sibling(Index.row(), AColumn); }
};

TItem RootItem(QAbstractItemView* AView);

// The rows below one item in the order a person reads them: the model's
// rows, where deep reading puts the rows of a view held by a row in that
// row's place (a tree whose items each hold a list).
class TItemLevel {
public:
    TItemLevel(const TItem& AParent, bool ADeep);
    int Count() const { return FCount; }
    TItem At(int APosition) const;

private:
    struct TRun {
        TItem Parent;
        int First = 0;
        int Count = 0;
    };
    void Add(const TItem& AParent, bool ADeep);

    std::vector<TRun> FRuns;
    int FCount = 0;
};

// Asks a lazy model for more rows below AParent until it holds AWanted or has
// no more; the rows it has then.
int FetchRows(const TItem& AParent, int AWanted);

// The columns a person sees, in the order shown (a list shows one).
QList<int> ShownColumns(const QAbstractItemView* AView);
// The column whose text names a row in a path.
int TextColumn(const QAbstractItemView* AView);
int ColumnCount(const TItem& AItem);
QString HeaderText(const QAbstractItemView* AView, int AColumn);

enum TCellRole { crDisplay, crEdit, crToolTip, crCheck };
std::optional<TCellRole> CellRoleNamed(const QString& AName);
// The cell's text as a person reads it (the delegate's display text), or
// its edit text, tool tip, or check state (checked, unchecked, partial;
// empty where it has none).
QString CellText(const TItem& AItem, int AColumn, TCellRole ARole = crDisplay);

struct TItemState {
    bool Checkable = false; // it shows a check box
    Qt::CheckState Check = Qt::Unchecked;
    bool Selected = false; // a cell of it is
    bool Current = false;
    bool InTree = false; // expandable and expanded apply
    bool Expandable = false;
    bool Expanded = false;
};
TItemState ItemStateOf(const TItem& AItem, const QList<int>& AColumns);

// The cell's rectangle in its view's coordinates, empty when it is out of
// view (scrolled away, collapsed, the view not shown).
QRect CellRect(const TItem& AItem, int AColumn);

// Row paths ("2/0": the row at each level from the top) and text paths
// ("Layouts/Vertical Layout", a "/" inside a text written "\/").
std::optional<QList<int>> ParseRowPath(const QString& AText);
QStringList ParseTextPath(const QString& AText);
QString RowPathText(const QList<int>& ARows);

// An item found by a path, or why there is none (a 404 text).
struct TItemFound {
    TItem Item;
    QList<int> Rows; // its row path
    QString Missing;
};
TItemFound FindByRows(const TItem& ARoot, const QList<int>& ARows, bool ADeep);
TItemFound FindByTexts(const TItem& ARoot, const QStringList& ATexts, bool ADeep);
// A parent= text: a row path when every step is a number, else a text path.
TItemFound FindByPathText(const TItem& ARoot, const QString& AText, bool ADeep);

} // namespace Dorvik
