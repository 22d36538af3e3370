// Opening, closing, the cursor, record numbers, begin and end of data,
// states and bookmarks.

#include "DataTestTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An expected cursor position. Bof and Eof can both be true, as on an empty dataset, where RecNo
// is 0.
struct TPosition {
    int RecNo;
    bool Bof;
    bool Eof;
};

// Uses EXPECT rather than ASSERT, so a wrong RecNo still lets Bof and Eof be checked and reported.
// AStep labels every failure with the step that caused it.
void ExpectAt(const TDataSet& ASet, const TPosition& AExpected, const std::string& AStep) {
    EXPECT_EQ(ASet.RecNo(), AExpected.RecNo) << AStep;
    EXPECT_EQ(ASet.Bof(), AExpected.Bof) << AStep;
    EXPECT_EQ(ASet.Eof(), AExpected.Eof) << AStep;
}

} // namespace

// The constructor ends with First, so a new TItemTable is already active in dsBrowse on record 1
// with Bof set. The fields must match TItemTable::Fields in order, name, type, size and required
// flag.
TEST(DataSetState, OpenReadsFieldTypesFromTheTableDefinition) {
    TItemTable T;
    TDataSet& S = *T.Set;
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_TRUE(S.Active());
    EXPECT_EQ(S.RecordCount(), 5);
    ExpectAt(S, {1, true, false}, "open");
    ASSERT_EQ(S.FieldCount(), 5);
    // Only the string field has a size, 20. Only Number is required.
    const struct {
        const char* Name;
        TFieldType Type;
        int Size;
        bool Required;
    } Expected[] = {{"Number", ftInteger, 0, true},
                    {"Name", ftString, 20, false},
                    {"Price", ftFloat, 0, false},
                    {"Active", ftBoolean, 0, false},
                    {"Born", ftDateTime, 0, false}};
    for (int I = 0; I < 5; ++I) {
        const TField* F = S.Fields(I);
        EXPECT_EQ(F->FieldName(), QString::fromLatin1(Expected[I].Name));
        EXPECT_EQ(F->DataType(), Expected[I].Type) << Expected[I].Name;
        EXPECT_EQ(F->Size(), Expected[I].Size) << Expected[I].Name;
        EXPECT_EQ(F->Required(), Expected[I].Required) << Expected[I].Name;
        EXPECT_EQ(F->Index(), I);
    }
    // FindField ignores case, so "pRiCe" finds Price. For an unknown name it returns nullptr,
    // while FieldByName throws EDatabaseError for the same name.
    EXPECT_EQ(S.FindField(QStringLiteral("pRiCe")), S.Fields(2));
    EXPECT_EQ(S.FindField(QStringLiteral("Nope")), nullptr);
    EXPECT_THROW(S.FieldByName(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_EQ(Db::StateName(S.State()), QStringLiteral("dsBrowse"));
}

TEST(DataSetState, CloseDropsFieldsAndReopenReadsTheStoredRows) {
    TItemTable T;
    TDataSet& S = *T.Set;
    // Moving to the last record first shows that reopening does not keep the old position.
    S.Last();
    S.Close();
    EXPECT_EQ(S.State(), dsInactive);
    EXPECT_EQ(S.FieldCount(), 0);
    EXPECT_EQ(S.RecordCount(), 0);
    // On a closed dataset, navigation and Edit throw instead of doing nothing.
    EXPECT_THROW(S.Next(), EDatabaseError);
    EXPECT_THROW(S.Edit(), EDatabaseError);
    // Reopening reads the five stored rows again and puts the cursor back on record 1.
    S.SetActive(true);
    EXPECT_EQ(S.RecordCount(), 5);
    ExpectAt(S, {1, true, false}, "reopened");
    EXPECT_EQ(T.Current(), 1);
}

// The steps run in order on one dataset, and each starts where the last one left the cursor.
// Reordering them changes every position that follows.
TEST(DataSetState, NavigationMovesTheCursorAndMarksTheEnds) {
    TItemTable T;
    TDataSet& S = *T.Set;
    const struct {
        const char* Step;
        // For MoveBy this is the number of records actually moved. Steps that call other methods
        // return 0.
        std::function<int(TDataSet&)> Do; // the number moved, where it says
        int Moved;
        TPosition After;
    } Steps[] = {
        {"Next",
         [](TDataSet& D) {
             D.Next();
             return 0;
         },
         0,
         {2, false, false}},
        {"Last",
         [](TDataSet& D) {
             D.Last();
             return 0;
         },
         0,
         {5, false, true}},
        {"Next at the end",
         [](TDataSet& D) {
             // At record 5, Next has nowhere to go, so the cursor stays on 5 with Eof still set.
             D.Next();
             return 0;
         },
         0,
         {5, false, true}},
        {"Prior",
         [](TDataSet& D) {
             // Prior away from the end clears Eof. The following MoveBy(-10) from record 4 can
             // only move 3 places, so it returns -3 and stops on record 1.
             D.Prior();
             return 0;
         },
         0,
         {4, false, false}},
        {"MoveBy -10", [](TDataSet& D) { return D.MoveBy(-10); }, -3, {1, true, false}},
        {"Prior at the start",
         [](TDataSet& D) {
             // At record 1, Prior keeps Bof set. Next, MoveBy(2) goes 1→3, and MoveBy(10) from 3
             // can only move 2 places, reaching record 5 with Eof.
             D.Prior();
             return 0;
         },
         0,
         {1, true, false}},
        {"MoveBy 2", [](TDataSet& D) { return D.MoveBy(2); }, 2, {3, false, false}},
        {"MoveBy 10", [](TDataSet& D) { return D.MoveBy(10); }, 2, {5, false, true}},
        {"RecNo 2",
         [](TDataSet& D) {
             // SetRecNo jumps straight to a record and clears both end flags.
             D.SetRecNo(2);
             return 0;
         },
         0,
         {2, false, false}},
        {"First",
         [](TDataSet& D) {
             D.First();
             return 0;
         },
         0,
         {1, true, false}},
    };
    // Each step checks the count moved, the position, and that the current Number equals RecNo.
    // The last check holds only because the default rows have Numbers 1 to 5 in that order.
    for (const auto& Step : Steps) {
        EXPECT_EQ(Step.Do(S), Step.Moved) << Step.Step;
        ExpectAt(S, Step.After, Step.Step);
        EXPECT_EQ(T.Current(), Step.After.RecNo) << Step.Step;
    }
    // Record numbers start at 1 and cannot exceed RecordCount. On five records, both 0 and 6
    // throw.
    EXPECT_THROW(S.SetRecNo(0), EDatabaseError);
    EXPECT_THROW(S.SetRecNo(6), EDatabaseError);
}

TEST(DataSetState, EditInsertAndAppendChangeTheStateAndCancelGoesBack) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(3);
    S.Edit();
    EXPECT_EQ(S.State(), dsEdit);
    // Entering Edit alone does not mark the record as modified.
    EXPECT_FALSE(S.Modified());
    S.Cancel();
    EXPECT_EQ(S.State(), dsBrowse);

    // An appended record sits one past the end, at RecNo 6. RecordCount stays 5 until Post, and
    // its fields start out null.
    S.Append();
    EXPECT_EQ(S.State(), dsInsert);
    EXPECT_EQ(S.RecNo(), 6);
    EXPECT_EQ(S.RecordCount(), 5);
    EXPECT_TRUE(S.FieldByName(QStringLiteral("Number"))->IsNull());
    // Cancelling the append goes back to record 3, the record that was current before.
    S.Cancel();
    EXPECT_EQ(S.State(), dsBrowse);
    ExpectAt(S, {3, false, false}, "after cancelled append");

    // Insert puts the new record at the current position, 3.
    S.Insert();
    EXPECT_EQ(S.RecNo(), 3);
    S.FieldByName(QStringLiteral("Number"))->SetAsInteger(25);
    EXPECT_TRUE(S.Modified());
    S.Post();
    EXPECT_EQ(S.State(), dsBrowse);
    // After Post the count is 6 and the new record stays at RecNo 3. The record with Number 3
    // moves down to RecNo 4, which is where Next finds it.
    EXPECT_EQ(S.RecordCount(), 6);
    EXPECT_EQ(S.RecNo(), 3);
    EXPECT_EQ(T.Current(), 25);
    S.Next();
    EXPECT_EQ(T.Current(), 3);
}

// Moving away from an unposted record decides its fate. An appended record with nothing typed is
// dropped. An edited record with a change is posted, which the plain-SQL check confirms reached
// the table.
TEST(DataSetState, MovingPostsAModifiedRecordAndCancelsAnUntouchedOne) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.Append();
    S.Next(); // nothing typed: the new record goes away
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_EQ(S.RecordCount(), 5);

    S.First();
    S.Edit();
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Apples"));
    S.Next();
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT Name FROM Item WHERE Number = 1")).toString(),
              QStringLiteral("Apples"));
}

// An empty dataset reports RecNo 0 with both Bof and Eof set. MoveBy moves 0 places, fields read
// as null, the bookmark is null and Delete throws.
TEST(DataSetState, AnEmptyDatasetStandsAtBothEnds) {
    TItemTable T(std::vector<TItemRow>{});
    TDataSet& S = *T.Set;
    EXPECT_TRUE(S.IsEmpty());
    ExpectAt(S, {0, true, true}, "empty");
    EXPECT_EQ(S.MoveBy(3), 0);
    EXPECT_TRUE(S.FieldByName(QStringLiteral("Name"))->IsNull());
    EXPECT_TRUE(S.GetBookmark().IsNull());
    EXPECT_THROW(S.Delete(), EDatabaseError);
    S.Edit(); // editing nothing appends
    EXPECT_EQ(S.State(), dsInsert);
    EXPECT_FALSE(S.IsEmpty());
}

// The mark is taken on Number 3. The insert near the end and the deletion of Number 1 move other
// records around it, and Refresh re-reads the set.
TEST(DataSetState, BookmarksSurviveMovesInsertsDeletesAndRefresh) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(3);
    const TBookmark Mark = S.GetBookmark();
    ASSERT_FALSE(Mark.IsNull());
    S.Last();
    S.Insert();
    S.FieldByName(QStringLiteral("Number"))->SetAsInteger(9);
    S.Post();
    S.First();
    // With Number 1 gone, the marked record moves from RecNo 3 to RecNo 2. GotoBookmark still
    // finds it by record, not by position.
    S.Delete(); // Number 1: the marked record moves up a place
    S.Refresh();
    EXPECT_TRUE(S.BookmarkValid(Mark));
    S.GotoBookmark(Mark);
    EXPECT_EQ(T.Current(), 3);
    EXPECT_EQ(S.RecNo(), 2);

    // This deletes the marked record itself. After that the mark is invalid and GotoBookmark
    // throws.
    S.Delete();
    EXPECT_FALSE(S.BookmarkValid(Mark));
    EXPECT_THROW(S.GotoBookmark(Mark), EDatabaseError);
    // FreeBookmark nulls the copy passed to it. Mark is const and is left as it was.
    TBookmark Copy = Mark;
    S.FreeBookmark(Copy);
    EXPECT_TRUE(Copy.IsNull());
}

// After two Next calls the cursor is on Number 3. Every backward move throws and leaves the cursor
// there: Prior, a negative MoveBy, SetRecNo to an earlier record, and Locate.
TEST(DataSetState, AUnidirectionalDatasetRefusesToGoBack) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetUniDirectional(true);
    S.Next();
    S.Next();
    EXPECT_EQ(T.Current(), 3);
    EXPECT_THROW(S.Prior(), EDatabaseError);
    EXPECT_THROW(S.MoveBy(-1), EDatabaseError);
    EXPECT_THROW(S.SetRecNo(1), EDatabaseError);
    EXPECT_THROW(S.Locate(QStringLiteral("Number"), 5), EDatabaseError);
    EXPECT_EQ(T.Current(), 3);
    S.First(); // rewinding is allowed
    EXPECT_EQ(T.Current(), 1);
}
