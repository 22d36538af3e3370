// GET /dataset on the table with every field type: the JSON form of each
// type, the header, paging, and what a read leaves alone (the cursor, the
// user's edit, the bound grid).

#include "SampleFixture.h"

#include "DataGrid.h"
#include "DataModule.h"
#include "DataSource.h"

// The answer is parsed and compared with one whole record, so a change in how any single field
// type is written fails here. Binary fields give only their size, not their bytes. Date, time and
// timestamp fields give ISO text, and the timestamp carries milliseconds.
TEST_F(SampleDataset, EveryFieldTypeHasItsJsonForm) {
    const TAgentAnswer A = Get(QStringLiteral("&at=current"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson Expected = TJson::parse(R"J({"Id":1,"Small":-12,"Large":-9000000000,
        "Unsigned":18446744073709551615,"Flag":true,"Ratio":0.25,"Amount":19.99,
        "Exact":12345678901234.56,"Day":"2026-09-27","Clock":"14:30:00",
        "Moment":"2026-09-27T14:30:00.000","Code":"ABC","Notes":"first line\nsecond line",
        "Picture":"(binary, 1234 bytes)","Tag":"(binary, 4 bytes)"})J");
    // Record() parses the answer, so this comparison cannot see how the large numbers were
    // spelled. The searches of the raw text below check that.
    EXPECT_EQ(A.Record(), Expected);
    // The decimal is written from its text: no double could hold it.
    EXPECT_TRUE(A.Text.contains(QStringLiteral("\"Exact\":12345678901234.56,"))) << qPrintable(A.Text);
    // 18446744073709551615 is the largest 64-bit unsigned value. It must appear digit for digit,
    // neither rounded nor wrapped to a negative signed value.
    EXPECT_TRUE(A.Text.contains(QStringLiteral("\"Unsigned\":18446744073709551615,")));

    // The second row holds a value only in Id. at=current follows the dataset's own cursor, so
    // after Next every other field must come back as JSON null, not as an empty string or a zero.
    Set().Next();
    const TAgentAnswer Nulls = Get(QStringLiteral("&at=current"));
    for (const auto& [Name, Value] : Nulls.Record().items()) {
        if (Name != "Id") {
            EXPECT_TRUE(Value.is_null()) << Name;
        }
    }
}

// SetRecNo(4) is reported as row 4, so row counts from 1 as RecNo does. The last check fixes the
// order of the data object's keys: header keys first, then fields, then record.
TEST_F(SampleDataset, TheHeaderDescribesTheDatasetAndItsCursor) {
    Set().SetRecNo(4);
    const TAgentAnswer A = Get(QStringLiteral("&at=current"));
    const TJson& D = A.Data();
    EXPECT_EQ(D["name"], "cdsSample");
    EXPECT_EQ(D["class"], "TSqlDataSet");
    EXPECT_EQ(D["state"], "dsBrowse");
    EXPECT_EQ(D["recordCount"], 10);
    EXPECT_EQ(D["bof"], false);
    EXPECT_EQ(D["eof"], false);
    EXPECT_EQ(D["sequenced"], true);
    EXPECT_EQ(D["row"], 4);
    // fields follows the dataset's field order, counted from 0. Exact is the eighth of the
    // fifteen, as in the record above.
    EXPECT_EQ(D["fields"].size(), 15u);
    EXPECT_EQ(D["fields"][7], "Exact");
    std::vector<std::string> Keys;
    for (const auto& Item : D.items())
        Keys.push_back(Item.key());
    EXPECT_EQ(Keys, (std::vector<std::string>{"name", "class", "state", "recordCount", "bof", "eof",
                                              "sequenced", "row", "fields", "record"}));
}

// These queries go through CallAgent directly, because Get always prefixes name=cdsSample. Names
// may be bare or carry the data module's name, and case does not matter. The form's name, the
// module's own name and unknown names give 404. A missing or empty name gives 400.
TEST_F(SampleDataset, NamesAndRefusalsOfTheLookup) {
    const struct {
        const char* Query;
        int Status;
        const char* Error;
    } Cases[] = {
        {"/dataset?name=SampleData.cdsSample", 200, ""},
        {"/dataset?name=CDSSAMPLE&max=1", 200, ""},
        {"/dataset?name=frmProbe", 404, "No such dataset: frmProbe"},
        {"/dataset?name=SampleData", 404, "No such dataset: SampleData"},
        {"/dataset?name=nothing", 404, "No such dataset: nothing"},
        {"/dataset", 400, "Parameter name is required."},
        {"/dataset?name=", 400, "Parameter name is required."},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = CallAgent(*Agent, rmGet, QString::fromLatin1(C.Query));
        EXPECT_EQ(A.Status, C.Status) << C.Query;
        // A 200 answer carries no error, so the text is checked only for refusals.
        if (C.Status != 200) {
            EXPECT_EQ(A.Error(), C.Error) << C.Query;
        }
    }
    // A closed dataset is still found by name, so it answers 409 rather than 404.
    Set().Close();
    const TAgentAnswer Closed = Get(QString());
    EXPECT_EQ(Closed.Status, 409);
    EXPECT_EQ(Closed.Error(), "Dataset cdsSample is not open");
}

// The cursor starts on record 7. skip=3 passes over the first three rows and max=2 takes Ids 4 and
// 5. truncated is true because rows remain. Both RecNo and the Id of the current record must come
// back to 7.
TEST_F(SampleDataset, SkipAndMaxPageWithoutMovingTheCursor) {
    Set().SetRecNo(7);
    const TAgentAnswer A = Get(QStringLiteral("&skip=3&max=2"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(Column(A.Data()["rows"], "Id"), (std::vector<TJson>{4, 5}));
    EXPECT_EQ(A.Data()["count"], 2);
    EXPECT_EQ(A.Data()["skip"], 3);
    EXPECT_EQ(A.Data()["truncated"], true);
    EXPECT_EQ(Set().RecNo(), 7);
    EXPECT_EQ(Field("Id")->AsInteger(), 7);

    // Over the 10 rows: a negative or non-numeric skip counts as zero, and then the answer has no
    // skip key. The skip key appears only for a parsed skip above zero, even one past the end,
    // which gives an empty page that is not truncated. Spaces around a number are trimmed, so " 9
    // " leaves only Id 10.
    const struct {
        const char* Query;
        std::vector<TJson> Ids;
        bool Truncated;
        bool HasSkip;
    } Cases[] = {
        {"&skip=8", {9, 10}, false, true},      {"&skip=-4&max=1", {1}, true, false},
        {"&skip=x&max=2", {1, 2}, true, false}, {"&skip=50", {}, false, true},
        {"&max=0&skip= 9 ", {10}, false, true},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer R = Get(QString::fromLatin1(C.Query));
        EXPECT_EQ(Column(R.Data()["rows"], "Id"), C.Ids) << C.Query;
        EXPECT_EQ(R.Data()["truncated"], C.Truncated) << C.Query;
        EXPECT_EQ(R.Data().contains("skip"), C.HasSkip) << C.Query;
        // Every case leaves the cursor on the record where it started.
        EXPECT_EQ(Set().RecNo(), 7) << C.Query;
    }
}

// The agent's cap wins over a larger max (5 becomes 3), and a smaller max lowers it (2). With the
// cap at 0 and max=0, all 10 rows come back untruncated, so 0 means no limit for both.
TEST_F(SampleDataset, TheConfiguredCapLimitsAndMaxOnlyLowersIt) {
    Agent->SetMaxDatasetRows(3);
    EXPECT_EQ(Get(QStringLiteral("&max=5")).Data()["count"], 3);
    EXPECT_EQ(Get(QStringLiteral("&max=2")).Data()["count"], 2);
    Agent->SetMaxDatasetRows(0);
    const TAgentAnswer All = Get(QStringLiteral("&max=0"));
    EXPECT_EQ(All.Data()["count"], 10);
    EXPECT_EQ(All.Data()["truncated"], false);
}

// An unposted change on record 3 blocks a full read with 409, because walking the rows would post
// or cancel it. at=current is still allowed, even with spaces and other case in its value. It
// reads the unsaved text from the record buffer. Afterwards the dataset is still in dsEdit, the
// field still holds the edit, and the stored row still has its old code.
TEST_F(SampleDataset, TheUsersEditIsNeitherPostedNorCancelledByARead) {
    Set().SetRecNo(3);
    Set().Edit();
    Field("Code")->SetAsString(QStringLiteral("unsaved"));
    const TAgentAnswer Rows = Get(QString());
    EXPECT_EQ(Rows.Status, 409);
    EXPECT_EQ(Rows.Error(),
              "Dataset cdsSample is being edited (dsEdit) - reading the rows would post or cancel "
              "that edit; ask for at=current, or again once it is posted");
    const TAgentAnswer Current = Get(QStringLiteral("&at= Current "));
    ASSERT_EQ(Current.Status, 200);
    EXPECT_EQ(Current.Data()["state"], "dsEdit");
    EXPECT_EQ(Current.Record()["Code"], "unsaved");
    EXPECT_EQ(Set().State(), dsEdit);
    EXPECT_EQ(Field("Code")->AsString(), QStringLiteral("unsaved"));
    EXPECT_EQ(Table->SqlValue(QStringLiteral("SELECT Code FROM Sample WHERE Id = 3")).toString(),
              QStringLiteral("C3"));
}

// A one-way dataset cannot go back after a walk, so a full read is refused. at=current reads
// record 2, where one Next put the cursor, and leaves RecNo on 2.
TEST_F(SampleDataset, AUnidirectionalDatasetIsReadOnlyAtItsCurrentRecord) {
    Set().SetUniDirectional(true);
    Set().Next();
    const TAgentAnswer Rows = Get(QString());
    EXPECT_EQ(Rows.Status, 409);
    EXPECT_EQ(Rows.Error(), "Dataset cdsSample is unidirectional - reading the rows would use it up for the "
                            "application; ask for at=current");
    const TAgentAnswer Current = Get(QStringLiteral("&at=current"));
    EXPECT_EQ(Current.Status, 200);
    EXPECT_EQ(Current.Record()["Id"], 2);
    EXPECT_EQ(Set().RecNo(), 2);
}

// The handler throws only for the sixth record, which is rows[5] counted from 0. The read still
// answers 200 with all 10 rows. Only that value becomes the error text, and the next row reads
// normally. The cursor returns to 5, and ControlsDisabled is false, so the controls come back on
// even when a field read throws mid-walk.
TEST_F(SampleDataset, AFieldWhoseReadThrowsIsShownAsItsErrorAndTheCursorStays) {
    Set().SetRecNo(5);
    Field("Code")->SetOnGetText([](const TField& F, bool) -> QString {
        if (F.AsString() == u"C6")
            throw EDatabaseError(QStringLiteral("lookup table is gone"));
        return F.AsString();
    });
    const TAgentAnswer A = Get(QString());
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["rows"][5]["Code"], "(error: lookup table is gone)");
    EXPECT_EQ(A.Data()["rows"][6]["Code"], "C7");
    EXPECT_EQ(A.Data()["count"], 10);
    EXPECT_EQ(Set().RecNo(), 5);
    EXPECT_FALSE(Set().ControlsDisabled());
}

// The grid is bound through a data source. RecNo 6 is grid row 5, since grid rows count from 0.
// Changes counts data-change notices raised while the agent walks all rows with max=0. The grid's
// current row and the cursor must both stay put.
TEST_F(SampleDataset, AReadKeepsTheBoundGridQuietAndOnItsRow) {
    TDataSource Source;
    Source.SetDataSet(&Set());
    TDataGrid Grid;
    Grid.SetDataSource(&Source);
    Set().SetRecNo(6);
    ASSERT_EQ(Grid.currentIndex().row(), 5);
    int Changes = 0;
    Source.SetOnDataChange([&](QObject*, TField*) { ++Changes; });
    const TAgentAnswer A = Get(QStringLiteral("&max=0"));
    ASSERT_EQ(A.Status, 200);
    // One notice when the controls come back, none for each row walked.
    EXPECT_LE(Changes, 1);
    EXPECT_EQ(Grid.currentIndex().row(), 5);
    EXPECT_EQ(Set().RecNo(), 6);
}

// EmptySampleDataset builds the table with no rows. The rows read gives an empty array, count 0,
// not truncated and no skip key. at=current gives an empty record and row 0 instead of an error.
TEST_F(EmptySampleDataset, AnEmptyDatasetHasNoRowsAndNoRecord) {
    const TAgentAnswer Rows = Get(QString());
    ASSERT_EQ(Rows.Status, 200);
    EXPECT_EQ(Rows.Data()["rows"], TJson::array());
    EXPECT_EQ(Rows.Data()["count"], 0);
    EXPECT_EQ(Rows.Data()["truncated"], false);
    EXPECT_FALSE(Rows.Data().contains("skip"));
    const TAgentAnswer Current = Get(QStringLiteral("&at=current"));
    EXPECT_EQ(Current.Record(), TJson::object());
    EXPECT_EQ(Current.Data()["row"], 0);
}
