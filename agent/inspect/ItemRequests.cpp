/*
 * Resolves the parts an item request names. Each step returns an answer only when it refuses, and
 * nullopt to go on. FindItemView turns a name into a widget and the item view behind it, FindItem
 * walks a path below that view's root, and CheckColumns checks the requested columns against the
 * model. FindViewItem chains them in that order, so each later check relies on the view and item
 * the earlier ones filled in. After a refusal, ATarget and AFound may hold partial results.
 */
#include "ItemRequests.h"

#include "ComponentPaths.h"
#include "ObjectModel.h"

namespace Dorvik {

std::optional<TDorvikResponse> FindItemView(const QString& AName, TViewTarget& ATarget) {
    ATarget.Name = AName;
    ATarget.Control = FindControlByPath(AName);
    if (!ATarget.Control)
        return NotFoundResponse(QStringLiteral("control"), AName);
    ATarget.View = ItemViewOf(ATarget.Control);
    // A view without a model has no rows to walk, so it is refused just like a widget that is no
    // item view.
    if (!ATarget.View || !ATarget.View->model())
        return ConflictResponse(QStringLiteral("Control"), AName,
                                QStringLiteral("shows no items (it is no item view or combo box)"));
    return std::nullopt;
}

QString ReadColumns(const TDorvikParams& AParams, QList<int>& AColumns) {
    const QString Text = AParams.Value(QStringLiteral("columns")).trimmed();
    if (Text.isEmpty())
        return QString();
    // Each comma-separated step is parsed on its own. An empty step, as in "0,,2", fails toInt and
    // refuses the whole list, and AColumns keeps the steps parsed before it.
    for (const QString& Step : Text.split(u',')) {
        bool Ok = false;
        const int Column = Step.trimmed().toInt(&Ok, 10);
        if (!Ok || Column < 0)
            return QStringLiteral("Parameter columns lists column numbers from 0, for instance 0,2,5.");
        AColumns.append(Column);
    }
    return QString();
}

std::optional<TDorvikResponse> CheckColumns(const QList<int>& AColumns, int ACount) {
    for (const int Column : AColumns)
        if (Column >= ACount)
            return ErrorResponse(Format(QStringLiteral("No such column: %d (columns 0 to %d)"),
                                        QString::number(Column), QString::number(ACount - 1)),
                                 404);
    return std::nullopt;
}

std::optional<TDorvikResponse> FindItem(const TViewTarget& ATarget, const QString& APath, bool ADeep,
                                        TItemFound& AFound) {
    // AFound is overwritten as a whole, so a Missing text from an earlier use cannot carry over.
    AFound = FindByPathText(RootItem(ATarget.View), APath, ADeep);
    if (!AFound.Missing.isEmpty())
        return ErrorResponse(AFound.Missing, 404);
    return std::nullopt;
}

std::optional<TDorvikResponse> FindViewItem(const QString& AName, const QString& APath, bool ADeep,
                                            const QList<int>& AColumns, TViewTarget& ATarget,
                                            TItemFound& AFound) {
    if (auto Refusal = FindItemView(AName, ATarget))
        return Refusal;
    if (auto Refusal = FindItem(ATarget, APath, ADeep, AFound))
        return Refusal;
    // The columns of the rows below the item.
    return CheckColumns(AColumns, AFound.Item.View->model()->columnCount(AFound.Item.Index));
}

void WriteViewMembers(TJsonWriter& AWriter, const TViewTarget& ATarget) {
    AWriter.Key("view");
    AWriter.String(ParentPath(ATarget.Control));
    AWriter.Key("class");
    AWriter.String(ClassNameOf(ATarget.Control));
}

} // namespace Dorvik
