// The block grids: value texts, the layout of the example projects against the model's block
// tables, and the rows of a single ring.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "editor/block_grid_layout.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

// Each row traces one rounding rule. 0.0625 is a tie at the third decimal and keeps the even 2,
// giving 0.062, while 0.1875 rounds its odd 7 up to 0.188. Trailing zeros are dropped (2.5, 40),
// and -0.0001 rounds to a plain "0" with no sign. The separator argument replaces the point, so
// 0.0625 with "," gives 0,062.
TEST(BlockValueText, RoundsToThreeDecimalsHalfToEven)
{
    struct Row {
        double value;
        const char* separator;
        const char* text;
    } rows[] = {{0.0625, ".", "0.062"},  {0.1875, ".", "0.188"}, {2.5, ".", "2.5"},
                {0.0, ".", "0"},         {-0.0001, ".", "0"},    {1234.5678, ".", "1234.568"},
                {-12.25, ".", "-12.25"}, {0.0625, ",", "0,062"}, {40, ".", "40"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(block_value_text(row.value, row.separator), row.text);
    }
}

// The expected texts of one row, straight from the model's tables.
struct ExpectedRow {
    std::string w, pv, ph;
};

// The weight text always comes from the block weights. The pressure texts come only from joints up
// to the span's joint offset, or from the last ring; every other row expects "- ".
ExpectedRow expected(const AnalysisSession& s, int k, int r, int j)
{
    const BlockModel& m = s.block_model;
    const BlockLoadTables& l = s.block_load_tables;
    ExpectedRow e;
    e.w = block_value_text(l.block_weights(k, r, j), ".");
    if (j <= m.span_joint_offset(k) || r == m.span_ring_count(k)) {
        // At the joint equal to the offset, the loads are read from the last ring, whatever r is.
        const int rr = j == m.span_joint_offset(k) ? m.span_ring_count(k) : r;
        const double va = l.vertical_pressure_areas(k, j);
        const double ha = l.horizontal_pressure_areas(k, j);
        // A pressure is the fill load or force divided by its area, and the horizontal one is
        // negated. A zero area gives "0" instead of a division.
        e.pv = va != 0 ? block_value_text(l.vertical_fill_loads(k, rr, j) / va, ".") : "0";
        e.ph = ha != 0 ? block_value_text(-l.horizontal_fill_forces(k, rr, j) / ha, ".") : "0";
    } else {
        e.pv = e.ph = "- ";
    }
    return e;
}

TEST(BlockGrids, TwoSpanRowsFollowTheModel)
{
    // This makes the grid's texts use the same point separator as the expected texts built with
    // ".".
    ScopedDecimalSeparator point(".");
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"));
    ASSERT_TRUE(d.filled);
    const AnalysisSession& s = *d.model;
    const FlexGrid& chars = *d.form->Block_char_grid;
    const FlexGrid& cons = *d.form->Block_con_grid;
    // Abut 1 (10), span 1 (41), pier 1 (12), span 2 (41 + 37), abut 2 (8), and the heading.
    ASSERT_EQ(chars.Rows(), 1 + 10 + 41 + 12 + 41 + 37 + 8);
    ASSERT_EQ(cons.Rows(), chars.Rows());

    // Row 0 is the heading. Each check call moves one row down, so the loops below must run in the
    // grid's own order.
    int row = 1;
    auto check = [&](const std::string& label, const std::string& ring, int block, int k, int r, int j,
                     bool surplus) {
        SCOPED_TRACE(label + " ring " + ring + " block " + std::to_string(block));
        EXPECT_EQ(chars.TextMatrix(row, 0), label);
        EXPECT_EQ(chars.TextMatrix(row, 1), ring);
        EXPECT_EQ(chars.TextMatrix(row, 2), std::to_string(block));
        EXPECT_EQ(cons.TextMatrix(row, 0), label);
        if (surplus) {
            EXPECT_EQ(chars.TextMatrix(row, 3) + chars.TextMatrix(row, 4) + chars.TextMatrix(row, 5),
                      "- - - ");
        } else if (!(label == "Abut 1" && block == 3) && !(label == "Span 1" && block == 15)) {
            const ExpectedRow e = expected(s, k, r, j);
            EXPECT_EQ(chars.TextMatrix(row, 3), e.w);
            EXPECT_EQ(chars.TextMatrix(row, 4), e.pv);
            EXPECT_EQ(chars.TextMatrix(row, 5), e.ph);
        }
        ++row;
    };
    for (int b = 1; b <= 10; ++b) check("Abut 1", "- ", b, 1, 1, b, false);
    // Span joints follow the support's joints. For k = 1 block b is joint b + 10, after the 10
    // abutment blocks.
    for (int b = 1; b <= 41; ++b) check("Span 1", "1", b, 1, 1, b + 10, b == 41);
    for (int b = 1; b <= 12; ++b) check("Pier 1", "- ", b, 2, 1, b, false);
    for (int b = 1; b <= 41; ++b) check("Span 2", "1", b, 2, 1, b + 12, b == 41);
    // Ring 2 of span 2 has 37 blocks on the same joints b + 12. Its last block is the surplus row.
    for (int b = 1; b <= 37; ++b) check("Span 2", "2", b, 2, 2, b + 12, b == 37);
    for (int b = 1; b <= 8; ++b) check("Abut 2", "- ", b, 3, 1, b, false);

    // Overridden values from the file, in light red.
    EXPECT_EQ(chars.TextMatrix(3, 4), "12");
    EXPECT_EQ(chars.CellForeColor(3, 4), QColor(255, 0, 0));
    EXPECT_EQ(chars.CellForeColor(3, 3), QColor(0, 0, 0));
    // Column R: "- " on ring 1, support rows left alone, "N" or "Y" on ring 2 but its last row.
    EXPECT_EQ(cons.TextMatrix(1 + 10 + 41 + 12 + 1, 6), "- ");
    const int ring2 = 1 + 10 + 41 + 12 + 41;
    // ring2 is the row of block 1 on ring 2, so ring2 + b - 1 is the row of block b: block 3 is Y,
    // block 5 is N, and block 37, the last, is "- ".
    EXPECT_EQ(cons.TextMatrix(ring2 + 3 - 1, 6), "Y");
    EXPECT_EQ(cons.TextMatrix(ring2 + 5 - 1, 6), "N");
    EXPECT_EQ(cons.TextMatrix(ring2 + 37 - 1, 6), "- ");
    EXPECT_EQ(chars.TextMatrix(0, 0), "Span");
    EXPECT_EQ(cons.TextMatrix(0, 6), "R");
}

TEST(BlockGrids, OneRingOfUBlocksWithoutEndBlocks)
{
    OpenedDialog d(template_text());
    ASSERT_TRUE(d.filled);
    const FlexGrid& chars = *d.form->Block_char_grid;
    const FlexGrid& cons = *d.form->Block_con_grid;
    // There is a heading and 41 block rows. Row 41 shows "- " values but still has "NNN"
    // constraint marks.
    ASSERT_EQ(chars.Rows(), 40 + 2);
    EXPECT_EQ(chars.TextMatrix(41, 3) + chars.TextMatrix(41, 4) + chars.TextMatrix(41, 5), "- - - ");
    EXPECT_EQ(cons.TextMatrix(41, 3) + cons.TextMatrix(41, 4) + cons.TextMatrix(41, 5), "NNN");
    EXPECT_EQ(cons.TextMatrix(41, 6), "- ");
    EXPECT_EQ(cons.TextMatrix(1, 6), "- ");
    // Without end blocks there are no abutment pages, so only Global and Span 1 appear.
    EXPECT_EQ(d.form->Geometry_tab->Tabs(), 2);
    EXPECT_EQ(d.form->Geometry_tab->TabCaption(1), "Span 1");
    EXPECT_EQ(d.form->Backfill_Grid->TextMatrix(1, 0), "LHS");
    EXPECT_EQ(d.form->Backfill_Grid->TextMatrix(2, 0), "RHS");
}

// A row whose three values are all flagged as overridden keeps the typed texts through a rebuild.
// Its constraint cell is still rebuilt, from "Y" back to "N".
TEST(BlockGrids, RowsWithEveryValueOverriddenKeepTheirTexts)
{
    OpenedDialog d(file_text(kExampleFolder / "single_span.tvx"));
    ASSERT_TRUE(d.filled);
    FlexGrid& chars = *d.form->Block_char_grid;
    for (int c = 3; c <= 5; ++c) {
        chars.setTextMatrix(2, c, "7");
        d.tables.block_override_flags.set(2, c, 1);
    }
    d.form->Block_con_grid->setTextMatrix(2, 3, "Y");
    d.form->build_block_grids();
    EXPECT_EQ(chars.TextMatrix(2, 3) + chars.TextMatrix(2, 4) + chars.TextMatrix(2, 5), "777");
    EXPECT_EQ(d.form->Block_con_grid->TextMatrix(2, 3), "N");
}

TEST(SpanPages, TwoSpansWithBothEndBlocks)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"));
    ASSERT_TRUE(d.filled);
    std::string pages;
    for (int i = 0; i < d.form->Geometry_tab->Tabs(); ++i) pages += d.form->Geometry_tab->TabCaption(i) + ";";
    // After Global there is one page per abutment, span and pier, in bridge order. The backfill
    // rows name the pier before RHS.
    EXPECT_EQ(pages, "Global;Abut 1;Span 1;Pier 1;Span 2;Abut 2;");
    EXPECT_EQ(d.form->Backfill_Grid->TextMatrix(2, 0), "Pier 1");
    EXPECT_EQ(d.form->Backfill_Grid->TextMatrix(3, 0), "RHS");
}

}  // namespace
}  // namespace tavo::testing
