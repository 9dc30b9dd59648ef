// The model transfer to the engine library: the call log of small hand-made models worked out
// by hand, the fixtures built by the real reader and builder, the numbers kept for the drawing,
// the wait for a running solve, the refusals, and one transfer solved by the real library.
#include "solvers/engine_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/reset.h"
#include "platform/vb_math.h"
#include "solvers/engine_driver.h"
#include "support/built_project.h"
#include "support/fakes.h"
#include "support/recording_engine.h"

namespace tavo {
namespace {

using ::tavo::testing::EngineCall;
using ::tavo::testing::FakeEngineExitHost;
using ::tavo::testing::FakeMessageHost;
using ::tavo::testing::FakeProgressWindowHost;
using ::tavo::testing::RecordingEngine;

class CountingEventPump final : public EventPump {
public:
    int calls = 0;
    void do_events() override { ++calls; }
};

struct Fixture {
    std::unique_ptr<AnalysisSession> session = std::make_unique<AnalysisSession>();
    FakeMessageHost messages;
    FakeEngineExitHost exit_host;
    FakeProgressWindowHost progress;
    CountingEventPump events;
    RecordingEngine engine;
    HostServices hosts;

    Fixture()
    {
        hosts.messages = &messages;
        hosts.events = &events;
    }
    bool transfer() { return send_model_to_engine(*session, hosts, engine, exit_host, &progress); }
    EngineTransferState& state() { return session->engine_transfer_state; }
};

// ---- Hand-made block models ----------------------------------------------------------------

// Corners 1..4 of one block, mm: 1 and 4 on the ring's lower side, 1 and 2 on its start face.
struct Corners {
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

// A rectangle from x0 to x1 between levels y0 (lower side) and y1, mm.
Corners box(double x0, double x1, double y0, double y1)
{
    return {x0, y0, x0, y1, x1, y1, x1, y0};
}

// A session holding a block model as the builder leaves it, sized for small hand-made models:
// one load case, friction 0.6 between voussoirs and 0.5 between rings, 2 m wide, nothing loaded.
// Entries are set with entry(); the right abutment is the last entry when rhs is set.
class HandModel {
public:
    HandModel(AnalysisSession& s, int span_count, bool lhs, bool rhs) : s_(s)
    {
        reset_analysis_state(s);
        BridgeData& b = s.bridge_data;
        b.span_count = static_cast<std::int16_t>(span_count);
        b.lhs_abutment_present = lhs ? 1.0 : 0.0;
        b.rhs_abutment_present = rhs ? 1.0 : 0.0;
        b.bridge_width = 2000.0;
        const Bounds spans{0, 9}, rings{0, 8}, blocks{0, 170};
        s.block_model.span_joint_offset.redim({spans});
        s.block_model.ring_bond_flags.redim({spans, {0, bounds::kRing}, {0, bounds::kBlock}});
        BlockLoadTables& loads = s.block_load_tables;
        for (Table3<double>* t :
             {&loads.block_weights, &loads.vertical_fill_loads, &loads.horizontal_fill_forces}) {
            t->redim({spans, rings, blocks});
        }
        loads.fill_element_table.redim({spans, rings, blocks, {0, 8}});
        RingInterfaceMatch& match = s.ring_interface_match;
        match.ring_match_first_index.redim({spans, rings, blocks});
        match.ring_match_second_index.redim({spans, rings, blocks});
        cases(1, 4);
        s.material_properties.radial_friction = 0.6;
        s.material_properties.tangential_friction = 0.5;
    }

    // `count` load cases with room for `loads` point loads each.
    HandModel& cases(int count, int loads)
    {
        s_.analysis_load_cases.load_case_count = static_cast<std::int16_t>(count);
        PointLoadList& p = s_.point_load_list;
        p.point_load_count.redim({{0, count}});
        for (Table2<double>* t :
             {&p.point_load_span, &p.point_load_joint, &p.point_load_magnitude,
              &p.point_load_offset_length, &p.point_load_offset_angle, &p.point_load_width}) {
            t->redim({{0, count}, {0, loads}});
        }
        return *this;
    }

    // Entry k: its support blocks and each ring's own blocks (a right abutment has no ring
    // blocks and is left with a ring count of 0 for the transfer to set).
    HandModel& entry(int k, int support_blocks, std::vector<int> ring_blocks)
    {
        BlockModel& m = s_.block_model;
        m.span_joint_offset(k) = static_cast<std::int16_t>(support_blocks);
        m.span_ring_count(k) = static_cast<std::int16_t>(ring_blocks.size());
        for (std::size_t r = 0; r < ring_blocks.size(); ++r) {
            m.ring_block_count(k, r + 1) = static_cast<std::int16_t>(ring_blocks[r]);
        }
        return *this;
    }

    HandModel& block(int k, int i, int j, Corners c, double weight = 0.0)
    {
        BlockModel& m = s_.block_model;
        const double xs[] = {c.x1, c.x2, c.x3, c.x4};
        const double ys[] = {c.y1, c.y2, c.y3, c.y4};
        for (int n = 1; n <= 4; ++n) {
            m.block_corner_x(k, i, j, n) = xs[n - 1];
            m.block_corner_y(k, i, j, n) = ys[n - 1];
        }
        s_.block_load_tables.block_weights(k, i, j) = weight;
        return *this;
    }

private:
    AnalysisSession& s_;
};

// Adds a live point load to case c on block `joint` of span entry `span`.
void add_point_load(AnalysisSession& s, int c, int span, int joint, double magnitude, double length,
                    double angle, double width)
{
    PointLoadList& p = s.point_load_list;
    const int m = static_cast<int>(p.point_load_count(c)) + 1;
    p.point_load_count(c) = m;
    p.point_load_span(c, m) = span;
    p.point_load_joint(c, m) = joint;
    p.point_load_magnitude(c, m) = magnitude;
    p.point_load_offset_length(c, m) = length;
    p.point_load_offset_angle(c, m) = angle;
    p.point_load_width(c, m) = width;
}

// One span without abutments: ring 1 of two blocks 2 m long and 1 m deep, ring 2 of one block
// 4 m long above them; weights 5, 6 and 7 kN. Ring 2's block rests on ring 1's first block and
// is bonded to it; glue codes 14 on ring 1's joint 2 and 5 on the joint after ring 2's block.
void single_span_two_rings(AnalysisSession& s)
{
    HandModel(s, 1, false, false)
        .entry(1, 0, {2, 1})
        .block(1, 1, 1, box(0, 2000, 0, 1000), 5.0)
        .block(1, 1, 2, box(2000, 4000, 0, 1000), 6.0)
        .block(1, 2, 1, box(0, 4000, 1000, 2000), 7.0);
    RingInterfaceMatch& match = s.ring_interface_match;
    match.ring_match_first_index(1, 2, 1) = 1;   // ring 2's joint 1 inner point: ring-1 block 1
    match.ring_match_first_index(1, 2, 2) = 2;   // its joint 2 inner point: ring-1 block 2
    match.ring_match_second_index(1, 2, 1) = 1;  // ring 1's joints 1 and 2 outer points: block 1
    match.ring_match_second_index(1, 2, 2) = 1;
    s.block_model.ring_bond_flags(1, 2, 1) = 1.0;
    s.block_model.glued_joint_flags(1, 1, 2) = 14.0;
    s.block_model.glued_joint_flags(1, 2, 2) = 5.0;
}

// Two spans between abutments: the left abutment of two support blocks, span 1 of one ring of
// two blocks, a pier of one block, span 2 of two rings (two blocks, then one), and the right
// abutment of one block. Rings spring at level 1 m and are 0.3 m deep.
void two_spans_with_supports(AnalysisSession& s, int cases = 1)
{
    HandModel(s, 2, true, true)
        .cases(cases, 6)
        .entry(1, 2, {2})
        .entry(2, 1, {2, 1})
        .entry(3, 1, {})
        // Left abutment; its top block reaches the ring's springing corners (1, 1) and (1, 1.3).
        .block(1, 1, 1, {1000, 0, 0, 0, 0, 500, 1000, 500})
        .block(1, 1, 2, {1000, 500, 0, 500, 1000, 1300, 1000, 1000})
        .block(1, 1, 3, box(1000, 2000, 1000, 1300))
        .block(1, 1, 4, box(2000, 3000, 1000, 1300))
        // Pier, then span 2.
        .block(2, 1, 1, {3500, 0, 3000, 0, 3500, 1300, 3500, 1000})
        .block(2, 1, 2, box(3500, 4500, 1000, 1300))
        .block(2, 1, 3, box(4500, 5500, 1000, 1300))
        .block(2, 2, 2, box(3500, 5500, 1300, 1600))
        // Right abutment, its top at 1.5 m until the transfer levels it with its corner 3.
        .block(3, 1, 1, {6000, 0, 5500, 0, 5500, 1600, 6000, 1500});
    RingInterfaceMatch& match = s.ring_interface_match;
    match.ring_match_second_index(2, 2, 2) = 2;
    match.ring_match_second_index(2, 2, 3) = 2;
    match.ring_match_first_index(2, 2, 2) = 2;
}

// ---- Reading the call log ------------------------------------------------------------------

// The texts of the calls made for block `number`: from its TAVO_add_block up to the next
// block or contact (its loads and bar element).
std::vector<std::string> block_calls(const RecordingEngine& e, int number)
{
    std::vector<std::string> out;
    bool in = false;
    for (const EngineCall& c : e.calls) {
        if (in && (c.name == "TAVO_add_block" || c.name == "TAVO_add_contact_by_block_no")) break;
        if (in) out.push_back(c.text());
        if (c.name == "TAVO_add_block" && c.args.back() == number) in = true;
    }
    return out;
}

std::vector<std::string> calls_named(const RecordingEngine& e, const std::string& name)
{
    std::vector<std::string> out;
    for (const EngineCall& c : e.calls)
        if (c.name == name) out.push_back(c.text());
    return out;
}

// The log agrees with the numbers kept for the drawing: blocks numbered in order with their
// free flags, each case's loads with their kinds (dead loads 0 to 2, live 3; horizontal fill
// at 0 degrees), the contact and bar-element counts, the contacts between rings after the
// last block, and the constraints last.
void expect_log_matches_state(const RecordingEngine& e, const EngineTransferState& st, int cases)
{
    int blocks = 0, contacts = 0, contacts_after_blocks = 0, bars = 0;
    std::vector<int> loads(cases + 1, 0);
    bool constraints_started = false;
    for (const EngineCall& c : e.calls) {
        if (c.name == "TAVO_close_bridge" || c.name == "TAVO_open_bridge") continue;
        if (constraints_started) {
            ASSERT_EQ(c.name, "TAVO_add_constraint_by_block_no") << "constraints come last";
        }
        if (c.name == "TAVO_add_block") {
            ++blocks;
            contacts_after_blocks = 0;
            ASSERT_EQ(c.args[14], blocks) << "blocks are numbered in the order sent";
            EXPECT_EQ(st.engine_block_free_flags(blocks), c.args[13] == 2.0 ? 0 : -1);
        } else if (c.name == "TAVO_add_load") {
            const int lc = static_cast<int>(c.args[0]);
            ASSERT_TRUE(lc >= 1 && lc <= cases);
            const int kind = st.engine_load_kinds(lc, ++loads[lc]);
            EXPECT_EQ(c.args[5], kind == 3 ? 2.0 : 1.0) << c.text();
            EXPECT_EQ(c.args[3], kind == 1 ? 0.0 : 90.0) << c.text();
            if (kind == 3) EXPECT_EQ(st.engine_live_load_magnitudes(lc, loads[lc]), c.args[4]);
        } else if (c.name == "TAVO_add_contact_by_block_no") {
            ++contacts;
            ++contacts_after_blocks;
        } else if (c.name == "TAVO_add_bar_element" ||
                   c.name == "TAVO_add_bar_element_by_block_nos") {
            ++bars;
        } else if (c.name == "TAVO_add_constraint_by_block_no") {
            constraints_started = true;
        }
    }
    EXPECT_EQ(blocks, st.engine_block_count);
    EXPECT_EQ(contacts, st.engine_contact_count);
    EXPECT_EQ(bars, st.engine_bar_element_count);
    for (int c = 1; c <= cases; ++c) EXPECT_EQ(loads[c], st.engine_load_counts(c)) << c;
    EXPECT_LE(st.engine_contact_count - st.engine_ring_contact_count, contacts_after_blocks);
}

// ---- Hand-made models ----------------------------------------------------------------------

TEST(EngineTransfer, SingleSpanTwoRingsCallLog)
{
    Fixture f;
    single_span_two_rings(*f.session);
    ASSERT_TRUE(f.transfer());

    // Worked out by hand (m): end blocks are the first and last faces pushed out by twice the
    // block's length; ring 2's block touches ring 1's start end block; the ring contacts run
    // from P1 of ring 2's block to the end of ring-1 block 1, and from each ring-1 block up to
    // ring 2. Ring 2's block is bonded: it is held (15) to both ring-1 blocks it rests on.
    const std::vector<std::string> expected = {
        "TAVO_close_bridge()",
        "TAVO_open_bridge(1, 10, 2, 0, 1, 0.6, 2, 2, 0.6, 0.5, 2)",
        "TAVO_add_block(-4, 0, 1, 0, 0, 1, 0, 1, 2, -4, 1, 2, 1, 2, 1)",
        "TAVO_add_block(0, 0, 1, 2, 0, 1, 2, 1, 2, 0, 1, 2, 1, 1, 2)",
        "TAVO_add_load(1, 0, 0, 90, 5, 1)",
        "TAVO_add_contact_by_block_no(2, 1, 0, 1, 0, 0, 0.6)",
        "TAVO_add_block(2, 0, 1, 4, 0, 1, 4, 1, 2, 2, 1, 2, 1, 1, 3)",
        "TAVO_add_load(1, 0, 0, 90, 6, 1)",
        "TAVO_add_block(4, 0, 1, 8, 0, 1, 8, 1, 2, 4, 1, 2, 1, 2, 4)",
        "TAVO_add_contact_by_block_no(3, 2, 2, 1, 2, 0, 0.6)",
        "TAVO_add_contact_by_block_no(4, 3, 4, 1, 4, 0, 0.6)",
        "TAVO_add_block(0, 1, 2, 4, 1, 2, 4, 2, 3, 0, 2, 3, 2, 1, 5)",
        "TAVO_add_load(1, 0, 0, 90, 7, 1)",
        "TAVO_add_block(4, 1, 2, 12, 1, 2, 12, 2, 3, 4, 2, 3, 2, 2, 6)",
        "TAVO_add_contact_by_block_no(5, 1, 0, 2, 0, 1, 0.6)",
        "TAVO_add_contact_by_block_no(6, 5, 4, 2, 4, 1, 0.6)",
        "TAVO_add_contact_by_block_no(2, 5, 2, 1, 0, 1, 0.5)",
        "TAVO_add_contact_by_block_no(3, 5, 4, 1, 2, 1, 0.5)",
        "TAVO_add_contact_by_block_no(5, 2, 0, 1, 2, 1, 0.5)",
        "TAVO_add_constraint_by_block_no(3, 2, 14)",
        "TAVO_add_constraint_by_block_no(5, 2, 15)",
        "TAVO_add_constraint_by_block_no(5, 3, 15)",
        "TAVO_add_constraint_by_block_no(6, 5, 5)",
    };
    EXPECT_EQ(f.engine.texts(), expected);

    const EngineTransferState& st = f.state();
    EXPECT_EQ(st.engine_block_count, 6);
    EXPECT_EQ(st.engine_contact_count, 8);
    EXPECT_EQ(st.engine_ring_contact_count, 5);
    EXPECT_EQ(st.engine_bar_element_count, 0);
    EXPECT_EQ(st.engine_load_counts(1), 3);
    const std::int16_t free_flags[] = {0, -1, -1, 0, -1, 0};
    for (int b = 1; b <= 6; ++b) EXPECT_EQ(st.engine_block_free_flags(b), free_flags[b - 1]) << b;
    // Block numbers with the end blocks at index 0 and last + 1; the contact on each start
    // face and on each ring's end face.
    EXPECT_EQ(st.engine_block_numbers(1, 1, 0), 1);
    EXPECT_EQ(st.engine_block_numbers(1, 1, 1), 2);
    EXPECT_EQ(st.engine_block_numbers(1, 1, 2), 3);
    EXPECT_EQ(st.engine_block_numbers(1, 1, 3), 4);
    EXPECT_EQ(st.engine_block_numbers(1, 2, 1), 5);
    EXPECT_EQ(st.engine_block_numbers(1, 2, 2), 6);
    EXPECT_EQ(st.engine_contact_numbers(1, 1, 1), 1);
    EXPECT_EQ(st.engine_contact_numbers(1, 1, 2), 2);
    EXPECT_EQ(st.engine_contact_numbers(1, 1, 3), 3);
    EXPECT_EQ(st.engine_contact_numbers(1, 2, 1), 4);
    EXPECT_EQ(st.engine_contact_numbers(1, 2, 2), 5);
    // No support follows the span: only the springing contacts are marked.
    const std::int16_t markers[] = {-999, 0, 0, -999, 0, 0, 0, 0};
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(st.engine_contact_markers(c), markers[c - 1]) << c;
    expect_log_matches_state(f.engine, st, 1);
}

TEST(EngineTransfer, SupportsPiersAndRightAbutment)
{
    Fixture f;
    two_spans_with_supports(*f.session);
    ASSERT_TRUE(f.transfer());
    const EngineTransferState& st = f.state();

    const std::vector<std::string> blocks = calls_named(f.engine, "TAVO_add_block");
    ASSERT_EQ(blocks.size(), 12u);
    // Start end blocks only (a right abutment follows): before the left abutment, the pier and
    // the right abutment.
    EXPECT_EQ(blocks[0], "TAVO_add_block(1, -1, 1, 1, 0, 1, 0, 0, 2, 0, -1, 2, 1, 2, 1)");
    EXPECT_EQ(blocks[5], "TAVO_add_block(3.5, -2, 1, 3.5, 0, 1, 3, 0, 2, 2, -2.6, 2, 1, 2, 6)");
    EXPECT_EQ(blocks[10], "TAVO_add_block(6, -3, 1, 6, 0, 1, 5.5, 0, 2, 5.5, -3.2, 2, 1, 2, 11)");
    // The left abutment's top block up to its ring's extrados springing level; the pier's from
    // the top ring's first corner 2 to the previous span's last extrados corner; the right
    // abutment's top levelled with its corner 3.
    EXPECT_EQ(blocks[2], "TAVO_add_block(1, 0.5, 1, 1, 1.3, 1, 0, 1.3, 2, 0, 0.5, 2, 1, 1, 3)");
    EXPECT_EQ(blocks[6], "TAVO_add_block(3.5, 0, 1, 3.5, 1.6, 1, 3, 1.3, 2, 3, 0, 2, 1, 1, 7)");
    EXPECT_EQ(blocks[11], "TAVO_add_block(6, 0, 1, 6, 1.6, 1, 5.5, 1.6, 2, 5.5, 0, 2, 1, 1, 12)");
    // Ring 2 of span 2: interfaces 2 and 3.
    EXPECT_EQ(blocks[9],
              "TAVO_add_block(3.5, 1.3, 2, 5.5, 1.3, 2, 5.5, 1.6, 3, 3.5, 1.6, 3, 2, 1, 10)");

    const std::vector<std::string> expected_contacts = {
        "TAVO_add_contact_by_block_no(2, 1, 0, 0, 1, 0, 0.6)",  // abutment base
        "TAVO_add_contact_by_block_no(3, 2, 0, 0.5, 1, 0.5, 0.6)",
        "TAVO_add_contact_by_block_no(4, 3, 1, 1.3, 1, 1, 0.6)",  // left springing
        "TAVO_add_contact_by_block_no(5, 4, 2, 1.3, 2, 1, 0.6)",
        "TAVO_add_contact_by_block_no(7, 6, 3, 0, 3.5, 0, 0.6)",  // pier base
        "TAVO_add_contact_by_block_no(7, 5, 3, 1.3, 3, 1, 0.6)",  // pier to span 1
        "TAVO_add_contact_by_block_no(8, 7, 3.5, 1.3, 3.5, 1, 0.6)",
        "TAVO_add_contact_by_block_no(9, 8, 4.5, 1.3, 4.5, 1, 0.6)",
        "TAVO_add_contact_by_block_no(10, 7, 3.5, 1.6, 3.5, 1.3, 0.6)",
        "TAVO_add_contact_by_block_no(12, 11, 5.5, 0, 6, 0, 0.6)",        // right abutment base
        "TAVO_add_contact_by_block_no(12, 9, 5.5, 1.3, 5.5, 1, 0.6)",     // to span 2 ring 1
        "TAVO_add_contact_by_block_no(12, 10, 5.5, 1.6, 5.5, 1.3, 0.6)",  // and ring 2
        "TAVO_add_contact_by_block_no(8, 10, 4.5, 1.3, 3.5, 1.3, 0.5)",   // between the rings
        "TAVO_add_contact_by_block_no(9, 10, 5.5, 1.3, 4.5, 1.3, 0.5)",
        "TAVO_add_contact_by_block_no(10, 8, 3.5, 1.3, 4.5, 1.3, 0.5)",
    };
    EXPECT_EQ(calls_named(f.engine, "TAVO_add_contact_by_block_no"), expected_contacts);
    EXPECT_EQ(st.engine_ring_contact_count, 12);
    // Springing contacts, the last start faces of rings that a support follows (ring 2's only
    // block is its springing block), and the support tops against ring r of the previous span.
    const std::int16_t markers[] = {-999, 0,    -999, 1,  -999, -1, -999, 1,
                                    -999, -999, -1,   -2, 0,    0,  0};
    for (int c = 1; c <= 15; ++c) EXPECT_EQ(st.engine_contact_markers(c), markers[c - 1]) << c;
    // The contacts on the ring ends, stored one index past each ring's last block.
    EXPECT_EQ(st.engine_contact_numbers(1, 1, 5), 6);
    EXPECT_EQ(st.engine_contact_numbers(2, 1, 4), 11);
    EXPECT_EQ(st.engine_contact_numbers(2, 2, 3), 12);
    // Support tops are numbered under ring 1 and under the top ring.
    EXPECT_EQ(st.engine_block_numbers(1, 1, 2), 3);
    EXPECT_EQ(st.engine_block_numbers(2, 1, 1), 7);
    EXPECT_EQ(st.engine_block_numbers(2, 2, 1), 7);
    EXPECT_EQ(st.engine_block_numbers(3, 1, 1), 12);
    // The transfer makes the right abutment one ring.
    EXPECT_EQ(f.session->block_model.span_ring_count(3), 1);
    EXPECT_TRUE(calls_named(f.engine, "TAVO_add_constraint_by_block_no").empty());
    expect_log_matches_state(f.engine, st, 1);
}

// The matched face below a ring-2 block is empty when its start meets the end of the matched
// ring-1 block; the next block is taken. A bond on the block before once made it a face on the
// first hundredth of the block's own face against the block it only touches at a corner.
TEST(EngineTransfer, ContactWithTheRingBelow)
{
    struct Row {
        const char* name;
        double bond_flag;  // ring_bond_flags(1, 2, 1): the block before is bonded
        const char* contact;
    };
    const Row rows[] = {
        {"next block", 0.0, "TAVO_add_contact_by_block_no(6, 3, 2, 1, 4, 1, 0.5)"},
        {"block before bonded", 1.0, "TAVO_add_contact_by_block_no(6, 3, 2, 1, 4, 1, 0.5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        HandModel(*f.session, 1, false, false)
            .entry(1, 0, {2, 2})
            .block(1, 1, 1, box(0, 2000, 0, 1000))
            .block(1, 1, 2, box(2000, 4000, 0, 1000))
            .block(1, 2, 1, box(0, 2000, 1000, 2000))
            .block(1, 2, 2, box(2000, 4000, 1000, 2000));
        RingInterfaceMatch& match = f.session->ring_interface_match;
        match.ring_match_first_index(1, 2, 1) = 1;
        match.ring_match_first_index(1, 2, 2) = 1;  // joint 2 rests where block 1 ends
        match.ring_match_second_index(1, 2, 1) = 1;
        match.ring_match_second_index(1, 2, 2) = 2;
        f.session->block_model.ring_bond_flags(1, 2, 1) = row.bond_flag;
        ASSERT_TRUE(f.transfer());
        // Blocks: 1 start end, 2 and 3 ring 1, 4 finish end, 5 and 6 ring 2, 7 finish end.
        // The last contact sent is ring-2 block 2's (number 6) with the ring below.
        EXPECT_EQ(calls_named(f.engine, "TAVO_add_contact_by_block_no").back(), row.contact);
    }
}

// Ring 2's middle joint lies 20 um before ring 1's, its direction within the matching's
// tolerance: the joints meet at one point, ring 1's joint end, and each block rests on the one
// of the other ring it shares a face with. The transfer once sent the 20 um slivers between
// blocks that only touch at the joint and left out the faces.
TEST(EngineTransfer, JointsOfTwoRingsThatMeetAreOnePoint)
{
    Fixture f;
    HandModel(*f.session, 1, false, false)
        .entry(1, 0, {2, 2})
        .block(1, 1, 1, box(0, 2000, 0, 1000))
        .block(1, 1, 2, box(2000, 4000, 0, 1000))
        .block(1, 2, 1, box(0, 1999.98, 1000, 2000))
        .block(1, 2, 2, box(1999.98, 4000, 1000, 2000));
    Table3<double>& angle = f.session->joint_geometry.joint_angle;
    angle.redim({{0, 9}, {0, 8}, {0, 170}});
    const double directions[2][3] = {{0.1, 0.0, -0.1}, {0.1, 0.000004, -0.1}};
    for (int r = 1; r <= 2; ++r) {
        for (int j = 1; j <= 3; ++j) angle(1, r, j) = directions[r - 1][j - 1];
    }
    RingInterfaceMatch& match = f.session->ring_interface_match;
    for (int j = 1; j <= 2; ++j) {  // joint 2 matched to the block ending there
        match.ring_match_first_index(1, 2, j) = 1;
        match.ring_match_second_index(1, 2, j) = 1;
    }
    ASSERT_TRUE(f.transfer());
    // Blocks: 1 start end, 2 and 3 ring 1, 4 finish end, 5 and 6 ring 2, 7 finish end. Ring 1's
    // contacts with the ring above come first, then ring 2's with the ring below.
    const std::vector<std::string> contacts = calls_named(f.engine, "TAVO_add_contact_by_block_no");
    ASSERT_GE(contacts.size(), 4u);
    const std::vector<std::string> interface(contacts.end() - 4, contacts.end());
    const std::vector<std::string> expected = {
        "TAVO_add_contact_by_block_no(2, 5, 2, 1, 0, 1, 0.5)",
        "TAVO_add_contact_by_block_no(3, 6, 4, 1, 2, 1, 0.5)",
        "TAVO_add_contact_by_block_no(5, 2, 0, 1, 2, 1, 0.5)",
        "TAVO_add_contact_by_block_no(6, 3, 2, 1, 4, 1, 0.5)",
    };
    EXPECT_EQ(interface, expected);
}

TEST(EngineTransfer, FillLoadsAndBarElements)
{
    // Blocks of the two-span model (numbers 2 .. 12); offsets from the centroids in m.
    struct Row {
        const char* name;
        int k, i, j, number;
        double v, h;          // kN
        double type, length;  // fill element type and length (mm)
        int partner_k, partner_i, partner_j;
        std::vector<std::string> calls;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"vertical fill on the top face", 1, 1, 3, 4, 4, 0, 0, 0, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 4, 1)"}},
        {"horizontal fill without fill elements", 1, 1, 3, 4, 4, -5, 0, 0, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 4, 1)",
          "TAVO_add_load(1, 0, 0.15, 0, -5, 1)"}},
        {"span 1 pushed back to its support", 1, 1, 3, 4, 0, -5, 1, 800, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 0, 1)",
          "TAVO_add_bar_element_by_block_nos(1.5, 1.3, 4, 2.3, 1.3, 3, 5, 0)"}},
        {"span 1 pushed on to span 2's ring", 1, 1, 3, 4, 2, 6, -1, 800, 2, 2, 2,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 2, 1)",
          "TAVO_add_bar_element_by_block_nos(1.5, 1.3, 4, 0.7, 1.3, 10, 0, 3)"}},
        {"last span pushed on to the right abutment's top", 2, 2, 2, 10, 0, 8, 1, 500, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 0, 1)",
          "TAVO_add_bar_element_by_block_nos(4.5, 1.6, 10, 5, 1.6, 12, 0, 8)"}},
        {"span 2 pushed back to span 1's ring", 2, 2, 2, 10, 1, -8, 1, 500, 1, 1, 3,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 1, 1)",
          "TAVO_add_bar_element_by_block_nos(4.5, 1.6, 10, 5, 1.6, 4, 4, 0)"}},
        {"anchored in the ground", 2, 2, 2, 10, 1, -8, 2.5, 0, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.15, 90, 1, 1)",
          "TAVO_add_bar_element(4.5, 1.6, 1, 7, 1.6, 0, 8, 0)"}},
        // Supports take loads even with fill elements: the horizontal one on the face P1-P4
        // below the top block, on the top face of the top block.
        {"lower support block", 1, 1, 1, 2, 3, 7, 1, 0, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, -0.5, 0, 90, 3, 1)",
          "TAVO_add_load(1, 0.5, 0, 0, 7, 1)"}},
        {"top support block", 1, 1, 2, 3, 3, -7, 1, 0, 0, 0, 0,
         {"TAVO_add_load(1, 0, 0, 90, 0, 1)", "TAVO_add_load(1, 0, 0.4, 90, 3, 1)",
          "TAVO_add_load(1, 0, 0.4, 0, -7, 1)"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        two_spans_with_supports(*f.session);
        BlockLoadTables& loads = f.session->block_load_tables;
        loads.vertical_fill_loads(row.k, row.i, row.j) = row.v;
        loads.horizontal_fill_forces(row.k, row.i, row.j) = row.h;
        loads.fill_element_table(row.k, row.i, row.j, 1) = row.type;
        loads.fill_element_table(row.k, row.i, row.j, 8) = row.length;
        loads.fill_element_table(row.k, row.i, row.j, 2) = row.partner_k;
        loads.fill_element_table(row.k, row.i, row.j, 3) = row.partner_i;
        loads.fill_element_table(row.k, row.i, row.j, 4) = row.partner_j;
        f.session->lp_dimensions.fill_element_count = row.type != 0.0 ? 1 : 0;
        ASSERT_TRUE(f.transfer());
        EXPECT_EQ(block_calls(f.engine, row.number), row.calls);
        const bool bar = row.calls.back().find("bar_element") != std::string::npos;
        EXPECT_EQ(f.state().engine_bar_element_count, bar ? 1 : 0);
        expect_log_matches_state(f.engine, f.state(), 1);
    }
}

TEST(EngineTransfer, LivePointLoads)
{
    Fixture f;
    AnalysisSession& s = *f.session;
    two_spans_with_supports(s, 2);
    // Case 1: on span 1's first ring block 0.2 m along its top face, and two that are not sent.
    add_point_load(s, 1, 1, 3, 10.0, 200.0, 0.0, 300.0);
    add_point_load(s, 1, 1, 3, 0.0, 200.0, 0.0, 300.0);
    add_point_load(s, 1, 1, 3, -1.0, 200.0, 0.0, 300.0);
    // Case 2: 0.1 m straight up from the left abutment's top (the angle in single precision),
    // on span 2's joint 2 (its top ring's block only), and on the right abutment's top, where
    // the angle is taken as 0.
    const double up = kPi / 2.0;
    add_point_load(s, 2, 1, 2, 20.0, 100.0, up, 400.0);
    add_point_load(s, 2, 2, 2, 40.0, 0.0, 0.0, 600.0);
    add_point_load(s, 2, 3, 1, 30.0, 100.0, up, 500.0);
    ASSERT_TRUE(f.transfer());

    struct Expected {
        int block;
        double x, y, magnitude, width;
    };
    const double along = 0.1 * std::cos(static_cast<double>(static_cast<float>(up)));
    const double rise = 0.1 * std::sin(static_cast<double>(static_cast<float>(up)));
    const std::vector<std::vector<Expected>> expected = {
        {{4, 1.7, 1.3, 10.0, 300.0}},
        {{3, 0.5 + along, 1.3 + rise, 20.0, 400.0},
         {10, 4.5, 1.6, 40.0, 600.0},
         {12, 5.85, 1.6, 30.0, 500.0}},
    };
    const EngineTransferState& st = f.state();
    for (int c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        std::vector<int> positions;  // of the live loads in the case's list, from 1
        const auto& loads = f.engine.loads[c];
        for (std::size_t m = 0; m < loads.size(); ++m)
            if (loads[m].kind == 2) positions.push_back(static_cast<int>(m) + 1);
        ASSERT_EQ(positions.size(), expected[c - 1].size());
        for (std::size_t n = 0; n < positions.size(); ++n) {
            const Expected& e = expected[c - 1][n];
            const auto& l = loads[positions[n] - 1];
            EXPECT_EQ(l.block, e.block);
            EXPECT_NEAR(l.x, e.x, 1E-12);
            EXPECT_NEAR(l.y, e.y, 1E-12);
            EXPECT_EQ(l.magnitude, e.magnitude);
            EXPECT_EQ(l.angle, 90.0);
            EXPECT_EQ(st.engine_load_kinds(c, positions[n]), 3);
            EXPECT_EQ(st.engine_live_load_widths(c, positions[n]), e.width);
            EXPECT_EQ(st.engine_live_load_magnitudes(c, positions[n]), e.magnitude);
        }
        // Nine free blocks carry their self weight in every case.
        EXPECT_EQ(st.engine_load_counts(c), 9 + static_cast<int>(positions.size()));
    }
    expect_log_matches_state(f.engine, st, 2);
}

// ---- The wait, the missing library and the refusals ----------------------------------------

TEST(EngineTransfer, WaitsForARunningSolveWithTheWindowCycling)
{
    Fixture f;
    single_span_two_rings(*f.session);
    f.engine.close_answers.assign(205, 1);
    ASSERT_TRUE(f.transfer());

    std::vector<std::string> steps = {"show"};
    for (int pass = 1; pass <= 205; ++pass) steps.push_back("value " + std::to_string(pass % 100));
    steps.push_back("value 0");
    steps.push_back("hide");
    EXPECT_EQ(f.progress.steps, steps);  // 1 .. 99, 0, 1 .. 99, 0, 1 .. 5, then 0 and hidden
    EXPECT_EQ(f.events.calls, 205);
    EXPECT_EQ(f.engine.count("TAVO_close_bridge"), 206u);
    EXPECT_EQ(f.engine.calls[206].name, "TAVO_open_bridge");

    // No wait, no window.
    Fixture idle;
    single_span_two_rings(*idle.session);
    ASSERT_TRUE(idle.transfer());
    EXPECT_TRUE(idle.progress.steps.empty());
    EXPECT_EQ(idle.events.calls, 0);
}

TEST(EngineTransfer, MissingLibraryRefusedBeforeOpening)
{
    Fixture f;
    single_span_two_rings(*f.session);
    f.engine.missing = true;
    f.exit_host.dirty = true;
    f.exit_host.save_answer = 1;  // Cancel: the program goes on
    EXPECT_FALSE(f.transfer());
    EXPECT_TRUE(f.state().engine_unavailable);
    EXPECT_EQ(f.engine.refused_calls, 1) << "only the close was tried";
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, kMissingEngineLibraryText);
    EXPECT_EQ(f.exit_host.steps, std::vector<std::string>{"prompt_to_save"});
    EXPECT_EQ(f.state().engine_block_count, 0);
}

// A model beyond the transfer tables is refused with its reason after the previous model has
// been discarded: nothing of it is sent and no number of the earlier model is left.
TEST(EngineTransfer, ModelBeyondTheTablesRefused)
{
    struct Row {
        const char* name;
        void (*grow)(AnalysisSession&);
        const char* reason;
    };
    const Row rows[] = {
        {"eight span entries",
         [](AnalysisSession& s) {
             HandModel m(s, 7, false, true);
             for (int k = 1; k <= 7; ++k) m.entry(k, 0, {1});
             m.entry(8, 1, {});
         },
         "it has 7 spans and a right abutment (at most 7, a right abutment counting as one)."},
        {"eight rings", [](AnalysisSession& s) { s.block_model.span_ring_count(2) = 8; },
         "span 2 has 8 rings (at most 7)."},
        {"170 blocks in a ring",
         [](AnalysisSession& s) { s.block_model.ring_block_count(2, 1) = 169; },
         "ring 1 of span 2 has 170 blocks with its support's (at most 169)."},
        {"21 load cases", [](AnalysisSession& s) { s.analysis_load_cases.load_case_count = 21; },
         "it has 21 load cases (at most 20)."},
        {"32,768 loads in a case",
         [](AnalysisSession& s) {
             PointLoadList& p = s.point_load_list;
             for (Table2<double>* t :
                  {&p.point_load_span, &p.point_load_joint, &p.point_load_magnitude,
                   &p.point_load_offset_length, &p.point_load_offset_angle, &p.point_load_width}) {
                 t->redim({{0, 1}, {0, 32767}});
             }
             // With the nine self weights, one more than a 16-bit load number reaches.
             for (int m = 1; m <= 32759; ++m) add_point_load(s, 1, 1, 3, 1.0, 0, 0, 100);
         },
         "load case 1 needs more than 32767 loads."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        two_spans_with_supports(*f.session);
        ASSERT_TRUE(f.transfer());
        const std::size_t first_log = f.engine.calls.size();
        row.grow(*f.session);
        EXPECT_FALSE(f.transfer());

        ASSERT_EQ(f.engine.calls.size(), first_log + 1);
        EXPECT_EQ(f.engine.calls.back().name, "TAVO_close_bridge");
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text,
                  std::string(kEngineTransferRefusedText) + "\r\n" + row.reason);
        EXPECT_EQ(f.messages.shown[0].title, "TAVO");
        EXPECT_TRUE(f.session->model_invalid) << "no solve may start";
        const EngineTransferState& st = f.state();
        EXPECT_EQ(st.engine_block_count, 0);
        EXPECT_EQ(st.engine_contact_count, 0);
        EXPECT_EQ(st.engine_ring_contact_count, 0);
        EXPECT_EQ(st.engine_load_counts(1), 0);
        EXPECT_EQ(st.engine_block_numbers(1, 1, 1), 0);
        EXPECT_EQ(st.engine_contact_numbers(1, 1, 1), 0);
        EXPECT_EQ(st.engine_block_free_flags(1), 0);
    }
}

TEST(EngineTransfer, TablesGrowWithTheModelBeyondTheirFirstSize)
{
    Fixture f;
    two_spans_with_supports(*f.session);
    PointLoadList& p = f.session->point_load_list;
    for (Table2<double>* t :
         {&p.point_load_span, &p.point_load_joint, &p.point_load_magnitude,
          &p.point_load_offset_length, &p.point_load_offset_angle, &p.point_load_width}) {
        t->redim({{0, 1}, {0, 12000}});
    }
    // With the nine self weights, 11,001 loads: beyond the 10,000 the tables start with.
    for (int m = 1; m <= 10992; ++m) add_point_load(*f.session, 1, 1, 3, 2.0, 0, 0, 100);
    ASSERT_TRUE(f.transfer());
    const EngineTransferState& st = f.state();
    EXPECT_EQ(st.engine_load_counts(1), 11001);
    // Every live load kept its kind, width and magnitude through the growth of the tables.
    int live = 0;
    for (long load = 1; load <= 11001; ++load) {
        if (st.engine_load_kinds(1, load) != 3) continue;
        ++live;
        EXPECT_EQ(st.engine_live_load_magnitudes(1, load), 2.0) << load;
        EXPECT_EQ(st.engine_live_load_widths(1, load), 100.0) << load;
    }
    EXPECT_EQ(live, 10992);
    EXPECT_TRUE(f.messages.shown.empty());
}

// Regression: the block numbers of an earlier, larger model stayed in the table, and a glue
// code on the joint after the right abutment's top block sent one of them as a constraint.
TEST(EngineTransfer, BlockNumbersStartAfreshAtEveryTransfer)
{
    Fixture f;
    // First two spans of one ring of two blocks without abutments: span 2's finish end block
    // is numbered under (2, 1, 3).
    HandModel(*f.session, 2, false, false)
        .entry(1, 0, {2})
        .entry(2, 0, {2})
        .block(1, 1, 1, box(0, 1000, 0, 300))
        .block(1, 1, 2, box(1000, 2000, 0, 300))
        .block(2, 1, 1, box(3000, 4000, 0, 300))
        .block(2, 1, 2, box(4000, 5000, 0, 300));
    ASSERT_TRUE(f.transfer());
    ASSERT_NE(f.state().engine_block_numbers(2, 1, 3), 0);

    // Then one span and a right abutment of two blocks, glued on the joint after its top.
    HandModel(*f.session, 1, false, true)
        .entry(1, 0, {2})
        .entry(2, 2, {})
        .block(1, 1, 1, box(0, 1000, 0, 300))
        .block(1, 1, 2, box(1000, 2000, 0, 300))
        .block(2, 1, 1, {2500, -500, 2000, -500, 2000, 0, 2500, 0})
        .block(2, 1, 2, {2500, 0, 2000, 0, 2000, 300, 2500, 300});
    f.session->block_model.glued_joint_flags(2, 1, 3) = 10.0;
    f.engine.calls.clear();
    ASSERT_TRUE(f.transfer());
    EXPECT_EQ(f.state().engine_block_numbers(2, 1, 3), 0);
    EXPECT_EQ(f.state().engine_contact_numbers(2, 1, 3), 0);
    EXPECT_TRUE(calls_named(f.engine, "TAVO_add_constraint_by_block_no").empty());
    expect_log_matches_state(f.engine, f.state(), 1);
}

TEST(EngineTransfer, QuadrilateralCentroid)
{
    struct Row {
        const char* name;
        double x1, y1, x4, y4, x3, y3, x2, y2;
        double cx, cy;
    };
    const Row rows[] = {
        {"rectangle", 0, 0, 4, 0, 4, 2, 0, 2, 2, 1},
        // Triangles (0,0)-(3,0)-(3,3) and (0,0)-(0,3)-(3,3) of equal area.
        {"square by its diagonal", 0, 0, 3, 0, 3, 3, 0, 3, 1.5, 1.5},
        // A trapezoid: triangle A (0,0),(6,0),(4,2) of area 6 with centroid (10/3, 2/3) and
        // B (0,0),(2,2),(4,2) of area 2 with centroid (2, 4/3): (20 + 4) / 8, (4 + 8/3) / 8.
        {"trapezoid", 0, 0, 6, 0, 4, 2, 2, 2, 3.0, 5.0 / 6.0},
        {"no area: the plain mean", 0, 0, 1, 0, 2, 0, 3, 0, 4.0 / 3.0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double cx = -1, cy = -1;
        compute_quadrilateral_centroid(cx, cy, r.x1, r.y1, r.x4, r.y4, r.x3, r.y3, r.x2, r.y2);
        EXPECT_NEAR(cx, r.cx, 1E-12);
        EXPECT_NEAR(cy, r.cy, 1E-12);
    }
}

// ---- The fixtures, built by the real reader and builder ------------------------------------

// Reset, read and complete the model as the central procedure's mode -1 does.
void build_fixture(AnalysisSession& s, const std::string& stem)
{
    tavo::testing::read_and_build_project(s, std::string(TAVO_FIXTURES_DIR) + "/", stem);
}

struct BlockCorners {
    double x[5], y[5];  // m, corners 1..4
};
BlockCorners corners_of(const AnalysisSession& s, int k, int i, int j)
{
    BlockCorners c{};
    for (int n = 1; n <= 4; ++n) {
        c.x[n] = s.block_model.block_corner_x(k, i, j, n) / 1000.0;
        c.y[n] = s.block_model.block_corner_y(k, i, j, n) / 1000.0;
    }
    return c;
}

TEST(EngineTransferFixtures, Template)
{
    Fixture f;
    AnalysisSession& s = *f.session;
    build_fixture(s, "template");
    ASSERT_TRUE(f.transfer());
    const EngineTransferState& st = f.state();

    // One case, rigid, friction 0.6 and 0.5, 1 m wide.
    EXPECT_EQ(f.engine.calls[1].text(), "TAVO_open_bridge(1, 10, 2, 0, 1, 0.6, 2, 2, 0.6, 0.5, 1)");
    // 40 voussoirs between a start and a finish end block.
    ASSERT_EQ(st.engine_block_count, 42);
    EXPECT_EQ(st.engine_block_free_flags(1), 0);
    EXPECT_EQ(st.engine_block_free_flags(42), 0);
    for (int j = 0; j <= 41; ++j) EXPECT_EQ(st.engine_block_numbers(1, 1, j), j + 1) << j;
    const BlockCorners first = corners_of(s, 1, 1, 1);
    const RecordingEngine::Block& start = f.engine.blocks[0];
    EXPECT_DOUBLE_EQ(start.xy[0], first.x[1] - 2 * (first.x[4] - first.x[1]));
    EXPECT_DOUBLE_EQ(start.xy[1], first.y[1] - 2 * (first.y[4] - first.y[1]));
    EXPECT_DOUBLE_EQ(start.xy[6], first.x[2] - 2 * (first.x[3] - first.x[2]));
    EXPECT_DOUBLE_EQ(start.xy[7], first.y[2] - 2 * (first.y[3] - first.y[2]));
    const BlockCorners last = corners_of(s, 1, 1, 40);
    const RecordingEngine::Block& finish = f.engine.blocks[41];
    EXPECT_DOUBLE_EQ(finish.xy[2], last.x[4] + 2 * (last.x[4] - last.x[1]));
    EXPECT_DOUBLE_EQ(finish.xy[5], last.y[3] + 2 * (last.y[3] - last.y[2]));

    // 41 contacts in one ring: the springing contact marked, none of the others (no support
    // follows the span); the last on the ring's end face.
    ASSERT_EQ(st.engine_contact_count, 41);
    EXPECT_EQ(st.engine_ring_contact_count, 41);
    for (int c = 1; c <= 41; ++c) {
        EXPECT_EQ(st.engine_contact_markers(c), c == 1 ? -999 : 0) << c;
        EXPECT_EQ(st.engine_contact_numbers(1, 1, c), c) << c;
    }
    EXPECT_EQ(f.engine.contacts.back().a, 42);
    EXPECT_EQ(f.engine.contacts.back().b, 41);
    EXPECT_EQ(f.engine.count("TAVO_add_constraint_by_block_no"), 0u);
    EXPECT_EQ(st.engine_bar_element_count, s.lp_dimensions.fill_element_count);

    // Every voussoir's self weight, at its centroid.
    for (int j = 1; j <= 40; ++j) {
        const EngineCall* weight = nullptr;
        int seen = 0;
        for (const EngineCall& c : f.engine.calls) {
            if (c.name == "TAVO_add_block") seen = static_cast<int>(c.args[14]);
            if (seen == j + 1 && c.name == "TAVO_add_load") {
                weight = &c;
                break;
            }
        }
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->args[4], s.block_load_tables.block_weights(1, 1, j));
        EXPECT_EQ(weight->args[1], 0.0);
        EXPECT_EQ(weight->args[2], 0.0);
    }
    // The fill: each voussoir's vertical load, and a fill element wherever the fill pushes.
    double vertical_sent = 0.0, vertical_listed = 0.0;
    for (int j = 1; j <= 40; ++j)
        vertical_listed += s.block_load_tables.vertical_fill_loads(1, 1, j);
    for (int m = 1; m <= st.engine_load_counts(1); ++m) {
        if (st.engine_load_kinds(1, m) == 2) vertical_sent += f.engine.loads[1][m - 1].magnitude;
    }
    EXPECT_GT(vertical_listed, 0.0);
    EXPECT_NEAR(vertical_sent, vertical_listed, 1E-9 * vertical_listed);
    // Every live point load of a positive magnitude goes over, with its width.
    double sent = 0.0, listed = 0.0;
    for (int m = 1; m <= s.point_load_list.point_load_count(1); ++m) {
        if (s.point_load_list.point_load_magnitude(1, m) > 0.0)
            listed += s.point_load_list.point_load_magnitude(1, m);
    }
    for (int m = 1; m <= st.engine_load_counts(1); ++m) {
        if (st.engine_load_kinds(1, m) == 3) sent += st.engine_live_load_magnitudes(1, m);
    }
    EXPECT_DOUBLE_EQ(sent, listed);
    expect_log_matches_state(f.engine, st, 1);
}

TEST(EngineTransferFixtures, TwoSpans)
{
    Fixture f;
    AnalysisSession& s = *f.session;
    build_fixture(s, "two_span");
    ASSERT_TRUE(f.transfer());
    const EngineTransferState& st = f.state();

    // Two cases; finite strength 15 N/mm2 (15,000 kN/m2) iterated to 1 % in at most 20
    // iterations; 4 m wide.
    EXPECT_EQ(f.engine.calls[1].text(),
              "TAVO_open_bridge(2, 15000, 1, 0.01, 20, 0.6, 2, 2, 0.6, 0.5, 4)");

    // Entries: the left abutment (10 blocks) and span 1 (40); the pier (12) and span 2 (40 and
    // 36); the right abutment (8): each after its start end block, no finish end blocks.
    ASSERT_EQ(st.engine_block_count, 149);
    for (int b : {1, 52, 141}) EXPECT_EQ(st.engine_block_free_flags(b), 0) << b;
    int ordinary = 0;
    for (int b = 1; b <= 149; ++b) ordinary += st.engine_block_free_flags(b) == -1 ? 1 : 0;
    EXPECT_EQ(ordinary, 146);
    EXPECT_EQ(st.engine_block_numbers(1, 1, 50), 51);
    EXPECT_EQ(st.engine_block_numbers(2, 1, 0), 52);
    EXPECT_EQ(st.engine_block_numbers(2, 1, 12), 64);  // the pier's top, also under ring 2
    EXPECT_EQ(st.engine_block_numbers(2, 2, 12), 64);
    EXPECT_EQ(st.engine_block_numbers(2, 1, 52), 104);
    EXPECT_EQ(st.engine_block_numbers(2, 2, 13), 105);
    EXPECT_EQ(st.engine_block_numbers(2, 2, 48), 140);
    EXPECT_EQ(st.engine_block_numbers(3, 1, 8), 149);
    EXPECT_EQ(s.block_model.span_ring_count(3), 1);

    // The sweep's 149 contacts: springings, the last start faces of rings that a support
    // follows, and the support tops against the previous span's rings.
    ASSERT_EQ(st.engine_ring_contact_count, 149);
    std::vector<int> marked;
    for (int c = 1; c <= 149; ++c)
        if (st.engine_contact_markers(c) != 0) marked.push_back(c);
    EXPECT_EQ(marked, (std::vector<int>{1, 11, 50, 51, 63, 64, 103, 104, 139, 140, 148, 149}));
    const std::int16_t marks[] = {-999, -999, 1, -999, -1, -999, 1, -999, 2, -999, -1, -2};
    for (std::size_t n = 0; n < marked.size(); ++n)
        EXPECT_EQ(st.engine_contact_markers(marked[n]), marks[n]) << marked[n];
    EXPECT_EQ(st.engine_contact_numbers(1, 1, 51), 63);
    EXPECT_EQ(st.engine_contact_numbers(2, 1, 53), 148);
    EXPECT_EQ(st.engine_contact_numbers(2, 2, 49), 149);

    // Glue records: an abutment joint, a ring-1 joint, a ring-2 joint, a right-abutment joint.
    const std::vector<std::string> constraints =
        calls_named(f.engine, "TAVO_add_constraint_by_block_no");
    for (const char* glue :
         {"TAVO_add_constraint_by_block_no(6, 5, 1)", "TAVO_add_constraint_by_block_no(72, 71, 15)",
          "TAVO_add_constraint_by_block_no(106, 105, 14)",
          "TAVO_add_constraint_by_block_no(143, 142, 10)"}) {
        EXPECT_NE(std::find(constraints.begin(), constraints.end(), glue), constraints.end())
            << glue;
    }

    // Between span 2's rings one contact up from every ring-1 block (65 .. 104) and one down
    // from every ring-2 block (105 .. 140).
    ASSERT_EQ(st.engine_contact_count, 149 + 40 + 36);
    for (int c = 150; c <= st.engine_contact_count; ++c) {
        const RecordingEngine::Contact& contact = f.engine.contacts[c - 1];
        const bool up = c <= 149 + 40;
        const int lower = up ? contact.a : contact.b;
        const int upper = up ? contact.b : contact.a;
        EXPECT_TRUE(lower >= 65 && lower <= 104 && upper >= 105 && upper <= 140) << c;
        EXPECT_EQ(contact.friction, 0.5) << c;
    }
    // The bonded blocks (ring 2's blocks 15 and 16, 3 and 4 of its 36) held to the two ring-1
    // blocks (of 40) each rests on.
    for (const char* bond : {"TAVO_add_constraint_by_block_no(107, 67, 15)",
                             "TAVO_add_constraint_by_block_no(107, 68, 15)",
                             "TAVO_add_constraint_by_block_no(108, 68, 15)",
                             "TAVO_add_constraint_by_block_no(108, 69, 15)"}) {
        EXPECT_NE(std::find(constraints.begin(), constraints.end(), bond), constraints.end())
            << bond;
    }
    EXPECT_EQ(constraints.size(), 8u);

    // Fill elements, all level and tied to named blocks: span 1's (12 .. 51) pushing back to
    // the abutment's top block (11) or on to span 2's top ring (105 .. 140) or the pier's top
    // (64); span 2's pushing back to span 1's ring or the pier's top, or on to the right
    // abutment's top block (149).
    EXPECT_EQ(st.engine_bar_element_count, s.lp_dimensions.fill_element_count);
    EXPECT_TRUE(calls_named(f.engine, "TAVO_add_bar_element").empty());
    const auto within = [](double n, int first, int last) { return n >= first && n <= last; };
    int between_spans = 0;
    for (const EngineCall& c : f.engine.calls) {
        if (c.name != "TAVO_add_bar_element_by_block_nos") continue;
        const double from = c.args[2];
        const double to = c.args[5];
        EXPECT_EQ(c.args[1], c.args[4]) << c.text();
        if (within(from, 12, 51)) {
            EXPECT_TRUE(to == 11 || to == 64 || within(to, 105, 140)) << c.text();
        } else {
            EXPECT_TRUE(within(from, 105, 140)) << c.text();
            EXPECT_TRUE(to == 149 || to == 64 || within(to, 12, 51)) << c.text();
        }
        between_spans += to != 11 && to != 149;
    }
    EXPECT_GT(between_spans, 0);
    expect_log_matches_state(f.engine, st, 2);
}

// ---- The real library ----------------------------------------------------------------------

bool wait_finished(EngineLibrary& e)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::int32_t finished = 0, current = 0, iterations = 0;
    for (;;) {
        e.TAVO_get_status(&finished, &current, &iterations);
        if (finished != 0) return true;
        if (std::chrono::steady_clock::now() > give_up) return false;  // a hang guard only
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Hands the fixture over, solves it and gives each case's load factor.
std::vector<double> solve_fixture(AnalysisSession& session, EngineLibrary& engine)
{
    FakeEngineExitHost exit_host;
    HostServices hosts;
    std::vector<double> factors;
    if (!send_model_to_engine(session, hosts, engine, exit_host)) return factors;
    if (engine.TAVO_solve() != 0 || !wait_finished(engine)) return factors;
    for (int c = 1; c <= session.analysis_load_cases.load_case_count; ++c)
        factors.push_back(engine.TAVO_get_load_factor(c));
    engine.TAVO_close_bridge();
    return factors;
}

bool finite_positive(double factor)
{
    return factor != TAVO_NO_SOLUTION && std::isfinite(factor) && factor > 0.0;
}

TEST(EngineTransferRealLibrary, TemplateSolvesToAFinitePositiveFactor)
{
    auto session = std::make_unique<AnalysisSession>();
    build_fixture(*session, "template");
    ASSERT_GT(session->point_load_list.point_load_count(1), 0) << "the template's axle";
    DynamicEngineLibrary engine(TAVO_BINARY_DIR "/bin");
    const std::vector<double> factors = solve_fixture(*session, engine);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_TRUE(finite_positive(factors[0])) << factors[0];
}

// Supports, two rings with bonded blocks, fill elements, finite strength and two vehicles.
TEST(EngineTransferRealLibrary, TwoSpansSolveInBothCases)
{
    auto session = std::make_unique<AnalysisSession>();
    build_fixture(*session, "two_span");
    DynamicEngineLibrary engine(TAVO_BINARY_DIR "/bin");
    const std::vector<double> factors = solve_fixture(*session, engine);
    ASSERT_EQ(factors.size(), 2u);
    for (double f : factors) EXPECT_TRUE(finite_positive(f)) << f;
}

}  // namespace
}  // namespace tavo
