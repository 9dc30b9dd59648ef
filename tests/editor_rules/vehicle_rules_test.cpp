// Axle edits and vehicle names in the vehicle library dialog.
#include "editor/rules/vehicle_rules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(VehicleRules, AxleEdits)
{
    struct Row {
        int column;
        double value;
        bool empty;
        bool refused;
    } rows[] = {
        {2, -1, false, true},  {3, -5, false, true}, {3, 0, false, true},  {2, 0, false, false},
        {1, -500, false, false}, {3, 0, true, false}, {3, 12.5, false, false}, {3, -1, true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(axle_edit_refused(row.column, row.value, row.empty), row.refused)
            << row.column << " " << row.value << " " << row.empty;
    }
}

TEST(VehicleRules, Names)
{
    EXPECT_EQ(check_vehicle_name(""), VehicleNameCheck::ignored);
    EXPECT_EQ(check_vehicle_name("\"Big\" truck"), VehicleNameCheck::refused_quote);
    EXPECT_EQ(check_vehicle_name(" Lorry "), VehicleNameCheck::ok);
    EXPECT_TRUE(same_vehicle_name("A", "A "));
    EXPECT_TRUE(same_vehicle_name(" A", "A"));
    EXPECT_FALSE(same_vehicle_name("A", "a"));
    // The file's code page holds "é" and "€", not other scripts: each such character once.
    EXPECT_EQ(check_vehicle_name("Pont \u00e9 \u20ac"), VehicleNameCheck::ok);
    EXPECT_EQ(check_vehicle_name("Мост"), VehicleNameCheck::refused_characters);
    EXPECT_EQ(unwritable_name_characters("橋 A 橋 Ω"), (std::vector<std::string>{"橋", "Ω"}));
}

// Regression: a comma typed in a name was accepted and written as a blank ("HGV, 44t" became
// "HGV  44t" in the file), and a tab after a name made a second vehicle of the same name to
// the analysis.
TEST(VehicleRules, ACommaIsRefusedWhenTypedAndTabsAtTheEndsAreNoPartOfAName)
{
    EXPECT_EQ(check_vehicle_name("HGV, 44t"), VehicleNameCheck::refused_characters);
    EXPECT_EQ(unwritable_name_characters("Мост, HGV"),
              (std::vector<std::string>{"М", "о", "с", "т", ","}));
    EXPECT_EQ(unwritable_name_text("HGV, 44t", false),
              "Vehicle names cannot hold \",\" (the project file cannot store them as typed) - "
              "please choose a new name");
    EXPECT_TRUE(same_vehicle_name("HGV\t", "HGV"));
    EXPECT_TRUE(same_vehicle_name("\t HGV", "HGV "));
    // A tab inside a name is the name's own: the file holds it as typed.
    EXPECT_FALSE(same_vehicle_name("HGV\t44t", "HGV 44t"));
    EXPECT_EQ(check_vehicle_name("HGV\t44t"), VehicleNameCheck::ok);
}

}  // namespace
}  // namespace tavo
