// The plotter's frame: set-up, view fit, zoom and scroll bars, the span passes with their ring
// starts and joint loops, the engine branch, the closing commands and the error path.
#include "output/plot_bridge.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "analysis/shared_routines.h"
#include "output/plot_engine_results.h"
#include "output/plot_road_line.h"
#include "output/plot_span_ends.h"
#include "output/script_writer.h"
#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {

// ---- PlotCanvas ----

namespace {

void require_finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) raise_error(ErrorKind::overflow, "drawing value is not finite");
    }
}

}  // namespace

void PlotCanvas::line(double x1, double y1, double x2, double y2, OptionalColour colour)
{
    require_finite({x1, y1, x2, y2});
    if (drawing_) surface_.line(x1, y1, x2, y2, colour);
}

void PlotCanvas::box(double x1, double y1, double x2, double y2, OptionalColour colour,
                     bool filled)
{
    require_finite({x1, y1, x2, y2});
    if (drawing_) surface_.box(x1, y1, x2, y2, colour, filled);
}

void PlotCanvas::circle(double cx, double cy, double r, OptionalColour colour)
{
    require_finite({cx, cy, r});
    if (drawing_) surface_.circle(cx, cy, r, colour);
}

void PlotCanvas::set_fill_style(FillStyle style)
{
    if (drawing_) surface_.set_fill_style(style);
}

namespace {

// Zoom factor after a fit: keep the fitted window.
constexpr double kZoomKeep = 2.0;
// Displacement magnification of an engine result's first drawing.
constexpr double kEngineResultMagnification = 30.0;
// A support rotation column counts alone when the other three columns of its joint are below
// this (rad or mm after magnification): the solution's numerical zero.
constexpr double kAloneTolerance = 0.00001;

bool keeps_view(std::int16_t mode)
{
    return mode == 2 || mode == -2;
}

bool engine_road(const AnalysisSession& s)
{
    return s.solver_code >= kSolverEngine;
}

// Sets the redraw guard for the scope, clearing it however the scope is left, so panning works
// again after a drawing that failed while the scroll bars were being set.
class RedrawGuard {
public:
    explicit RedrawGuard(ViewState& view) : view_(view) { view_.redraw_in_progress = 1; }
    ~RedrawGuard() { view_.redraw_in_progress = 0; }
    RedrawGuard(const RedrawGuard&) = delete;
    RedrawGuard& operator=(const RedrawGuard&) = delete;

private:
    ViewState& view_;
};

std::int16_t scroll_steps(double mm)
{
    return cint(mm / kScrollUnit);
}

// Fits the model into the picture: view centre, window and scroll ranges. Returns false,
// changing nothing, when the model has no extent.
bool fit_view(AnalysisSession& s, ScrollBarsHost* bars, double picture_aspect)
{
    const BridgeData& b = s.bridge_data;
    const SpringingCorners& corners = s.springing_corners;
    const double l1 = b.span_lengths(1);
    const double left = corners.springing_inner_left_x(1, 1) - l1 / 4 - b.pier_top_thickness(1);
    double right = l1 / 2 + left + b.pier_top_thickness(1);
    for (std::int16_t i = 1; i <= b.span_count; ++i) {
        right += b.span_lengths(i) + b.pier_top_thickness(i + 1);
    }
    const double bottom = corners.springing_inner_right_y(1, 1) - b.tallest_pier_height - l1 / 8;
    const double top = get_surface_level(s, 1, 0.0) + l1 / 8;
    const double width = right - left;
    const double height = top - bottom;
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
        return false;
    }

    ViewState& v = s.view_state;
    const double centre_x = cint((right + left) * 0.5 / kScrollUnit) * kScrollUnit;
    const double centre_y = cint((top + bottom) * 0.5 / kScrollUnit) * kScrollUnit;
    v.view_centre_x = centre_x;
    v.view_centre_y = centre_y;
    const double half_width = right - centre_x;
    const double half_height = top - centre_y;
    if (height / width >= picture_aspect) {
        v.view_left = centre_x - half_height / picture_aspect;
        v.view_right = centre_x + half_height / picture_aspect;
        v.view_bottom = bottom;
        v.view_top = top;
    } else {
        v.view_left = left;
        v.view_right = right;
        v.view_bottom = centre_y - half_width * picture_aspect;
        v.view_top = centre_y + half_width * picture_aspect;
    }

    // A range change may move a bar's value and so run its change handler.
    RedrawGuard guard(v);
    const std::int16_t v_max = scroll_steps(v.view_bottom);
    const std::int16_t v_min = scroll_steps(v.view_top);
    const std::int16_t h_max = scroll_steps(v.view_right);
    const std::int16_t h_min = scroll_steps(v.view_left);
    if (bars != nullptr) {
        bars->set_scroll_max(ScrollBarId::vertical, v_max);
        bars->set_scroll_min(ScrollBarId::vertical, v_min);
        bars->set_scroll_max(ScrollBarId::horizontal, h_max);
        bars->set_scroll_min(ScrollBarId::horizontal, h_min);
    }
    return true;
}

// The window resized about the view centre: zoom 2 keeps its size, 1 halves it, 4 doubles it.
void zoom_view(ViewState& v, double zoom)
{
    const double w = v.view_right - v.view_left;
    const double h = v.view_top - v.view_bottom;
    v.view_right = v.view_centre_x + w * zoom / 4;
    v.view_left = v.view_centre_x - w * zoom / 4;
    v.view_top = v.view_centre_y + h * zoom / 4;
    v.view_bottom = v.view_centre_y - h * zoom / 4;
}

// Scroll values at the view centre; a range only widens to hold it.
void set_scroll_bars(ViewState& v, ScrollBarsHost* bars)
{
    RedrawGuard guard(v);
    const std::int16_t cy = scroll_steps(v.view_centre_y);
    const std::int16_t cx = scroll_steps(v.view_centre_x);
    if (bars == nullptr) return;
    if (cy < bars->scroll_max(ScrollBarId::vertical)) bars->set_scroll_max(ScrollBarId::vertical, cy);
    if (cy > bars->scroll_min(ScrollBarId::vertical)) bars->set_scroll_min(ScrollBarId::vertical, cy);
    if (cx > bars->scroll_max(ScrollBarId::horizontal)) {
        bars->set_scroll_max(ScrollBarId::horizontal, cx);
    }
    if (cx < bars->scroll_min(ScrollBarId::horizontal)) {
        bars->set_scroll_min(ScrollBarId::horizontal, cx);
    }
    bars->set_scroll_value(ScrollBarId::vertical, cy);
    bars->set_scroll_value(ScrollBarId::horizontal, cx);
}

// Fit, zoom, scroll bars and scale. False when nothing can be drawn: a picture without area, a
// model without extent to fit, or a window the surface refuses as its scale.
bool set_up_view(AnalysisSession& s, DrawingSurface& surface, ScrollBarsHost* bars,
                 std::int16_t mode, double& zoom)
{
    if (surface.width() <= 0 || surface.height() <= 0) return false;
    if (!keeps_view(mode)) {
        const double picture_aspect =
            static_cast<double>(surface.height()) / static_cast<double>(surface.width());
        if (!fit_view(s, bars, picture_aspect)) return false;
        zoom = kZoomKeep;
    }
    ViewState& v = s.view_state;
    zoom_view(v, zoom);
    set_scroll_bars(v, bars);
    return surface.scale(v.view_left, v.view_top, v.view_right, v.view_bottom);
}

// ---- Ring start and joint loop ----

// The pen at the base joint of a support, walked back from the ring's left springing joint: that
// joint's inner end is the ring's springing corner (for the right abutment, which has no ring,
// the inner end of its top joint, in the last span's frame), and the pen goes back over the
// undisplaced crossings and block advances of the support joints below it.
void place_pen_below_springing(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    const JointGeometry& g = s.joint_geometry;
    PlotLoopState& l = c.loop;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const long springing = s.block_model.span_joint_offset(k) + 1;
    const SpringingCorners& corners = s.springing_corners;
    double x = corners.springing_inner_left_x(k, r) + l.span_offset_x;
    double y = corners.springing_inner_left_y(k, r) + l.span_offset_y;
    if (k > b.span_count) {
        // Back into the last span's frame, whose drawing offsets the right abutment's pass
        // carries on from (its level offset took the difference of the two corners' heights).
        x -= b.span_lengths(k - 1) + b.pier_top_thickness(k);
        y += corners.springing_inner_left_y(k, 1) - corners.springing_inner_right_y(k - 1, 1);
    }
    const double rho = g.joint_radius(k, r, springing);
    const double side =
        g.joint_angle(k, r, springing) + kPi / 2 + g.joint_position_angle(k, r, springing);
    x += rho * std::cos(side);
    y += rho * std::sin(side);
    for (long j = springing - 1; j >= 1; --j) {
        const double advance = g.joint_second_radius(k, r, j);
        const double advance_angle = g.joint_second_angle(k, r, j);
        const double crossing =
            2 * g.joint_radius(k, r, j) * std::sin(g.joint_position_angle(k, r, j));
        const double alpha = g.joint_angle(k, r, j);
        x -= advance * std::cos(advance_angle) + crossing * std::cos(alpha);
        y -= advance * std::sin(advance_angle) + crossing * std::sin(alpha);
    }
    l.pen_x = x;
    l.pen_y = y;
}

// The pen at the ring's first joint (before the span-end outlines, which use it).
void place_pen_at_first_joint(PlotContext& c)
{
    const AnalysisSession& s = c.session;
    const BridgeData& b = s.bridge_data;
    const SpringingCorners& corners = s.springing_corners;
    const JointGeometry& g = s.joint_geometry;
    const CrushingDepths& crush = s.crushing_depths;
    PlotLoopState& l = c.loop;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    const double f = s.crushing_iteration_settings.previous_crushing_factor *
                     s.crushing_iteration_settings.finite_strength_on;
    const double rho = g.joint_radius(k, r, 1);
    const double psi = g.joint_position_angle(k, r, 1);
    const double alpha = g.joint_angle(k, r, 1);

    // A left profile abutment, and every support rebuilt from a gross-displacement record, is
    // drawn from the model's own corners rather than from the support's nominal height.
    const GrossDisplacementState& gross = s.gross_displacement_state;
    if ((k == 1 && b.lhs_abutment_profile_on == 1.0) ||
        (gross.displaced_geometry_built && s.block_model.span_joint_offset(k) > 0)) {
        place_pen_below_springing(c);
        return;
    }
    if (b.lhs_abutment_present == 0 && k == 1) {
        const double reach = f * crush.crushing_depth(k, r, 1) + rho;
        l.pen_x = corners.springing_inner_left_x(k, r) + l.span_offset_x +
                  reach * std::cos(psi + alpha + kPi / 2);
        l.pen_y = corners.springing_inner_left_y(k, r) + l.span_offset_y +
                  reach * std::sin(psi + alpha + kPi / 2);
    } else {
        l.pen_x = corners.springing_inner_left_x(k, 1) - b.pier_top_thickness(k) / 2 +
                  l.span_offset_x +
                  f * (crush.crushing_depth_previous(k, 1, 1) - crush.crushing_depth(k, 1, 1)) / 2;
        l.pen_y = corners.springing_inner_left_y(k, 1) - b.pier_heights(k) - rho * std::sin(psi) +
                  l.span_offset_y;
        if (gross.gross_displacement_option != 1.0 &&
            (gross.displaced_geometry_written == 1.0 ||
             s.springing_angles.span_has_user_shape(k) == 1.0)) {
            l.pen_x = l.span_offset_x - b.pier_top_thickness(k) / 2;
            l.pen_y = l.span_offset_y - b.pier_heights(k);
        }
    }
}

// Support rotations of a gross-displacement run, accumulated in degrees.
void accumulate_support_rotations(PlotContext& c)
{
    AnalysisSession& s = c.session;
    const PlotLoopState& l = c.loop;
    const LpSolution& sol = s.lp_solution;
    const std::int16_t col = l.joint_column;
    auto alone = [&](int i) {
        if (sol.active_columns(i) != 1) return false;
        for (int o = col; o <= col + 3; ++o) {
            if (o != i && !(sol.solution_values(o) < kAloneTolerance)) return false;
        }
        return true;
    };
    const double to_degrees = 180 / kPi;
    Table1<double>& flags = s.gross_displacement_state.passive_support_flags;
    const std::int16_t offset = s.block_model.span_joint_offset(l.k);
    const std::int16_t ring_blocks = s.block_model.ring_block_count(l.k, l.r);
    if (l.j >= ring_blocks + offset - 3) {
        if (alone(col)) flags(l.k + 1) += sol.solution_values(col) * to_degrees;
        if (alone(col + 2)) flags(l.k + 1) -= sol.solution_values(col + 2) * to_degrees;
    }
    if (offset < l.j && l.j <= offset + 3) {
        if (alone(col + 2)) flags(l.k) -= sol.solution_values(col + 2) * to_degrees;
        if (alone(col)) flags(l.k) += sol.solution_values(col) * to_degrees;
    }
}

// The support joints of every outer ring use the columns written for ring 1.
void adjust_support_joint_columns(PlotContext& c)
{
    const BlockModel& m = c.session.block_model;
    PlotLoopState& l = c.loop;
    const std::int16_t k = l.k;
    const std::int16_t r = l.r;
    if (r <= 1 || !(c.session.bridge_data.lhs_abutment_present == 1.0 || k > 1)) return;
    if (l.j == 1) {
        for (std::int16_t q = r; q >= 2; --q) {
            l.joint_column = to_int16(l.joint_column - 4.0 * (m.ring_block_count(k, q - 1) + 1));
        }
        l.joint_column = to_int16(l.joint_column - 4.0 * (m.span_joint_offset(k) + 1) + 4);
    }
    if (l.j == m.span_joint_offset(k) + 1) {
        for (std::int16_t q = 2; q <= r; ++q) {
            l.joint_column = to_int16(l.joint_column + 4.0 * (m.ring_block_count(k, q - 1) + 1));
        }
    }
}

void run_joint_loop(PlotContext& c, PlotRingSteps* steps)
{
    AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    const std::int16_t last =
        to_int16(s.block_model.span_joint_offset(l.k) + s.block_model.ring_block_count(l.k, l.r) + 1.0);
    for (l.j = 1; l.j <= last; ++l.j) {
        if (s.gross_displacement_state.gross_displacement_option == 1.0 && c.mode < 2) {
            accumulate_support_rotations(c);
        }
        adjust_support_joint_columns(c);
        if (s.bridge_data.rhs_abutment_profile_on == 1.0 &&
            s.unit_test_load.unit_test_load_on == 1.0 && l.j == 1 && l.k == 2) {
            l.pen_x -= s.view_state.displacement_magnification;
        }
        if (steps != nullptr) steps->joint(c);
        l.joint_column = to_int16(l.joint_column + 4.0);
    }
}

void draw_ring(PlotContext& c, PlotRingSteps* steps)
{
    AnalysisSession& s = c.session;
    PlotLoopState& l = c.loop;
    place_pen_at_first_joint(c);
    draw_span_end_outlines(c);
    // An engine solution is drawn after the span passes.
    if (engine_road(s)) return;
    l.ring_rotation = 0.0;
    if (steps != nullptr) steps->ring_start(c);
    run_joint_loop(c, steps);
}

// ---- Engine branch ----

void draw_engine_solution(PlotContext& c, EngineLibrary& engine)
{
    AnalysisSession& s = c.session;
    ViewState& v = s.view_state;
    if (c.mode == 1) v.displacement_magnification = kEngineResultMagnification;
    const std::int32_t load_case = to_int32(s.current_load_case);
    double scale = checked_sqrt(v.displacement_magnification) / 100;
    if (c.mode < 0) scale = 0.0;
    if (c.mode > 0) {
        double depth = 0.0;
        for (std::int16_t r = 1; r <= s.block_model.span_ring_count(1); ++r) {
            depth += s.block_model.ring_thickness(1, r);
        }
        scale = engine_displacement_scale(v.displacement_magnification, depth,
                                          get_engine_max_displacement(engine, load_case));
    }
    draw_engine_displaced_blocks(s, engine, c.canvas, load_case, scale);
    draw_engine_contacts(s, engine, c.canvas, load_case, scale, c.mode);
    draw_engine_loads_and_bars(s, engine, c.canvas, load_case, scale, c.mode);
    // The displaced geometry as drawn, for the next pass of a gross-displacement analysis.
    if (s.gross_displacement_state.gross_displacement_option == 1.0) {
        record_engine_displaced_geometry(s, engine, c.displaced_geometry, load_case, scale);
    }
}

bool engine_reachable(const AnalysisSession& s, EngineLibrary* engine)
{
    return engine != nullptr && !s.engine_transfer_state.engine_unavailable && engine->available();
}

// ---- The whole call ----

void plot(AnalysisSession& s, const PlotTargets& targets, std::int16_t mode, double& zoom,
          std::optional<std::ofstream>& script_file, std::optional<std::ofstream>& geometry_file)
{
    const BridgeData& b = s.bridge_data;
    const ModelFileLocation& where = s.model_file_location;
    PlotRingSteps* steps = targets.ring_steps;

    std::ostream* script_stream = targets.script;
    if (script_stream == nullptr) {
        const std::string path = where.model_file_folder + where.model_file_stem + ".scr";
        script_file.emplace(path, std::ios::binary | std::ios::trunc);
        if (!*script_file) raise_error(ErrorKind::file, "cannot create the drawing script " + path);
        script_stream = &*script_file;
    }
    GrossDisplacementState& gross = s.gross_displacement_state;
    const bool gross_on = gross.gross_displacement_option == 1.0;
    // The engine road takes its joint records from the library's blocks, the table road from
    // its ring steps' chain.
    const bool geometry_records = engine_road(s)
                                      ? engine_reachable(s, targets.engine)
                                      : steps != nullptr && steps->writes_displaced_geometry();
    if (gross_on && geometry_records && mode <= 1) {
        const std::string path = where.model_file_folder + where.model_file_stem + ".tv0";
        geometry_file.emplace(path, std::ios::binary | std::ios::trunc);
        if (!*geometry_file) raise_error(ErrorKind::file, "cannot create " + path);
        write_displaced_geometry_header(*geometry_file);
    }

    const double l1 = b.span_lengths(1);
    PlotLoopState loop;
    loop.pline_width = vb_int(b.span_count * l1 / 500);
    loop.donut_size = vb_int(l1 / 50);
    if (b.span_count > 1) loop.donut_size *= 1.5;
    if (b.span_count > 2) loop.donut_size *= 1.25;
    loop.load_item_cursor = 1.0;

    PlotCanvas canvas(*targets.surface);
    canvas.set_drawing(set_up_view(s, *targets.surface, targets.scroll_bars, mode, zoom));

    ScriptWriter script(*script_stream, loop.pline_width);
    script.write_header();

    const double spandrel_total = b.spandrel_column_total;
    const LpDimensions& dims = s.lp_dimensions;
    const std::int16_t columns =
        to_int16((dims.total_rings + dims.total_blocks + 1 - b.span_count) * 4 +
                 4 * spandrel_total * b.spandrel_model_on + dims.fill_element_count);
    s.lp_dimensions.column_count = columns;
    loop.joint_column = 1;
    loop.end_element_column =
        to_int16(columns - 4 * spandrel_total + b.span_spandrel_count(1) + 1.0);

    PlotContext c{s, canvas, script, geometry_file ? &*geometry_file : nullptr, mode, loop};
    PlotLoopState& l = c.loop;
    const std::int16_t passes = cint(b.span_count + b.rhs_abutment_present);
    for (l.k = 1; l.k <= passes; ++l.k) {
        draw_load_boxes(c);
        for (l.r = 1; l.r <= s.block_model.span_ring_count(l.k); ++l.r) draw_ring(c, steps);
        draw_road_line_and_advance(c);
    }

    if (engine_road(s) && engine_reachable(s, targets.engine)) {
        draw_engine_solution(c, *targets.engine);
    }

    if (b.span_count == 1) l.span_offset_x = 0.0;
    script.write_ltscale((l1 / 2 + l.span_offset_x + b.span_lengths(b.span_count) / 2) / 50);
    if (script_file) {
        script_file->close();
        if (!*script_file) raise_error(ErrorKind::file, "cannot write the drawing script");
    } else {
        script_stream->flush();
    }
    if (gross_on && geometry_records) {
        if (geometry_file) {
            geometry_file->close();
            if (!*geometry_file) raise_error(ErrorKind::file, "cannot write the displaced geometry");
        }
        gross.displaced_geometry_written = 1.0;
    }
    s.crushing_iteration_settings.plotted_analysis_count =
        s.crushing_iteration_settings.analysis_count;
}

}  // namespace

void plot_bridge(AnalysisSession& session, const HostServices& hosts, const PlotTargets& targets,
                 std::int16_t& mode, double& zoom)
{
    if (targets.surface == nullptr) throw std::invalid_argument("plot_bridge needs a surface");
    // Declared here so that the error path closes them before the message is shown.
    std::optional<std::ofstream> script_file;
    std::optional<std::ofstream> geometry_file;
    try {
        plot(session, targets, mode, zoom, script_file, geometry_file);
    } catch (const std::exception&) {
        script_file.reset();
        geometry_file.reset();
        session.view_state.redraw_in_progress = 0;
        if (hosts.messages != nullptr) {
            hosts.messages->show_message(kPlotErrorText, MessageIcon::exclamation,
                                         MessageButtons::ok, kPlotErrorTitle);
        }
    }
}

void Plotter::plot_bridge(AnalysisSession& session, const HostServices& hosts, std::int16_t& mode,
                          double& zoom_factor)
{
    tavo::plot_bridge(session, hosts, targets_, mode, zoom_factor);
}

}  // namespace tavo
