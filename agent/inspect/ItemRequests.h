#pragma once
// What the item endpoints share: the view a request names, the item it
// starts from, the columns it asks for, and how a row is written.
// Main thread only, but for the parameter reading.

#include "Core.h"
#include "ItemViews.h"
#include "JsonWriter.h"

#include <optional>

namespace Dorvik {

struct TViewTarget {
    QString Name;
    QWidget* Control = nullptr; // the view, or the combo box whose list it is
    QAbstractItemView* View = nullptr;
};
// The view by name or path (a ref is a name by now): 404 for none, 409 for a
// control that shows no items.
std::optional<TDorvikResponse> FindItemView(const QString& AName, TViewTarget& ATarget);

// columns= as logical column numbers; the refusal text (400), empty when
// taken or absent.
QString ReadColumns(const TDorvikParams& AParams, QList<int>& AColumns);
// 404 for a column past the ACount a model has.
std::optional<TDorvikResponse> CheckColumns(const QList<int>& AColumns, int ACount);

// The item a parent= or path= text names below the view's root (the root
// for an empty text), or the 404 that names none.
std::optional<TDorvikResponse> FindItem(const TViewTarget& ATarget, const QString& APath, bool ADeep,
                                        TItemFound& AFound);

// The three above at once: the view, the item APath names and the columns
// asked for below it.
std::optional<TDorvikResponse> FindViewItem(const QString& AName, const QString& APath, bool ADeep,
                                            const QList<int>& AColumns, TViewTarget& ATarget,
                                            TItemFound& AFound);

// "view" and "class" of an answer.
void WriteViewMembers(TJsonWriter& AWriter, const TViewTarget& ATarget);

} // namespace Dorvik
