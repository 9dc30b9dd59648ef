// The model builder: the rigid-block model of the bridge built from the project the analysis
// reader has read. Springing corners, then span by span, ring by ring and block by block the
// corners and directions of the joints, each block's area, centroid and weight, the polar
// description of its joints, its loads and its place in the block corner table. Lengths mm,
// angles rad, weights kN.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/block_geometry.h"
#include "analysis/session.h"

namespace tavo {

// The working values of the block loop, handed from stage to stage and to the joint file
// readers. Span k's frame: x from its left intrados springing, y from its intrados centre.
struct BlockLoop {
    std::int16_t span = 0;             // k; span_count + 1 in the right abutment pass
    std::int16_t ring = 0;             // r, from 1 (innermost)
    std::int16_t block = 0;            // j, the number of its first joint
    std::int16_t joint_offset = 0;     // off: blocks of the support at the left end of the span
    std::int16_t ring_blocks = 0;      // n: the ring's own blocks
    std::int16_t end_blocks = 0;       // e: 1 when the ring ends in a span end block
    double right_abutment_pass = 0.0;  // 1.0 in the extra pass that builds the right abutment
    double span_offset_x = 0.0;        // mm, the span frame's place in span 1's frame
    double span_offset_y = 0.0;        // mm
    // Corners of block j in the span's frame: inner and outer end of joint j (I1, E1) and of
    // joint j + 1 (I2, E2). Inner is the intrados end of a ring joint and the larger-x end of a
    // support joint.
    ModelPoint i1, e1, i2, e2;
    // The top support block's own upper joint, before the springing joint took its place:
    // S1 its outer end, S2 its inner end.
    ModelPoint saved_top_outer, saved_top_inner;
    double support_centre = 0.0;  // c: x of the support's centre line, mm
    // How far the support's top joint lies below the springing level, mm: down to the lowest
    // outer springing corner of a springing joint that falls below the support's top, else 0.
    double support_top_drop = 0.0;
    // The top support block's outline where it is not the quadrilateral of its corners (empty
    // otherwise), from I1 and E1 round by E2 and I2; and the upper corners of the quadrilateral
    // the engine outlines it by, on its outer and inner side.
    std::vector<ModelPoint> top_outline;
    ModelPoint top_outline_outer, top_outline_inner;
    double voussoir_angle = 0.0;  // theta of the next radial joint
    double voussoir_step = 0.0;   // delta between radial joints
    // Area, centroid and joint lengths of the block in hand; the lengths as the springing
    // substitution leaves them.
    BlockArea block_area;
    JointPolarGeometry polar;
};

// Keeps the outermost ring of span k's back beside its springings for the supports' top blocks:
// `outer_ends` are the outer ends of the ring's joints from its left springing to its right.
void set_extrados_back(ModelBuilderTables& tables, long k,
                       const std::vector<ModelPoint>& outer_ends);

enum class BlockKind { support, top_support, voussoir, span_end };
BlockKind block_kind(const BlockLoop& loop);

// Where the joint geometry pass takes joints from files instead of computing them: the
// per-span geometry file of a user-defined span, the abutment profile files (".adl", ".adr")
// and the displaced-geometry file of a gross-displacement rebuild. The builder calls each
// method only where that source feeds the block; each sets the loop's corners, joint_angle and
// the springing corners as its file gives them, and raises ErrorKind::file when a file is
// missing, ends early or holds a field that is not a number.
class JointFileSource {
public:
    virtual ~JointFileSource() = default;
    // Pre-pass of a user-defined span k: IL, OL, IR, OR of every ring and span_lengths(k).
    virtual void read_user_span_corners(AnalysisSession& session, BlockLoop& loop) = 0;
    // Start of every span pass, right_abutment_pass known: opens the profile the pass reads.
    virtual void begin_span_pass(AnalysisSession& session, BlockLoop& loop) = 0;
    // A support block or the top support block (block j <= off): its second joint, and at
    // j = 1 its first.
    virtual void read_support_joint(AnalysisSession& session, BlockLoop& loop) = 0;
    // A voussoir of a user-defined span or of a displaced-geometry build: its second joint, at
    // the first voussoir also its first, and at the last the ring's right springing corners.
    virtual void read_voussoir_joint(AnalysisSession& session, BlockLoop& loop) = 0;
    // The span end block: its four corners and the angle of its second joint.
    virtual void read_span_end_block(AnalysisSession& session, BlockLoop& loop) = 0;
    // After the last block of each ring, and after the last ring of each span.
    virtual void end_ring(AnalysisSession& session, BlockLoop& loop) = 0;
    virtual void end_span(AnalysisSession& session, BlockLoop& loop) = 0;
};

// The source the program builds with.
std::unique_ptr<JointFileSource> make_joint_file_source();

// Builds the block model of the project read into `session` (after reset_analysis_state and
// read_project_for_analysis). At the first build (analysis_count 0) it also clears and fills the
// tables that the rebuilds of an iterative analysis keep: weights, centroid and load-point
// offsets, crushing depths and, for a finite-strength analysis, the block corner table. Raises
// TavoError on a failure (a zero rise, a ring without blocks, a vertical springing joint, an
// index beyond the model's limits, a geometry file); what was written until then stays.
void build_block_model(AnalysisSession& session, const HostServices& hosts);
// The same with the joint file readers given.
void build_block_model(AnalysisSession& session, const HostServices& hosts, JointFileSource& files);

}  // namespace tavo
