/*
 * Checks the parameter helpers from Core.h with table-driven Google Test cases: boolean text
 * parsing, flag and maximum lookups in a TDorvikParams list, case-insensitive lookup of repeated
 * names, the list options a TDorvikContext derives from parameters, and base64 checking and
 * encoding. Tests build their parameter lists through ParamsOf, so the order of each initializer
 * list decides which repeated name is met first. Each table loop streams its input into the
 * failure message, so a failing row names itself.
 */
#include "Core.h"

#include <gtest/gtest.h>

using namespace Dorvik;

namespace {
// Adds each pair in the given order after converting it from UTF-8; repeated names are kept as
// separate entries, which the first-occurrence test depends on.
TDorvikParams ParamsOf(std::initializer_list<std::pair<const char*, const char*>> AItems) {
    TDorvikParams P;
    for (const auto& [Name, Value] : AItems)
        P.Add(QString::fromUtf8(Name), QString::fromUtf8(Value));
    return P;
}
} // namespace

TEST(TryParseBoolTest, Table) {
    struct {
        const char* Text;
        bool Recognised;
        bool Value;
    } Cases[] = {{" Yes ", true, true},   {"1", true, true},      {"TRUE", true, true}, {"on", true, true},
                 {"\t0\n", true, false},  {"False", true, false}, {"no", true, false},  {"OFF", true, false},
                 {"maybe", false, false}, {"", false, false},     {"2", false, false}};
    for (const auto& Case : Cases) {
        // Value starts as the opposite of the expected result, so the second check fails if
        // TryParseBool never writes it; for unrecognised rows that start is true against an
        // expected false, so the table also requires false to be written when the text is refused.
        bool Value = !Case.Value;
        EXPECT_EQ(TryParseBool(QString::fromUtf8(Case.Text), Value), Case.Recognised) << Case.Text;
        EXPECT_EQ(Value, Case.Value) << Case.Text;
    }
}

TEST(ParamFlagTest, OnlyReadableTrueCounts) {
    // Only "yes" reads as true: "maybe" is no boolean and "0" reads as false, while the lookup of
    // "FORCE" and "raw" shows names match without regard to case.
    const TDorvikParams P = ParamsOf({{"force", "yes"}, {"async", "maybe"}, {"Raw", "0"}});
    EXPECT_TRUE(ParamFlag(&P, QStringLiteral("FORCE")));
    EXPECT_FALSE(ParamFlag(&P, QStringLiteral("async")));
    EXPECT_FALSE(ParamFlag(&P, QStringLiteral("raw")));
    EXPECT_FALSE(ParamFlag(&P, QStringLiteral("missing")));
    EXPECT_FALSE(ParamFlag(nullptr, QStringLiteral("force")));
}

TEST(ParamMaxTest, MaxCanOnlyLowerTheCap) {
    struct {
        const char* Max;
        int Cap;
        int Expected;
    } Cases[] = {{"10", 5000, 10},   {"5000", 5000, 5000}, {"9000", 5000, 5000},
                 {"0", 5000, 5000},  {"abc", 5000, 5000},  {"-3", 5000, 5000},
                 {" 12 ", 5000, 12}, {"10", 0, 10},        {nullptr, 0, 0}};
    // A trimmed positive max at or below the cap wins; a larger, zero, negative or non-numeric one
    // leaves the cap, e.g. "9000" against 5000 gives 5000, while a cap of 0 lets "10" through
    // unchanged.
    for (const auto& Case : Cases) {
        // The row without a max uses an empty parameter list, which differs from the null pointer
        // checked below.
        const TDorvikParams P = Case.Max ? ParamsOf({{"max", Case.Max}}) : TDorvikParams();
        EXPECT_EQ(ParamMax(&P, Case.Cap), Case.Expected)
            << (Case.Max ? Case.Max : "(none)") << " cap " << Case.Cap;
    }
    EXPECT_EQ(ParamMax(nullptr, 77), 77);
}

TEST(ParamsTest, FirstOccurrenceWinsAndCaseIsIgnored) {
    // "Name" and "name" match the same lookup and the first added wins, yet Lines still lists all
    // three entries in insertion order with their own case; an empty value still counts for Has.
    const TDorvikParams P = ParamsOf({{"Name", "first"}, {"name", "second"}, {"empty", ""}});
    EXPECT_EQ(P.Value(QStringLiteral("NAME")), QStringLiteral("first"));
    EXPECT_TRUE(P.Value(QStringLiteral("absent")).isEmpty());
    EXPECT_TRUE(P.Has(QStringLiteral("EMPTY")));
    EXPECT_FALSE(P.Has(QStringLiteral("absent")));
    EXPECT_EQ(P.Lines(), (QStringList{"Name=first", "name=second", "empty="}));
}

TEST(ContextTest, ListOptionsAndItemLimit) {
    TDorvikContext C;
    C.MaxItems = 100;
    // The class name is trimmed, and max 7 lies below MaxItems 100, so it becomes the limit;
    // options not given keep 0 and false, and with no parameters at all ItemLimit falls back to
    // MaxItems.
    const TDorvikParams P = ParamsOf({{"class", "  QLabel "}, {"derived", "1"}, {"max", "7"}});
    const TDorvikListOptions O = C.ListOptions(P);
    EXPECT_EQ(O.ClassFilter, QStringLiteral("QLabel"));
    EXPECT_TRUE(O.Derived);
    EXPECT_EQ(O.Limit, 7);
    EXPECT_EQ(O.MaxDepth, 0);
    EXPECT_FALSE(O.WithProperties);
    EXPECT_EQ(C.ItemLimit(nullptr), 100);
}

TEST(Base64, IsBase64TextTable) {
    struct {
        const char* Text;
        bool Valid;
    } Cases[] = {{"QUJD", true},  {"QU JD\n", true}, {"QUI=", true},     {"QQ==", true},
                 {"Q===", false}, {"QQ=A", false},   {"QUJ", false},     {"", false},
                 {"   ", false},  {"QU!D", false},   {"QUJDQUJD", true}, {"\tQUJD\r\n", true}};
    // Whitespace anywhere is skipped, the remaining length must be a multiple of four, padding may
    // only end the text and be at most two characters, and empty or blank text is refused.
    for (const auto& Case : Cases)
        EXPECT_EQ(IsBase64Text(QString::fromUtf8(Case.Text)), Case.Valid) << '"' << Case.Text << '"';
}

TEST(Base64, BytesToBase64OneLine) {
    // 100 bytes encode to 136 characters, long enough that a line-wrapping encoder would break
    // them, yet the result must stay one line and decode back to the same bytes.
    QByteArray Bytes(100, '\xFB');
    const QString Text = BytesToBase64(Bytes);
    EXPECT_FALSE(Text.contains(u'\n'));
    EXPECT_EQ(QByteArray::fromBase64(Text.toLatin1()), Bytes);
    // Two bytes fill only part of a three-byte group, hence the single '=' of padding.
    EXPECT_EQ(BytesToBase64("AB"), QStringLiteral("QUI="));
}
