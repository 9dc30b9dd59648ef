// Drawing of an engine solution from the library's answers.
#include "output/plot_engine_results.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "output/gross_displacement_record.h"
#include "platform/errors.h"

#include "platform/checked_table.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr int kMagenta = 5;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kRed = 4;
constexpr int kDarkGrey = 8;

constexpr double kMetresToMm = 1000.0;
// A resultant this close to a face end (fraction of the face) turns the joint about that end.
constexpr double kHingeAtFirstEnd = 0.9999;
constexpr double kHingeAtSecondEnd = 0.0001;
// Markers below this (the springing contacts' -999) start no thrust line segment.
constexpr std::int16_t kLowestThrustMarker = -9;
// Pressure arrows: 15 mm of drawing per kN/m2; areas below this (m2) carry no pressure.
constexpr double kArrowMmPerPressure = 15.0;
constexpr double kSmallestPressureArea = 1E-5;
// Backing-zone fill elements are drawn where the horizontal pressure exceeds this (kN/m2).
constexpr double kBackingPressure = 999.0;
// Barbs of a pressure arrow: this far either side of the shaft (rad).
constexpr double kBarbAngle = 0.3;

bool all_finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Library metres to drawing mm, held in single precision as the picture's coordinates are.
struct Drawing {
    double datum;  // springing_inner_left_y(1, 1), mm
    double x(double metres) const { return static_cast<float>(kMetresToMm * metres); }
    double y(double metres) const { return static_cast<float>(kMetresToMm * metres + datum); }
};

Drawing drawing_of(const AnalysisSession& s)
{
    return Drawing{s.springing_corners.springing_inner_left_y(1, 1)};
}

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The point a fraction `lambda` of the way from `from` towards `to`.
Point along(Point from, Point to, double lambda)
{
    return {from.x + (to.x - from.x) * lambda, from.y + (to.y - from.y) * lambda};
}

// Thrust points stored per ring while the contacts are walked; a point counts only once stored.
class ThrustPoints {
public:
    explicit ThrustPoints(std::int16_t largest_ring)
        : x_({{0, largest_ring}}), y_({{0, largest_ring}}), stored_({{0, largest_ring}})
    {
    }
    void store(std::int16_t ring, Point p)
    {
        x_(ring) = static_cast<float>(p.x);
        y_(ring) = static_cast<float>(p.y);
        stored_(ring) = 1;
    }
    bool stored(std::int16_t ring) const { return stored_(ring) != 0; }
    Point at(std::int16_t ring) const { return {x_(ring), y_(ring)}; }

private:
    Table1<float> x_;
    Table1<float> y_;
    Table1<std::int16_t> stored_;
};

std::int16_t largest_ring_count(const AnalysisSession& s)
{
    std::int16_t largest = 0;
    const std::int16_t entries = cint(s.bridge_data.span_count + s.bridge_data.rhs_abutment_present);
    for (std::int16_t k = 1; k <= entries; ++k) {
        largest = std::max(largest, s.block_model.span_ring_count(k));
    }
    return largest;
}

// A block as the library returns it, in the table road's drawing mm: P1 and P2 end the face
// towards the previous block (intrados, extrados), P4 and P3 the face towards the next.
struct EngineQuad {
    PlotPoint p1, p4, p3, p2;
};

// Block `block` at `scale`, x in mm along the bridge and y raised by `level` (mm); none when
// the library gives no valid answer.
std::optional<EngineQuad> engine_quad(EngineLibrary& engine, std::int32_t load_case,
                                      std::int32_t block, double scale, double level)
{
    double x[4] = {};
    double y[4] = {};
    if (engine.TAVO_get_displaced_block(load_case, block, scale, &x[0], &y[0], &x[1], &y[1],
                                        &x[2], &y[2], &x[3], &y[3]) != 0) {
        return std::nullopt;
    }
    if (!all_finite({x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]})) return std::nullopt;
    auto at = [&](int i) { return PlotPoint{kMetresToMm * x[i], kMetresToMm * y[i] + level}; };
    return EngineQuad{at(0), at(1), at(2), at(3)};
}

}  // namespace

double get_engine_max_displacement(EngineLibrary& engine, std::int32_t load_case)
{
    return engine.TAVO_get_max_block_displacement(load_case);
}

double engine_displacement_scale(double magnification, double ring_depth, double largest_mm)
{
    const double largest = largest_mm / kEngineDisplacementMmPerMetre;
    if (largest == 0 || !std::isfinite(largest)) return 0.0;
    return checked_sqrt(magnification) / 100 * ring_depth / (largest * 50);
}

void draw_engine_displaced_blocks(AnalysisSession& session, EngineLibrary& engine,
                                  PlotCanvas& canvas, std::int32_t load_case, double scale)
{
    const EngineTransferState& t = session.engine_transfer_state;
    const Drawing d = drawing_of(session);
    for (std::int32_t block = 1; block <= t.engine_block_count; ++block) {
        double x[4] = {};
        double y[4] = {};
        const std::int32_t rc = engine.TAVO_get_displaced_block(
            load_case, block, scale, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]);
        if (t.engine_block_free_flags(block) != -1) continue;  // end blocks are never drawn
        if (rc != 0 || !all_finite({x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]})) continue;
        for (int i = 0; i < 4; ++i) {
            const int n = (i + 1) % 4;
            canvas.line(d.x(x[i]), d.y(y[i]), d.x(x[n]), d.y(y[n]));
        }
    }
}

void draw_engine_contacts(AnalysisSession& session, EngineLibrary& engine, PlotCanvas& canvas,
                          std::int32_t load_case, double scale, std::int16_t mode)
{
    EngineTransferState& t = session.engine_transfer_state;
    const DisplayFlags& show = session.display_flags;
    const Drawing d = drawing_of(session);
    const double ring_depth = session.block_model.ring_thickness(1, 1);
    const double hinge_radius = session.bridge_data.span_lengths(1) / 150;
    ThrustPoints stored(largest_ring_count(session));
    Point previous;             // thrust point on the first face of the last contact, m
    bool have_previous = false;

    for (std::int32_t contact = 1; contact <= t.engine_contact_count; ++contact) {
        double unused = 0, face = 0, force = 0, lambda = 0;
        std::int32_t state = 0;
        Point a1, a2, b1, b2;
        const std::int32_t rc = engine.TAVO_get_contact_details_by_contact_no(
            load_case, contact, scale, &unused, &face, &force, &lambda, &state, &a1.x, &a1.y,
            &a2.x, &a2.y, &b1.x, &b1.y, &b2.x, &b2.y);
        if (rc != 0) continue;
        if (!all_finite({face, force, lambda, a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y})) {
            continue;
        }

        if (show.show_contacts == 1.0) {
            canvas.line(d.x(a1.x), d.y(a1.y), d.x(a2.x), d.y(a2.y), kLightGreen);
            canvas.line(d.x(b1.x), d.y(b1.y), d.x(b2.x), d.y(b2.y), kLightGreen);
        }
        if (show.show_constraints == 1.0 && state > 0) {
            const double mx = (d.x(a1.x) + d.x(a2.x)) / 2;
            const double my = (d.y(a1.y) + d.y(a2.y)) / 2;
            canvas.box(mx - ring_depth / 10, my - ring_depth / 10, mx + ring_depth / 5,
                       my + ring_depth / 5, kMagenta, true);
        }
        if (contact > t.engine_ring_contact_count || mode <= 0) continue;

        const Point on_second_face = along(b2, b1, lambda);
        t.engine_contact_forces(contact) = force;
        t.engine_contact_positions(contact) = kMetresToMm * face * (lambda - 0.5);

        const std::int16_t marker = t.engine_contact_markers(contact);
        if (show.show_thrust_line == 1.0 && marker >= kLowestThrustMarker) {
            if (marker > 0) stored.store(marker, along(a2, a1, lambda));
            if (marker < 0) {
                have_previous = stored.stored(static_cast<std::int16_t>(-marker));
                if (have_previous) previous = stored.at(static_cast<std::int16_t>(-marker));
            }
            if (have_previous) {
                canvas.line(d.x(on_second_face.x), d.y(on_second_face.y), d.x(previous.x),
                            d.y(previous.y), kLightBlue);
            }
        }
        if (show.show_hinges == 1.0) {
            if (lambda > kHingeAtFirstEnd) canvas.circle(d.x(b1.x), d.y(b1.y), hinge_radius);
            if (lambda < kHingeAtSecondEnd) canvas.circle(d.x(b2.x), d.y(b2.y), hinge_radius);
        }
        previous = along(a2, a1, lambda);
        have_previous = true;
    }
}

void record_engine_displaced_geometry(AnalysisSession& session, EngineLibrary& engine,
                                      std::ostream* displaced_geometry, std::int32_t load_case,
                                      double scale)
{
    const BridgeData& b = session.bridge_data;
    const BlockModel& m = session.block_model;
    const EngineTransferState& t = session.engine_transfer_state;
    const bool gross_on = session.gross_displacement_state.gross_displacement_option == 1.0;
    const std::int16_t entries = cint(b.span_count + b.rhs_abutment_present);

    // x of each entry's origin along the bridge, mm (span 1's frame).
    std::vector<double> origin(static_cast<std::size_t>(entries) + 1, 0.0);
    for (std::int16_t k = 2; k <= entries; ++k) {
        origin[k] = origin[k - 1] + b.span_lengths(k - 1) + b.pier_top_thickness(k);
    }

    for (std::int16_t k = 1; k <= entries; ++k) {
        // The right abutment's blocks stand in the last span's frame.
        const std::int16_t frame = k > b.span_count ? static_cast<std::int16_t>(k - 1) : k;
        const double x0 = origin[frame];
        // y as the drawing has it, the library's y raised by span 1's springing level.
        const double level = drawing_of(session).datum;
        const long off = m.span_joint_offset(k);
        for (std::int16_t r = 1; r <= m.span_ring_count(k); ++r) {
            const long blocks = off + static_cast<long>(m.ring_block_count(k, r));
            for (long j = 1; j <= blocks + 1; ++j) {
                // Joint j is block j's first face; the ring's last joint its last block's far
                // face. Support blocks are sent once, with ring 1.
                const bool far_face = j == blocks + 1;
                const long index = far_face ? j - 1 : j;
                const std::int16_t ring = index <= off ? std::int16_t{1} : r;
                const std::int32_t number = t.engine_block_numbers(k, ring, index);
                const std::optional<EngineQuad> q =
                    engine_quad(engine, load_case, number, scale, level);
                if (!q) {
                    if (displaced_geometry != nullptr) {
                        raise_error(ErrorKind::file, "no displaced block for the joint record");
                    }
                    continue;
                }
                const PlotPoint inner = far_face ? q->p4 : q->p1;
                const PlotPoint outer = far_face ? q->p3 : q->p2;
                if (displaced_geometry != nullptr) {
                    if (off > 0 && j == 1) {
                        const double y = std::min(inner.y, outer.y);
                        write_displaced_geometry_record(*displaced_geometry, inner.x - x0, y,
                                                        outer.x - x0, y, kPi / 2);
                    } else {
                        // The direction from the inner to the outer end is (-sin a, cos a).
                        const double direction =
                            std::atan2(-(outer.x - inner.x), outer.y - inner.y);
                        write_displaced_geometry_record(*displaced_geometry, inner.x - x0,
                                                        inner.y, outer.x - x0, outer.y, direction);
                    }
                }
                if (far_face && gross_on) {
                    const std::optional<EngineQuad> still =
                        engine_quad(engine, load_case, number, 0.0, level);
                    if (still) {
                        session.gross_displacement_state.gross_closure_error =
                            still->p4.x - inner.x;
                    }
                }
                if (r == 1 && !far_face && j > off) {
                    track_quarter_point_on_chord(session, k, r, j, origin[k], q->p1, q->p4);
                }
            }
        }
    }
}

void draw_engine_loads_and_bars(AnalysisSession& session, EngineLibrary& engine,
                                PlotCanvas& canvas, std::int32_t load_case, double scale,
                                std::int16_t mode)
{
    EngineTransferState& t = session.engine_transfer_state;
    const BridgeData& b = session.bridge_data;
    const BlockModel& m = session.block_model;
    const BlockLoadTables& loads = session.block_load_tables;
    const DisplayFlags& show = session.display_flags;
    const Drawing d = drawing_of(session);
    const double l1 = b.span_lengths(1);
    const double largest_pressure = session.point_load_list.largest_live_load_pressure;

    // Points of this drawing only: a block without a fill load here gets no arrow.
    // Indexed by block: as large as the transfer tables, which grow with the model.
    const long blocks = std::max<long>(bounds::kEngineItem, t.engine_block_count);
    t.engine_fill_load_points_x.redim({{0, bounds::kLoadCase}, {0, blocks}});
    t.engine_fill_load_points_y.redim({{0, bounds::kLoadCase}, {0, blocks}});
    Table1<std::int16_t> has_fill_point({{0, blocks}});

    for (std::int32_t load = 1; load <= t.engine_load_counts(load_case); ++load) {
        std::int32_t block = 0;
        double x = 0;
        double y = 0;
        if (engine.TAVO_get_displaced_load(load_case, load, scale, &block, &x, &y) != 0) continue;
        if (!all_finite({x, y})) continue;
        const std::int16_t kind = t.engine_load_kinds(load_case, load);
        if (kind == 1 || kind == 2) {
            t.engine_fill_load_points_x(load_case, block) = static_cast<float>(x);
            t.engine_fill_load_points_y(load_case, block) = static_cast<float>(y);
            has_fill_point(block) = 1;
        } else if (kind == 3) {
            const double width = t.engine_live_load_widths(load_case, load);
            const double magnitude = t.engine_live_load_magnitudes(load_case, load);
            // A load without width or a model without live-load intensity has no box height.
            if (width == 0 || largest_pressure == 0) continue;
            const double height = l1 * (magnitude / width) / largest_pressure / 30;
            if (show.show_live_load_pressures == 1.0) {
                canvas.box(d.x(x) - width / 2, d.y(y) + height, d.x(x) + width / 2, d.y(y), {},
                           true);
            }
        }
    }

    t.engine_marked_bar_blocks.redim({{0, blocks}});
    if (mode > 0) {
        for (std::int32_t element = 1; element <= t.engine_bar_element_count; ++element) {
            std::int32_t status = 0;
            std::int32_t block = 0;
            if (engine.TAVO_get_bar_element_status(load_case, element, &status, &block) != 0) {
                continue;
            }
            if (status == 1) t.engine_marked_bar_blocks(block) = -1;
        }
    }

    if (show.show_dead_load_pressures != 1.0) return;
    const double barb = static_cast<float>(l1 / 15) * 0.2;
    const std::int16_t entries = cint(b.span_count + b.rhs_abutment_present);
    for (std::int16_t k = 1; k <= entries; ++k) {
        const std::int16_t top = m.span_ring_count(k);
        const std::int16_t offset = m.span_joint_offset(k);
        const std::int16_t last = to_int16(offset + static_cast<double>(m.ring_block_count(k, top)));
        for (std::int16_t i = 1; i <= last; ++i) {
            const std::int16_t r = i < offset ? 1 : top;
            const double v = loads.vertical_fill_loads(k, r, i);
            const double h = loads.horizontal_fill_forces(k, r, i);
            if (!(std::fabs(v) > 0 || std::fabs(h) > 0)) continue;
            const std::int16_t n = t.engine_block_numbers(k, r, i);
            if (!has_fill_point.contains(n) || has_fill_point(n) == 0) continue;
            const double x1 = kMetresToMm * t.engine_fill_load_points_x(load_case, n);
            const double y1 = kMetresToMm * t.engine_fill_load_points_y(load_case, n);

            // A ring block whose bar element holds shows no horizontal part.
            const double g =
                (i >= offset + 1 && t.engine_marked_bar_blocks(n) == 0 &&
                 session.lp_dimensions.fill_element_count > 0)
                    ? 0.0
                    : 1.0;
            const double h_area = loads.horizontal_pressure_areas(k, i);
            const float v_area = loads.vertical_pressure_areas(k, i);
            // Sizes from the top ring even for a lower support block.
            const double x2 =
                std::fabs(h_area) > kSmallestPressureArea
                    ? x1 + g * kArrowMmPerPressure * loads.horizontal_fill_forces(k, top, i) /
                               std::fabs(h_area)
                    : x1;
            const double y2 =
                v_area > static_cast<float>(kSmallestPressureArea)
                    ? y1 + kArrowMmPerPressure * loads.vertical_fill_loads(k, top, i) / v_area
                    : y1;
            double beta = x2 - x1 != 0 ? atn((y2 - y1) / (x2 - x1)) : kPi / 2;
            if (x1 > x2 && y2 == y1) beta += kPi;
            if (beta < 0) beta += kPi;

            if (h_area != 0 && r == top && session.material_properties.backing_depth > 0 &&
                i >= offset) {
                const double type = loads.fill_element_table(k, r, i, 1);
                const double length = loads.fill_element_table(k, r, i, 8);
                const double pressure = std::fabs(loads.horizontal_fill_forces(k, r, i) / h_area);
                if (type >= 1 && pressure > kBackingPressure) {
                    canvas.line(x1, y1 + d.datum, x1 + length, y1 + d.datum, kDarkGrey);
                } else if (type <= -1 && pressure > kBackingPressure) {
                    canvas.line(x1, y1 + d.datum, x1 - length, y1 + d.datum, kDarkGrey);
                }
            }
            canvas.line(x1, y1 + d.datum, x2, y2 + d.datum, kRed);
            canvas.line(x1, y1 + d.datum, x1 + barb * std::cos(beta - kBarbAngle),
                        y1 + d.datum + barb * std::sin(beta - kBarbAngle), kRed);
            canvas.line(x1, y1 + d.datum, x1 + barb * std::cos(beta + kBarbAngle),
                        y1 + d.datum + barb * std::sin(beta + kBarbAngle), kRed);
        }
    }
}

}  // namespace tavo
