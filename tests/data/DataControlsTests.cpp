// Data-aware controls: the grid and its columns, the edit, the check box,
// the navigator and the dataset actions.

#include "DataCheckBox.h"
#include "DataEdit.h"
#include "DataGrid.h"
#include "DataNavigator.h"
#include "DataSetActions.h"
#include "DataTestTable.h"
#include "DorvikApplication.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh five-record item table and a data source bound to its dataset. Tests that
// expect an error to surface later install a recording exception handler through CatchRaised and
// read the recorded messages back.
class DataControls : public ::testing::Test {
protected:
    TItemTable T;
    TDataSource Source;

    // T is declared before Source, so Source is destroyed first and never outlives the dataset it
    // points at.
    void SetUp() override { Source.SetDataSet(T.Set.get()); }
    // The global handler captures this fixture, so it is cleared here whenever a test installed
    // it.
    void TearDown() override {
        if (FCatching)
            Dorvik::SetExceptionHandler({});
    }

    // Notes the messages of the exceptions the application's handler gets.
    void CatchRaised() {
        FCatching = true;
        // Rethrowing the pointer is the way to reach the exception object; only messages of
        // std::exception types are recorded.
        Dorvik::SetExceptionHandler([this](QObject*, std::exception_ptr E) {
            try {
                std::rethrow_exception(E);
            } catch (const std::exception& X) {
                FRaised.push_back(X.what());
            }
        });
    }
    bool NothingRaised() const { return FRaised.empty(); }
    // The one exception raised, once the event loop has got to it.
    void ExpectRaisedLater(const std::string& AMessage) {
        // The event loop is served until a message arrives, and then exactly one may have been
        // raised, since a second would mean the same failure was reported twice.
        EXPECT_TRUE(TestSupport::ServeUntil([&] { return !FRaised.empty(); }));
        ASSERT_EQ(FRaised.size(), 1u);
        EXPECT_EQ(FRaised.front(), AMessage);
    }

    // Each character goes synchronously as a key press with key code 0 and the character as its
    // text; no release events are sent.
    static void Type(QWidget* AWidget, const QString& AText) {
        for (const QChar C : AText) {
            QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
            QCoreApplication::sendEvent(AWidget, &Press);
        }
    }

private:
    bool FCatching = false;
    std::vector<std::string> FRaised;
};

} // namespace

TEST_F(DataControls, GridShowsEveryRecordAndItsRowFollowsTheCursor) {
    TDataGrid Grid;
    Grid.SetDataSource(&Source);
    QAbstractItemModel* Model = Grid.model();
    // One row per record and one column per field of the table, with the boolean of the first
    // record shown as "True".
    ASSERT_EQ(Model->rowCount(), 5);
    ASSERT_EQ(Model->columnCount(), 5);
    EXPECT_EQ(Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(Model->index(2, 1).data().toString(), QStringLiteral("Cherry"));
    EXPECT_EQ(Model->index(0, 3).data().toString(), QStringLiteral("True"));
    EXPECT_EQ(Grid.currentIndex().row(), 0);

    T.Set->Last();
    EXPECT_EQ(Grid.currentIndex().row(), 4);
    // Grid rows count from 0 and RecNo from 1, so row 1 is the dataset's second record.
    Grid.setCurrentIndex(Model->index(1, 0)); // as a click on the second row does
    EXPECT_EQ(T.Set->RecNo(), 2);
    EXPECT_EQ(T.Current(), 2);

    // The appended record adds a sixth row and takes the cursor; Cancel removes it, and the grid
    // returns to row 1, where the cursor stood before Append.
    T.Set->Append();
    EXPECT_EQ(Model->rowCount(), 6);
    EXPECT_EQ(Grid.currentIndex().row(), 5);
    T.Set->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Elder"));
    EXPECT_EQ(Model->index(5, 1).data().toString(), QStringLiteral("Elder"));
    T.Set->Cancel();
    EXPECT_EQ(Model->rowCount(), 5);
    EXPECT_EQ(Grid.currentIndex().row(), 1);
}

TEST_F(DataControls, SelectingAnotherRowPostsThePendingRecordOrStaysWhenItCannot) {
    CatchRaised();
    TDataGrid Grid;
    Grid.SetDataSource(&Source);
    QAbstractItemModel* Model = Grid.model();

    T.Set->Append();
    T.Set->FieldByName(QStringLiteral("Number"))->SetAsInteger(6);
    // Leaving the appended record posts it: the stored count rises to 6 and the cursor follows the
    // click to record 1.
    Grid.setCurrentIndex(Model->index(0, 0));
    EXPECT_EQ(T.Set->State(), dsBrowse);
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 6);
    EXPECT_EQ(T.Current(), 1);
    EXPECT_EQ(Grid.currentIndex().row(), 0);

    // Without its required Number the new record cannot be posted: the grid
    // goes back to it and the error comes afterwards, outside Qt's code.
    T.Set->Append();
    T.Set->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("no number"));
    Grid.setCurrentIndex(Model->index(1, 0));
    EXPECT_EQ(T.Set->State(), dsInsert);
    // Row 6 is the new, unposted seventh row; the grid keeps it current since the post failed.
    EXPECT_EQ(Grid.currentIndex().row(), 6);
    ExpectRaisedLater("Field 'Number' must have a value.");
}

TEST_F(DataControls, GridColumnsAreNumberedElementsOutsideTheObjectTree) {
    TDataGrid Grid;
    Grid.SetDataSource(&Source);
    // The columns are reached only through Qt's meta-object system: the Columns property, the
    // count property and the invokable at.
    QObject* Columns = Grid.property("Columns").value<TDataGridColumns*>();
    ASSERT_NE(Columns, nullptr);
    EXPECT_EQ(Columns->parent(), nullptr);
    EXPECT_FALSE(Grid.findChildren<TDataGridColumns*>().size());
    EXPECT_EQ(Columns->property("count").toInt(), 5);
    QObject* Third = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(Columns, "at", Q_RETURN_ARG(QObject*, Third), Q_ARG(int, 2)));
    ASSERT_NE(Third, nullptr);
    EXPECT_EQ(Third->property("FieldName").toString(), QStringLiteral("Price"));
    EXPECT_EQ(Third->property("Index").toInt(), 2);
    QObject* Outside = Third;
    // Outside starts non-null, so the check proves at returns nullptr for index 5, one past the
    // last of five columns.
    QMetaObject::invokeMethod(Columns, "at", Q_RETURN_ARG(QObject*, Outside), Q_ARG(int, 5));
    EXPECT_EQ(Outside, nullptr);

    // Title and Visible on a column write through to the grid's header and hidden state.
    Third->setProperty("Title", QStringLiteral("Cost"));
    EXPECT_EQ(Grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Cost"));
    Third->setProperty("Visible", false);
    EXPECT_TRUE(Grid.isColumnHidden(2));

    TDataGridColumns* Own = Grid.Columns();
    // Adding columns by hand leaves only those two, in the order added, so column 1 now shows
    // Number, "1" for the first record.
    Own->Add(QStringLiteral("Name"));
    Own->Add(QStringLiteral("Number"));
    EXPECT_EQ(Grid.model()->columnCount(), 2);
    EXPECT_EQ(Grid.model()->index(0, 1).data().toString(), QStringLiteral("1"));
}

TEST_F(DataControls, EditShowsItsFieldAndTypingEditsTheRecord) {
    TDataEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Name"));
    EXPECT_EQ(Edit.text(), QStringLiteral("Apple"));
    EXPECT_FALSE(Edit.isReadOnly());
    T.Set->Next();
    EXPECT_EQ(Edit.text(), QStringLiteral("banana"));

    Edit.setText(QString());
    // setText alone is not checked here; the typed keys are what put the dataset into edit mode.
    Type(&Edit, QStringLiteral("Kiwi"));
    EXPECT_EQ(T.Set->State(), dsEdit);
    EXPECT_EQ(Edit.text(), QStringLiteral("Kiwi"));
    T.Set->Post(); // the edit writes its text before the post
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT Name FROM Item WHERE Number = 2")).toString(),
              QStringLiteral("Kiwi"));

    // Read-only follows the dataset once it is refreshed.
    T.Set->SetReadOnly(true);
    T.Set->Refresh();
    EXPECT_TRUE(Edit.isReadOnly());
}

TEST_F(DataControls, AValueTheFieldRefusesIsRaisedLaterNotInsideQt) {
    CatchRaised();
    TDataEdit Edit;
    Edit.SetDataSource(&Source);
    Edit.SetDataField(QStringLiteral("Price"));
    // Selecting all makes the typed text replace "1.5" rather than add to it.
    Edit.selectAll();
    Type(&Edit, QStringLiteral("abc"));
    // editingFinished is emitted by hand so the edit writes its text to the field, which refuses
    // it; nothing is raised yet.
    emit Edit.editingFinished();
    EXPECT_TRUE(NothingRaised());
    ExpectRaisedLater("'abc' is not a valid floating point value for field 'Price'.");
    // The field keeps 1.5 while the edit still shows the refused text, until Cancel makes it show
    // the field again.
    EXPECT_EQ(T.Set->FieldByName(QStringLiteral("Price"))->AsFloat(), 1.5);
    EXPECT_EQ(Edit.text(), QStringLiteral("abc"));
    T.Set->Cancel();
    EXPECT_EQ(Edit.text(), QStringLiteral("1.5"));
}

TEST_F(DataControls, CheckBoxWritesItsStoredValues) {
    TDataCheckBox Box;
    Box.SetDataSource(&Source);
    Box.SetDataField(QStringLiteral("Active"));
    // A boolean field gives these stored texts by default.
    EXPECT_EQ(Box.ValueChecked(), QStringLiteral("True"));
    EXPECT_EQ(Box.ValueUnchecked(), QStringLiteral("False"));
    EXPECT_TRUE(Box.isChecked());
    Box.click();
    EXPECT_FALSE(Box.isChecked());
    EXPECT_EQ(T.Set->State(), dsEdit);
    EXPECT_EQ(T.Set->FieldByName(QStringLiteral("Active"))->AsString(), QStringLiteral("False"));
    T.Set->Post();
    // The stored boolean reads back from SQLite as 0.
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT Active FROM Item WHERE Number = 1")).toInt(), 0);
    // Record 3 holds false, so the box follows the cursor to unchecked.
    T.Set->SetRecNo(3);
    EXPECT_FALSE(Box.isChecked());
    Box.toggle(); // a change in code counts like a click
    EXPECT_EQ(T.Set->FieldByName(QStringLiteral("Active"))->AsString(), QStringLiteral("True"));

    // Cancel first leaves browse mode, so the click below must start an edit on a read-only
    // dataset, which the dataset refuses.
    T.Set->Cancel();
    T.Set->SetReadOnly(true);
    Box.click();
    EXPECT_FALSE(Box.isChecked()); // the field refused: the box shows the field
}

TEST_F(DataControls, NavigatorEnablesWhatFitsAndItsButtonsWork) {
    TDataNavigator Nav;
    Nav.SetDataSource(&Source);
    using N = TDataNavigator;
    const N::TNavigateButton All[] = {N::nbFirst, N::nbPrior, N::nbNext,  N::nbLast,
                                      N::nbEdit,  N::nbPost,  N::nbCancel};
    // One character per button, in the order of All, '1' for enabled.
    auto Enabled = [&] {
        QString Flags;
        for (N::TNavigateButton B : All)
            Flags += Nav.Button(B)->isEnabled() ? u'1' : u'0';
        return Flags;
    };
    // On the first record First and Prior are off, and Post and Cancel are off while browsing.
    EXPECT_EQ(Enabled(), QStringLiteral("0011100"));
    Nav.Button(N::nbNext)->click();
    EXPECT_EQ(T.Set->RecNo(), 2);
    EXPECT_EQ(Enabled(), QStringLiteral("1111100"));
    Nav.Button(N::nbLast)->click();
    // On the last record Next and Last turn off.
    EXPECT_EQ(Enabled(), QStringLiteral("1100100"));
    Nav.Button(N::nbEdit)->click();
    EXPECT_EQ(T.Set->State(), dsEdit);
    // While editing only Post and Cancel are on.
    EXPECT_EQ(Enabled(), QStringLiteral("0000011"));
    Nav.Button(N::nbCancel)->click();
    EXPECT_EQ(T.Set->State(), dsBrowse);

    // Visible buttons are given as flags joined with '|'; buttons left out are hidden.
    Nav.SetVisibleButtons(N::nbFirst | N::nbNext);
    EXPECT_TRUE(Nav.Button(N::nbNext)->isVisibleTo(&Nav));
    EXPECT_FALSE(Nav.Button(N::nbPost)->isVisibleTo(&Nav));
    // With no data source every button is disabled.
    Nav.SetDataSource(nullptr);
    EXPECT_EQ(Enabled(), QStringLiteral("0000000"));
}

TEST_F(DataControls, NextActionCarriesItselfOutWithoutAHandler) {
    TDataSetNextAction Action;
    Action.SetDataSource(&Source);
    EXPECT_TRUE(Action.isEnabled());
    EXPECT_FALSE(Action.HasTriggeredHandler());
    // With no handler connected, triggering the action moves the dataset to the next record
    // itself.
    Action.trigger();
    EXPECT_EQ(T.Current(), 2);
    T.Set->Last();
    EXPECT_FALSE(Action.isEnabled()); // it follows the dataset
    T.Set->First();
    // update recomputes the enabled state from the dataset, undoing the manual setEnabled(false);
    // the meta-object call shows update is invokable.
    Action.setEnabled(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(&Action, "update"));
    EXPECT_TRUE(Action.isEnabled());

    int Handled = 0;
    // Once a handler is connected HasTriggeredHandler reports it; the trigger runs the handler
    // once and the cursor still goes from record 1 to 2.
    QObject::connect(&Action, &QAction::triggered, [&] { ++Handled; });
    EXPECT_TRUE(Action.HasTriggeredHandler());
    Action.trigger();
    EXPECT_EQ(Handled, 1);
    EXPECT_EQ(T.Current(), 2);

    T.Set->Close();
    Action.update();
    // A closed dataset disables the action.
    EXPECT_FALSE(Action.isEnabled());
}
