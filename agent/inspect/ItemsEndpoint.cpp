/*
 * Serves the item-view endpoints. Parameters are read and checked on the calling thread, and any
 * error is answered with 400 before a view is touched; the rest runs inside RunSyncResponse.
 * /items locates a parent item with FindViewItem and lists one page of its child rows, bounded by
 * offset and limit, writing each row's cells, cell bounds and states through WriteRow. /items/find
 * walks the rows below the parent with TItemFinder, depth first when deep is set, and writes each
 * matching row once until the limit. Both answers begin with WriteViewMembers, and every path
 * extends the parent's row path with row indexes.
 */
#include "ItemsEndpoint.h"

#include "ItemRequests.h"
#include "MainThread.h"
#include "ValueRendering.h"
#include "WholeParam.h"

#include <QRegularExpression>

namespace Dorvik {

namespace {

// The starting value of Limit in both request structs.
constexpr int DefaultLimit = 50;
// The upper bound passed to ReadWholeParam for limit in both requests.
constexpr int MostRows = 1000;

struct TItemsRequest {
    QString Name;
    QString Parent;
    int Offset = 0;
    int Limit = DefaultLimit;
    QList<int> Columns; // empty: the shown ones
    TCellRole Role = crDisplay;
    bool Deep = false;
    bool Fetch = false;
};

// Fills R from the query and returns an error text, empty when every parameter is acceptable. Role
// is checked first, so a bad role is reported even when other parameters are wrong too.
QString ReadItemsRequest(const TDorvikParams& AParams, TItemsRequest& R) {
    R.Name = AParams.Value(QStringLiteral("name"));
    R.Parent = AParams.Value(QStringLiteral("parent")).trimmed();
    R.Deep = ParamFlag(&AParams, QStringLiteral("deep"));
    R.Fetch = ParamFlag(&AParams, QStringLiteral("fetch"));
    const std::optional<TCellRole> Role = CellRoleNamed(AParams.Value(QStringLiteral("role")));
    if (!Role)
        return QStringLiteral("Parameter role is one of display, edit, tooltip, check.");
    R.Role = *Role;
    // The initializer list evaluates all three reads before the loop runs, so every field is
    // filled. The loop then returns the first error in the order offset, limit, columns.
    for (const QString& Error : {ReadWholeParam(AParams, QStringLiteral("offset"), 0, R.Offset),
                                 ReadWholeParam(AParams, QStringLiteral("limit"), 1, R.Limit, MostRows),
                                 ReadColumns(AParams, R.Columns)})
        if (!Error.isEmpty())
            return Error;
    return QString();
}

void WriteRow(TJsonWriter& W, const TItem& AItem, const QList<int>& ARowPath, const QList<int>& AColumns,
              TCellRole ARole) {
    W.BeginObject();
    W.Key("row");
    // row is the index within the parent level, which is the last step of the path.
    W.Integer(ARowPath.last());
    W.Key("path");
    W.String(RowPathText(ARowPath));
    W.Key("cells");
    W.BeginArray();
    for (const int Column : AColumns)
        W.String(CellText(AItem, Column, ARole));
    W.EndArray();
    W.Key("bounds");
    W.BeginArray();
    // bounds runs parallel to cells, one entry per column. A column whose rectangle is empty is
    // written as null, so a reader can pair each entry with its cell.
    for (const int Column : AColumns) {
        const QRect Area = CellRect(AItem, Column);
        if (Area.isEmpty())
            W.Null();
        else
            WriteAreaBounds(W, AItem.View, Area);
    }
    W.EndArray();
    const TItemState State = ItemStateOf(AItem, AColumns);
    // checked appears only for checkable rows. A partly checked row gives checked false plus
    // partiallyChecked true, so a reader has to look at both keys.
    if (State.Checkable) {
        W.Key("checked");
        W.Bool(State.Check == Qt::Checked);
        if (State.Check == Qt::PartiallyChecked) {
            W.Key("partiallyChecked");
            W.Bool(true);
        }
    }
    W.Key("selected");
    W.Bool(State.Selected);
    W.Key("current");
    W.Bool(State.Current);
    // expandable and expanded are left out for views that are not trees.
    if (State.InTree) {
        W.Key("expandable");
        W.Bool(State.Expandable);
        W.Key("expanded");
        W.Bool(State.Expanded);
    }
    W.EndObject();
}

// The columns a row shows: those asked for where its model has them, else
// the ones its view shows.
QList<int> RowColumns(const TItem& AItem, const QList<int>& AAsked) {
    if (AAsked.isEmpty())
        return ShownColumns(AItem.View);
    QList<int> Columns;
    // Asked columns at or past the model's count are dropped, while order and repeats are kept.
    // Asking for 0, 5, 1 on a three-column row gives 0, 1.
    const int Count = ColumnCount(AItem);
    for (const int Column : AAsked)
        if (Column < Count)
            Columns.append(Column);
    return Columns;
}

enum TMatchKind { mkContains, mkExact, mkRegex };

struct TFindRequest {
    QString Name;
    QString Parent;
    QString Text;
    TMatchKind Kind = mkContains;
    QRegularExpression Pattern;
    int Column = -1; // -1: every shown column
    int Limit = DefaultLimit;
    bool Deep = false;
};

QString ReadFindRequest(const TDorvikParams& AParams, TFindRequest& R) {
    R.Name = AParams.Value(QStringLiteral("name"));
    R.Parent = AParams.Value(QStringLiteral("parent")).trimmed();
    R.Text = AParams.Value(QStringLiteral("text"));
    R.Deep = ParamFlag(&AParams, QStringLiteral("deep"));
    // Unlike the other parameters, match is trimmed and lower-cased, so "Exact" or " REGEX " are
    // accepted. An absent match stays contains.
    const QString Match = AParams.Value(QStringLiteral("match")).trimmed().toLower();
    if (Match == u"exact")
        R.Kind = mkExact;
    else if (Match == u"regex") {
        R.Kind = mkRegex;
        // The pattern is compiled here, case-insensitive like the other kinds, so a bad expression
        // becomes a 400 answer before any view work. Matches then reuses the compiled pattern for
        // every cell.
        R.Pattern = QRegularExpression(R.Text, QRegularExpression::CaseInsensitiveOption);
        if (!R.Pattern.isValid())
            return QStringLiteral("Parameter text is no valid regular expression: ") +
                   R.Pattern.errorString();
    } else if (!Match.isEmpty() && Match != u"contains")
        return QStringLiteral("Parameter match is one of contains, exact, regex.");
    for (const QString& Error : {ReadWholeParam(AParams, QStringLiteral("column"), 0, R.Column),
                                 ReadWholeParam(AParams, QStringLiteral("limit"), 1, R.Limit, MostRows)})
        if (!Error.isEmpty())
            return Error;
    return QString();
}

class TItemFinder {
public:
    // Holds references to the request and the writer, so both must outlive the finder.
    // HandleItemsFind keeps all three in one scope.
    TItemFinder(const TFindRequest& ARequest, TJsonWriter& AWriter) : FRequest(ARequest), FWriter(AWriter) {}

    // Depth first, each row before the rows below it; false once the limit is reached.
    bool Level(const TItem& AParent, QList<int>& ARowPath) {
        const TItemLevel Rows(AParent, FRequest.Deep);
        for (int I = 0; I < Rows.Count(); ++I) {
            const TItem Item = Rows.At(I);
            // ARowPath grows by one step for this row and shrinks back before the next one, so on
            // return it equals what the caller passed.
            ARowPath.append(I);
            // The && chain stops early. A false from Row ends the walk before descending, and
            // children are visited only when deep is set and the model reports that the item has
            // some.
            const bool GoOn =
                Row(Item, ARowPath) &&
                (!FRequest.Deep || !Item.View->model()->hasChildren(Item.Index) || Level(Item, ARowPath));
            ARowPath.removeLast();
            // A false from any depth returns through every enclosing Level call, so the whole walk
            // ends.
            if (!GoOn)
                return false;
        }
        return true;
    }
    int Count() const { return FCount; }
    bool Truncated() const { return FTruncated; }

private:
    bool Matches(const QString& AText) const {
        switch (FRequest.Kind) {
        case mkExact:
            return AText.compare(FRequest.Text, Qt::CaseInsensitive) == 0;
        case mkRegex:
            return FRequest.Pattern.match(AText).hasMatch();
        case mkContains:
            break;
        }
        // contains is the fallthrough case. With an empty text it matches every cell, while exact
        // with an empty text matches only empty cells.
        return AText.contains(FRequest.Text, Qt::CaseInsensitive);
    }

    // The columns searched in a row of AItem's view, worked out once per view.
    const QList<int>& ColumnsOf(const TItem& AItem) {
        // The cache holds one view at a time, and each row of the same view reuses it.
        if (AItem.View != FColumnsView) {
            FColumnsView = AItem.View;
            // A single asked column goes through RowColumns, so it becomes an empty list when the
            // model has fewer columns; such rows can never match.
            FColumns = FRequest.Column >= 0 ? RowColumns(AItem, {FRequest.Column}) : ShownColumns(AItem.View);
        }
        return FColumns;
    }

    bool Row(const TItem& AItem, const QList<int>& ARowPath) {
        // Columns are tried in order, and the break after writing stops at the first matching one,
        // so each row counts once.
        for (const int Column : ColumnsOf(AItem)) {
            const QString Text = CellText(AItem, Column);
            if (!Matches(Text))
                continue;
            // A match found when the count already equals the limit sets Truncated and stops the
            // walk, so truncated means at least one more match existed. With limit 2, the third
            // matching row stops the walk and count stays 2.
            if (FCount == FRequest.Limit) {
                FTruncated = true;
                return false;
            }
            ++FCount;
            Write(AItem, ARowPath, Column, Text);
            break;
        }
        return true;
    }

    void Write(const TItem& AItem, const QList<int>& ARowPath, int AColumn, const QString& AText) {
        TJsonWriter& W = FWriter;
        W.BeginObject();
        W.Key("path");
        W.String(RowPathText(ARowPath));
        W.Key("column");
        W.Integer(AColumn);
        W.Key("text");
        W.String(AText);
        W.Key("texts");
        W.BeginArray();
        // texts always holds the view's shown columns, even when the search was limited to one
        // column.
        for (const int Column : ShownColumns(AItem.View))
            W.String(CellText(AItem, Column));
        W.EndArray();
        W.EndObject();
    }

    const TFindRequest& FRequest;
    TJsonWriter& FWriter;
    // The view that FColumns was worked out for; null until the first row.
    const QAbstractItemView* FColumnsView = nullptr;
    QList<int> FColumns;
    int FCount = 0;
    bool FTruncated = false;
};

} // namespace

TDorvikResponse HandleItems(const TDorvikParams& AParams) {
    TItemsRequest R;
    // Bad parameters are answered with 400 without entering RunSyncResponse.
    if (const QString Error = ReadItemsRequest(AParams, R); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    // R is captured by reference, so the lambda must not run after HandleItems returns.
    return RunSyncResponse([&R]() -> TDorvikResponse {
        TViewTarget Target;
        TItemFound Parent;
        // When FindViewItem hands back an answer, it is returned as is and no rows are written.
        if (auto Refusal = FindViewItem(R.Name, R.Parent, R.Deep, R.Columns, Target, Parent))
            return *Refusal;
        if (R.Fetch)
            FetchRows(Parent.Item, R.Offset + R.Limit);
        const TItemLevel Rows(Parent.Item, R.Deep);
        // headers and columns use the asked list unfiltered, while each row's cells go through
        // RowColumns. A row with fewer model columns can therefore have fewer cells than there are
        // headers.
        const QList<int> Columns = R.Columns.isEmpty() ? ShownColumns(Parent.Item.View) : R.Columns;
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        WriteViewMembers(W, Target);
        W.Key("parent");
        W.String(RowPathText(Parent.Rows));
        W.Key("headers");
        W.BeginArray();
        for (const int Column : Columns)
            W.String(HeaderText(Parent.Item.View, Column));
        W.EndArray();
        W.Key("columns");
        W.BeginArray();
        for (const int Column : Columns)
            W.Integer(Column);
        W.EndArray();
        W.Key("total");
        // total counts the whole level, not the page.
        W.Integer(Rows.Count());
        W.Key("offset");
        W.Integer(R.Offset);
        W.Key("rows");
        W.BeginArray();
        QList<int> RowPath = Parent.Rows;
        // The extra placeholder step is overwritten with the row index on each loop pass.
        RowPath.append(0);
        // An offset past the end gives an empty rows array. With 120 rows, offset 100 and limit 50
        // write rows 100 to 119, and offset 200 writes none.
        const int End = std::min(Rows.Count(), R.Offset + R.Limit);
        for (int I = R.Offset; I < End; ++I) {
            const TItem Item = Rows.At(I);
            RowPath.last() = I;
            WriteRow(W, Item, RowPath, RowColumns(Item, R.Columns), R.Role);
        }
        W.EndArray();
        W.EndObject();
        return Answer.Response(200);
    });
}

TDorvikResponse HandleItemsFind(const TDorvikParams& AParams) {
    TFindRequest R;
    if (const QString Error = ReadFindRequest(AParams, R); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    return RunSyncResponse([&R]() -> TDorvikResponse {
        TViewTarget Target;
        TItemFound Parent;
        // The single searched column, or an empty list for -1, is passed to FindViewItem the same
        // way /items passes its columns.
        const QList<int> Columns = R.Column >= 0 ? QList<int>{R.Column} : QList<int>();
        if (auto Refusal = FindViewItem(R.Name, R.Parent, R.Deep, Columns, Target, Parent))
            return *Refusal;
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        WriteViewMembers(W, Target);
        W.Key("matches");
        W.BeginArray();
        TItemFinder Finder(R, W);
        // The walk starts from the parent's own path, so every match path begins with it.
        QList<int> RowPath = Parent.Rows;
        Finder.Level(Parent.Item, RowPath);
        W.EndArray();
        // count and truncated follow the matches because the finder knows them only once the walk
        // has ended.
        W.Key("count");
        W.Integer(Finder.Count());
        W.Key("truncated");
        W.Bool(Finder.Truncated());
        W.EndObject();
        return Answer.Response(200);
    });
}

} // namespace Dorvik
