// Posting through to SQLite, cancelling, deleting, refreshing, field
// values and their conversions, read-only data and calculated fields.

#include "DataTestTable.h"

#include <gtest/gtest.h>

namespace {

// Returns the first value of the statement's result as text.
QString Sql1(const TItemTable& T, const QString& AStatement) {
    return T.SqlValue(AStatement).toString();
}

} // namespace

TEST(DataSetEdit, PostWritesTheEditThroughAndNotBefore) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(2);
    S.Edit();
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Banana split"));
    S.FieldByName(QStringLiteral("Price"))->SetAsFloat(2.5);
    // The edit lives in the record until Post: SQLite still shows the old name.
    EXPECT_EQ(Sql1(T, QStringLiteral("SELECT Name FROM Item WHERE Number = 2")), QStringLiteral("banana"));
    S.Post();
    EXPECT_EQ(Sql1(T, QStringLiteral("SELECT Name FROM Item WHERE Number = 2")),
              QStringLiteral("Banana split"));
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT Price FROM Item WHERE Number = 2")).toDouble(), 2.5);
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Banana split"));
}

TEST(DataSetEdit, AppendStoresEveryTypeInItsStoredForm) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.Append();
    S.FieldByName(QStringLiteral("Number"))->SetAsInteger(6);
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Fig"));
    S.FieldByName(QStringLiteral("Active"))->SetAsBoolean(true);
    S.FieldByName(QStringLiteral("Born"))->SetAsString(QStringLiteral("2026-09-27T14:30:00"));
    // Price was never set and so stays NULL in SQLite; the boolean is stored as 1 and the date and
    // time as ISO text with milliseconds.
    S.Post();
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 6);
    QSqlQuery Row =
        T.Sql(QStringLiteral("SELECT Number, Name, Price, Active, Born FROM Item WHERE Number = 6"));
    ASSERT_TRUE(Row.next());
    EXPECT_EQ(Row.value(1).toString(), QStringLiteral("Fig"));
    EXPECT_TRUE(Row.value(2).isNull());
    EXPECT_EQ(Row.value(3).toInt(), 1);
    EXPECT_EQ(Row.value(4).toString(), QStringLiteral("2026-09-27T14:30:00.000"));
    // RecNo 6 shows the appended record sits after the five stored ones.
    EXPECT_EQ(S.RecNo(), 6);
    EXPECT_EQ(S.FieldByName(QStringLiteral("Born"))->AsDateTime(),
              QDateTime(QDate(2026, 9, 27), QTime(14, 30)));
    EXPECT_TRUE(S.FieldByName(QStringLiteral("Price"))->IsNull());
}

TEST(DataSetEdit, CancelRestoresTheRecordAndTheStoredRow) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(3);
    S.Edit();
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Plum"));
    S.FieldByName(QStringLiteral("Active"))->SetAsBoolean(true);
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Plum"));
    // Cancel brings back both fields and clears Modified; SQLite never saw the change.
    S.Cancel();
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_FALSE(S.Modified());
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cherry"));
    EXPECT_FALSE(S.FieldByName(QStringLiteral("Active"))->AsBoolean());
    EXPECT_EQ(Sql1(T, QStringLiteral("SELECT Name FROM Item WHERE Number = 3")), QStringLiteral("Cherry"));
    S.Cancel(); // nothing to cancel: no error
    EXPECT_EQ(S.State(), dsBrowse);
}

TEST(DataSetEdit, DeleteRemovesTheStoredRowAndStandsOnTheNext) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(2);
    // Deleting record 2 leaves the cursor on the following record, Number 3.
    S.Delete();
    EXPECT_EQ(S.RecordCount(), 4);
    EXPECT_EQ(T.Current(), 3);
    EXPECT_EQ(T.StoredNames(), (QStringList{"Apple", "Cherry", "apricot", "Date"}));
    S.Last();
    // Deleting the last record moves to the new last one, Number 4, which is now third.
    S.Delete();
    EXPECT_EQ(T.Current(), 4);
    EXPECT_EQ(S.RecNo(), 3);
    // Editing first, then deleting, removes the record and leaves browse mode.
    S.Edit(); // deleting while editing drops the edit
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    S.Delete();
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_EQ(T.StoredNames(), (QStringList{"Apple", "Cherry"}));
}

TEST(DataSetEdit, RefreshReadsChangesMadeOutsideAndKeepsTheRecord) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(4);
    // Changes made straight in SQLite stay unseen until Refresh.
    T.Sql(QStringLiteral("UPDATE Item SET Name = 'Apricot!' WHERE Number = 4"));
    T.Sql(QStringLiteral("DELETE FROM Item WHERE Number = 1"));
    T.Sql(QStringLiteral("INSERT INTO Item (Number, Name) VALUES (7, 'Grape')"));
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("apricot"));
    // After Refresh the cursor stays on Number 4 though its RecNo drops from 4 to 3 with record 1
    // gone, and the inserted Number 7 comes last.
    S.Refresh();
    EXPECT_EQ(S.RecordCount(), 5);
    EXPECT_EQ(T.Current(), 4);
    EXPECT_EQ(S.RecNo(), 3);
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Apricot!"));
    S.Last();
    EXPECT_EQ(T.Current(), 7);
}

TEST(DataSetEdit, AStoredValueOfTheWrongTypeIsAClearError) {
    TItemTable T;
    // SQLite keeps 'abc' as text in the integer column, so the conversion error surfaces only when
    // the dataset reads it on Refresh.
    T.Sql(QStringLiteral("UPDATE Item SET Number = 'abc' WHERE Number = 2"));
    try {
        T.Set->Refresh();
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "'abc' is not a valid integer value for field 'Number'.");
    }
    EXPECT_EQ(T.Set->RecordCount(), 5); // the rows read before stay
}

TEST(DataSetEdit, PostRefusesAMissingRequiredValueAndStaysInTheEdit) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.Append();
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("nameless"));
    try {
        S.Post();
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Field 'Number' must have a value.");
    }
    // The failed post leaves the insert open and writes nothing, so supplying Number lets the same
    // record post.
    EXPECT_EQ(S.State(), dsInsert);
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 5);
    S.FieldByName(QStringLiteral("Number"))->SetAsInteger(8);
    S.Post();
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT COUNT(*) FROM Item")).toInt(), 6);
}

TEST(DataSetEdit, FieldValuesAreConvertedOrRefusedWithTheFieldNamed) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.Edit();
    // Each value goes through SetValue and is converted to the field's type or refused with an
    // error naming value and field, the field unchanged: " 12 " is trimmed to 12, 2.5 and
    // 3000000000 are refused for the integer field, the comma in "3,25" is refused, "FALSE" shows
    // as "False", the long name is cut to 20 characters, and an empty string makes Price null.
    const struct {
        const char* Field;
        QVariant Value;
        QString Text;      // AsString afterwards
        const char* Error; // or this error, the value unchanged
    } Cases[] = {
        {"Number", QStringLiteral(" 12 "), QStringLiteral("12"), nullptr},
        {"Number", QStringLiteral("abc"), QString(),
         "'abc' is not a valid integer value for field 'Number'."},
        {"Number", 2.5, QString(), "'2.5' is not a valid integer value for field 'Number'."},
        {"Number", QVariant::fromValue<qlonglong>(3000000000LL), QString(),
         "Value 3000000000 is out of range for field 'Number'."},
        {"Price", QStringLiteral("3.25"), QStringLiteral("3.25"), nullptr},
        {"Price", QStringLiteral("3,25"), QString(),
         "'3,25' is not a valid floating point value for field 'Price'."},
        {"Active", QStringLiteral("FALSE"), QStringLiteral("False"), nullptr},
        {"Active", QStringLiteral("yes"), QString(),
         "'yes' is not a valid boolean value for field 'Active'."},
        {"Name", QStringLiteral("A name much longer than twenty"), QStringLiteral("A name much longer t"),
         nullptr},
        {"Name", 42, QStringLiteral("42"), nullptr},
        {"Born", QStringLiteral("2026-09-27 08:05"), QStringLiteral("2026-09-27 08:05:00"), nullptr},
        {"Born", QStringLiteral("yesterday"), QString(),
         "'yesterday' is not a valid date and time value for field 'Born'."},
        {"Price", QStringLiteral(""), QString(), nullptr},
    };
    for (const auto& C : Cases) {
        TField* F = S.FieldByName(QString::fromLatin1(C.Field));
        const QString Before = F->AsString();
        if (C.Error) {
            try {
                F->SetValue(C.Value);
                ADD_FAILURE() << C.Field << " took " << qPrintable(C.Value.toString());
            } catch (const EDatabaseError& E) {
                EXPECT_STREQ(E.what(), C.Error);
            }
            EXPECT_EQ(F->AsString(), Before) << C.Field;
        } else {
            F->SetValue(C.Value);
            EXPECT_EQ(F->AsString(), C.Text) << C.Field;
        }
    }
    // A null float reads as 0.0.
    EXPECT_TRUE(S.FieldByName(QStringLiteral("Price"))->IsNull());
    EXPECT_EQ(S.FieldByName(QStringLiteral("Price"))->AsFloat(), 0.0);
    // The name "42" reads as an integer, while "Kiwi" cannot.
    EXPECT_EQ(S.FieldByName(QStringLiteral("Name"))->AsInteger(), 42);
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Kiwi"));
    EXPECT_THROW(S.FieldByName(QStringLiteral("Name"))->AsInteger(), EDatabaseError);
}

TEST(DataSetEdit, WritingNeedsAnEditAndAWritableField) {
    TItemTable T;
    TDataSet& S = *T.Set;
    TField* Name = S.FieldByName(QStringLiteral("Name"));
    try {
        Name->SetAsString(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        // The error names the dataset by its object name.
        EXPECT_STREQ(E.what(), "Dataset not in edit or insert mode (cdsItem).");
    }
    EXPECT_THROW(S.Post(), EDatabaseError);
    // A read-only field refuses writes even while the dataset is in edit mode.
    Name->SetReadOnly(true);
    S.Edit();
    EXPECT_THROW(Name->SetAsString(QStringLiteral("x")), EDatabaseError);
    S.Cancel();
    S.SetReadOnly(true);
    EXPECT_FALSE(S.CanModify());
    using TOperation = void (TDataSet::*)();
    for (TOperation Operation : {&TDataSet::Edit, &TDataSet::Append, &TDataSet::Insert, &TDataSet::Delete})
        EXPECT_THROW((S.*Operation)(), EDatabaseError);
    EXPECT_EQ(S.State(), dsBrowse);
}

TEST(DataSetEdit, CalculatedFieldsFollowTheRecordAndAreNotStored) {
    TItemTable T;
    TDataSet& S = *T.Set;
    // Calculated fields are added while the dataset is closed; once open, adding one throws, as
    // the last check shows.
    S.Close();
    S.AddCalculatedField({QStringLiteral("Double"), ftFloat, 0, false});
    QList<TDataSetState> SeenStates;
    S.SetOnCalcFields([&](TDataSet& D) {
        SeenStates << D.State();
        D.FieldByName(QStringLiteral("Double"))
            ->SetAsFloat(D.FieldByName(QStringLiteral("Price"))->AsFloat() * 2);
    });
    S.Open();
    EXPECT_EQ(S.FieldCount(), 6);
    EXPECT_TRUE(S.FieldByName(QStringLiteral("Double"))->Calculated());
    // Price of record 1 is 1.5, so Double is 3.0, and the handler ran in the dsCalcFields state.
    EXPECT_EQ(S.FieldByName(QStringLiteral("Double"))->AsFloat(), 3.0);
    ASSERT_FALSE(SeenStates.isEmpty());
    EXPECT_EQ(SeenStates.front(), dsCalcFields);
    S.Edit();
    S.FieldByName(QStringLiteral("Price"))->SetAsFloat(10);
    // Changing Price during the edit recalculates Double to 20, while writing Double directly is
    // refused.
    EXPECT_EQ(S.FieldByName(QStringLiteral("Double"))->AsFloat(), 20.0);
    EXPECT_THROW(S.FieldByName(QStringLiteral("Double"))->SetAsFloat(1), EDatabaseError);
    S.Post();
    EXPECT_EQ(S.State(), dsBrowse);
    // The calculated field has no column in the stored table.
    EXPECT_EQ(
        T.SqlValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Item') WHERE name = 'Double'"))
            .toInt(),
        0);
    EXPECT_THROW(S.AddCalculatedField({QStringLiteral("Late"), ftFloat, 0, false}), EDatabaseError);
}

TEST(DataSetEdit, OpeningAMissingTableSaysSo) {
    TSqlConnection Connection;
    TSqlDataSet Set;
    Set.setObjectName(QStringLiteral("cdsNone"));
    Set.SetConnectionName(Connection.Name());
    Set.SetTableName(QStringLiteral("Nowhere"));
    try {
        Set.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        // The message names both the dataset's object name and the missing table, and the dataset
        // stays closed.
        EXPECT_STREQ(E.what(), "cdsNone: table 'Nowhere' does not exist.");
    }
    EXPECT_FALSE(Set.Active());
    Set.SetConnectionName(QStringLiteral("no such connection"));
    // An unknown connection name also fails to open.
    EXPECT_THROW(Set.Open(), EDatabaseError);
}
