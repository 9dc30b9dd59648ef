// What a finite masonry strength lets a bridge carry, bracketed from the rigid programme of a
// table road: each joint end carries at least N^2 / (2 sigma b) of moment (the resultant at least
// half the crushed zone N / (sigma b) inside the end), so N never passes sigma b D. The region
// is convex; its optimum lies between an inner programme (chords of the bound between
// breakpoints, inside it: every equilibrium it finds is admissible) and an outer one (tangents
// to it: every admissible equilibrium is one of its own), both solved by CLP.
//
// In the mechanism programme a joint end's moment is the reduced cost of its rotation column
// (r = 0.002 M, kN mm): a line M1 >= N z - K' of the bound is the column of a rotation about the
// point z / D along the joint, (1 - t) A1 - t A2 with cost (1 - t) c1 - t c2 + K, t = z / D.
// A face between rings carries its force at its two ends, the duals y of their contact rows
// (mm of movement into the other ring; the force -1000 y kN): a line there is a column turning
// the face by 2 rad about the point z along it, -2 L t on the own end's rows and 2 L (1 - t) on
// the other end's, with cost K.
#pragma once

#include <functional>
#include <vector>

#include "analysis/session.h"
#include "solvers/least_force_equilibrium.h"

class ClpSimplex;

namespace tavo {

// A joint that crushes: its first rotation column (about contact point 1; c + 2 turns about
// point 2) and its depth (mm).
struct CrushingJoint {
    long column = 0;
    double depth = 0.0;
};

// A face between rings that crushes: the inequality rows of its two ends (the force at an
// end is -1000 times the sum of their duals, kN) and its length (mm).
struct CrushingFace {
    std::vector<long> rows[2];
    double length = 0.0;
};

// A rigid programme (every crushing depth 0) with the joints and faces it crushes and the
// strength.
struct CrushingBoundProgramme {
    KeptProgramme kept;
    std::vector<CrushingJoint> joints;
    std::vector<CrushingFace> faces;
    double strength = 0.0;  // N/mm2
    double width = 0.0;     // mm
    // A seam for the tests: called with CLP's model after each programme's first (presolved)
    // solve, it may spoil that answer so that the checks after it are reached.
    std::function<void(ClpSimplex&)> after_first_solve;
};

// The programme `kept` as the session formulated it with no crushing depths: the joints from
// its column map and geometry (a joint glued against turning about an end, or a ring joint held
// shut under a block bonded across it, does not crush), the faces between rings from their
// contact rows (a bonded block's faces do not crush).
CrushingBoundProgramme crushing_bound_programme(const AnalysisSession& session, KeptProgramme kept);

// True when the session's crushing depths are all 0: the programme it formulates is rigid.
bool rigid_crushing_depths(const AnalysisSession& session);

// What one programme says of a load case.
struct CrushingBound {
    enum class Kind { factor, locked, unstable, failed } kind = Kind::failed;
    double factor = 0.0;  // the largest load factor with an equilibrium (kind factor)
    // The dead load alone has an equilibrium (the smallest such factor is at most 0); only
    // asked for with dead_load_check.
    bool stands = false;
    bool lower_mechanism = false;  // a mechanism works against a negative live load

    bool has_factor() const { return kind == Kind::factor && stands; }
};

struct CrushingBracket {
    CrushingBound rigid;  // no crushing
    CrushingBound inner;  // chords: at or below the crushing model's optimum
    CrushingBound outer;  // tangents: at or above it
};

// The bracket of `load_case`. inner / outer: which to solve (the other stays failed);
// dead_load_check: also whether the dead load alone stands (else stands is set as if it did).
CrushingBracket crushing_bracket(const CrushingBoundProgramme& p, long load_case, bool inner,
                                 bool outer, bool dead_load_check);

}  // namespace tavo
