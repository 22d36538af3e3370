// The field types beyond the basic ones: exact decimals, money, unsigned
// 64-bit numbers and fixed-length bytes, in memory and through SQLite.

#include "DataTestTable.h"
#include "DecimalText.h"
#include "FieldValues.h"
#include "SqlStorage.h"

#include <gtest/gtest.h>

namespace {

// Looks up a field by a Latin-1 name and passes FieldByName's throw through for unknown names.
TField* FieldOf(TDataSet& ASet, const char* AName) {
    return ASet.FieldByName(QString::fromLatin1(AName));
}

} // namespace

TEST(DecimalText, NormalizesRoundsAndRefuses) {
    const struct {
        const char* Text;
        int Precision;
        int Scale;
        Db::TDecimalResult Result;
        const char* Expected;
    } Cases[] = {
        {"12345678901234.56", 18, 2, Db::TDecimalResult::Ok, "12345678901234.56"},
        {"  007.5 ", 18, 2, Db::TDecimalResult::Ok, "7.50"},
        {"1.005", 18, 2, Db::TDecimalResult::Ok, "1.01"},
        {"-1.004", 18, 2, Db::TDecimalResult::Ok, "-1.00"},
        {"-0.001", 18, 2, Db::TDecimalResult::Ok, "0.00"},
        {"9.999", 4, 2, Db::TDecimalResult::Ok, "10.00"},
        {"99.995", 4, 2, Db::TDecimalResult::OutOfRange, ""},
        {"1234567890123456789.5", 18, 2, Db::TDecimalResult::OutOfRange, ""},
        {"1.5e3", 18, 2, Db::TDecimalResult::Ok, "1500.00"},
        {"125E-2", 0, 0, Db::TDecimalResult::Ok, "1.25"},
        {".5", 0, 0, Db::TDecimalResult::Ok, "0.5"},
        {"+3.1400", 0, 0, Db::TDecimalResult::Ok, "3.14"},
        {"123456789012345678901234567890.123456789", 0, 0, Db::TDecimalResult::Ok,
         "123456789012345678901234567890.123456789"},
        {"1e999999999", 0, 0, Db::TDecimalResult::OutOfRange, ""},
        {"0e999999999", 0, 0, Db::TDecimalResult::Ok, "0"},
        {"", 0, 0, Db::TDecimalResult::NotANumber, ""},
        {"1,5", 0, 0, Db::TDecimalResult::NotANumber, ""},
        {"1e", 0, 0, Db::TDecimalResult::NotANumber, ""},
        {"abc", 0, 0, Db::TDecimalResult::NotANumber, ""},
        {".", 0, 0, Db::TDecimalResult::NotANumber, ""},
    };
    // With precision and scale both 0 there is no limit: exponents are applied and trailing zeros
    // are dropped. A huge exponent is out of range unless the mantissa is zero. Out is compared
    // only for Ok cases.
    for (const auto& C : Cases) {
        QString Out;
        EXPECT_EQ(Db::NormalizeDecimal(QString::fromLatin1(C.Text), C.Precision, C.Scale, Out), C.Result)
            << C.Text;
        if (C.Result == Db::TDecimalResult::Ok) {
            EXPECT_EQ(Out, QString::fromLatin1(C.Expected)) << C.Text;
        }
    }
}

// Each declared field comes back with the same type, size and precision. ParseDeclaredType puts a
// decimal's scale in Size and its digit count in Precision, so NUMERIC(10, 3) gives 3 and 10, and
// a bare DECIMAL gives 0 and 0.
TEST(FieldTypes, DeclaredTypesComeBackAsTheFieldsTheyWere) {
    TSampleTable T;
    const QList<TFieldDef> Expected = TSampleTable::Fields();
    ASSERT_EQ(T.Set->FieldCount(), Expected.size());
    for (int I = 0; I < Expected.size(); ++I) {
        const TFieldDef& Def = T.Set->Fields(I)->Def();
        EXPECT_EQ(Def.DataType, Expected[I].DataType) << qPrintable(Expected[I].Name);
        EXPECT_EQ(Def.Size, Expected[I].Size) << qPrintable(Expected[I].Name);
        EXPECT_EQ(Def.Precision, Expected[I].Precision) << qPrintable(Expected[I].Name);
    }
    const struct {
        const char* Declared;
        TFieldType Type;
        int Size;
        int Precision;
    } Parsed[] = {{"NUMERIC(10, 3)", ftFMTBcd, 3, 10},
                  {"decimal(7)", ftFMTBcd, 0, 7},
                  {"DECIMAL", ftFMTBcd, 0, 0},
                  {"Decimal_Text(30,4)", ftFMTBcd, 4, 30},
                  {"BIGINT UNSIGNED", ftLargeUInt, 0, 0},
                  {"CURRENCY", ftCurrency, 0, 0},
                  {"BINARY(16)", ftBytes, 16, 0}};
    for (const auto& P : Parsed) {
        // A new TFieldDef for each case, so nothing carries over from the previous declaration.
        TFieldDef Def;
        Db::ParseDeclaredType(QString::fromLatin1(P.Declared), Def);
        EXPECT_EQ(Def.DataType, P.Type) << P.Declared;
        EXPECT_EQ(Def.Size, P.Size) << P.Declared;
        EXPECT_EQ(Def.Precision, P.Precision) << P.Declared;
    }
}

// Refresh, Close and Open force every value to be read back from SQLite. Exact keeps all its
// digits and Unsigned keeps the largest 64-bit value. Tag comes back padded with zero bytes to 4,
// while row 2's null Tag has DataSize 0.
TEST(FieldTypes, ValuesSurviveARoundTripThroughTheDatabase) {
    TSampleTable T;
    T.Set->Refresh();
    T.Set->Close();
    T.Set->Open();
    TDataSet& S = *T.Set;
    EXPECT_EQ(FieldOf(S, "Exact")->AsString(), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(FieldOf(S, "Unsigned")->AsLargeUInt(), 18446744073709551615ULL);
    EXPECT_DOUBLE_EQ(FieldOf(S, "Amount")->AsFloat(), 19.99);
    EXPECT_EQ(FieldOf(S, "Tag")->AsBytes(), QByteArray("\x01\x02\x00\x00", 4));
    EXPECT_EQ(FieldOf(S, "Tag")->DataSize(), 4);
    EXPECT_EQ(FieldOf(S, "Picture")->DataSize(), TSampleTable::PictureBytes);
    S.Next();
    for (const TField* F : S.FieldList())
        if (F->FieldName() != u"Id") {
            EXPECT_TRUE(F->IsNull()) << qPrintable(F->FieldName());
        }
    EXPECT_EQ(FieldOf(S, "Tag")->DataSize(), 0);
}

// Scale 2 applies to every setter: "0.125" becomes 0.13, the integer 7 becomes 7.00 and the float
// 0.1 becomes 0.10. Nineteen integer digits exceed precision 18, and text that is not a number is
// refused.
TEST(FieldTypes, ExactDecimalsTakeTheirScaleAndRefuseWhatDoesNotFit) {
    TSampleTable T;
    TDataSet& S = *T.Set;
    TField* Exact = FieldOf(S, "Exact");
    S.Edit();
    Exact->SetAsString(QStringLiteral("0.125"));
    EXPECT_EQ(Exact->AsString(), QStringLiteral("0.13"));
    Exact->SetAsInteger(7);
    EXPECT_EQ(Exact->AsString(), QStringLiteral("7.00"));
    Exact->SetAsFloat(0.1);
    EXPECT_EQ(Exact->AsString(), QStringLiteral("0.10"));
    EXPECT_THROW(Exact->SetAsString(QStringLiteral("1234567890123456789")), EDatabaseError);
    EXPECT_THROW(Exact->SetAsString(QStringLiteral("twelve")), EDatabaseError);
    Exact->SetAsString(QStringLiteral("-98765432109876.54"));
    S.Post();
    // Stored as the text it is: a float would have made it ...55.
    EXPECT_EQ(T.SqlValue(QStringLiteral("SELECT Exact FROM Sample WHERE Id = 1")),
              QVariant(QStringLiteral("-98765432109876.54")));
    // After the re-read, AsString gives the exact digits, while AsFloat gives only the nearest
    // double.
    S.Refresh();
    EXPECT_EQ(Exact->AsString(), QStringLiteral("-98765432109876.54"));
    EXPECT_DOUBLE_EQ(Exact->AsFloat(), -98765432109876.54);
    // Locate compares decimals by value, whatever form the key has.
    S.First();
    EXPECT_TRUE(S.Locate(QStringLiteral("Exact"), QStringLiteral("-98765432109876.540")));
}

// Refused values: -1, "-5", one past the largest unsigned 64-bit value, and a fraction. 2^63, one
// past the signed maximum, is accepted and survives Post and Refresh.
TEST(FieldTypes, UnsignedNumbersRefuseNegativeValues) {
    TSampleTable T;
    TDataSet& S = *T.Set;
    TField* Unsigned = FieldOf(S, "Unsigned");
    S.Edit();
    EXPECT_THROW(Unsigned->SetAsLargeInt(-1), EDatabaseError);
    EXPECT_THROW(Unsigned->SetAsString(QStringLiteral("-5")), EDatabaseError);
    EXPECT_THROW(Unsigned->SetAsString(QStringLiteral("18446744073709551616")), EDatabaseError);
    EXPECT_THROW(Unsigned->SetAsFloat(1.5), EDatabaseError);
    Unsigned->SetAsString(QStringLiteral("9223372036854775808"));
    EXPECT_EQ(Unsigned->AsLargeUInt(), 9223372036854775808ULL);
    S.Post();
    S.Refresh();
    EXPECT_EQ(Unsigned->AsLargeUInt(), 9223372036854775808ULL);
    // A value above the signed range does not pass for a signed number.
    EXPECT_THROW(Unsigned->AsLargeInt(), EDatabaseError);
}

// Tag is four bytes long. "ab" is padded with two zero bytes, and five bytes throw while keeping
// the earlier value. Cancel then discards the edit.
TEST(FieldTypes, FixedBytesArePaddedAndNeverCut) {
    TSampleTable T;
    TDataSet& S = *T.Set;
    TField* Tag = FieldOf(S, "Tag");
    S.Edit();
    Tag->SetAsString(QStringLiteral("ab"));
    EXPECT_EQ(Tag->AsBytes(), QByteArray("ab\0\0", 4));
    EXPECT_THROW(Tag->SetAsBytes(QByteArray("12345")), EDatabaseError);
    EXPECT_EQ(Tag->AsBytes(), QByteArray("ab\0\0", 4));
    S.Cancel();
}

// ADisplay is false for Text and true for DisplayText. AsString bypasses the handler and returns
// the raw value.
TEST(FieldTypes, TheGetTextHandlerGivesTheFieldsText) {
    TSampleTable T;
    TField* Code = FieldOf(*T.Set, "Code");
    EXPECT_EQ(Code->Text(), QStringLiteral("ABC"));
    Code->SetOnGetText([](const TField& F, bool ADisplay) {
        return (ADisplay ? QStringLiteral("shown ") : QStringLiteral("text ")) + F.AsString();
    });
    EXPECT_EQ(Code->Text(), QStringLiteral("text ABC"));
    EXPECT_EQ(Code->DisplayText(), QStringLiteral("shown ABC"));
    EXPECT_EQ(Code->AsString(), QStringLiteral("ABC"));
}

// The table is made with plain SQL, so its field types come only from the declared column types.
// NUMERIC(10,2) gets scale 2, so 12.5 becomes 12.50 and 7 becomes 7.00. A bare DECIMAL has scale
// 0, and its values read as SQLite stored them, so 2.50 comes back as 2.5.
TEST(FieldTypes, DecimalColumnsOfOtherSchemasReadWhateverSqliteKept) {
    TSqlConnection Connection;
    RunSql(Connection, QStringLiteral("CREATE TABLE Ext (Price NUMERIC(10,2), Free DECIMAL)"));
    RunSql(Connection, QStringLiteral("INSERT INTO Ext VALUES (12.5, '0.1'), (7, 3), ('1.10', 2.50)"));
    TSqlDataSet Set;
    Set.SetConnectionName(Connection.Name());
    Set.SetTableName(QStringLiteral("Ext"));
    Set.Open();
    const QStringList Expected[] = {{QStringLiteral("12.50"), QStringLiteral("0.1")},
                                    {QStringLiteral("7.00"), QStringLiteral("3")},
                                    {QStringLiteral("1.10"), QStringLiteral("2.5")}};
    for (const QStringList& Row : Expected) {
        EXPECT_EQ(Set.Fields(0)->AsString(), Row[0]);
        EXPECT_EQ(Set.Fields(1)->AsString(), Row[1]);
        Set.Next();
    }
}
