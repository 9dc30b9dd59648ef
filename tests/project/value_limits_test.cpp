// The valid-value table: its entries are coherent, its texts name what they refuse, and the
// words of the file that a text item must not be.
#include "project/value_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "project/project_format.h"

namespace tavo {
namespace {

TEST(ValueLimits, EveryEntryIsCoherent)
{
    for (const ValueRange* r : every_value_range()) {
        SCOPED_TRACE(std::string(r->section) + " " + std::string(r->item));
        EXPECT_LT(r->min, r->max);
        // The field holds at least every valid value.
        EXPECT_LE(r->field_min, r->min);
        EXPECT_GE(r->field_max, r->max);
        EXPECT_FALSE(r->label.empty());
        // Both edges are valid unless an edge is the refused 0.
        EXPECT_EQ(r->contains(r->min), r->min != 0 || r->zero_allowed);
        EXPECT_EQ(r->contains(r->max), r->max != 0 || r->zero_allowed);
        EXPECT_FALSE(r->contains(std::nextafter(r->max, 1e300)));
        EXPECT_FALSE(r->contains(std::nextafter(r->min, -1e300)));
        EXPECT_FALSE(r->contains(std::numeric_limits<double>::quiet_NaN()));
        EXPECT_FALSE(r->contains(std::numeric_limits<double>::infinity()));
    }
}

// The words of every range agree with the values it holds: an edge said to be in ("from",
// "at most", "at least") is valid and one said to be out ("more than", "less than") is not.
TEST(ValueLimits, EveryRangeTextStatesTheValuesThatHold)
{
    for (const ValueRange* r : every_value_range()) {
        const std::string text = range_text(*r);
        SCOPED_TRACE(std::string(r->item) + ": " + text);
        const bool min_in = r->contains(r->min);
        const bool zero_in_range = r->min < 0 && r->max > 0;
        if (text == "0 or 1") {
            EXPECT_TRUE(min_in && r->whole && r->min == 0 && r->max == 1);
        } else if (text.starts_with("more than ")) {
            EXPECT_FALSE(min_in);
            EXPECT_NE(text.find(" and at most "), std::string::npos);
        } else if (text.starts_with("at least ")) {
            EXPECT_TRUE(min_in);
            EXPECT_FALSE(r->contains(r->max));
        } else {
            EXPECT_TRUE(text.starts_with("from ")) << "an open edge must be stated as open";
            EXPECT_TRUE(min_in);
        }
        EXPECT_EQ(text.find("not 0") != std::string::npos, zero_in_range && !r->contains(0));
        EXPECT_EQ(text.find("whole numbers") != std::string::npos, r->whole && text != "0 or 1");
    }
}

TEST(ValueLimits, RefusalsNameTheSectionItemAndValue)
{
    struct Row {
        const ValueRange* range;
        double value;
        const char* where;
        const char* line;
        const char* message;
    };
    const Row rows[] = {
        {&valid::bridge_width, 0, "", "BRIDGEDATA, bridge width (mm): 0 (valid: more than 0 and at most 100000)",
         "Bridge width must be more than 0 and at most 100000"},
        {&valid::springing_angle, 1.6, "span 2",
         "SPANDATA span 2, springing angle (rad): 1.6 (valid: from -1.57 to 1.5707963)",
         "Springing angle must be from -1.57 to 1.5707963"},
        {&valid::dispersal_type, 2, "", "BACKFILL_OPTIONS, Boussinesq dispersion flag: 2 (valid: 0 or 1)",
         "Load dispersion must be 0 or 1"},
        {&valid::axle_intensity, -5, "vehicle \"A\"",
         "VEHICLES vehicle \"A\", axle intensity (kN): -5 (valid: more than 0 and at most 1000000)",
         "Load intensity must be more than 0 and at most 1000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(refusal_line(*row.range, row.value, row.where), row.line);
        EXPECT_EQ(range_message(*row.range), row.message);
        try {
            check_value(*row.range, row.value, row.where);
            ADD_FAILURE() << "not refused";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::invalid_argument);
            EXPECT_EQ(std::string(e.what()), row.line);
        }
    }
    EXPECT_NO_THROW(check_value(valid::bridge_width, 4000));
    // Older projects' values the analysis can use: the pressure is rounded as it is read.
    EXPECT_TRUE(valid::uniform_pressure.contains(12.5));
    EXPECT_TRUE(valid::axle_width.contains(150000));
    EXPECT_TRUE(valid::springing_angle.contains(1.5705));
    EXPECT_FALSE(valid::springing_angle.contains(1.5708));  // above the vertical
}

TEST(ReservedFileWords, SectionWordsAndHeadersInTheWritersForm)
{
    const struct {
        const char* text;
        bool reserved;
    } rows[] = {
        {"END", true},          {" end ", true},        {"END\t", true},
        {"USER_SPAN_DETAILS_1", true}, {"spandata_3", true}, {"LOADCASE_12", true},
        {"Vehicles", true},     {"OPTIONAL PARAMETERS", true}, {"END,", true},
        {"END_JOB_DETAILS", true}, {"Endeavour", false}, {"END 2", false},
        {"Tandem", false},      {"", false},            {"A,B", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_reserved_file_word(row.text), row.reserved) << '"' << row.text << '"';
    }
}

}  // namespace
}  // namespace tavo
