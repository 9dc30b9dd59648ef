// The Properties dialog on a project whose block model cannot be built: its block grids have no
// rows, and the fixed-block, glue and change records of the file are held for OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/properties_form.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

// The glue and change sections of a project file, keywords and all; empty when missing.
std::string block_records(const std::string& text)
{
    const std::string from = "GLUE_BLOCK_DETAILS\r\n";
    const std::string to = "END_CHANGES_IN_ADV_CHARS\r\n";
    const std::size_t begin = text.find(from);
    const std::size_t end = begin == std::string::npos ? begin : text.find(to, begin);
    if (end == std::string::npos) return {};
    return text.substr(begin, end + to.size() - begin);
}

struct UnbuiltCase {
    const char* fixture;
    // Records on the bridge's blocks: listed as kept. Records on no block: listed as left out.
    std::vector<std::string> held;
    std::vector<std::string> left_out;
    // The mend typed into the dialog, and the same mend of the file by hand (from, to).
    std::function<void(Properties_form&)> mend;
    std::vector<std::pair<std::string, std::string>> mended_by_hand;
};

std::vector<UnbuiltCase> unbuilt_cases()
{
    return {
        // Ring 2's inner face passes below the whole of ring 1.
        {"roundtrip/records_beside_overlapping_rings.tvx",
         {"SPANDATA_1 ring 2 fixed block 3", "GLUE_BLOCK_DETAILS 1,1,3", "GLUE_BLOCK_DETAILS 1,2,2",
          "CHANGES_IN_ADV_CHARS 1,1,2", "CHANGES_IN_ADV_CHARS 1,2,3"},
         {"GLUE_BLOCK_DETAILS 1,3,1"},
         [](Properties_form& f) {
             f.Geometry_tab->setTab(1);  // "Span 1"
             FlexGrid* rings = f.SpanRings[1];
             rings->setCurrent(1, 2);
             emit rings->Click();
             ASSERT_FALSE(f.current_cell_editor->isHidden());
             f.current_cell_editor->setValue(300);
             f.Geometry_tab->setTab(0);  // stores the cell
         },
         {{"1,1,5,105,999", "1,1,5,300,999"}, {"1,3,1,1,0,0\r\n", ""}}},
        // The right abutment's two blocks are 0 high.
        {"roundtrip/records_beside_zero_high_abutment.tvx",
         {"GLUE_BLOCK_DETAILS 1,1,15", "GLUE_BLOCK_DETAILS 2,1,1", "CHANGES_IN_ADV_CHARS 1,1,30",
          "CHANGES_IN_ADV_CHARS 2,1,2"},
         {},
         [](Properties_form& f) { f.Pier_height[2]->setValue(600); },
         {{"PIERDATA_1\r\n0,", "PIERDATA_1\r\n600,"}}},
    };
}

// Regression: when the block model could not be built (rings that overlap, an abutment 0 high),
// the dialog's block grids had no rows, so it listed every fixed-block, glue and change record
// as left out, and OK after the geometry was mended in the dialog wrote the project without
// them. Each record on a block of the bridge is held: listed as kept, written back as read, and
// analysed once the project builds; a record on no block of the bridge is still left out.
TEST(UnbuiltModel, OkWritesBackTheBlockRecordsTheGridsCannotShow)
{
    for (const UnbuiltCase& c : unbuilt_cases()) {
        SCOPED_TRACE(c.fixture);
        const std::string original = fixture_text(c.fixture);
        OpenedDialog d(original);
        ASSERT_TRUE(d.filled);
        ASSERT_EQ(d.form->context().model, nullptr);
        std::vector<std::string> expected;
        for (const std::string& r : c.held) expected.push_back(r + kHeldBlockRecordText);
        for (const std::string& r : c.left_out) expected.push_back(r);
        std::vector<std::string> listed = d.form->unmatched_records;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);

        // OK unchanged: the analysis cannot build what would be written; nothing is written.
        d.form->Save_and_exit_button_Click();
        EXPECT_NE(d.form->last_write_failure, "");
        EXPECT_EQ(d.working_text(), original);

        // OK after the mend: every held record written back as read.
        d.messages.shown.clear();
        c.mend(*d.form);
        d.form->Save_and_exit_button_Click();
        ASSERT_EQ(d.form->last_write_failure, "");
        std::string by_hand = original;
        for (const auto& [from, to] : c.mended_by_hand) {
            ASSERT_NE(by_hand.find(from), std::string::npos) << from;
            by_hand = replaced(by_hand, from, to);
        }
        // The fixtures are written as the dialog writes: the whole file compares.
        EXPECT_EQ(d.working_text(), by_hand);
        // The mend touched the geometry of a project with advanced properties: OK warned.
        bool warned = false;
        for (const auto& m : d.messages.shown) {
            warned = warned || m.text.find("You have advanced properties") != std::string::npos;
        }
        EXPECT_TRUE(warned);

        // The analysis of what OK wrote reads the records: the factor of the project mended by
        // hand, which differs from the factor of the same bridge without them.
        d.scratch.write("by_hand.tvx", by_hand);
        std::string bare = by_hand;
        ASSERT_NE(block_records(bare), "");
        bare.replace(bare.find("GLUE_BLOCK_DETAILS\r\n"), block_records(bare).size(),
                     "GLUE_BLOCK_DETAILS\r\nEND_OF_GLUE_BLOCK_DETAILS\r\nCHANGES_IN_ADV_CHARS\r\n"
                     "END_CHANGES_IN_ADV_CHARS\r\n");
        d.scratch.write("bare.tvx", bare);
        int exit_code = 0;
        const auto factors = [&](const std::string& name) {
            const fs::path p = d.scratch.path() / name;
            return runner_factors(p.string(), "--digits 12",
                                  (d.scratch.path() / (name + ".out")).string(), &exit_code);
        };
        const std::vector<double> after = factors("temp.tvx");
        EXPECT_EQ(exit_code, 0);
        const std::vector<double> expected_factors = factors("by_hand.tvx");
        EXPECT_EQ(exit_code, 0);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after, expected_factors);
        EXPECT_NE(after, factors("bare.tvx"));
    }
}

// Reset on the block-values page clears every override, those held without a row too; the
// constraint marks stay.
TEST(UnbuiltModel, ResetDropsTheHeldOverridesAndKeepsTheMarks)
{
    const std::string original = fixture_text("roundtrip/records_beside_zero_high_abutment.tvx");
    OpenedDialog d(original);
    ASSERT_TRUE(d.filled);
    d.form->reset1_Click();  // Yes; its OK is refused while the abutment is 0 high
    EXPECT_EQ(d.working_text(), original);
    d.form->Pier_height[2]->setValue(600);
    d.form->Save_and_exit_button_Click();
    ASSERT_EQ(d.form->last_write_failure, "");
    EXPECT_EQ(block_records(d.working_text()),
              "GLUE_BLOCK_DETAILS\r\n1,1,15,1,0,0\r\n2,1,1,1,0,0\r\nEND_OF_GLUE_BLOCK_DETAILS\r\n"
              "CHANGES_IN_ADV_CHARS\r\nEND_CHANGES_IN_ADV_CHARS\r\n");
}

}  // namespace
}  // namespace tavo::testing
