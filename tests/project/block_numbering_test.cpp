/*
 * Checks the mapping between editor block addresses (element kind, element number, ring, block)
 * and file block addresses (element, ring, block) for a given SupportLayout. In the rows below,
 * the left abutment and span 1 share file element 1, pier n and span n + 1 share element n + 1,
 * and the right abutment is the last element. Supports have ring 1 only, and in every ring a
 * span's blocks are numbered after the blocks of the support before it. File addresses that name
 * no block give no value, while editor addresses outside the layout raise invalid_argument.
 */
#include "project/block_numbering.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

using K = ElementKind;

// One case: a label, and the editor address with the file address it must map to in both
// directions.
struct Row {
    const char* name;
    EditorBlock editor;
    FileBlock file;
};

// Three spans: left abutment of 5 blocks, piers of 4 and 6 blocks, right abutment of 3.
const SupportLayout kThreeSpans{3, {5, 4, 6, 3}};
// One span, neither abutment modelled.
const SupportLayout kOneSpanBare{1, {0, 0}};

TEST(BlockNumbering, TableRowsBothWays)
{
    // Worked example: in kThreeSpans, span 1 ring 2 block 3 comes after the left abutment's 5
    // blocks, so its file block is 3 + 5 = 8 in element 1. Span 3 follows pier 2's 6 blocks, so
    // its block 10 becomes 16. With kOneSpanBare there is no abutment to skip, so block 3 stays 3.
    const std::vector<std::pair<SupportLayout, Row>> rows = {
        {kThreeSpans, {"left abutment", {K::left_abutment, 0, 1, 2}, {1, 1, 2}}},
        {kThreeSpans, {"span 1 after left abutment", {K::span, 1, 1, 1}, {1, 1, 6}}},
        {kThreeSpans, {"span 1 ring 2", {K::span, 1, 2, 3}, {1, 2, 8}}},
        {kOneSpanBare, {"span 1 no left abutment", {K::span, 1, 2, 3}, {1, 2, 3}}},
        {kThreeSpans, {"span 2 after pier 1", {K::span, 2, 1, 1}, {2, 1, 5}}},
        {kThreeSpans, {"span 3 ring 3", {K::span, 3, 3, 10}, {3, 3, 16}}},
        {kThreeSpans, {"pier 1", {K::pier, 1, 1, 4}, {2, 1, 4}}},
        {kThreeSpans, {"pier 2", {K::pier, 2, 1, 1}, {3, 1, 1}}},
        {kThreeSpans, {"right abutment", {K::right_abutment, 0, 1, 3}, {4, 1, 3}}},
    };
    // Both directions are checked with the same row, so the mapping must be its own inverse on
    // valid blocks.
    for (const auto& [layout, row] : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(file_block_from_editor(row.editor, layout), row.file);
        EXPECT_EQ(editor_block_from_file(row.file, layout), row.editor);
    }
}

TEST(BlockNumbering, FileRecordsWithoutABlockGiveNothing)
{
    const std::vector<FileBlock> stale = {
        {0, 1, 1},  // element 0
        {5, 1, 1},  // beyond the right abutment
        {4, 2, 1},  // right abutment has ring 1 only
        {4, 1, 4},  // right abutment has 3 blocks
        {2, 2, 3},  // ring 2 has no pier blocks below the span's own
        {1, 1, 0},  // block 0
        {1, 0, 1},  // ring 0
    };
    for (const auto& f : stale) {
        SCOPED_TRACE(::testing::Message() << f.element << "," << f.ring << "," << f.block);
        EXPECT_FALSE(editor_block_from_file(f, kThreeSpans).has_value());
    }
    // With two spans but only two block counts, the test expects no editor block, even for element
    // 1, ring 1, block 1.
    EXPECT_FALSE(editor_block_from_file({1, 1, 1}, SupportLayout{2, {0, 0}}).has_value());
    // Element 2 would be the right abutment of the bare layout, which has 0 blocks.
    EXPECT_FALSE(editor_block_from_file({2, 1, 1}, kOneSpanBare).has_value());
}

TEST(BlockNumbering, EditorBlocksOutsideTheLayoutAreRefused)
{
    // Each address breaks the layout once: span 4 or span 0 of three, pier 3 of two, pier ring 2,
    // pier 1 block 5 of 4, left abutment block 6 of 5, block 0, and right abutment block 4 of 3.
    const std::vector<EditorBlock> bad = {
        {K::span, 4, 1, 1}, {K::span, 0, 1, 1},           {K::pier, 3, 1, 1},
        {K::pier, 1, 2, 1}, {K::pier, 1, 1, 5},           {K::left_abutment, 0, 1, 6},
        {K::span, 1, 1, 0}, {K::right_abutment, 0, 1, 4},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(editor_element_label(b));
        try {
            file_block_from_editor(b, kThreeSpans);
            FAIL() << "no error";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::invalid_argument);
        }
    }
    // A three-span layout with only two block counts refuses even span 1, ring 1, block 1.
    EXPECT_THROW(file_block_from_editor({K::span, 1, 1, 1}, SupportLayout{3, {0, 0}}), TavoError);
}

TEST(BlockNumbering, ElementLabels)
{
    // The two abutments are labelled Abut 1 and Abut 2, and the element number stored for an
    // abutment plays no part in its label.
    EXPECT_EQ(editor_element_label({K::left_abutment, 0, 1, 1}), "Abut 1");
    EXPECT_EQ(editor_element_label({K::span, 2, 1, 1}), "Span 2");
    EXPECT_EQ(editor_element_label({K::pier, 1, 1, 1}), "Pier 1");
    EXPECT_EQ(editor_element_label({K::right_abutment, 0, 1, 1}), "Abut 2");
}

}  // namespace
}  // namespace tavo
