#pragma once
// The compact text of what a person sees: one line per element, indented by
// two spaces per level, each with a ref that the operations take instead of
// a name:
//   - tab "Articles" [selected] [ref=e5]
//     - textbox "Description" value="Weighing pan" [ref=e31] [focused]
// Main thread only.

#include "Element.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace Dorvik {

struct TSnapshotWalk {
    // false: the elements a person acts on or reads, and the containers that
    // head them; true: every visible widget.
    bool Everything = false;
    // Pages of tab widgets that are not in front are walked too (a search
    // looks there; a snapshot shows them as one collapsed line).
    bool IntoHiddenPages = false;
    int MaxDepth = -1; // -1: no limit
};

// One element as the walk meets it; its line is written only on demand.
struct TSnapshotItem {
    TElement Element;
    TElementInfo Info;
    int Level = 0;
};

// Calls AVisit for ARoot and the elements below it in the order a person
// reads them; ARoot's level is 0. Stops when AVisit returns false.
void WalkElements(QWidget* ARoot, const TSnapshotWalk& AWalk,
                  const std::function<bool(const TSnapshotItem&)>& AVisit);
// The same from a widget or a Qt Quick window or item.
void WalkElements(const TElement& ARoot, const TSnapshotWalk& AWalk,
                  const std::function<bool(const TSnapshotItem&)>& AVisit);
// One element on its own, at ALevel.
TSnapshotItem ItemOf(const TElement& AElement, int ALevel);

// The element's line, indented for its level, without a line break. Gives
// the element its ref when it has none.
QString SnapshotLine(const TSnapshotItem& AItem);

// The first rows of an item view as lines below its own, at ALevel; none
// for other widgets. The view's own line says how many rows it has.
//   - row "1001 | Weighing pan | 12.50" [selected] [row=0]
QStringList ViewRowLines(QWidget* AWidget, int ALevel);

} // namespace Dorvik
