// The contact faces the result drawing gets from the transfer: every face between rings lies on
// both of its blocks, so no face end (and no constraint mark at its middle) strays off the
// bridge, as one at an unset corner (0, 0) would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "solvers/engine_transfer.h"
#include "support/fakes.h"
#include "support/recording_engine.h"

namespace tavo {
namespace {

using testing::RecordingEngine;

// A face end this far (m) from a block's outline is off that block. The two sides of a ring
// interface are chords of one curve between different joints, a few tens of mm apart at most on
// the fixtures' blocks; a stray end is metres away.
constexpr double kOnOutline = 0.05;

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double distance_to_outline(const RecordingEngine::Block& b, double x, double y)
{
    double nearest = INFINITY;
    for (int i = 0; i < 4; ++i) {
        const int n = (i + 1) % 4;
        nearest = std::min(nearest, distance_to_segment(x, y, b.xy[2 * i], b.xy[2 * i + 1],
                                                        b.xy[2 * n], b.xy[2 * n + 1]));
    }
    return nearest;
}

// The fixture as the central procedure's mode -1 builds it, up to the ring matching.
void build(AnalysisSession& s, const std::string& fixture)
{
    const std::size_t slash = fixture.find('/');
    const std::string folder = slash == std::string::npos ? "" : fixture.substr(0, slash + 1);
    s.model_file_location.model_file_folder = std::string(TAVO_FIXTURES_DIR) + "/" + folder;
    s.model_file_location.model_file_stem = fixture.substr(folder.size());
    s.solver_code = kSolverEngine;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    DefaultModelSteps model;
    model.build_block_model(s, hosts);
    model.match_ring_interfaces(s);
}

// Hands the model over and checks every face between rings against both of its blocks;
// returns how many there are.
std::size_t check_faces_between_rings(AnalysisSession& s)
{
    RecordingEngine engine;
    testing::FakeEngineExitHost exit_host;
    HostServices hosts;
    EXPECT_TRUE(send_model_to_engine(s, hosts, engine, exit_host));
    const EngineTransferState& t = s.engine_transfer_state;
    EXPECT_EQ(engine.contacts.size(), static_cast<std::size_t>(t.engine_contact_count));
    std::size_t between_rings = 0;
    for (std::size_t i = t.engine_ring_contact_count; i < engine.contacts.size(); ++i) {
        const RecordingEngine::Contact& c = engine.contacts[i];
        SCOPED_TRACE(::testing::Message() << "contact " << i + 1);
        ++between_rings;
        for (const std::int32_t block : {c.a, c.b}) {
            if (block < 1 || static_cast<std::size_t>(block) > engine.blocks.size()) {
                ADD_FAILURE() << "block " << block;
                continue;
            }
            const auto& b = engine.blocks[static_cast<std::size_t>(block - 1)];
            EXPECT_LT(distance_to_outline(b, c.xa, c.ya), kOnOutline) << "block " << block;
            EXPECT_LT(distance_to_outline(b, c.xb, c.yb), kOnOutline) << "block " << block;
        }
    }
    return between_rings;
}

TEST(EngineContactFaces, FacesBetweenRingsLieOnBothBlocks)
{
    for (const std::string fixture : {"two_span", "rings/three_rings", "spandrel/two_span_walls"}) {
        SCOPED_TRACE(fixture);
        AnalysisSession s;
        build(s, fixture);
        EXPECT_GT(check_faces_between_rings(s), 0u);
    }
}

// A match naming an index that is not one of the other ring's own blocks: 0 (under which the
// entry's start end block is numbered) below span 2's first ring-2 block, and the pier top's
// index (numbered under the top ring too) above its first ring-1 block. Neither has corners in
// that ring's tables, so neither gives a face: no end at (0, 0), no stray constraint mark.
TEST(EngineContactFaces, AMatchOutsideTheRingsOwnBlocksGivesNoFace)
{
    AnalysisSession s;
    build(s, "two_span");
    const std::int16_t off = s.block_model.span_joint_offset(2);
    ASSERT_EQ(s.block_model.span_ring_count(2), 2);
    RingInterfaceMatch& match = s.ring_interface_match;
    match.ring_match_first_index(2, 2, off + 1) = 0;
    match.ring_match_second_index(2, 2, off + 1) = off;
    EXPECT_GT(check_faces_between_rings(s), 0u);
}

}  // namespace
}  // namespace tavo
