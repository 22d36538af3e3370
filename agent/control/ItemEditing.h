#pragma once
// Editing a cell as a person does: the view opens its delegate's editor,
// the text is typed into it and Return confirms it, so the editor's
// validator and the delegate's and model's checks all run. Main thread only.

#include <QAbstractItemView>
#include <QModelIndex>
#include <QString>

namespace Dorvik {

enum TEditOutcome {
    eoTaken,
    eoNoEditor, // the view opened none
    eoRefused,  // the editor kept the text back, or the model did not take it
};

// Opens the editor of ACell (after the one open now is confirmed), types
// AValue and presses Return. A refused value is withdrawn with Escape, as a
// person would.
TEditOutcome EditCell(QAbstractItemView* AView, const QModelIndex& ACell, const QString& AValue);

} // namespace Dorvik
