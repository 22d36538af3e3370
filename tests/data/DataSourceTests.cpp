// Data sources: the data-change and state-change events, controls kept
// quiet while disabled, and the list of live data modules.

#include "DataEdit.h"
#include "DataModule.h"
#include "DataTestTable.h"

#include <gtest/gtest.h>

namespace {

// Counts both source events. Fields keeps the field passed with each data change: nullptr for a
// scroll, or the field that changed.
struct TEventLog {
    int DataChanges = 0;
    int StateChanges = 0;
    QList<TField*> Fields; // the field of each data change

    void Attach(TDataSource& ASource) {
        ASource.SetOnDataChange([this](QObject*, TField* AField) {
            ++DataChanges;
            Fields << AField;
        });
        ASource.SetOnStateChange([this](QObject*) { ++StateChanges; });
    }
};

// SetUp connects the source to a fresh item table before attaching the log. Anything fired by
// SetDataSet is therefore not counted, and every test starts with zero data and state changes.
class DataSourceTest : public ::testing::Test {
protected:
    TItemTable T;
    TDataSource Source;
    TEventLog Log;

    void SetUp() override {
        Source.SetDataSet(T.Set.get());
        Log.Attach(Source);
    }
};

} // namespace

// Only real moves count: Next, Next and Last make 3 data changes, and Next at the end adds none.
// Edit and Post each fire one state change, and setting Name fires a data change that carries that
// field.
TEST_F(DataSourceTest, TellsOfScrollsFieldChangesAndStates) {
    T.Set->Next();
    EXPECT_EQ(Log.DataChanges, 1);
    EXPECT_EQ(Log.Fields.back(), nullptr);
    T.Set->Next(); // moved again
    T.Set->Last();
    T.Set->Next(); // at the end already: nothing changed
    EXPECT_EQ(Log.DataChanges, 3);

    T.Set->Edit();
    EXPECT_EQ(Log.StateChanges, 1);
    TField* Name = T.Set->FieldByName(QStringLiteral("Name"));
    Name->SetAsString(QStringLiteral("Dates"));
    EXPECT_EQ(Log.Fields.back(), Name);
    T.Set->Post();
    EXPECT_EQ(Log.StateChanges, 2);
    EXPECT_EQ(Source.State(), dsBrowse);

    // With the handler cleared, First logs nothing. The last entry stays nullptr only because Post
    // logged its own data change, with no field, after the Name change.
    Source.SetOnDataChange({});
    T.Set->First();
    EXPECT_EQ(Log.Fields.back(), nullptr);
}

// DisableControls nests, so two disables need two enables. While disabled, no events fire and the
// edit keeps its old text. Only the last enable fires exactly one data change and shows the posted
// value. An extra enable changes nothing.
TEST_F(DataSourceTest, DisabledControlsHearNothingUntilTheLastEnable) {
    TDataEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    ASSERT_EQ(Edit.text(), QStringLiteral("Apple"));
    const int Before = Log.DataChanges;

    T.Set->DisableControls();
    T.Set->DisableControls();
    EXPECT_TRUE(T.Set->ControlsDisabled());
    T.Set->Next();
    T.Set->Last();
    T.Set->Edit();
    T.Set->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dattel"));
    T.Set->Post();
    EXPECT_EQ(Log.DataChanges, Before);
    EXPECT_EQ(Log.StateChanges, 0);
    EXPECT_EQ(Edit.text(), QStringLiteral("Apple"));

    T.Set->EnableControls();
    EXPECT_EQ(Log.DataChanges, Before);
    EXPECT_EQ(Edit.text(), QStringLiteral("Apple"));

    T.Set->EnableControls();
    EXPECT_FALSE(T.Set->ControlsDisabled());
    EXPECT_EQ(Log.DataChanges, Before + 1);
    EXPECT_EQ(Edit.text(), QStringLiteral("Dattel"));
    T.Set->EnableControls(); // one too many: nothing happens
    EXPECT_EQ(Log.DataChanges, Before + 1);
}

// A disabled source reports dsInactive and leaves its control empty and read-only, even as the
// dataset scrolls. Enabling it again shows the record current at that moment, banana on record 2.
TEST_F(DataSourceTest, ADisabledSourceLeavesItsControlsEmpty) {
    TDataEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    Source.SetEnabled(false);
    EXPECT_EQ(Source.State(), dsInactive);
    EXPECT_EQ(Edit.text(), QString());
    EXPECT_TRUE(Edit.isReadOnly());
    T.Set->Next();
    EXPECT_EQ(Edit.text(), QString());
    Source.SetEnabled(true);
    EXPECT_EQ(Edit.text(), QStringLiteral("banana"));
}

// When the source is destroyed, the control's DataSource is cleared. Resetting the dataset's
// unique_ptr clears Source.DataSet(). Either way the control goes blank instead of keeping a
// dangling link.
TEST_F(DataSourceTest, ControlsSurviveTheirDatasetAndSource) {
    TDataEdit Edit;
    {
        TDataSource Short;
        Short.SetDataSet(T.Set.get());
        Edit.SetDataSource(&Short);
        Edit.SetDataField(QStringLiteral("Name"));
        EXPECT_EQ(Edit.text(), QStringLiteral("Apple"));
    }
    EXPECT_EQ(Edit.DataSource(), nullptr);
    EXPECT_EQ(Edit.text(), QString());

    Edit.SetDataSource(&Source);
    EXPECT_EQ(Edit.text(), QStringLiteral("Apple"));
    T.Set.reset();
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_EQ(Edit.text(), QString());
}

// The module list is shared by all tests, so only the part after Before is compared. Removing the
// middle module keeps the others in creation order.
TEST(DataModules, ListsTheLiveModulesInCreationOrder) {
    const qsizetype Before = TDataModule::DataModules().size();
    auto First = std::make_unique<TDataModule>();
    auto Second = std::make_unique<TDataModule>();
    auto Third = std::make_unique<TDataModule>();
    QList<TDataModule*> Live = TDataModule::DataModules();
    ASSERT_EQ(Live.size(), Before + 3);
    EXPECT_EQ(Live.mid(Before), (QList<TDataModule*>{First.get(), Second.get(), Third.get()}));
    Second.reset();
    Live = TDataModule::DataModules();
    EXPECT_EQ(Live.mid(Before), (QList<TDataModule*>{First.get(), Third.get()}));
}
