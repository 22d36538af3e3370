/*
 * Builds a bar of tool buttons, one per entry of ButtonTexts, and each button calls BtnClick with
 * its operation under Db::Guarded. TNavigatorLink relays active, editing, dataset and record
 * notifications to UpdateButtons. UpdateButtons recomputes every button's enabled state from the
 * editing state, begin and end of data, modifiability and emptiness of the dataset. FButtons pairs
 * each operation with its button in table order and serves both Button and SetVisibleButtons.
 * Visibility and enabling are separate, so a hidden button still has its enabled state kept
 * current.
 */
#include "DataNavigator.h"

#include "ControlErrors.h"

#include <QHBoxLayout>
#include <QToolButton>

class TDataNavigator::TNavigatorLink : public TDataLink {
public:
    explicit TNavigatorLink(TDataNavigator* ANavigator) : FNavigator(ANavigator) {}

protected:
    void ActiveChanged() override { FNavigator->UpdateButtons(); }
    void EditingChanged() override { FNavigator->UpdateButtons(); }
    void DataSetChanged() override { FNavigator->UpdateButtons(); }
    void RecordChanged(TField*) override { FNavigator->UpdateButtons(); }

private:
    TDataNavigator* FNavigator;
};

namespace {

// One row of the button table: the operation, the button caption and its tooltip.
struct TButtonText {
    TDataNavigator::TNavigateButton Button;
    const char* Text;
    const char* Hint;
};

constexpr TButtonText ButtonTexts[] = {
    {TDataNavigator::nbFirst, "|<", "First record"},
    {TDataNavigator::nbPrior, "<", "Prior record"},
    {TDataNavigator::nbNext, ">", "Next record"},
    {TDataNavigator::nbLast, ">|", "Last record"},
    {TDataNavigator::nbInsert, "+", "Insert record"},
    {TDataNavigator::nbDelete, "-", "Delete record"},
    {TDataNavigator::nbEdit, "Edit", "Edit record"},
    {TDataNavigator::nbPost, "Post", "Post edit"},
    {TDataNavigator::nbCancel, "Cancel", "Cancel edit"},
    {TDataNavigator::nbRefresh, "Refresh", "Refresh data"},
};

} // namespace

TDataNavigator::TDataNavigator(QWidget* AParent)
    : QFrame(AParent), FLink(std::make_unique<TNavigatorLink>(this)), FVisible(TNavigateButtons(0x3FF)) {
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(1);
    for (const TButtonText& Text : ButtonTexts) {
        auto* Button = new QToolButton(this);
        Button->setText(QString::fromLatin1(Text.Text));
        Button->setToolTip(QString::fromLatin1(Text.Hint));
        // The buttons never take the keyboard focus, so clicking one leaves the focus where it
        // was.
        Button->setFocusPolicy(Qt::NoFocus);
        // The operation is copied into the lambda, which outlives the loop iteration.
        const TNavigateButton Which = Text.Button;
        connect(Button, &QToolButton::clicked, this,
                [this, Which] { Db::Guarded([&] { BtnClick(Which); }); });
        Layout->addWidget(Button);
        FButtons.append({Which, Button});
    }
    UpdateButtons();
}

TDataNavigator::~TDataNavigator() = default;

void TDataNavigator::SetVisibleButtons(TNavigateButtons AValue) {
    FVisible = AValue;
    // Each button shows when its flag is set. For example, nbPost | nbCancel (0x180) shows only
    // Post and Cancel.
    for (const auto& [Which, Button] : FButtons)
        Button->setVisible(FVisible.testFlag(Which));
}

QToolButton* TDataNavigator::Button(TNavigateButton AButton) const {
    for (const auto& [Which, Button] : FButtons)
        if (Which == AButton)
            return Button;
    return nullptr;
}

void TDataNavigator::BtnClick(TNavigateButton AButton) {
    // A click does nothing unless the link has an active dataset.
    TDataSet* Set = FLink->Active() ? FLink->DataSet() : nullptr;
    if (!Set)
        return;
    switch (AButton) {
    case nbFirst:
        Set->First();
        break;
    case nbPrior:
        Set->Prior();
        break;
    case nbNext:
        Set->Next();
        break;
    case nbLast:
        Set->Last();
        break;
    case nbInsert:
        Set->Insert();
        break;
    case nbDelete:
        Set->Delete();
        break;
    case nbEdit:
        Set->Edit();
        break;
    case nbPost:
        Set->Post();
        break;
    case nbCancel:
        Set->Cancel();
        break;
    case nbRefresh:
        Set->Refresh();
        break;
    }
}

void TDataNavigator::UpdateButtons() {
    const TDataSet* Set = FLink->Active() ? FLink->DataSet() : nullptr;
    const bool Editing = FLink->Editing();
    // Without an active dataset, Browsing, CanModify and HasRecords are false, and that
    // short-circuit keeps Set from being dereferenced in the Bof and Eof checks.
    const bool Browsing = Set && !Editing;
    const bool CanModify = Set && Set->CanModify();
    const bool HasRecords = Set && !Set->IsEmpty();
    for (const auto& [Which, Button] : FButtons) {
        bool Enabled = false;
        switch (Which) {
        case nbFirst:
        case nbPrior:
            // On the first record Bof holds, so First and Prior are disabled until the cursor
            // moves on.
            Enabled = Browsing && !Set->Bof();
            break;
        case nbNext:
        case nbLast:
            // Next and Last are likewise disabled at end of data, for example on the last record
            // or in an empty dataset.
            Enabled = Browsing && !Set->Eof();
            break;
        case nbInsert:
            Enabled = CanModify;
            break;
        case nbDelete:
            // Inserting needs only a modifiable dataset, but deleting also needs a record.
            Enabled = CanModify && HasRecords;
            break;
        case nbEdit:
            Enabled = Browsing && CanModify;
            break;
        case nbPost:
        case nbCancel:
            // Post and Cancel follow the link's editing state alone.
            Enabled = Editing;
            break;
        case nbRefresh:
            Enabled = Set != nullptr;
            break;
        }
        Button->setEnabled(Enabled);
    }
}

TDataSource* TDataNavigator::DataSource() const {
    return FLink->DataSource();
}

void TDataNavigator::SetDataSource(TDataSource* ASource) {
    FLink->SetDataSource(ASource);
}
