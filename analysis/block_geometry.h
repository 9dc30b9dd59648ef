// The two computations the model builder makes for every block, and the spandrel pass for its
// courses: the area, centroid and joint lengths of a block's quadrilateral, and the polar
// description of its joints from the block's reference point. Lengths mm, angles rad.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/state.h"

namespace tavo {

// A point of the model in a span's frame, mm.
struct ModelPoint {
    double x = 0.0;
    double y = 0.0;
};

inline ModelPoint operator+(ModelPoint a, ModelPoint b)
{
    return {a.x + b.x, a.y + b.y};
}
inline ModelPoint operator-(ModelPoint a, ModelPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
inline ModelPoint operator*(double s, ModelPoint a)
{
    return {s * a.x, s * a.y};
}
inline bool operator==(ModelPoint a, ModelPoint b)
{
    return a.x == b.x && a.y == b.y;
}

// Euclidean distance, mm.
double distance(ModelPoint a, ModelPoint b);
// The midpoint of a and b.
ModelPoint midpoint(ModelPoint a, ModelPoint b);

// Results of compute_block_area_and_centroid.
struct BlockArea {
    double first_joint_length = 0.0;   // L1 = |E1 - I1|, mm
    double second_joint_length = 0.0;  // L2 = |E2 - I2|, mm
    double area = 0.0;                 // A, mm2
    ModelPoint centroid;               // G, mm, in the corners' frame
};

// A block's quadrilateral I1, E1, E2, I2 (in that order about the outline) split along the
// diagonal I1-E2 into (I1, E1, E2) and (I1, E2, I2). The area is the sum of the two triangles'
// areas by Heron's formula; a product that rounding leaves slightly negative (a triangle with
// its corners on one line) counts as 0. When both products are 0 the block is degenerate: area
// 1 mm2 and centroid (0, 0). Otherwise the centroid is the engine library's quadrilateral rule
// on the same four corners in the same order, so the program and the engine agree to the bit;
// a triangle of no area then drops out and the other gives the centroid. Never fails, never NaN
// for finite corners.
BlockArea compute_block_area_and_centroid(ModelPoint i1, ModelPoint e1, ModelPoint i2,
                                          ModelPoint e2);

// Area (mm2, unsigned) and centroid of a simple polygon given by its corners in order about
// the outline (either way round). A polygon of no area has area 0 and its first corner as
// centroid.
struct PolygonArea {
    double area = 0.0;
    ModelPoint centroid;
};
PolygonArea polygon_area_and_centroid(const std::vector<ModelPoint>& corners);

// How a vector's direction is put into -pi/2 .. 3pi/2. All start from atan(dy / dx), or pi/2
// when dx is 0.
enum class DirectionRule {
    full,      // + pi when dx < 0, or when dx = 0 and dy < 0 (straight down gives 3pi/2)
    downward,  // + pi unless dx > 0 (straight up or down gives 3pi/2)
    upward,    // + pi when dx < 0 (straight up or down gives pi/2)
};
double direction_angle(double dx, double dy, DirectionRule rule);

// Results of compute_joint_polar_geometry, all measured from the reference point R, the middle
// of the block's first joint.
struct JointPolarGeometry {
    double first_position_angle = 0.0;   // alpha1, always 0
    double second_position_angle = 0.0;  // alpha2, always 0
    double first_radius = 0.0;           // rho1, half the first joint's length, mm
    double second_radius = 0.0;          // rho2, half the second joint's length, mm
    ModelPoint reference_point;          // R, mm
    ModelPoint second_joint_middle;      // M2, mm
    double second_distance = 0.0;        // d12 = |M2 - R|, mm
    double second_angle = 0.0;           // phi12, full rule
    ModelPoint load_point;               // P, the middle of the top face, mm
    double load_distance = 0.0;          // dP, mm
    double load_angle = 0.0;             // phiP, downward rule
    double centroid_distance = 0.0;      // dG, mm
    double centroid_angle = 0.0;         // phiG, downward rule
};

// The polar description of a block with corners I1, E1 (first joint) and I2, E2 (second joint),
// joint lengths L1, L2, joint angles theta1, theta2 and centroid G. The load point is the middle
// of the extrados face E1-E2, or of the intrados face I1-I2 in span 2 when the right abutment's
// outline comes from its profile file (rhs_abutment_profile_on 1.0). No failure of its own.
JointPolarGeometry compute_joint_polar_geometry(const BridgeData& bridge, std::int16_t span,
                                                ModelPoint i1, ModelPoint e1, ModelPoint i2,
                                                ModelPoint e2, double first_joint_length,
                                                double second_joint_length, double theta1,
                                                double theta2, ModelPoint centroid);

}  // namespace tavo
