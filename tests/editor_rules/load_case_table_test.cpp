// The editor's load-case table: store, delete, incremented copies and vehicle renames.
#include "editor/rules/load_case_table.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Cases 1..n, case k holding one vehicle "Vk" at k * 1000 mm.
LoadCaseTable table_of(int n)
{
    // Cases and their entries are numbered from 1. The case count the editor shows is set here
    // once all n cases are stored.
    LoadCaseTable t;
    for (int k = 1; k <= n; ++k) {
        store_load_case_rows(t, k, {{"V" + std::to_string(k), std::to_string(k * 1000)}});
    }
    t.editor_load_case_count = static_cast<std::int16_t>(n);
    return t;
}

// Store returns kLoadCaseDataMissing when any row lacks a name or a position. It still stores
// every row in order, so Car lands in entry 2 behind the blank entry.
TEST(LoadCaseTable, StoreReportsMissingDataButKeepsEveryRow)
{
    LoadCaseTable t;
    EXPECT_EQ(store_load_case_rows(t, 1, {{"Truck", "1000"}, {"Car", "2500.5"}}), 0);
    EXPECT_EQ(t.cases[1].vehicle_count, 2);
    EXPECT_EQ(store_load_case_rows(t, 2, {{"", "100"}, {"Car", "200"}}), kLoadCaseDataMissing);
    EXPECT_EQ(t.cases[2].entries[2].name, "Car");  // stored after the empty one
    EXPECT_EQ(store_load_case_rows(t, 3, {{"Truck", ""}}), kLoadCaseDataMissing);
}

// Deleting case 2 of 4 moves cases 3 and 4 down to 2 and 3 and empties the vacated case 4.
// Deleting the last case only shrinks the count.
TEST(LoadCaseTable, DeleteShiftsLaterCasesDown)
{
    LoadCaseTable t = table_of(4);
    delete_load_case(t, 2);
    EXPECT_EQ(t.editor_load_case_count, 3);
    EXPECT_EQ(t.cases[1].entries[1].name, "V1");
    EXPECT_EQ(t.cases[2].entries[1].name, "V3");
    EXPECT_EQ(t.cases[3].entries[1].name, "V4");
    EXPECT_EQ(t.cases[4].vehicle_count, 0);
    delete_load_case(t, 3);  // the last one
    EXPECT_EQ(t.editor_load_case_count, 2);
    EXPECT_EQ(t.cases[2].entries[1].name, "V3");
}

// From 3 cases, two copies of case 1 with a 300 mm step become cases 4 and 5, at 1000 + 300 and
// 1000 + 600. One copy of case 2 stepped by −2500 gives 2000 − 2500 = −500. From 19 cases, a
// request for five copies stops at case 20, and each call returns the new count.
TEST(LoadCaseTable, IncrementedCopiesMoveByMultiplesAndStopAtTwenty)
{
    LoadCaseTable t = table_of(3);
    EXPECT_EQ(create_incremented_load_cases(t, 3, 1, 2, 300.0), 5);
    EXPECT_EQ(t.editor_load_case_count, 5);
    EXPECT_EQ(t.cases[4].entries[1].name, "V1");
    EXPECT_EQ(t.cases[4].entries[1].position, "1300");
    EXPECT_EQ(t.cases[5].entries[1].position, "1600");
    EXPECT_EQ(create_incremented_load_cases(t, 5, 2, 1, -2500.0), 6);
    EXPECT_EQ(t.cases[6].entries[1].position, "-500");

    LoadCaseTable full = table_of(19);
    EXPECT_EQ(create_incremented_load_cases(full, 19, 1, 5, 100.0), 20);
    EXPECT_EQ(full.editor_load_case_count, 20);
}

// Renaming and clearing reach every case that holds the vehicle. A cleared entry keeps its slot
// with an empty name, so storing it again reports missing data.
TEST(LoadCaseTable, DeletedAndRenamedVehiclesFollowInEveryCase)
{
    LoadCaseTable t;
    store_load_case_rows(t, 1, {{"Truck", "0"}, {"Car", "100"}});
    store_load_case_rows(t, 2, {{"Car", "0"}});
    store_load_case_rows(t, 3, {{"Truck", "0"}});
    t.editor_load_case_count = 3;
    rename_vehicle_in_load_cases(t, "Truck", "Lorry");
    EXPECT_EQ(t.cases[1].entries[1].name, "Lorry");
    EXPECT_EQ(t.cases[3].entries[1].name, "Lorry");
    clear_vehicle_in_load_cases(t, "Car");
    EXPECT_EQ(t.cases[1].entries[2].name, "");
    EXPECT_EQ(t.cases[2].entries[1].name, "");
    EXPECT_EQ(store_load_case_rows(t, 2, {{"", "0"}}), kLoadCaseDataMissing);
}

}  // namespace
}  // namespace tavo
