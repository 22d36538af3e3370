#include "ItemEditing.h"

#include "KeyTyping.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace Dorvik {

namespace {

// A view's state is for its subclasses; naming it through one lets it be read.
struct TViewState : QAbstractItemView {
    static bool Editing(const QAbstractItemView* AView) {
        return (AView->*(&TViewState::state))() == EditingState;
    }
};

// The editor open on the current cell, confirmed as focus leaving it would.
void ConfirmOpenEditor(QAbstractItemView* AView) {
    if (!TViewState::Editing(AView))
        return;
    QWidget* Editor = AView->indexWidget(AView->currentIndex());
    if (!Editor)
        return;
    QMetaObject::invokeMethod(AView, "commitData", Q_ARG(QWidget*, Editor));
    QMetaObject::invokeMethod(AView, "closeEditor", Q_ARG(QWidget*, Editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool EditorOpen(QAbstractItemView* AView, const QModelIndex& ACell, const QPointer<QWidget>& AEditor) {
    return AEditor && AView->indexWidget(ACell) == AEditor;
}

// Selects what the editor holds, so that typing replaces it.
void SelectAll(QWidget* AEditor) {
    auto* Line = qobject_cast<QLineEdit*>(AEditor);
    if (!Line)
        Line = AEditor->findChild<QLineEdit*>();
    if (Line)
        Line->selectAll();
}

// A plain line edit holds what was typed unless its validator or length
// kept keys back; other editors may show it their own way (a suffix, a mask).
bool KeptKeysBack(const QWidget* AEditor, const QString& AValue) {
    const auto* Line = qobject_cast<const QLineEdit*>(AEditor);
    return Line && Line->inputMask().isEmpty() && Line->text() != AValue;
}

} // namespace

TEditOutcome EditCell(QAbstractItemView* AView, const QModelIndex& ACell, const QString& AValue) {
    ConfirmOpenEditor(AView);
    AView->edit(ACell);
    QPointer<QWidget> Editor(AView->indexWidget(ACell));
    if (!Editor)
        return eoNoEditor;
    const QString Before = ACell.data(Qt::EditRole).toString();
    SelectAll(Editor);
    TypeText(Editor, AValue);
    if (Editor && !KeptKeysBack(Editor, AValue)) {
        SendKey(Editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // The delegate confirms a Return by a queued call to itself: that
        // call alone is run now, so the answer can tell what the cell took.
        if (QAbstractItemDelegate* Delegate = AView->itemDelegateForIndex(ACell))
            QCoreApplication::sendPostedEvents(Delegate, QEvent::MetaCall);
    }
    if (EditorOpen(AView, ACell, Editor)) {
        SendKey(Editor, Qt::Key_Escape, Qt::NoModifier, QString());
        if (EditorOpen(AView, ACell, Editor))
            QMetaObject::invokeMethod(
                AView, "closeEditor", Q_ARG(QWidget*, Editor.data()),
                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
        return eoRefused;
    }
    // A model that refuses a value keeps the one it had (telling its views
    // about the row all the same, as a dataset does).
    return ACell.data(Qt::EditRole).toString() != Before || AValue == Before ? eoTaken : eoRefused;
}

} // namespace Dorvik
