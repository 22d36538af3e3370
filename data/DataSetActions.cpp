/*
 * Keeps a navigation action's enabled state in step with the dataset behind its data source. A
 * private data link calls update whenever the source becomes active or inactive, starts or stops
 * editing, or reports a dataset change. The link exists from construction, so the source may be
 * set at any time. Target yields the dataset only while the link is active, so update and
 * Triggered both skip an unbound or closed dataset.
 */
#include "DataSetActions.h"

class TDataSetAction::TActionLink : public TDataLink {
public:
    explicit TActionLink(TDataSetAction* AAction) : FAction(AAction) {}

protected:
    void ActiveChanged() override { FAction->update(); }
    void EditingChanged() override { FAction->update(); }
    void DataSetChanged() override { FAction->update(); }

private:
    TDataSetAction* FAction;
};

TDataSetAction::TDataSetAction(QObject* AParent)
    : QAction(AParent), FLink(std::make_unique<TActionLink>(this)) {
    connect(this, &QAction::triggered, this, &TDataSetAction::Triggered);
}

TDataSetAction::~TDataSetAction() = default;

TDataSet* TDataSetAction::Target() const {
    return FLink->Active() ? FLink->DataSet() : nullptr;
}

void TDataSetAction::update() {
    const TDataSet* Set = Target();
    // Without a target the action is disabled; CanExecute is asked only of an open dataset.
    setEnabled(Set && CanExecute(*Set));
}

bool TDataSetAction::HasTriggeredHandler() const {
    // The action's own connection does not count.
    return receivers(SIGNAL(triggered(bool))) > 1;
}

void TDataSetAction::Triggered() {
    if (TDataSet* Set = Target())
        ExecuteTarget(*Set);
}

TDataSource* TDataSetAction::DataSource() const {
    return FLink->DataSource();
}

void TDataSetAction::SetDataSource(TDataSource* ASource) {
    FLink->SetDataSource(ASource);
}
