// Arch-shape fitting of a user-defined span and its per-span geometry file.
#include "project/user_span_geometry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/limits.h"
#include "project/project_format.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// The two values of pi the fit uses: the short one for the ring surfaces' normals, the long
// one (the analysis' own) for the polar angles and the joint directions.
constexpr double kShortPi = 3.14159265;
constexpr double kLongPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

// A radius within this of the vertical (mm) is taken as vertical: below it the slope quotient
// loses its meaning. The far end of a segment gets the looser test because it was computed
// through a different circle's equation.
constexpr double kVerticalRadiusTolerance = 1e-8;
constexpr double kVerticalRadiusToleranceFarEnd = 1e-6;
// Added to the quotient that counts a segment's joints, so that rounding cannot drop the joint
// at the right springing when the quotient comes out a hair below a whole number.
constexpr double kJointCountMargin = 1e-10;
// Slope handed on when a radius is horizontal: the tangent is vertical.
constexpr double kVerticalTangentSlope = 1e15;
// Start of the search for the highest point (mm).
constexpr double kCrownSearchStart = -99999;
// A pivot no larger than this fraction of the terms it was formed from is zero up to rounding:
// the elimination cancelled it, as for two neighbouring points of equal greatest height, whose
// pivot comes out of 1 - 2y * (1 / 2y) as 0 or one unit in the last place. A genuine circle
// with such a pivot would have its centre about 1e10 chords away.
constexpr double kPivotTolerance = 1e-10;

// The fit failed: a circle with no solution. Carries nothing; the status says it.
struct ZeroPivot {};

double finite(double value)
{
    if (!std::isfinite(value)) raise_error(ErrorKind::overflow, "overflow in the shape fit");
    return value;
}

class ShapeFit {
public:
    ShapeFit(UserSpanFit& fit, std::int16_t& status, std::int16_t span, std::int16_t point_count,
             std::int16_t ring_count, const Table1<double>& thicknesses,
             const Table1<std::int16_t>& block_counts)
        : f_(fit),
          status_(status),
          span_(span),
          n_(point_count),
          m_(ring_count),
          thickness_(thicknesses),
          blocks_(block_counts)
    {
    }

    void run(const Table3<double>& points)
    {
        find_crown(points);
        fit_right_of_crown();
        fit_left_of_crown();
        offset_ring_surfaces();
        f_.ring_joints.assign(static_cast<std::size_t>(m_), {});
        write_ring_joints(1, total_length(1) / blocks_(1));
        for (long r = 2; r <= m_; ++r) {
            measure_outer_ring(r);
            write_ring_joints(r, total_length(r) / blocks_(r));
        }
    }

private:
    double x(long surface, long p) const { return f_.ring_surface_x(surface, p); }
    double y(long surface, long p) const { return f_.ring_surface_y(surface, p); }

    void find_crown(const Table3<double>& points)
    {
        double highest = kCrownSearchStart;
        for (long p = 1; p <= n_; ++p) {
            f_.ring_surface_x(1, p) = finite(points(span_, p, 1));
            f_.ring_surface_y(1, p) = finite(points(span_, p, 2));
            // A later point takes the crown only when strictly higher.
            if (y(1, p) > highest) {
                highest = y(1, p);
                f_.crown_point = static_cast<std::int16_t>(p);
            }
        }
        if (f_.crown_point == 0)
            raise_error(ErrorKind::overflow, "no crown above the search start");
    }

    // The circle through point i with slope `slope` there and through point `other`.
    void fit_circle(long i, long other, double slope)
    {
        Table2<double> a{{1, 3}, {1, 4}};  // circle_system
        const double xi = x(1, i);
        const double yi = y(1, i);
        const double xo = x(1, other);
        const double yo = y(1, other);
        a(1, 1) = 2.0;
        a(1, 2) = 2.0 * slope;
        a(1, 3) = 0.0;
        a(1, 4) = -2.0 * slope * yi - 2.0 * xi;
        a(2, 1) = 2.0 * xi;
        a(2, 2) = 2.0 * yi;
        a(2, 3) = 1.0;
        a(2, 4) = -(xi * xi + yi * yi);
        a(3, 1) = 2.0 * xo;
        a(3, 2) = 2.0 * yo;
        a(3, 3) = 1.0;
        a(3, 4) = -(xo * xo + yo * yo);
        solve_circle_system(a);
        solution_u_ = finite(a(1, 4));
        solution_v_ = finite(a(2, 4));
        solution_w_ = finite(a(3, 4));
    }

    // Gauss-Jordan elimination without pivot search; the solution (u, v, w) in column 4.
    // Beside each entry it carries the size of the terms it was formed from, to tell a pivot
    // that elimination cancelled from a small genuine one.
    static void solve_circle_system(Table2<double>& a)
    {
        double scale[4][5] = {};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 4; ++j) scale[i][j] = std::fabs(a(i, j));
        for (int r = 1; r <= 3; ++r) {
            const double pivot = a(r, r);
            if (pivot == 0.0 || std::fabs(pivot) <= kPivotTolerance * scale[r][r])
                throw ZeroPivot{};
            for (int j = 1; j <= 4; ++j) {
                a(r, j) = a(r, j) / pivot;
                scale[r][j] /= std::fabs(pivot);
            }
            for (int k = 1; k <= 3; ++k) {
                if (k == r) continue;
                const double factor = a(k, r);
                for (int j = 1; j <= 4; ++j) {
                    a(k, j) = a(k, j) - factor * a(r, j);
                    scale[k][j] += std::fabs(factor) * scale[r][j];
                }
            }
        }
    }

    void store_circle(long p)
    {
        f_.circle_u(p) = solution_u_;
        f_.circle_v(p) = solution_v_;
        f_.circle_w(p) = solution_w_;
    }

    void copy_circle(long to, long from)
    {
        f_.circle_u(to) = f_.circle_u(from);
        f_.circle_v(to) = f_.circle_v(from);
        f_.circle_w(to) = f_.circle_w(from);
    }

    // Slope at point `p` of circle `circle`, or the vertical-tangent slope on a horizontal
    // radius.
    double slope_at(long p, long circle) const
    {
        const double dy = y(1, p) + f_.circle_v(circle);
        if (dy == 0.0) return kVerticalTangentSlope;
        return finite(-(x(1, p) + f_.circle_u(circle)) / dy);
    }

    // Circles from the crown rightwards, each tangent to the one before: circle i is the arc
    // from point i to point i + 1, the first with a horizontal tangent at the crown.
    void fit_right_of_crown()
    {
        const long c = f_.crown_point;
        double slope = 0.0;  // tangent_slope
        for (long i = c; i <= n_ - 1; ++i) {
            fit_circle(i, i + 1, slope);
            store_circle(i);
            measure_segment(1, i, true);
            slope = slope_at(i + 1, i);
        }
        if (c < n_) copy_circle(n_, n_ - 1);
    }

    // Circles from the crown leftwards: circle i is the arc from point i - 1 to point i.
    void fit_left_of_crown()
    {
        const long c = f_.crown_point;
        double slope = 0.0;
        for (long i = c; i >= 2; --i) {
            fit_circle(i, i - 1, slope);
            // Circle c still holds the right-hand crown circle; both centres lie on the
            // vertical through the crown.
            if (i == c) f_.crown_circle_offset = f_.circle_v(c) - solution_v_;
            store_circle(i);
            measure_segment(1, i, false);
            slope = slope_at(i - 1, i);
        }
        // With the crown at the first point segment 1 was fitted and measured rightwards with
        // circle 1; circle 2 is the next arc and must not replace it.
        if (c > 1) copy_circle(1, 2);
    }

    // Polar angle (rad) of surface `surface` point p about (cx, cy); `tolerance` decides a
    // vertical radius.
    double polar_angle(long surface, long p, double cx, double cy, double tolerance) const
    {
        const double dx = x(surface, p) - cx;
        double angle = std::fabs(dx) > tolerance ? std::atan(finite((y(surface, p) - cy) / dx))
                                                 : kLongPi / 2.0;
        if (x(surface, p) < cx - kVerticalRadiusTolerance) angle += kLongPi;
        return angle;
    }

    // Radius (ring 1), arc length and start angle of ring r along the segment between point i
    // and its neighbour, with circle i; rightwards the segment is i, leftwards i - 1.
    void measure_segment(long r, long i, bool rightwards)
    {
        const long j = rightwards ? i + 1 : i - 1;
        const long segment = rightwards ? i : i - 1;
        const double cx = -f_.circle_u(i);
        double cy = -f_.circle_v(i);
        // On the outer rings circle c is the left-hand crown circle already.
        if (r >= 2 && i == f_.crown_point && rightwards) cy -= f_.crown_circle_offset;
        const double angle_i = polar_angle(r, i, cx, cy, kVerticalRadiusTolerance);
        const double angle_j = polar_angle(r, j, cx, cy, kVerticalRadiusToleranceFarEnd);
        if (r == 1) {
            const double u = f_.circle_u(i);
            const double v = f_.circle_v(i);
            f_.segment_radius(1, segment) = checked_sqrt(finite(u * u + v * v - f_.circle_w(i)));
        }
        f_.segment_length(r, segment) =
            finite(std::fabs(angle_j - angle_i) * f_.segment_radius(r, segment));
        f_.segment_start_angle(r, segment) = rightwards ? angle_i : angle_j;
    }

    // Inner surfaces of rings 2..m: each user point moved outwards along its circle's normal by
    // the thickness of the ring below.
    void offset_ring_surfaces()
    {
        for (long p = 1; p <= n_; ++p) {
            const double dx = x(1, p) + f_.circle_u(p);
            const double dy = y(1, p) + f_.circle_v(p);
            const double slope = dy == 0.0 ? 0.0 : finite(-dx / dy);
            // Above (or level with) the centre the normal points up, below it down.
            const double normal = dy >= 0.0 || dx == 0.0 ? std::atan(slope) + kShortPi / 2.0
                                                         : std::atan(slope) + 3.0 * kShortPi / 2.0;
            for (long r = 2; r <= m_; ++r) {
                const double t = thickness_(r - 1);
                f_.ring_surface_x(r, p) = finite(x(r - 1, p) + t * std::cos(normal));
                f_.ring_surface_y(r, p) = finite(y(r - 1, p) + t * std::sin(normal));
            }
        }
    }

    // Ring r's radii are ring 1's plus the thicknesses below it, about the same centres.
    void measure_outer_ring(long r)
    {
        double below = 0.0;
        for (long q = 1; q <= r - 1; ++q) below += thickness_(q);
        const long c = f_.crown_point;
        for (long i = c; i <= n_ - 1; ++i) {
            f_.segment_radius(r, i) = f_.segment_radius(1, i) + below;
            measure_segment(r, i, true);
        }
        for (long i = c; i >= 2; --i) {
            f_.segment_radius(r, i - 1) = f_.segment_radius(1, i - 1) + below;
            measure_segment(r, i, false);
        }
    }

    double total_length(long r) const
    {
        double sum = 0.0;
        for (long s = 1; s <= n_ - 1; ++s) sum += f_.segment_length(r, s);
        return finite(sum);
    }

    // Joints of ring r one block length `length` apart along its inner surface, from the left
    // springing to the right, walking the segments with the length carried over from the last
    // joint of the segment before.
    void write_ring_joints(long r, double length)
    {
        finite(length);
        if (length <= 0.0) raise_error(ErrorKind::division_by_zero, "ring of no length");
        const long c = f_.crown_point;
        const double t = thickness_(r);
        const long b = blocks_(r);
        std::vector<SpanJointLine>& lines = f_.ring_joints[static_cast<std::size_t>(r - 1)];
        double carried = 0.0;
        long joint_count = 0;
        double previous_theta = 0.0;
        for (long s = 1; s <= n_ - 1; ++s) {
            const double rho = f_.segment_radius(r, s);
            const double arc = f_.segment_length(r, s);
            // The first joint of a segment lies one block length after the last joint before
            // it; only the ring's first joint stands at a segment's start. (A joint landing
            // exactly on a user point leaves nothing carried and must not be repeated there.)
            double psi = s == 1 ? 0.0 : checked_divide(length - carried, rho);
            long count = static_cast<long>(vb_int((carried + arc) / length + kJointCountMargin));
            if (s == 1) count += 1;
            const long circle = s >= c ? s : s + 1;
            const double cx = -f_.circle_u(circle);
            double cy = -f_.circle_v(circle);
            if (s == c) cy -= f_.crown_circle_offset;
            // The crossing check compares joints of one segment only: the joint before the
            // segment's first stands at the origin, which no joint crosses.
            SpanJointLine previous;
            for (long q = 1; q <= count; ++q) {
                const double theta = f_.segment_start_angle(r, s) - psi;
                double direction = theta - kLongPi / 2.0;  // joint_direction_angle
                if (direction > kLongPi) direction -= kTwoPi;
                const SpanJointLine joint{cx + rho * std::cos(theta), cy + rho * std::sin(theta),
                                          cx + (rho + t) * std::cos(theta),
                                          cy + (rho + t) * std::sin(theta), direction};
                if (!(s == 1 && q == 1)) {  // the ring's first joint has none before it
                    const bool too_steep = std::fabs(theta - previous_theta) > kLongPi / 2.0;
                    if ((joints_cross(previous, joint) || too_steep) && status_ == 0)
                        status_ = span_;
                }
                ++joint_count;
                if (joint_count <= b + 1) {
                    lines.push_back({finite(joint.x_in), finite(joint.y_in), finite(joint.x_out),
                                     finite(joint.y_out), finite(joint.angle)});
                }
                psi += length / rho;
                previous = joint;
                previous_theta = theta;
            }
            carried = arc - (psi - length / rho) * rho;
        }
        // b + 1 joints from springing to springing, or the file would put the next ring's
        // joints in this ring's place.
        if (static_cast<long>(lines.size()) != b + 1) {
            raise_error(ErrorKind::overflow, "ring joints do not reach the right springing");
        }
    }

    UserSpanFit& f_;
    std::int16_t& status_;
    const std::int16_t span_;
    const long n_;
    const long m_;
    const Table1<double>& thickness_;
    const Table1<std::int16_t>& blocks_;
    double solution_u_ = 0.0;
    double solution_v_ = 0.0;
    double solution_w_ = 0.0;
};

void check_arguments(std::int16_t span, std::int16_t point_count, const Table3<double>& points,
                     std::int16_t ring_count, const Table1<double>& ring_thicknesses,
                     const Table1<std::int16_t>& ring_block_counts)
{
    auto refuse = [](const char* what) { raise_error(ErrorKind::invalid_argument, what); };
    if (point_count < kEditorMinShapePoints || point_count > kEditorMaxShapePoints)
        refuse("user-defined shape: 3 to 20 points");
    if (ring_count < 1 || ring_count > kEditorMaxRingsPerSpan)
        refuse("user-defined shape: 1 to 6 rings");
    if (!points.contains(span, point_count, 2)) refuse("user-defined shape: points out of range");
    for (long p = 2; p <= point_count; ++p) {
        if (!(points(span, p, 1) > points(span, p - 1, 1)))
            refuse("user-defined shape: x must increase from point to point");
    }
    for (long r = 1; r <= ring_count; ++r) {
        if (!(ring_thicknesses(r) > 0.0)) refuse("user-defined shape: ring thickness");
        if (ring_block_counts(r) <= 0) refuse("user-defined shape: ring block count");
    }
}

}  // namespace

bool joints_cross(const SpanJointLine& previous, const SpanJointLine& joint)
{
    auto distance = [](double ax, double ay, double bx, double by) {
        return std::hypot(ax - bx, ay - by);
    };
    const double diagonals = distance(joint.x_out, joint.y_out, previous.x_in, previous.y_in) +
                             distance(joint.x_in, joint.y_in, previous.x_out, previous.y_out);
    const double faces = distance(joint.x_in, joint.y_in, previous.x_in, previous.y_in) +
                         distance(joint.x_out, joint.y_out, previous.x_out, previous.y_out);
    return diagonals < faces;
}

UserSpanFit fit_user_span_shape(MessageHost* messages, std::int16_t& status, std::int16_t span,
                                std::int16_t point_count, const Table3<double>& points,
                                std::int16_t ring_count, const Table1<double>& ring_thicknesses,
                                const Table1<std::int16_t>& ring_block_counts)
{
    check_arguments(span, point_count, points, ring_count, ring_thicknesses, ring_block_counts);
    UserSpanFit fit;
    auto fail = [&] {
        if (status == 0) status = span;
        fit.ring_joints.clear();
        fit.fitted = false;
    };
    try {
        ShapeFit(fit, status, span, point_count, ring_count, ring_thicknesses, ring_block_counts)
            .run(points);
        fit.fitted = true;
    } catch (const ZeroPivot&) {
        fail();
        if (messages != nullptr) {
            messages->show_message(std::string(kUserShapeFitErrorText), MessageIcon::exclamation,
                                   MessageButtons::ok, std::string(kUserShapeFitErrorTitle));
        }
    } catch (const TavoError& e) {
        if (e.kind() == ErrorKind::subscript || e.kind() == ErrorKind::file) throw;
        fail();
    }
    return fit;
}

void write_user_span_file(std::ostream& out, const UserSpanFit& fit)
{
    if (!fit.fitted) raise_error(ErrorKind::invalid_argument, "no fitted shape to write");
    out << "0 0\r\n";
    for (const std::vector<SpanJointLine>& ring : fit.ring_joints) {
        for (const SpanJointLine& j : ring) {
            PrintLine line;
            line.print_text(file_number_text(j.x_in)).next_zone();
            line.print_text(file_number_text(j.y_in)).next_zone();
            line.print_text(file_number_text(j.x_out)).next_zone();
            line.print_text(file_number_text(j.y_out)).next_zone();
            line.print_text(file_number_text(j.angle));
            out << line.str() << "\r\n";
        }
    }
}

fs::path user_span_file_path(const fs::path& base, std::int16_t span)
{
    fs::path path = base;
    path += ".tv" + std::to_string(span);
    return path;
}

void write_user_span_geometry(const fs::path& base, MessageHost* messages, std::int16_t& status,
                              std::int16_t span, std::int16_t point_count,
                              const Table3<double>& points, std::int16_t ring_count,
                              const Table1<double>& ring_thicknesses,
                              const Table1<std::int16_t>& ring_block_counts)
{
    const UserSpanFit fit = fit_user_span_shape(messages, status, span, point_count, points,
                                                ring_count, ring_thicknesses, ring_block_counts);
    if (!fit.fitted) return;
    std::ostringstream text;
    write_user_span_file(text, fit);

    const fs::path target = user_span_file_path(base, span);
    fs::path scratch = target;
    scratch += ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        if (!out) raise_error(ErrorKind::file, "Cannot create file: " + scratch.string());
        out << text.str();
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(scratch, ignored);
            raise_error(ErrorKind::file, "Cannot write file: " + scratch.string());
        }
    }
    std::error_code ec;
    fs::rename(scratch, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(scratch, ignored);
        raise_error(ErrorKind::file, "Cannot replace file: " + target.string());
    }
}

}  // namespace tavo

namespace tavo {
namespace {

// The number fields of a per-span geometry file, separated by any run of blanks, tabs, commas
// and line ends as the model builder reads them; a field that is not a number gives NaN.
std::vector<double> geometry_file_numbers(const std::string& text)
{
    std::vector<double> numbers;
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (separator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !separator(text[end])) ++end;
        const std::string_view field(text.data() + at, end - at);
        double value = std::numeric_limits<double>::quiet_NaN();
        if (is_number_item_text(field)) {
            try {
                value = leading_number(field);
            } catch (const TavoError&) {
                // Beyond the double range: no coordinate.
            }
        }
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

// True when every point lies on ring 1's inner surface as the stored joints give it: on a
// joint's inner end, or on the arc between two neighbouring ones about the point where their
// joint lines meet (radial joints), within kSpanFilePointTolerance. `joints` is ring 1's count.
bool points_on_stored_intrados(const UserSpanShape& shape, const std::vector<double>& stored,
                               std::size_t joints)
{
    if (stored.size() < 2 + 5 * joints) return false;
    struct V {
        double x, y;
    };
    auto inner = [&](std::size_t j) { return V{stored[2 + 5 * j], stored[3 + 5 * j]}; };
    auto outer = [&](std::size_t j) { return V{stored[4 + 5 * j], stored[5 + 5 * j]}; };
    auto cross = [](V a, V b) { return a.x * b.y - a.y * b.x; };
    auto minus = [](V a, V b) { return V{a.x - b.x, a.y - b.y}; };
    auto length = [](V a) { return std::hypot(a.x, a.y); };
    auto on_intrados = [&](V p) {
        for (std::size_t j = 0; j < joints; ++j) {
            if (length(minus(p, inner(j))) <= kSpanFilePointTolerance) return true;
        }
        for (std::size_t j = 0; j + 1 < joints; ++j) {
            const V a = inner(j);
            const V b = inner(j + 1);
            const V da = minus(outer(j), a);
            const V db = minus(outer(j + 1), b);
            const double d = cross(da, db);
            if (std::fabs(d) <= 1e-12 * length(da) * length(db)) continue;  // parallel joints
            const V c{a.x + da.x * cross(minus(b, a), db) / d,
                      a.y + da.y * cross(minus(b, a), db) / d};
            const double r = 0.5 * (length(minus(a, c)) + length(minus(b, c)));
            const V ca = minus(a, c);
            const V cb = minus(b, c);
            const V cp = minus(p, c);
            const double turn = cross(ca, cb);
            const bool between = cross(ca, cp) * turn >= 0.0 && cross(cp, cb) * turn >= 0.0;
            if (between && std::fabs(length(cp) - r) <= kSpanFilePointTolerance) return true;
        }
        return false;
    };
    return std::all_of(shape.points.begin(), shape.points.end(),
                       [&](const std::array<double, 2>& p) {
                           return on_intrados({p[0], p[1]});
                       });
}

bool within(double stored, double fitted, double tolerance)
{
    return std::fabs(stored - fitted) <= tolerance;  // false for NaN
}

// What a stored per-span file is to a span's points and rings: refused (the refusal's text),
// the fit of them, or neither (none, unreadable or made by hand).
struct SpanFileCheck {
    std::string refusal;
    bool fitted = false;
};

SpanFileCheck check_span_file(const std::filesystem::path& path, int span,
                              const UserSpanShape& shape);

}  // namespace

std::string user_span_file_mismatch(const std::filesystem::path& path, int span,
                                    const UserSpanShape& shape)
{
    return check_span_file(path, span, shape).refusal;
}

bool span_file_is_fitted(const std::filesystem::path& path, int span, const UserSpanShape& shape)
{
    return check_span_file(path, span, shape).fitted;
}

std::string span_file_number_refusal(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
    };
    long line = 1;
    for (std::size_t at = 0; at < text.size();) {
        if (separator(text[at])) {
            if (text[at] == '\n') ++line;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !separator(text[end])) ++end;
        const std::string_view field(text.data() + at, end - at);
        at = end;
        if (!is_number_item_text(field)) continue;  // the model build names such a field
        double value = std::numeric_limits<double>::infinity();
        try {
            value = leading_number(field);
        } catch (const TavoError&) {
            // Beyond the double range.
        }
        if (std::fabs(value) <= kSpanFileNumberLimit) continue;
        return "file " + path.filename().string() + ", line " + std::to_string(line) + ": " +
               std::string(field.substr(0, 40)) + " (valid: from " +
               plain_number_text(-kSpanFileNumberLimit) + " to " +
               plain_number_text(kSpanFileNumberLimit) + ")";
    }
    return {};
}

namespace {

SpanFileCheck check_span_file(const std::filesystem::path& path, int span,
                              const UserSpanShape& shape)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const std::string name = "span " + std::to_string(span);
    const std::string unbuildable = name + " cannot be built from its points: ";

    const auto point_count = static_cast<long>(shape.points.size());
    const auto ring_count = static_cast<long>(shape.ring_thicknesses.size());
    if (point_count < kEditorMinShapePoints || point_count > kEditorMaxShapePoints) {
        return {unbuildable + "3 to 20 points"};
    }
    if (ring_count < 1 || ring_count > kEditorMaxRingsPerSpan ||
        shape.ring_block_counts.size() != shape.ring_thicknesses.size()) {
        return {unbuildable + "1 to 6 rings"};
    }
    Table3<double> points{{0, span}, {0, point_count}, {0, 2}};
    for (long p = 1; p <= point_count; ++p) {
        points(span, p, 1) = shape.points[static_cast<std::size_t>(p - 1)][0];
        points(span, p, 2) = shape.points[static_cast<std::size_t>(p - 1)][1];
    }
    Table1<double> thicknesses{{0, ring_count}};
    Table1<std::int16_t> blocks{{0, ring_count}};
    for (long r = 1; r <= ring_count; ++r) {
        const double b = shape.ring_block_counts[static_cast<std::size_t>(r - 1)];
        if (!(b >= 1 && b <= kModelMaxJointsPerRing) || b != std::floor(b)) {
            return {unbuildable + "ring block count"};
        }
        thicknesses(r) = shape.ring_thicknesses[static_cast<std::size_t>(r - 1)];
        blocks(r) = static_cast<std::int16_t>(b);
    }

    std::int16_t status = 0;
    UserSpanFit fit;
    try {
        fit = fit_user_span_shape(nullptr, status, static_cast<std::int16_t>(span),
                                  static_cast<std::int16_t>(point_count), points,
                                  static_cast<std::int16_t>(ring_count), thicknesses, blocks);
    } catch (const TavoError& e) {
        if (e.kind() != ErrorKind::invalid_argument) throw;
        std::string why = e.what();
        constexpr std::string_view kPrefix = "user-defined shape: ";
        if (why.starts_with(kPrefix)) why.erase(0, kPrefix.size());
        return {unbuildable + why};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // unreadable: the analysis names the file itself
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<double> stored = geometry_file_numbers(text);
    // A field that is not a number: the model build names the file and its line itself.
    if (std::any_of(stored.begin(), stored.end(), [](double v) { return std::isnan(v); })) {
        return {};
    }
    // A geometry made by hand (a pointed arch, a surveyed one, its springing angles in its
    // first line) with the joint lines of the rings, as the model build reads them by count,
    // and an intrados through every point is the span the points describe.
    std::size_t lines = 0;
    for (long r = 1; r <= ring_count; ++r) lines += static_cast<std::size_t>(blocks(r)) + 1;
    const bool made_by_hand =
        stored.size() == 2 + 5 * lines &&
        points_on_stored_intrados(shape, stored, static_cast<std::size_t>(blocks(1)) + 1);

    if (!fit.fitted || status != 0) {
        if (made_by_hand) return {};
        return {unbuildable + (fit.fitted ? "two of its joints would cross, or turn by more than "
                                            "a quarter turn"
                                          : "no chain of arcs passes through them")};
    }
    const std::string mismatch =
        name + ": its points and rings do not give the span's stored geometry (its " +
        std::string(keyword::user_span_details_prefix) + std::to_string(span) +
        " section, or the file .tv" + std::to_string(span) + " beside the project): ";
    const std::string advice =
        "; one of them was changed by hand: give the points as they were, or remove the "
        "span's points from " +
        std::string(keyword::user_defined_arch_shape) + " to build it from that geometry";
    // What differs from the fit; empty when nothing does.
    const std::string difference = [&]() -> std::string {
        if (stored.size() < 2 || stored[0] != 0.0 || stored[1] != 0.0) {
            return "its first line is not \"0 0\"";
        }
        std::size_t at = 2;
        for (std::size_t r = 0; r < fit.ring_joints.size(); ++r) {
            const std::vector<SpanJointLine>& ring = fit.ring_joints[r];
            for (std::size_t j = 0; j < ring.size(); ++j) {
                const std::string joint =
                    "ring " + std::to_string(r + 1) + ", joint " + std::to_string(j + 1);
                if (at + 5 > stored.size()) return "it ends before " + joint;
                const SpanJointLine& f = ring[j];
                const bool same = within(stored[at], f.x_in, kSpanFileCoordinateTolerance) &&
                                  within(stored[at + 1], f.y_in, kSpanFileCoordinateTolerance) &&
                                  within(stored[at + 2], f.x_out, kSpanFileCoordinateTolerance) &&
                                  within(stored[at + 3], f.y_out, kSpanFileCoordinateTolerance) &&
                                  within(stored[at + 4], f.angle, kSpanFileAngleTolerance);
                if (!same) return joint + " differs";
                at += 5;
            }
        }
        if (at != stored.size()) return "it holds more joints than the rings have";
        return {};
    }();
    if (difference.empty()) return {{}, true};
    if (made_by_hand) return {};
    return {mismatch + difference + advice};
}

}  // namespace

std::vector<std::array<double, 2>> stored_intrados_points(const std::string& text,
                                                          std::size_t joints, std::size_t most)
{
    const std::vector<double> stored = geometry_file_numbers(text);
    if (joints < 2 || most < 2 || stored.size() < 2 + 5 * joints) return {};
    std::vector<std::array<double, 2>> points;
    const std::size_t count = std::min(joints, most);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = (i * (joints - 1) + (count - 1) / 2) / (count - 1);
        const double x = stored[2 + 5 * j];
        const double y = stored[3 + 5 * j];
        if (!std::isfinite(x) || !std::isfinite(y)) return {};
        points.push_back({x, y});
    }
    return points;
}

}  // namespace tavo
