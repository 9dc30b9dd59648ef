// The centroid rule for a block's quadrilateral, shared by the engine (which applies loads
// relative to it) and the program's model builder (which places loads relative to it): both
// must get the same bits, so both call this one function.
#pragma once

namespace tavo::engine {

struct Centroid {
    double x = 0.0;
    double y = 0.0;
};

// Centroid of the quadrilateral v1, v2, v3, v4 (in the order sent; any units). The shape is
// split along the diagonal v1-v3 into (v1, v2, v3) and (v1, v3, v4); each triangle's signed area
// weights the mean of its vertices, so a block that is not convex (a pier's top block under
// springings of different depths, whose diagonal runs outside it) gets its own centroid, and a
// convex one the same bits as with absolute areas. When the areas sum to 0 the result is the
// plain mean of the two triangle centroids. Pure; never fails.
inline Centroid quadrilateral_centroid(double x1, double y1, double x2, double y2, double x3,
                                       double y3, double x4, double y4) noexcept
{
    // Trapezoid sum of a triangle (a, b, c): its doubled signed area, negated.
    auto doubled = [](double xa, double ya, double xb, double yb, double xc, double yc) {
        return (ya + yb) * (xb - xa) + (yb + yc) * (xc - xb) - (yc + ya) * (xc - xa);
    };
    const double area_a = doubled(x1, y1, x2, y2, x3, y3) / 2.0;
    const double area_b = -doubled(x1, y1, x4, y4, x3, y3) / 2.0;
    const double ax = (x1 + x2 + x3) / 3.0;
    const double ay = (y1 + y2 + y3) / 3.0;
    const double bx = (x1 + x4 + x3) / 3.0;
    const double by = (y1 + y4 + y3) / 3.0;
    const double total = area_a + area_b;
    if (total == 0.0) return Centroid{(ax + bx) / 2.0, (ay + by) / 2.0};
    return Centroid{(area_a * ax + area_b * bx) / total, (area_a * ay + area_b * by) / total};
}

}  // namespace tavo::engine
