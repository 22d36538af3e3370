// The probe's check of Qt's hook table: only the layout it was built for
// lets it in.

#include "HookTable.h"

#include <QtCore/private/qhooks_p.h>

#include <gtest/gtest.h>

using namespace DorvikProbe;

namespace {

struct THookCase {
    std::uintptr_t Version;
    std::uintptr_t Size;
    bool Fits;
};

TEST(HookTable, OnlyTheLayoutBuiltForFits) {
    const THookCase Cases[] = {
        {3, 7, true},  {2, 7, false}, // older layout
        {4, 7, false},                // newer layout, same size
        {3, 6, false},                // too short to hold what the probe knows
        {3, 8, false},                // entries the probe does not know of
        {4, 8, false},                // a later Qt
        {0, 0, false},                // no table filled in
    };
    for (const THookCase& C : Cases)
        EXPECT_EQ(HookTableMismatch(C.Version, C.Size).empty(), C.Fits) << C.Version << "/" << C.Size;
}

// The version is not in Qt's headers: the table of the Qt built against
// says whether the constant still holds.
TEST(HookTable, TheQtBuiltAgainstFits) {
    EXPECT_EQ(HookTableMismatch(qtHookData[QHooks::HookDataVersion], qtHookData[QHooks::HookDataSize]), "");
}

TEST(HookTable, MismatchSaysWhatWasFoundAndWhatWasExpected) {
    EXPECT_EQ(HookTableMismatch(4, 8), "Qt's hook table is version 4 with 8 entries, not version 3 with 7 as "
                                       "this probe was built for; the agent stays off.");
}

} // namespace
