// Locate: one or several key fields, with and without case and partial
// matching, typed keys, and the cursor when nothing is found.

#include "DataTestTable.h"

#include <gtest/gtest.h>

TEST(DataSetLocate, FindsTheFirstMatchingRecordByTheOptions) {
    TItemTable T;
    TDataSet& S = *T.Set;
    const struct {
        const char* Fields;
        QVariant Keys;
        TLocateOptions Options;
        // Number of the record expected; every case starts on record 2, where a failed search must
        // leave the cursor.
        int Found; // Number of the record found, 0 for none
    } Cases[] = {
        {"Name", QStringLiteral("Cherry"), {}, 3},
        {"Name", QStringLiteral("cherry"), {}, 0},
        {"Name", QStringLiteral("cherry"), loCaseInsensitive, 3},
        {"Name", QStringLiteral("ap"), {}, 0},
        {"Name", QStringLiteral("ap"), loPartialKey, 4},
        {"Name", QStringLiteral("ap"), loPartialKey | loCaseInsensitive, 1},
        {"Name", QStringLiteral("Cher"), loCaseInsensitive, 0},
        {"Number", 4, {}, 4},
        {"number", QStringLiteral("5"), {}, 5},
        {"Price", 0.25, {}, 2},
        {"Active", false, {}, 3},
        {"Name;Active", QVariantList{QStringLiteral("Date"), false}, {}, 5},
        {"Name; Active", QVariantList{QStringLiteral("Date"), true}, {}, 0},
        {"Name;Active", QVariantList{QStringLiteral("DATE"), false}, loCaseInsensitive, 5},
        {"Born", QVariant(), {}, 1},
    };
    // Matching is exact and case-sensitive by default; loPartialKey matches a prefix, so "ap"
    // finds apricot, Number 4, yet with case ignored finds Apple, Number 1, before the cursor, so
    // the search starts at the first record. Field names ignore case, keys are converted to the
    // field's type, several fields go by semicolon with their keys in a list, and a null key finds
    // record 1.
    for (const auto& C : Cases) {
        S.SetRecNo(2);
        const bool Found = S.Locate(QString::fromLatin1(C.Fields), C.Keys, C.Options);
        EXPECT_EQ(Found, C.Found != 0) << C.Fields << " " << qPrintable(C.Keys.toString());
        EXPECT_EQ(T.Current(), C.Found ? C.Found : 2) << C.Fields << " " << qPrintable(C.Keys.toString());
    }
}

TEST(DataSetLocate, BadKeysAreRefusedWithoutMoving) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.SetRecNo(3);
    const struct {
        const char* Fields;
        QVariant Keys;
        const char* Error;
    } Cases[] = {
        {"Nope", 1, "cdsItem: Field 'Nope' not found."},
        {"Name;Number", QStringLiteral("Date"),
         "Locate in cdsItem got 1 values for the 2 fields Name;Number."},
        {"Number", QStringLiteral("four"), "'four' is not a valid integer value for field 'Number'."},
    };
    // An unknown field, a key count that differs from the field count, and a key that cannot be
    // converted are each refused, and the cursor stays on record 3.
    for (const auto& C : Cases) {
        try {
            S.Locate(QString::fromLatin1(C.Fields), C.Keys);
            ADD_FAILURE() << C.Fields;
        } catch (const EDatabaseError& E) {
            EXPECT_STREQ(E.what(), C.Error);
        }
        EXPECT_EQ(T.Current(), 3);
    }
}

TEST(DataSetLocate, PostsAPendingEditFirst) {
    TItemTable T;
    TDataSet& S = *T.Set;
    S.Edit();
    S.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Avocado"));
    // The pending edit is posted before searching, so the search finds the new name, the dataset
    // returns to browse mode and the name is stored.
    EXPECT_TRUE(S.Locate(QStringLiteral("Name"), QStringLiteral("avocado"), loCaseInsensitive));
    EXPECT_EQ(S.State(), dsBrowse);
    EXPECT_EQ(T.Current(), 1);
    EXPECT_EQ(T.StoredNames().front(), QStringLiteral("Avocado"));
}
