// The table road's drawing of every ring (solver codes 0 to 3): the displaced ring chain walked
// joint by joint from the programme's solution, and what is laid on it: centreline, ring
// constraints, glued joints, dead-load arrows, backing-zone fill elements, spandrel end
// elements, hinge markers, the thrust zone with the crushing depths of the next pass, block
// outlines and joint lines, point loads, and the gross-displacement record.
#pragma once

#include <functional>

#include "output/plot_bridge.h"

namespace tavo {

// ---- The displaced ring chain ----
// A joint's movement is read from its four programme columns c .. c + 3 (c = joint_column):
// c and c + 2 are half-turns (rad) about the joint's first and second contact points, c + 1
// and c + 3 slides (m) in the two senses, all already magnified by the solution reader.

// Polar description of a joint seen from the pen: distance to each contact point (mm), the
// angle by which the contact points lie back from the normal, and the normal (rad).
struct ChainJoint {
    double radius = 0.0;
    double position_angle = 0.0;
    double angle = 0.0;
};

// The movement at a joint: the two half-turns and the two slides of its columns.
struct JointMovement {
    double turn1 = 0.0;   // s(c)
    double slide1 = 0.0;  // s(c + 1)
    double turn2 = 0.0;   // s(c + 2)
    double slide2 = 0.0;  // s(c + 3)
};

// The movement of the joint whose first column is `column` (zero beyond the solution's table).
JointMovement joint_movement(const AnalysisSession& session, long column);

// Crossing of a joint: the pen moves from the joint's near side to its far side, turned by the
// joint's rotation on top of the block's `rotation` (before its update); pen_previous takes the
// pen from before the crossing.
void cross_joint(PlotPoint& pen, PlotPoint& pen_previous, double rotation, const ChainJoint& joint,
                 const JointMovement& move);

// The joint's slide along its undisplaced direction, opened by `friction` times the slides
// (dilatancy), then the rotation update by twice the difference of the two turns.
void slide_joint(PlotPoint& pen, double& rotation, const ChainJoint& joint,
                 const JointMovement& move, double friction);

// Contact points of the joint on the block's start face, with the rotation after the update;
// crushed points lie further out by offset1 (point 1) and offset2 (point 2), mm.
void start_face_points(ChainPoints& p, const PlotPoint& pen, double rotation,
                       const ChainJoint& joint, double offset1, double offset2);

// The block advance along its chord (mm, rad); pen_previous takes the pen before it.
void advance_block(PlotPoint& pen, PlotPoint& pen_previous, double rotation, double chord_radius,
                   double chord_angle);

// Contact points of the next joint on the block's end face, seen from its near side.
void end_face_points(ChainPoints& p, const PlotPoint& pen, double rotation, const ChainJoint& next,
                     double offset1, double offset2);

// The constant-width polyline from `from` to `to`, both as short script numbers.
void write_short_pline(ScriptWriter& script, const PlotPoint& from, const PlotPoint& to);

// ---- Drawing steps, each run inside the joint loop at its place (see TableRoadRingSteps) ----

// The spandrel-model end elements of span `span` from the pen (x, y) with rotation and first
// column, which it leaves at their values after the last element: faces light grey and dotted
// unless a column of the element is active, hinge circles where one turn alone is active.
void plot_end_elements(PlotContext& context, std::int16_t span, double& x, double& y,
                       double& rotation, std::int16_t& column);

// Ring start: the end elements at the bridge's free ends (spandrel model only).
void plot_bridge_end_elements(PlotContext& context);

// Hinge circles where one rotation column of the joint alone is active, with donuts in the
// script: radius span_lengths(1) / 100 for a rotation above a hundredth of the largest value,
// span_lengths(1) / 200 for a smaller one above 1E-5.
void plot_hinge_markers(PlotContext& context);

// Normal force and position of the line of thrust at the joint and the next one from the
// reduced costs of their rotation columns; the thrust zone on screen and in the script; on the
// first result plot after a finite-strength solve, the new crushing depths and crushing factor.
// `iteration_report_shown` tells whether the iteration history shows its final report.
void plot_joint_thrust(PlotContext& context, bool iteration_report_shown);

// The block's faces and joints, on screen and in the script (dotted joints unless a column of
// the joint is active); re-points the springing corners first.
void plot_block_outline(PlotContext& context);

// The point loads of the case shown at the top ring's block: a pressure box (live-load view)
// and an arrow in the script.
void plot_point_loads(PlotContext& context);

// The table road's ring steps for the plotter.
class TableRoadRingSteps final : public PlotRingSteps {
public:
    // `iteration_report_shown` answers whether the iteration history window shows its final
    // report (its button reads "OK"); without it the window counts as not loaded.
    explicit TableRoadRingSteps(std::function<bool()> iteration_report_shown = {})
        : iteration_report_shown_(std::move(iteration_report_shown))
    {
    }

    void ring_start(PlotContext& context) override;
    void joint(PlotContext& context) override;
    bool writes_displaced_geometry() const override { return true; }

private:
    std::function<bool()> iteration_report_shown_;
};

}  // namespace tavo
