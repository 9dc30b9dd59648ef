// The vehicle exchange file: field reading, writing and the code page of its bytes.
#include "project/vehicle_file.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Axle = std::array<std::string, 3>;

TEST(VehicleFile, WrittenVehicleReadsBackWhole)
{
    const VehicleFileContent vehicles[] = {
        {"Truck", {{"0", "300", "50"}, {"1800", "300", "62.5"}}},
        {"Axle, tandem", {{"0", "250", "100"}}},  // a comma in the name is quoted
        {"Bare", {}},                              // only the name line
    };
    for (const VehicleFileContent& vehicle : vehicles) {
        SCOPED_TRACE(vehicle.name);
        const VehicleFileRead read = read_vehicle_file_text(vehicle_file_text(vehicle));
        EXPECT_TRUE(read.valid);
        EXPECT_EQ(read.content.name, vehicle.name);
        EXPECT_EQ(read.content.axles, vehicle.axles);
    }
    EXPECT_EQ(vehicle_file_text({"Axle, tandem", {{"0", "250", "100"}}}),
              "\"Axle, tandem\"\r\n0,250,100\r\n");
    // A comma decimal separator in a cell goes out as "."; an empty cell ends the line with ",".
    EXPECT_EQ(vehicle_file_text({"T", {{"0", "2,5", ""}}}), "T\r\n0,2.5,\r\n");
}

TEST(VehicleFile, FieldsAndLineEnds)
{
    struct Row {
        const char* name;
        const char* text;
        bool valid;
        std::string vehicle;
        std::vector<Axle> axles;
    } rows[] = {
        {"LF and no final line end", "T\n0,300,50\n1800,300,60", true, "T",
         {{"0", "300", "50"}, {"1800", "300", "60"}}},
        {"blanks around fields", "  T  \r\n 0 , 300 ,50\r\n", true, "T", {{"0", "300", "50"}}},
        {"fields across lines", "T\r\n0\r\n300\r\n50\r\n", true, "T", {{"0", "300", "50"}}},
        {"unquoted comma cuts the name", "A,B\r\n300,50\r\n", true, "A", {{"B", "300", "50"}}},
        {"short last axle", "T\r\n0,300,50\r\n1800,300\r\n", false, "T",
         {{"0", "300", "50"}, {"1800", "300", ""}}},
        {"empty line after the last axle", "T\r\n0,300,50\r\n\r\n", false, "T",
         {{"0", "300", "50"}, {"", "", ""}}},
        {"empty file", "", false, "", {}},
        {"empty intensity field", "T\r\n0,300,\r\n", true, "T", {{"0", "300", ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VehicleFileRead read = read_vehicle_file_text(row.text);
        EXPECT_EQ(read.valid, row.valid);
        EXPECT_EQ(read.content.name, row.vehicle);
        EXPECT_EQ(read.content.axles, row.axles);
    }
}

TEST(VehicleFile, AxlesBeyondTwentyAreNotRead)
{
    std::string text = "Long\r\n";
    for (int i = 0; i < 25; ++i) text += std::to_string(i * 1000) + ",300,10\r\n";
    const VehicleFileRead read = read_vehicle_file_text(text);
    EXPECT_TRUE(read.valid);
    ASSERT_EQ(read.content.axles.size(), 20u);
    EXPECT_EQ(read.content.axles.back()[0], "19000");
}

TEST(VehicleFile, CodePage)
{
    // "Pont-à-Mousson – 40 t" in UTF-8 and in Windows-1252 (à = E0, en dash = 96).
    const std::string utf8 = "Pont-\xC3\xA0-Mousson \xE2\x80\x93 40 t";
    const std::string cp1252 = "Pont-\xE0-Mousson \x96 40 t";
    EXPECT_EQ(encode_vehicle_file_text(utf8), cp1252);
    EXPECT_EQ(decode_vehicle_file_bytes(cp1252), utf8);
    EXPECT_EQ(decode_vehicle_file_bytes(utf8), utf8);  // valid UTF-8 is kept
    EXPECT_EQ(encode_vehicle_file_text("\xE6\xA1\xA5"), "?");  // no place in the code page
    EXPECT_EQ(decode_vehicle_file_bytes("\xC3"), "\xC3\x83");  // a cut sequence is 1252
}

}  // namespace
}  // namespace tavo
