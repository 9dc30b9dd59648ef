// Area, centroid and polar joint geometry of one block.
#include "analysis/block_geometry.h"

#include <cmath>

#include "engine/block_centroid.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// Relative difference between the two-triangle area and the outline's area beyond which a block
// is not convex: far above rounding, far below any real overhang.
constexpr double kConvexAreaTolerance = 1e-9;

// Heron's product s (s - p) (s - q) (s - t) of a triangle with sides p, q, t (mm4). Rounding
// can leave it slightly below 0 when the corners lie on one line; that is a triangle of no
// area, so the product is clamped to 0 rather than rooted.
double heron_product(double p, double q, double t)
{
    const double s = (p + q + t) / 2.0;
    const double product = s * (s - p) * (s - q) * (s - t);
    return product < 0.0 ? 0.0 : product;
}

ModelPoint unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

double distance(ModelPoint a, ModelPoint b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

ModelPoint midpoint(ModelPoint a, ModelPoint b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

BlockArea compute_block_area_and_centroid(ModelPoint i1, ModelPoint e1, ModelPoint i2,
                                          ModelPoint e2)
{
    BlockArea out;
    out.second_joint_length = distance(i2, e2);
    out.first_joint_length = distance(i1, e1);
    const double diagonal = distance(i1, e2);
    const double intrados = distance(i1, i2);
    const double extrados = distance(e1, e2);

    const double product1 = heron_product(out.first_joint_length, extrados, diagonal);
    const double product2 = heron_product(diagonal, out.second_joint_length, intrados);
    if (product1 == 0.0 && product2 == 0.0) {
        // A block of no area keeps a token 1 mm2 so that nothing divides by its area.
        out.area = 1.0;
        out.centroid = ModelPoint{};
        return out;
    }
    out.area = std::sqrt(product1) + std::sqrt(product2);
    // The two triangles on the diagonal I1-E2 make the block only when it is convex; a block
    // whose diagonal runs outside it (a pier's top block under springings of different depths)
    // takes its own area, the shoelace sum of its outline.
    const double shoelace = std::fabs((i1.x * e1.y - e1.x * i1.y) + (e1.x * e2.y - e2.x * e1.y) +
                                      (e2.x * i2.y - i2.x * e2.y) + (i2.x * i1.y - i1.x * i2.y)) /
                            2.0;
    if (std::fabs(out.area - shoelace) > kConvexAreaTolerance * out.area) out.area = shoelace;
    const engine::Centroid g =
        engine::quadrilateral_centroid(i1.x, i1.y, e1.x, e1.y, e2.x, e2.y, i2.x, i2.y);
    out.centroid = ModelPoint{g.x, g.y};
    return out;
}

PolygonArea polygon_area_and_centroid(const std::vector<ModelPoint>& corners)
{
    PolygonArea out;
    if (corners.empty()) return out;
    // Measured from the first corner, so that far-off frames lose no digits.
    const ModelPoint o = corners.front();
    double twice_area = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const ModelPoint a = corners[i] - o;
        const ModelPoint b = corners[(i + 1) % corners.size()] - o;
        const double cross = a.x * b.y - b.x * a.y;
        twice_area += cross;
        sx += (a.x + b.x) * cross;
        sy += (a.y + b.y) * cross;
    }
    out.centroid = o;
    if (twice_area == 0.0) return out;
    out.area = std::fabs(twice_area) / 2.0;
    out.centroid = o + ModelPoint{sx / (3.0 * twice_area), sy / (3.0 * twice_area)};
    return out;
}

double direction_angle(double dx, double dy, DirectionRule rule)
{
    double a = dx != 0.0 ? atn(dy / dx) : kPi / 2.0;
    switch (rule) {
        case DirectionRule::full:
            if (dx < 0.0 || (dx == 0.0 && dy < 0.0)) a += kPi;
            break;
        case DirectionRule::downward:
            if (!(dx > 0.0)) a += kPi;
            break;
        case DirectionRule::upward:
            if (dx < 0.0) a += kPi;
            break;
    }
    return a;
}

JointPolarGeometry compute_joint_polar_geometry(const BridgeData& bridge, std::int16_t span,
                                                ModelPoint i1, ModelPoint e1, ModelPoint i2,
                                                ModelPoint e2, double first_joint_length,
                                                double second_joint_length, double theta1,
                                                double theta2, ModelPoint centroid)
{
    JointPolarGeometry g;
    g.first_position_angle = 0.0;
    g.second_position_angle = 0.0;
    // cos 0 is exactly 1, so these are plain halves of the joint lengths.
    g.first_radius = (first_joint_length / 2.0) / std::cos(g.first_position_angle);
    g.second_radius = (second_joint_length / 2.0) / std::cos(g.second_position_angle);
    g.reference_point =
        midpoint(i1, e1) + (g.first_radius * std::sin(g.first_position_angle)) * unit(theta1);
    g.second_joint_middle =
        midpoint(i2, e2) +
        (g.second_radius * std::sin(g.second_position_angle)) * unit(theta2 + kPi);

    const ModelPoint to_second = g.second_joint_middle - g.reference_point;
    g.second_distance = distance(g.reference_point, g.second_joint_middle);
    g.second_angle = direction_angle(to_second.x, to_second.y, DirectionRule::full);

    const bool intrados_load = bridge.rhs_abutment_profile_on == 1.0 && span == 2;
    g.load_point = intrados_load ? midpoint(i1, i2) : midpoint(e1, e2);
    const ModelPoint to_load = g.load_point - g.reference_point;
    g.load_distance = distance(g.reference_point, g.load_point);
    g.load_angle = direction_angle(to_load.x, to_load.y, DirectionRule::downward);

    const ModelPoint to_centroid = centroid - g.reference_point;
    g.centroid_distance = distance(g.reference_point, centroid);
    g.centroid_angle = direction_angle(to_centroid.x, to_centroid.y, DirectionRule::downward);
    return g;
}

}  // namespace tavo
