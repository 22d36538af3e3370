/*
 * Binds a line edit to one field through FLink. Data and editing notifications reload the text and
 * the read-only state. The update-data notification and the end of editing write typed text back
 * to the field. Typing first asks the link to enter edit state. FModified limits writes to typed
 * text, and FStartingEdit keeps the reload that entering edit state triggers from wiping what was
 * just typed.
 */
#include "DataEdit.h"

#include "ControlErrors.h"

TDataEdit::TDataEdit(QWidget* AParent) : QLineEdit(AParent) {
    FLink.OnDataChange = [this] { LoadValue(); };
    FLink.OnEditingChange = [this] { LoadValue(); };
    FLink.OnUpdateData = [this] { WriteValue(); };
    connect(this, &QLineEdit::textEdited, this, [this] { TextEdited(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { Db::Guarded([this] { WriteValue(); }); });
    LoadValue();
}

TDataEdit::~TDataEdit() {
    // Clearing the callbacks keeps any notification FLink still receives from calling into this
    // widget while it is being destroyed.
    FLink.OnDataChange = nullptr;
    FLink.OnEditingChange = nullptr;
    FLink.OnUpdateData = nullptr;
}

void TDataEdit::LoadValue() {
    if (FStartingEdit)
        return;
    const TField* F = FLink.Field();
    FModified = false;
    setText(F ? F->DisplayText() : QString());
    setReadOnly(!FLink.CanModify());
}

void TDataEdit::TextEdited() {
    const QString Typed = text();
    Db::Guarded(
        [&] {
            FStartingEdit = true;
            const bool Editing = FLink.CanModify() && FLink.Edit();
            FStartingEdit = false;
            if (!Editing) {
                LoadValue();
                return;
            }
            if (text() != Typed)
                setText(Typed);
            FModified = true;
        },
        [this] {
            FStartingEdit = false;
            LoadValue();
        });
}

void TDataEdit::WriteValue() {
    if (!FModified)
        return;
    TField* F = FLink.Field();
    if (!F || !FLink.Editing())
        return;
    F->SetAsString(text());
    FModified = false;
}
