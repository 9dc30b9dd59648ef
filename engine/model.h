// The rigid-block model the engine holds between opening and closing a bridge, and the results
// of a solved load case. Metres, kN, kN/m2; blocks, contacts and bars are numbered from 1 by
// their position + 1 in these vectors.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "engine/limits.h"

namespace tavo::engine {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Settings {
    int load_case_count = 0;
    bool crushing = false;           // iterative crushing analysis (type 1), else rigid (type 2)
    double crushing_strength = 0.0;  // kN/m2
    double tolerance = 0.0;          // fraction of the load factor
    int max_iterations = 1;
    double relaxation = 1.0;  // 0 < r <= 1, kept as given; the crushing iterations need none
    double radial_friction = 0.0;
    double tangential_friction = 0.0;
    double width = 0.0;  // out-of-plane width, m
};

struct Block {
    Point v[4];  // vertices in the order sent
    Point centroid;
    bool fixed = false;
    int ring = 0;
    int number = 0;  // the caller's own number, kept for reference
};

struct Load {
    int block = 0;  // 0: refused, acts nowhere
    Point point;    // absolute point of application, m
    Point force;    // kN
    bool live = false;
};

struct Bar {
    bool active = false;
    int block1 = 0;  // 0: the ground
    int block2 = 0;
    Point end1, end2;
    Point axis;  // unit axis with x >= 0 (+y when vertical): force f acts as f * axis on end 1
    double capacity1 = 0.0;  // kN, largest push of the end-1 block towards +x
    double capacity2 = 0.0;  // kN, towards -x
};

struct Contact {
    bool active = false;
    int block_a = 0;
    int block_b = 0;
    Point e1, e2;   // face ends
    Point normal;   // unit, into block A
    Point tangent;  // unit, from e1 to e2
    double length = 0.0;
    double friction = 0.0;
};

// Constraint codes on a pair of blocks, combined: flags of 1, 4 and 10.
struct ConstraintCode {
    bool lock_first = false;   // 1: no rotation about the contact's first point (n2 may pull)
    bool lock_second = false;  // 4: no rotation about its second point (n1 may pull)
    bool no_sliding = false;   // 10
    int code() const
    {
        return (lock_first ? 1 : 0) + (lock_second ? 4 : 0) + (no_sliding ? 10 : 0);
    }
};

// Splits a code into its flags; false for a code that is not a sum of distinct 1, 4 and 10.
bool decode_constraint(int code, ConstraintCode& out);

struct Model {
    Settings settings;
    bool invalid = false;  // an input was unusable: every case reports no solution
    std::vector<Block> blocks;
    std::vector<std::vector<Load>> loads;  // per case, index case - 1
    std::vector<Bar> bars;
    std::vector<Contact> contacts;
    std::map<std::pair<int, int>, ConstraintCode> constraints;  // key (lower, higher) block

    bool valid_block(int number) const
    {
        return number >= 1 && number <= static_cast<int>(blocks.size());
    }
    const Block& block(int number) const { return blocks[static_cast<std::size_t>(number - 1)]; }
    // A bar takes part once both its ends name existing blocks (or the ground, 0). Checked when
    // the programme is built, since a bar may name a block that is added after it.
    bool bar_usable(const Bar& bar) const
    {
        return bar.active && (bar.block1 == 0 || valid_block(bar.block1)) &&
               (bar.block2 == 0 || valid_block(bar.block2));
    }
    ConstraintCode constraint_between(int a, int b) const;
    // Largest extent of the blocks (m); 1 for an empty or degenerate model.
    double size() const;
};

// The model-building steps behind the add calls; each returns false when it refuses its input.
bool add_block(Model& m, const Point (&v)[4], int ring, int kind, int number);
bool add_load(Model& m, int load_case, Point offset, double angle_degrees, double magnitude,
              int kind);
bool add_contact(Model& m, int block_a, int block_b, Point e1, Point e2, double friction);
bool add_constraint(Model& m, int block_a, int block_b, int code);
// end flags: 1 block, 0 ground; end 1's block is the last block, end 2's the one near end2.
bool add_bar(Model& m, Point end1, int flag1, Point end2, int flag2, double capacity1,
             double capacity2);
bool add_bar_between(Model& m, Point end1, int block1, Point end2, int block2, double capacity1,
                     double capacity2);

// Block nearest to p (0 inside) other than `exclude`, within `reach` (m); 0 when none.
int find_block_near(const Model& m, Point p, int exclude, double reach);

// Rigid motion of a block about its centroid: translation (m) and rotation (rad) per unit
// live-load work.
struct Motion {
    double ux = 0.0;
    double uy = 0.0;
    double omega = 0.0;
};

// Point p of a block moved by scale times its motion.
Point displaced(const Block& b, const Motion& motion, Point p, double scale);

struct ContactForce {
    double n1 = 0.0;  // kN at the first point
    double n2 = 0.0;  // kN at the second point
    double shear = 0.0;
};

// Why a case has or lacks a load factor (the values of TAVO_CASE_...).
enum class CaseState { solved = 0, no_live_load = 1, locked = 2, unstable = 3, failed = 4 };

struct CaseResult {
    double load_factor = kNoSolution;
    CaseState state = CaseState::failed;
    std::vector<Motion> motions;  // per block; all zero when there is no mechanism
    std::vector<ContactForce> contact_forces;
    std::vector<double> bar_forces;  // kN along each bar's axis on its end-1 block
    std::vector<bool> bar_mobilised;
    double max_displacement_mm = 0.0;
    double force_noise = 0.0;  // kN: normal forces this small are the solver's round-off
};

// Fills the mechanism-derived fields (bar_mobilised, max_displacement_mm) from the motions.
void finish_mechanism(const Model& m, CaseResult& r);

}  // namespace tavo::engine
