/*
 * Keeps the box in step with the linked field: data and editing changes reload the tick, and any
 * toggle writes the matching value, then reloads to show what the field kept.
 */
#include "DataCheckBox.h"

#include "ControlErrors.h"

TDataCheckBox::TDataCheckBox(QWidget* AParent) : QCheckBox(AParent) {
    FLink.OnDataChange = [this] { LoadValue(); };
    FLink.OnEditingChange = [this] { LoadValue(); };
    connect(this, &QCheckBox::toggled, this, [this](bool AChecked) { Toggled(AChecked); });
    LoadValue();
}

TDataCheckBox::~TDataCheckBox() {
    FLink.OnDataChange = nullptr;
    FLink.OnEditingChange = nullptr;
}

void TDataCheckBox::SetValueChecked(const QString& AValue) {
    FValueChecked = AValue;
    LoadValue();
}

void TDataCheckBox::SetValueUnchecked(const QString& AValue) {
    FValueUnchecked = AValue;
    LoadValue();
}

void TDataCheckBox::LoadValue() {
    const TField* F = FLink.Field();
    // FLoading stops the setChecked below from firing Toggled and writing back into the field.
    FLoading = true;
    // No field, or text other than FValueChecked, leaves the box unticked.
    setChecked(F && F->AsString().compare(FValueChecked, Qt::CaseInsensitive) == 0);
    FLoading = false;
}

void TDataCheckBox::Toggled(bool AChecked) {
    if (FLoading)
        return;
    Db::Guarded([&] {
        TField* F = FLink.Field();
        if (F && FLink.CanModify() && FLink.Edit())
            F->SetAsString(AChecked ? FValueChecked : FValueUnchecked);
    });
    // The box shows what the field holds, also when it refused the change.
    LoadValue();
}
