// POST /dataset on the table with every field type: moving, locating,
// inserting and editing with values of every type, and the refusals.

#include "SampleFixture.h"

#include "DatasetJson.h"
#include "FieldWriting.h"

// The steps run in order on one dataset. Each checks the status, then either the Id in the answer
// or the error text, and finally that the dataset's own Id agrees. A refused step must therefore
// leave the cursor where it was. Operation names ignore case and surrounding blanks. row=0 and a
// missing row give the same message. A body that is not a JSON object is refused even for next,
// but a body of blanks counts as no body.
TEST_F(SampleDataset, MovesAndTheirRefusals) {
    const struct {
        const char* Query;
        const char* Body;
        int Status;
        int Id;            // the current record afterwards
        const char* Error; // for a refusal
    } Steps[] = {
        {"NEXT", "", 200, 2, ""},
        {" last ", "", 200, 10, ""},
        {"prior", "", 200, 9, ""},
        {"first", "", 200, 1, ""},
        {"goto&row=4", "", 200, 4, ""},
        {"goto&row=0", "", 400, 4, "op=goto needs row, counted from 1."},
        {"goto", "", 400, 4, "op=goto needs row, counted from 1."},
        {"goto&row=11", "", 404, 4, "Row 11 is past the end - the dataset holds 10."},
        {"jump", "", 400, 4,
         "Unknown operation: jump (allowed: first, prior, next, last, goto, locate, insert, edit, post, "
         "cancel, "
         "delete, refresh)"},
        {"next", "[1]", 400, 4, "Body is not a JSON object of field values."},
        {"next", "{bad", 400, 4, "Body is not a JSON object of field values."},
        {"next", " \r\n ", 200, 5, ""},
        {"refresh", "", 200, 5, ""},
    };
    for (const auto& S : Steps) {
        const TAgentAnswer A = Op(QString::fromLatin1(S.Query), QString::fromLatin1(S.Body));
        EXPECT_EQ(A.Status, S.Status) << S.Query << " " << qPrintable(A.Text);
        if (S.Status == 200) {
            EXPECT_EQ(A.Record()["Id"], S.Id) << S.Query;
        } else {
            EXPECT_EQ(A.Error(), S.Error) << S.Query;
        }
        EXPECT_EQ(Field("Id")->AsInteger(), S.Id) << S.Query;
    }
    // The answer repeats the op, and "found" appears only for locate. A blank op and a missing
    // name are each refused with their own message.
    const TAgentAnswer Next = Op(QStringLiteral("next"));
    EXPECT_EQ(Next.Data()["op"], "next");
    EXPECT_FALSE(Next.Data().contains("found"));
    EXPECT_EQ(CallAgent(*Agent, rmPost, QStringLiteral("/dataset?name=cdsSample&op= ")).Error(),
              "Parameter op is required.");
    EXPECT_EQ(CallAgent(*Agent, rmPost, QStringLiteral("/dataset?op=next")).Error(),
              "Parameter name is required.");
}

// Locate ignores case by default, so "c5" finds C5. With case=true only an exact match counts.
// With partial=true the value matches a prefix, so "C1" lands on Id 10 (C10). A failed locate
// leaves the cursor where it was. Every field in the body must match. Exact compares by value
// despite the trailing zero, and a null value matches the null Flag of row 2.
TEST_F(SampleDataset, LocateByOneAndTwoFieldsWithAndWithoutCase) {
    const struct {
        const char* Query;
        const char* Body;
        bool Found;
        int Id;
    } Cases[] = {
        {"locate", R"({"Code":"c5"})", true, 5},
        {"locate&case=true", R"({"Code":"c6"})", false, 5},
        {"locate&case=true", R"({"Code":"C6"})", true, 6},
        {"locate&partial=true", R"({"Code":"C1"})", true, 10},
        {"locate", R"({"Code":"C1"})", false, 10},
        {"locate", R"({"Id":7,"Code":"c7"})", true, 7},
        {"locate", R"({"Id":7,"Code":"C8"})", false, 7},
        {"locate", R"({"Moment":"2026-09-27T14:30:00"})", true, 1},
        {"locate", R"({"Exact":12345678901234.560})", true, 1},
        {"locate", R"({"Flag":null,"Id":2})", true, 2},
        {"locate", R"({"Unsigned":18446744073709551615})", true, 1},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Op(QString::fromLatin1(C.Query), QString::fromLatin1(C.Body));
        ASSERT_EQ(A.Status, 200) << C.Body << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["found"], C.Found) << C.Body;
        EXPECT_EQ(A.Record()["Id"], C.Id) << C.Body;
    }
    // An empty body and an empty object get the same refusal. An unknown field gives 409 with the
    // dataset's error prefixed.
    for (const char* Body : {"", "{}"}) {
        EXPECT_EQ(Op(QStringLiteral("locate"), QString::fromLatin1(Body)).Error(),
                  "locate needs field values in the body.");
    }
    const TAgentAnswer Unknown = Op(QStringLiteral("locate"), QStringLiteral(R"({"Nope":1})"));
    EXPECT_EQ(Unknown.Status, 409);
    EXPECT_EQ(Unknown.Error().rfind("Dataset locate: ", 0), 0u) << Unknown.Error();
}

// The answer is back in dsBrowse with 11 records, so insert also posts. Day keeps only its date.
// Clock is answered to the second but keeps its 500 ms, as the last check shows. Moment given in
// UTC is answered in local time. Binary fields are answered as placeholders with their byte count,
// Tag padded to 4. The raw text shows Exact as an unquoted number with all its digits.
TEST_F(SampleDataset, InsertWritesEveryTypeAndPosts) {
    const TAgentAnswer A = Op(QStringLiteral("insert"), QStringLiteral(R"({"Id":11,"Small":7,
        "Large":-5,"Unsigned":9223372036854775808,"Flag":false,"Ratio":1.5,"Amount":3,
        "Exact":98765432109876.54,"Day":"2026-09-27T23:10:00","Clock":"08:15:30.5",
        "Moment":"2026-09-27T12:30:00Z","Code":12.50,"Notes":"x","Picture":"bytes","Tag":"ab"})"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    EXPECT_EQ(A.Data()["state"], "dsBrowse");
    EXPECT_EQ(A.Data()["recordCount"], 11);
    const TJson& R = A.Record();
    EXPECT_EQ(R["Unsigned"], 9223372036854775808ULL);
    EXPECT_EQ(R["Amount"], 3.0);
    EXPECT_EQ(R["Day"], "2026-09-27");
    EXPECT_EQ(R["Clock"], "08:15:30");
    EXPECT_EQ(R["Moment"], Dorvik::Utf8(QDateTime(QDate(2026, 9, 27), QTime(12, 30), Qt::UTC)
                                            .toLocalTime()
                                            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
    EXPECT_EQ(R["Code"], "12.50"); // the number's text as sent
    EXPECT_EQ(R["Picture"], "(binary, 5 bytes)");
    EXPECT_EQ(R["Tag"], "(binary, 4 bytes)");
    EXPECT_TRUE(A.Text.contains(QStringLiteral("\"Exact\":98765432109876.54,"))) << qPrintable(A.Text);
    EXPECT_EQ(Table->SqlValue(QStringLiteral("SELECT COUNT(*) FROM Sample")).toInt(), 11);
    EXPECT_EQ(Field("Clock")->Value().toTime(), QTime(8, 15, 30, 500));
}

// The decimal edited on row 2 reads back digit for digit even after a refresh. 1e20 has more
// digits than precision 18 allows, so the edit fails with 409.
TEST_F(SampleDataset, ADecimalIsWrittenAndReadBackExactly) {
    Set().SetRecNo(2);
    const TAgentAnswer Edit = Op(QStringLiteral("edit"), QStringLiteral(R"({"Exact":12345678901234.56})"));
    ASSERT_EQ(Edit.Status, 200) << qPrintable(Edit.Text);
    EXPECT_EQ(Field("Exact")->AsString(), QStringLiteral("12345678901234.56"));
    Op(QStringLiteral("refresh"));
    const TAgentAnswer Read = Get(QStringLiteral("&at=current"));
    EXPECT_EQ(Read.Record()["Id"], 2);
    EXPECT_TRUE(Read.Text.contains(QStringLiteral("\"Exact\":12345678901234.56,"))) << qPrintable(Read.Text);
    const TAgentAnswer TooLong = Op(QStringLiteral("edit"), QStringLiteral(R"({"Exact":1e20})"));
    EXPECT_EQ(TooLong.Status, 409);
    EXPECT_EQ(TooLong.Error(), "Dataset edit: Value 1e20 is out of range for field 'Exact'.");
}

// A record read by Get can be sent back as an edit body and gives the same record. The binary
// placeholders in it leave Picture's bytes and Tag's padded bytes unchanged.
TEST_F(SampleDataset, ARowReadCanBeSentBackUnchanged) {
    const TAgentAnswer Before = Get(QStringLiteral("&at=current"));
    const TAgentAnswer Edit = Op(QStringLiteral("edit"), Dorvik::FromUtf8(Dorvik::JsonText(Before.Record())));
    ASSERT_EQ(Edit.Status, 200) << qPrintable(Edit.Text);
    EXPECT_EQ(Edit.Record(), Before.Record());
    EXPECT_EQ(Field("Picture")->BlobSize(), TSampleTable::PictureBytes);
    EXPECT_EQ(Field("Tag")->AsBytes(), QByteArray("\x01\x02\x00\x00", 4));
}

// Each failure answers 409 with EDatabaseError, and the dataset is back in dsBrowse with 10
// records, so the failed insert or edit was cancelled rather than left open. Out-of-range values
// include Small at 70000 and the time 24:00. Moment on row 1 is unchanged after all of them.
TEST_F(SampleDataset, AFailedInsertOrEditIsCancelled) {
    const struct {
        const char* Query;
        const char* Body;
        const char* Error;
    } Cases[] = {
        {"insert", R"({"Id":12,"NoSuchField":1})", "Dataset insert: Unknown field: NoSuchField"},
        {"edit", R"({"Moment":"yesterday"})",
         "Dataset edit: Field Moment expects a date or time in ISO 8601 form, not yesterday"},
        {"edit", R"({"Clock":"24:00"})",
         "Dataset edit: Field Clock expects a date or time in ISO 8601 form, not 24:00"},
        {"edit", R"({"Small":70000})", "Dataset edit: Value 70000 is out of range for field 'Small'."},
        {"insert", R"({"Id":null})", "Dataset insert: Field 'Id' must have a value."},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Op(QString::fromLatin1(C.Query), QString::fromLatin1(C.Body));
        EXPECT_EQ(A.Status, 409) << C.Body;
        EXPECT_EQ(A.Error(), C.Error) << C.Body;
        EXPECT_EQ(A.Json["exceptionClass"], "EDatabaseError") << C.Body;
        EXPECT_EQ(Set().State(), dsBrowse) << C.Body;
        EXPECT_EQ(Set().RecordCount(), 10) << C.Body;
    }
    EXPECT_EQ(Field("Moment")->AsDateTime(), TSampleTable::Moment);
}

// An edit without a body stays in dsEdit. While it is open, both the read and a move are refused
// with 409 instead of posting or cancelling the user's edit. After a cancelled insert the count is
// back to 10, and a post with nothing pending is refused.
TEST_F(SampleDataset, AnEditWithoutBodyWaitsForPost) {
    Set().SetRecNo(3);
    const TAgentAnswer Edit = Op(QStringLiteral("edit"));
    ASSERT_EQ(Edit.Status, 200);
    EXPECT_EQ(Edit.Data()["state"], "dsEdit");
    EXPECT_EQ(Get(QString()).Status, 409);
    const TAgentAnswer Next = Op(QStringLiteral("next"));
    EXPECT_EQ(Next.Status, 409);
    EXPECT_EQ(Next.Error(),
              "Dataset cdsSample is being edited (dsEdit) - op=post or op=cancel first, the edit is "
              "the user's");
    Field("Code")->SetAsString(QStringLiteral("typed"));
    const TAgentAnswer Post = Op(QStringLiteral("post"));
    ASSERT_EQ(Post.Status, 200);
    EXPECT_EQ(Post.Data()["state"], "dsBrowse");
    EXPECT_EQ(Post.Record()["Code"], "typed");
    EXPECT_EQ(Get(QString()).Status, 200);

    EXPECT_EQ(Op(QStringLiteral("insert")).Data()["state"], "dsInsert");
    const TAgentAnswer Cancel = Op(QStringLiteral("cancel"));
    EXPECT_EQ(Cancel.Data()["state"], "dsBrowse");
    EXPECT_EQ(Cancel.Data()["recordCount"], 10);
    EXPECT_EQ(Op(QStringLiteral("post")).Status, 409);
}

// After deleting row 4, the next record, Id 5, becomes current. Plain SQL confirms the row is gone
// from the table.
TEST_F(SampleDataset, DeleteRemovesTheCurrentRecord) {
    Set().SetRecNo(4);
    const TAgentAnswer A = Op(QStringLiteral("delete"));
    ASSERT_EQ(A.Status, 200);
    EXPECT_EQ(A.Data()["recordCount"], 9);
    EXPECT_EQ(A.Record()["Id"], 5);
    EXPECT_EQ(Table->SqlValue(QStringLiteral("SELECT COUNT(*) FROM Sample WHERE Id = 4")).toInt(), 0);
}

// Here edit on an empty dataset is refused, whereas TDataSet::Edit on an empty dataset turns into
// an insert.
TEST_F(EmptySampleDataset, EditOnAnEmptyDatasetIsRefused) {
    const TAgentAnswer A = Op(QStringLiteral("edit"), QStringLiteral(R"({"Id":1})"));
    EXPECT_EQ(A.Status, 409);
    EXPECT_EQ(A.Error(), "Dataset cdsSample has no record to edit - op=insert makes one");
    EXPECT_EQ(Set().RecordCount(), 0);
}

// A date alone gives midnight, and blanks around the text are trimmed. A T or a space may separate
// date and time, and a zone offset is converted to local time. A time alone gives a QTime, and
// digits past milliseconds are cut, not rounded. 24:00, a minute or second of 60, a trailing dot,
// a lone hour, four parts and a sign are all refused.
TEST(FieldTime, IsoDatesAndTimesOfDay) {
    const QDate Day(2026, 9, 27);
    const struct {
        const char* Text;
        QVariant Expected; // invalid: no parse
    } Cases[] = {
        {"2026-09-27", QDateTime(Day, QTime(0, 0))},
        {" 2026-09-27T14:30:00 ", QDateTime(Day, QTime(14, 30))},
        {"2026-09-27 14:30:00.250", QDateTime(Day, QTime(14, 30, 0, 250))},
        {"2026-09-27T14:30:00+02:00", QDateTime(Day, QTime(12, 30), Qt::UTC).toLocalTime()},
        {"14:30", QTime(14, 30)},
        {"7:05:09", QTime(7, 5, 9)},
        {"23:59:59.5", QTime(23, 59, 59, 500)},
        {"23:59:59.12345", QTime(23, 59, 59, 123)},
        {"24:00", {}},
        {"12:60", {}},
        {"12:30:60", {}},
        {"12:30:00.", {}},
        {"12:30:0x", {}},
        {"12", {}},
        {"1:2:3:4", {}},
        {"-1:30", {}},
        {"yesterday", {}},
        {"", {}},
    };
    for (const auto& C : Cases) {
        const std::optional<QVariant> V = Dorvik::TryParseFieldTime(QString::fromLatin1(C.Text));
        // Values are compared only when both sides exist. A parse where none is expected, or no
        // parse where one is expected, fails on has_value.
        EXPECT_EQ(V.has_value(), C.Expected.isValid()) << C.Text;
        if (V && C.Expected.isValid()) {
            EXPECT_EQ(*V, C.Expected) << C.Text;
        }
    }
}

// A placeholder is recognised only in its full form, parentheses included.
TEST(FieldJson, BinaryPlaceholders) {
    EXPECT_EQ(Dorvik::BinaryPlaceholder(1234), QStringLiteral("(binary, 1234 bytes)"));
    EXPECT_TRUE(Dorvik::IsBinaryPlaceholder(QStringLiteral("(binary, 0 bytes)")));
    EXPECT_FALSE(Dorvik::IsBinaryPlaceholder(QStringLiteral("binary, 4 bytes")));
}
