/*
 * Relays a dataset's notifications to the links of its data-aware controls and to the
 * application's handlers. The dataset calls DataEvent and DataSetDestroyed. NotifyActive compares
 * the state the links saw last with the state now, which reads inactive while the source is
 * disabled, and notifies only on a real transition. Links register through SetDataSource, and each
 * side drops the other when destroyed.
 */
#include "DataSource.h"

namespace {

bool IsEditing(TDataSetState AState) {
    return AState == dsEdit || AState == dsInsert;
}

} // namespace

TDataSource::TDataSource(QObject* AParent) : QObject(AParent) {}

TDataSource::~TDataSource() {
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    // The list is copied because handlers may add or drop links; each link is cut loose before it
    // hears, so it sees no source.
    for (TDataLink* Link : QList<TDataLink*>(FLinks)) {
        Link->FDataSource = nullptr;
        Link->ActiveChanged();
    }
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = ADataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    // Passing true counts a rebinding as an active change even when both datasets share a state,
    // so links read their new dataset again.
    NotifyActive(true);
}

void TDataSource::SetEnabled(bool AValue) {
    if (AValue == FEnabled)
        return;
    FEnabled = AValue;
    NotifyActive(false);
}

TDataSetState TDataSource::State() const {
    return FDataSet && FEnabled ? FDataSet->State() : dsInactive;
}

void TDataSource::DataSetDestroyed() {
    FDataSet = nullptr;
    NotifyActive(false);
}

void TDataSource::NotifyActive(bool ARebound) {
    const TDataSetState Old = FLastState;
    const TDataSetState New = State();
    FLastState = New;
    // Becoming active or inactive and entering or leaving editing reach the links; a move within a
    // group, such as edit to insert, fires only the state-change handler.
    const bool ActiveChanged = ARebound || (Old == dsInactive) != (New == dsInactive);
    const bool EditingChanged = IsEditing(Old) != IsEditing(New);
    if (!ActiveChanged && !EditingChanged && Old == New)
        return;
    for (TDataLink* Link : QList<TDataLink*>(FLinks)) {
        // An earlier handler may have removed this link, so membership is checked again.
        if (!FLinks.contains(Link))
            continue;
        if (ActiveChanged)
            Link->ActiveChanged();
        if (EditingChanged && FLinks.contains(Link))
            Link->EditingChanged();
    }
    if (FOnStateChange)
        FOnStateChange(this);
    if (ActiveChanged && New != dsInactive && FOnDataChange)
        FOnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent AEvent, TField* AField) {
    if (AEvent == deUpdateState) {
        NotifyActive(false);
        return;
    }
    // A disabled source drops every event except state updates, which still keep FLastState
    // current.
    if (!FEnabled)
        return;
    for (TDataLink* Link : QList<TDataLink*>(FLinks)) {
        if (!FLinks.contains(Link))
            continue;
        switch (AEvent) {
        case deFieldChange:
            Link->RecordChanged(AField);
            break;
        case deRecordChange:
            Link->RecordChanged(nullptr);
            break;
        case deDataSetChange:
            Link->DataSetChanged();
            break;
        case deDataSetScroll:
            Link->DataSetScrolled();
            break;
        case deLayoutChange:
            Link->LayoutChanged();
            break;
        case deUpdateRecord:
            Link->UpdateData();
            break;
        case deUpdateState:
            break;
        }
    }
    // deUpdateRecord reaches only the links; the data-change handler gets a field only for field
    // changes.
    if (AEvent != deUpdateRecord && FOnDataChange)
        FOnDataChange(this, AEvent == deFieldChange ? AField : nullptr);
}

TDataLink::~TDataLink() {
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* ASource) {
    if (ASource == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = ASource;
    if (FDataSource)
        FDataSource->AddLink(this);
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    return FDataSource && FDataSource->State() != dsInactive;
}

bool TDataLink::Editing() const {
    return FDataSource && IsEditing(FDataSource->State());
}

bool TDataLink::Edit() {
    if (!Active())
        return false;
    // Edit is tried only when AutoEdit allows it; the result reads the state afterwards, so it is
    // also true when the dataset was already editing.
    if (!Editing() && FDataSource->AutoEdit())
        DataSet()->Edit();
    return Editing();
}

void TFieldDataLink::SetFieldName(const QString& AName) {
    FFieldName = AName;
    Notify(OnDataChange);
}

TField* TFieldDataLink::Field() const {
    if (!Active() || FFieldName.isEmpty())
        return nullptr;
    return DataSet()->FindField(FFieldName);
}

bool TFieldDataLink::CanModify() const {
    const TField* F = Field();
    return F && !F->ReadOnly() && !F->Calculated() && DataSet()->CanModify() &&
           (Editing() || DataSource()->AutoEdit());
}

void TFieldDataLink::RecordChanged(TField* AField) {
    // A whole-record change (null field) or a change of the followed field notifies; changes to
    // other fields are ignored.
    if (!AField || AField == Field())
        Notify(OnDataChange);
}
