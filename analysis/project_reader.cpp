// Analysis reader of the project file. The fixed part (header, materials, legacy load record,
// bridge data, spans with their supports, spandrel block) is taken by position; the optional
// sections follow in any order. Keywords and headers are checked by the rules the editor's
// reader shares (project/project_lexer): what neither reader can read is refused with its line.
#include "analysis/project_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/model_geometry_files.h"
#include "analysis/project_reader_numbers.h"
#include "analysis/shared_routines.h"
#include "analysis/table_bounds.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/buildable_spans.h"
#include "project/editor_tables.h"
#include "project/limits.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/project_lexer.h"
#include "project/user_span_geometry.h"
#include "project/value_limits.h"

namespace tavo {
namespace {

// Highest item number of a load case in the axle-load tables, (case, item 0..120).
constexpr long kLoadItemUpper = kModelMaxAxleLoadsPerLoadCase;
// Point-load tables of the legacy single-vehicle record, (case 0..1, load 0..251).
constexpr long kLegacyPointLoadUpper = 251;
// Point loads per load item in the span, joint and width tables: 50 x items + 1.
constexpr long kPointLoadsPerItem = 50;
// Point-load tables that do not depend on the item count, (case, load 0..6001).
constexpr long kPointLoadUpper = 6001;
// Highest support block count: its joints 1 .. count + 1 must fit a ring's 161 joints.
constexpr long kMaxSupportBlocks = kModelMaxJointsPerRing - 1;

// The block model's geometry, which the model builder makes and the reader never reads or
// writes: applies `f` to each of those tables of two models in turn.
template <typename F>
void for_block_geometry(BlockModel& a, BlockModel& b, F f)
{
    f(a.block_corner_x, b.block_corner_x);
    f(a.block_corner_y, b.block_corner_y);
    f(a.support_top_outlined, b.support_top_outlined);
    f(a.support_top_x, b.support_top_x);
    f(a.support_top_y, b.support_top_y);
}

// The block model's geometry set aside for as long as this lives (the tables stand empty in
// the model meanwhile) and put back when it ends.
class GeometryAside {
public:
    explicit GeometryAside(BlockModel& model) : model_(model)
    {
        for_block_geometry(kept_, model_, [](auto& to, auto& from) { to = std::move(from); });
    }
    ~GeometryAside()
    {
        for_block_geometry(model_, kept_, [](auto& to, auto& from) { to = std::move(from); });
    }
    GeometryAside(const GeometryAside&) = delete;
    GeometryAside& operator=(const GeometryAside&) = delete;

private:
    BlockModel& model_;
    BlockModel kept_;
};

// The block model as the reader works on it: a copy of everything but its geometry, which
// stays in the session's model (empty tables in the copy).
BlockModel block_model_without_geometry(BlockModel& model)
{
    const GeometryAside aside(model);
    return model;
}

// Every record the reader writes, copied from the session before the read and moved back only
// once the whole file has been read. The session's other records (results, engine transfer,
// view) and the block model's geometry are neither copied nor touched. Members keep the
// session's names.
struct ReaderRecords {
    explicit ReaderRecords(AnalysisSession& s)
        : bridge_data(s.bridge_data),
          block_model(block_model_without_geometry(s.block_model)),
          springing_angles(s.springing_angles),
          material_properties(s.material_properties),
          fill_profile(s.fill_profile),
          block_load_tables(s.block_load_tables),
          point_load_list(s.point_load_list),
          load_item_table(s.load_item_table),
          analysis_vehicle_library(s.analysis_vehicle_library),
          analysis_load_cases(s.analysis_load_cases),
          unit_test_load(s.unit_test_load),
          user_shape_input(s.user_shape_input),
          lp_dimensions(s.lp_dimensions),
          load_case_results(s.load_case_results),
          crushing_iteration_settings(s.crushing_iteration_settings),
          gross_displacement_state(s.gross_displacement_state),
          job_details(s.job_details),
          working_context(s.working_context),
          current_load_case(s.current_load_case),
          reading_project_file(s.reading_project_file)
    {
    }

    void move_into(AnalysisSession& s)
    {
        s.bridge_data = std::move(bridge_data);
        for_block_geometry(block_model, s.block_model,
                           [](auto& to, auto& from) { to = std::move(from); });
        s.block_model = std::move(block_model);
        s.springing_angles = std::move(springing_angles);
        s.material_properties = material_properties;
        s.fill_profile = std::move(fill_profile);
        s.block_load_tables = std::move(block_load_tables);
        s.point_load_list = std::move(point_load_list);
        s.load_item_table = std::move(load_item_table);
        s.analysis_vehicle_library = std::move(analysis_vehicle_library);
        s.analysis_load_cases = std::move(analysis_load_cases);
        s.unit_test_load = unit_test_load;
        s.user_shape_input = std::move(user_shape_input);
        s.lp_dimensions = lp_dimensions;
        s.load_case_results = std::move(load_case_results);
        s.crushing_iteration_settings = std::move(crushing_iteration_settings);
        s.gross_displacement_state = std::move(gross_displacement_state);
        s.job_details = std::move(job_details);
        s.working_context = std::move(working_context);
        s.current_load_case = current_load_case;
        s.reading_project_file = reading_project_file;
    }

    BridgeData bridge_data;
    BlockModel block_model;
    SpringingAngles springing_angles;
    MaterialProperties material_properties;
    FillProfile fill_profile;
    BlockLoadTables block_load_tables;
    PointLoadList point_load_list;
    LoadItemTable load_item_table;
    AnalysisVehicleLibrary analysis_vehicle_library;
    AnalysisLoadCases analysis_load_cases;
    UnitTestLoad unit_test_load;
    UserShapeInput user_shape_input;
    LpDimensions lp_dimensions;
    LoadCaseResults load_case_results;
    CrushingIterationSettings crushing_iteration_settings;
    GrossDisplacementState gross_displacement_state;
    JobDetails job_details;
    AnalysisWorkingContext working_context;
    double current_load_case;
    double reading_project_file;
};

// A limit of the model exceeded: the same failure as a subscript beyond a table's bounds.
void require(bool condition, const char* what, double value)
{
    if (!condition) {
        raise_error(ErrorKind::subscript, std::string(what) + ": " + plain_number_text(value) +
                                              " (beyond the model's limit)");
    }
}

double finite_or_overflow(double value)
{
    if (!std::isfinite(value)) raise_error(ErrorKind::overflow, "overflow");
    return value;
}

std::filesystem::path model_file(const ModelFileLocation& location, const std::string& extension)
{
    return std::filesystem::path(location.model_file_folder + location.model_file_stem + extension);
}

bool is_support_header(const std::string& item)
{
    return support_header(item) != SupportHeader::none;
}

// A support header whose end outline comes from an abutment profile file.
bool is_profile_header(const std::string& item)
{
    return support_header(item) == SupportHeader::profile;
}

// Springing angle of a segmental span from its span L and rise h (mm), rad.
double automatic_springing_angle(double span, double rise)
{
    return atn(checked_divide(span, 4.0 * rise) - checked_divide(rise, span));
}

// The tables of the axle loads per case, (case 0..cases, item 0..120), and the per-case results.
void dimension_load_item_tables(ReaderRecords& s, long cases)
{
    LoadItemTable& items = s.load_item_table;
    s.point_load_list.point_load_count.redim({{0, cases}});
    for (Table2<double>* t : {&items.load_item_spans, &items.load_item_positions,
                              &items.load_item_intensities, &items.load_item_spread_widths,
                              &items.load_item_widths, &items.load_item_dispersal_angles}) {
        t->redim({{0, cases}, {0, kLoadItemUpper}});
    }
    s.load_case_results.load_factors_by_case.redim({{0, cases}});
    s.load_case_results.solver_messages_by_case.redim({{0, cases}});
}

// The point-load tables of the load pass, (case 0..cases, load 0..upper).
void dimension_point_load_tables(ReaderRecords& s, long cases, long item_scaled_upper,
                                 long fixed_upper)
{
    PointLoadList& p = s.point_load_list;
    for (Table2<double>* t : {&p.point_load_span, &p.point_load_joint, &p.point_load_width}) {
        t->redim({{0, cases}, {0, item_scaled_upper}});
    }
    for (Table2<double>* t :
         {&p.point_load_magnitude, &p.point_load_offset_angle, &p.point_load_offset_length,
          &p.point_load_item, &s.working_context.point_load_x}) {
        t->redim({{0, cases}, {0, fixed_upper}});
    }
}

// Checks that need the whole file: every axle load of a load case lies on a span of the bridge
// and pushes down. The numbers themselves are checked against the valid-value table as read.
void check_load_items(const ReaderRecords& s)
{
    const LoadItemTable& items = s.load_item_table;
    for (long c = 1; c <= s.analysis_load_cases.load_case_count; ++c) {
        const long count = cint(items.case_load_item_counts(c));
        const std::string where = "load case " + std::to_string(c);
        for (long i = 1; i <= count; ++i) {
            const double span = items.load_item_spans(c, i);
            if (!(span >= 1.0 && span <= s.bridge_data.span_count)) {
                raise_error(ErrorKind::file, "LOADDATA, span of an axle load: " +
                                                 plain_number_text(span) + " (valid: from 1 to " +
                                                 std::to_string(s.bridge_data.span_count) + ")");
            }
            check_value(valid::axle_intensity, items.load_item_intensities(c, i), where);
            check_value(valid::axle_width, items.load_item_widths(c, i), where);
        }
    }
}

// A springing angle as entered: an angle of the valid range or one of the two marks; the mark
// of a user-defined span stands on both sides or on neither.
void check_springing_angle(double angle, double other_angle, int span)
{
    if (angle == kUserDefinedSpanAngle && other_angle != kUserDefinedSpanAngle) {
        raise_error(ErrorKind::invalid_argument,
                    "SPANDATA span " + std::to_string(span) +
                        ", springing angle (rad): " + plain_number_text(angle) +
                        " (valid: 999 marks a user-defined span on both sides, not one)");
    }
    if (angle == kAutomaticAngle || angle == kUserDefinedSpanAngle) return;
    check_value(valid::springing_angle, angle, "span " + std::to_string(span));
}

class ProjectReading {
public:
    // Reads from `in` into `records`; `session` gives the file names and the solver code.
    ProjectReading(const AnalysisSession& session, ReaderRecords& records, ItemReader& in,
                   ProjectComment comment, LostRingRecords lost_rings)
        : session_(session), s_(records), in_(in), comment_(comment), lost_rings_(lost_rings)
    {
    }

    void read_fixed_part()
    {
        read_header();
        read_legacy_load_record();
        read_bridge_data();
        for (int k = 1; k <= s_.bridge_data.span_count; ++k) read_span(k);
        update_passive_zones();
        read_spandrel_block();
    }

    // The section loop: "OPTIONAL PARAMETERS" after the fixed part, then sections up to "END";
    // an item that is no section, a section given twice or a missing "END" is refused.
    void read_optional_sections()
    {
        if (!is_keyword(current_, keyword::optional_parameters)) {
            if (current_.empty() && in_.at_end()) {
                refuse_at_line(in_.line_number(), ends_early_text(section_));
            }
            refuse_item(in_, std::string(keyword::optional_parameters) + " expected, found \"" +
                                 current_.substr(0, 40) + "\"");
        }
        section_ = "OPTIONAL PARAMETERS";
        where_.clear();
        unsigned seen = 0;
        for (;;) {
            section_ =
                "OPTIONAL PARAMETERS";  // what stands between sections, as the editor names it
            const OptionalSection section = read_optional_section(in_, seen);
            if (section == OptionalSection::end) break;
            current_ = std::string(section_keyword(section));
            section_ = current_;
            where_.clear();
            read_section(section);
        }
        if (!load_cases_read_) check_legacy_load_items();
        expand_load_cases();
    }

private:
    double number() { return read_number_strict(in_); }
    // The same, naming the item when no number can hold it ("number too large: ...").
    double number(std::string_view item)
    {
        return named(item, [this] { return number(); });
    }
    // A number item that must lie in its valid range; `where` places it inside the section.
    double number(const ValueRange& range, const std::string& where = {})
    {
        const double v = named(range.item, [this] { return number(); });
        check_value(range, v,
                    where.empty()    ? where_
                    : where_.empty() ? where
                                     : where_ + " " + where);
        return v;
    }
    std::int16_t int16() { return read_int16_strict(in_); }
    // A count: a whole number, refused naming it when it is not, never rounded.
    std::int16_t int16(std::string_view item)
    {
        const double value = number(item);
        if (value != std::floor(value)) {
            raise_error(
                ErrorKind::invalid_argument,
                item_place(item) + ": " + plain_number_text(value) + " (valid: a whole number)");
        }
        return named(item, [value] { return to_int16_item(value); });
    }
    // A count with a range of its own: a whole number from lo to hi, refused naming that range
    // (never cut to 16 bits, nor rounded, first).
    std::int16_t count(std::string_view item, int lo, int hi)
    {
        const double value = number(item);
        if (!(value >= lo && value <= hi) || value != std::floor(value)) {
            raise_error(ErrorKind::invalid_argument,
                        item_place(item) + ": " + plain_number_text(value) +
                            " (valid: a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi) + ")");
        }
        return static_cast<std::int16_t>(value);
    }

    // The first item of a glue, change or shape record, read as text to see the end marker.
    double record_number(const std::string& item, std::string_view name) const
    {
        if (!is_number_item_text(item)) {
            refuse_item(in_, "not a number: \"" + item.substr(0, 40) + "\"");
        }
        return text_number(item, name);
    }

    // The number an item read as text begins with, as the reader has always taken it.
    double text_number(const std::string& item, std::string_view name) const
    {
        try {
            return leading_number(item);
        } catch (const TavoError& e) {
            if (e.kind() != ErrorKind::overflow) throw;
            raise_error(ErrorKind::overflow,
                        item_place(name) + ": number too large: \"" + item.substr(0, 40) + "\"");
        }
    }

    // The section, the span or support being read and the item, as a refusal begins:
    // "SPANDATA span 2, number of rings".
    std::string item_place(std::string_view item) const
    {
        std::string place = section_;
        if (!where_.empty()) {
            const std::size_t mark = place.rfind('_');
            if (mark != std::string::npos && mark + 1 < place.size() &&
                std::isdigit(static_cast<unsigned char>(place[mark + 1])) != 0) {
                place.resize(mark);
            }
            place += " " + where_;
        }
        return place + ", " + std::string(item);
    }

    // Runs read(); a value beyond what a number or a 16-bit count can hold is refused naming
    // the item.
    template <class Read>
    auto named(std::string_view item, Read read) -> decltype(read())
    {
        try {
            return read();
        } catch (const TavoError& e) {
            if (e.kind() != ErrorKind::overflow) throw;
            raise_error(ErrorKind::overflow, item_place(item) + ": " + e.what());
        }
    }

    // A block, ring or span number of a record, which indexes the model's tables: a whole
    // number from lo to hi, else refused naming it (never "subscript out of range").
    int index_item(double value, int lo, int hi, std::string_view item)
    {
        if (!(value >= lo && value <= hi) || value != std::floor(value)) {
            raise_error(ErrorKind::invalid_argument,
                        item_place(item) + ": " + file_number_text(value) +
                            " (valid: a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(hi) + ")");
        }
        return static_cast<int>(value);
    }
    float single() { return read_single_strict(in_); }
    std::string text() { return in_.read_item(); }

    void read_header()
    {
        BridgeData& bridge = s_.bridge_data;
        MaterialProperties& m = s_.material_properties;
        LpDimensions& dims = s_.lp_dimensions;

        section_ = "SYSTEMDATA";
        read_project_start(in_);
        // Switches of the oldest files (another count of the inter-ring rows with every
        // second column written, an extra equality row): the engine never took them and the
        // table roads' programme has no such rows, so every road builds the one programme and
        // the dialog writes 0,0,0 (and says so).
        number("analysis option");
        number("extra row flag");
        int16("third item");  // not used
        bridge.systemdata_option = 0.0;
        bridge.systemdata_extra_row_flag = 0.0;

        section_ = "MATERIALS";
        expect_keyword(in_, keyword::materials, "SYSTEMDATA");
        m.masonry_unit_weight = number(valid::masonry_unit_weight);
        s_.working_context.spandrel_unit_weight = number(valid::spandrel_unit_weight);
        m.fill_unit_weight = number(valid::fill_unit_weight);
        number("masonry unit weight again");  // not used
        m.radial_friction = number(valid::radial_friction);
        m.tangential_friction = number(valid::tangential_friction);
        m.spandrel_friction = number(valid::spandrel_friction);
        dims.ring_interface_sliding_rows = m.tangential_friction != 0.0 ? 1 : 0;
        dims.spandrel_sliding_rows = m.spandrel_friction != 0.0 ? 1 : 0;
        // Stored negated: the magnitude is minus the item.
        const double pressure = number(valid::uniform_pressure.item);
        check_value(valid::uniform_pressure, -pressure);
        // As written: a whole number taken from it would raise or lower the pressure.
        m.uniform_pressure_value = pressure;
    }

    // The single-vehicle record of the oldest files; "LOADDATA", or "ABUT" for the test load.
    void read_legacy_load_record()
    {
        LoadItemTable& items = s_.load_item_table;
        section_ = "LOADDATA";
        // "ABUT" in its place, the old marker of a test load that has no span or direction
        // in the file (no live load at all on the table roads, none taken by the engine): the
        // record is read as LOADDATA on every road, as the dialog writes it back.
        read_load_data_keyword(in_);

        // One vehicle's axles, as the editor holds them.
        const std::int16_t count = this->count("number of axles", 0, kModelMaxAxlesPerVehicle);
        legacy_axle_lines_.clear();
        items.legacy_load_item_count = count;
        items.max_load_items = count;
        s_.analysis_load_cases.load_case_count = 1;
        if (s_.crushing_iteration_settings.analysis_count == 0) {
            dimension_load_item_tables(s_, 1);
            // Room for the point loads of every axle before the load pass grows the tables by
            // as much again: 0..251 up to five axles, 50 more per axle beyond.
            const long upper =
                std::max(kLegacyPointLoadUpper, kPointLoadsPerItem * static_cast<long>(count) + 1);
            dimension_point_load_tables(s_, 1, upper, upper);
        }
        s_.bridge_data.rhs_abutment_present = 0.0;

        for (int i = 1; i <= count; ++i) {
            const double span = number("span of an axle load");
            legacy_axle_lines_.push_back(in_.item_line());
            const double position = number("axle position (mm)");
            const double width = number(valid::axle_width.item);
            s_.material_properties.dispersal_angle = number(valid::dispersal_angle);
            const double intensity = number(valid::axle_intensity.item);
            items.load_item_spans(1, i) = span;
            items.load_item_positions(1, i) = position;
            items.load_item_widths(1, i) = width;
            items.load_item_intensities(1, i) = intensity;
            items.load_item_dispersal_angles(1, i) = s_.material_properties.dispersal_angle;
        }
        items.case_load_item_counts(1) = count;
    }

    void read_bridge_data()
    {
        BridgeData& bridge = s_.bridge_data;
        AnalysisWorkingContext& ctx = s_.working_context;

        expect_keyword(in_, keyword::bridge_data, "LOADDATA");
        section_ = "BRIDGEDATA";
        bridge.span_count = count("number of spans", 1, kModelMaxSpans);
        bridge.fill_depth = number(valid::fill_depth);
        bridge.bridge_width = number(valid::bridge_width);
        ctx.spandrel_wall_width = number(valid::spandrel_wall_width);
        ctx.fill_load_width = number(valid::fill_load_width);
        bridge.spandrel_model_on = number(valid::spandrel_model_flag);

        const long last = bridge.span_count + 1;
        s_.block_model.ring_bond_flags.redim({{0, last}, {0, bounds::kRing}, {0, bounds::kBlock}});
        s_.block_model.span_joint_offset.redim({{0, last}});
        ctx.span_ring_block_total.redim({{0, last}});

        current_ = text();  // the header of the left support or of span 1
        bridge.tallest_pier_height = 0.0;
    }

    // The four numbers of support `support`: height, top and base thickness (mm), blocks.
    void read_support(int support)
    {
        BridgeData& bridge = s_.bridge_data;
        section_ = numbered_keyword(keyword::pier_data_prefix, support - 1);
        where_ = "support " + std::to_string(support - 1);
        bridge.pier_heights(support) = number(valid::support_height);
        bridge.pier_top_thickness(support) = number(valid::support_top_thickness);
        bridge.pier_base_thickness(support) = number(valid::support_base_thickness);
        const std::int16_t blocks = count("number of blocks", 0, kMaxSupportBlocks);
        s_.block_model.span_joint_offset(support) = blocks;
        // A support is never built wider at its top than at its base.
        if (!(bridge.pier_top_thickness(support) < bridge.pier_base_thickness(support))) {
            bridge.pier_base_thickness(support) =
                finite_or_overflow(bridge.pier_top_thickness(support) * 1.000001);
        }
        if (bridge.pier_heights(support) > bridge.tallest_pier_height) {
            bridge.tallest_pier_height = bridge.pier_heights(support);
        }
    }

    void read_span(int k)
    {
        BridgeData& bridge = s_.bridge_data;
        BlockModel& model = s_.block_model;
        SpringingAngles& angles = s_.springing_angles;
        LpDimensions& dims = s_.lp_dimensions;
        AnalysisWorkingContext& ctx = s_.working_context;

        ctx.span_ring_block_total(k) = 0.0;
        if (k == 1 && is_support_header(current_)) {
            bridge.lhs_abutment_present = 1.0;
            if (is_profile_header(current_)) bridge.lhs_abutment_profile_on = 1.0;
            read_support(k);
            dims.total_blocks += model.span_joint_offset(k);
            current_ = text();  // the span's header
        }
        if (!is_span_header(current_, k)) {
            refuse_item(in_, numbered_keyword(keyword::span_data_prefix, k) +
                                 " expected, found \"" + current_.substr(0, 40) + "\"");
        }

        section_ = numbered_keyword(keyword::span_data_prefix, k);
        where_ = "span " + std::to_string(k);
        bridge.span_lengths(k) = number(valid::span_length.item);
        bridge.span_rise(k) = number(valid::span_rise.item);
        model.span_ring_count(k) = count("number of rings", 1, kModelMaxRingsPerSpan);
        angles.lhs_angle_inputs(k) = number("left springing angle (rad)");
        angles.rhs_angle_inputs(k) = number("right springing angle (rad)");
        check_springing_angle(angles.lhs_angle_inputs(k), angles.rhs_angle_inputs(k), k);
        check_springing_angle(angles.rhs_angle_inputs(k), angles.lhs_angle_inputs(k), k);
        // A user-defined span takes its shape from its points; its span and rise are not used.
        if (angles.lhs_angle_inputs(k) != kUserDefinedSpanAngle ||
            angles.rhs_angle_inputs(k) != kUserDefinedSpanAngle) {
            check_value(valid::span_length, bridge.span_lengths(k), where_);
            check_value(valid::span_rise, bridge.span_rise(k), where_);
        }

        const double span = bridge.span_lengths(k);
        // A semicircular span is made a little flatter for the engine library.
        if (span / 2.0 == bridge.span_rise(k) && session_.solver_code == kSolverEngine) {
            bridge.span_rise(k) = bridge.span_rise(k) * 0.99999;
        }
        const double rise = bridge.span_rise(k);
        angles.lhs_springing_angles(k) = angles.lhs_angle_inputs(k) == kAutomaticAngle
                                             ? automatic_springing_angle(span, rise)
                                             : angles.lhs_angle_inputs(k);
        angles.rhs_springing_angles(k) = angles.rhs_angle_inputs(k) == kAutomaticAngle
                                             ? automatic_springing_angle(span, rise)
                                             : angles.rhs_angle_inputs(k);
        read_span_shape(k);

        s_.block_load_tables.passive_zone_flags(k, 0) = number(valid::backfill_present);
        s_.block_load_tables.passive_zone_flags(k, 1) = number(valid::backfill_present);

        const std::int16_t rings = model.span_ring_count(k);
        dims.total_rings += rings;
        for (int r = 1; r <= rings; ++r) read_ring(k, r, r == rings);
        if (angles.lhs_angle_inputs(k) != kUserDefinedSpanAngle) {
            SegmentalSpanValues values{span, rise, angles.lhs_angle_inputs(k),
                                       angles.rhs_angle_inputs(k), 0.0};
            for (int r = 1; r <= rings; ++r) values.ring_thickness += model.ring_thickness(k, r);
            const std::string unbuildable = unbuildable_span_text(values);
            if (!unbuildable.empty()) {
                raise_error(ErrorKind::invalid_argument, "SPANDATA " + where_ + ", " + unbuildable);
            }
        }

        current_ = in_.at_end() ? std::string() : text();
        // Between two spans stands their pier; after the last span the right abutment may.
        if (k < bridge.span_count && !is_support_header(current_)) {
            refuse_item(in_, numbered_keyword(keyword::pier_data_prefix, k) +
                                 " expected, found \"" + current_.substr(0, 40) + "\"");
        }
        if (k < bridge.span_count && is_profile_header(current_)) {
            refuse_item(in_, pier_profile_refusal(current_, k));
        }
        if (is_support_header(current_)) {
            if (is_profile_header(current_)) bridge.rhs_abutment_profile_on = 1.0;
            if (k == bridge.span_count) bridge.rhs_abutment_present = 1.0;
            read_support(k + 1);
            // A pier between spans counts one block more than it has; the right abutment its own.
            dims.total_blocks += model.span_joint_offset(k + 1) + 1 - bridge.rhs_abutment_present;
            current_ = text();
        }
        dims.total_blocks += ctx.span_ring_block_total(k);
    }

    // Springing angles of a user-defined span from its per-span geometry file, or of every span
    // from the displaced-geometry file of a gross-displacement rebuild.
    void read_span_shape(int k)
    {
        SpringingAngles& angles = s_.springing_angles;
        const double displaced = s_.gross_displacement_state.displaced_geometry_written;
        const bool user_defined = angles.lhs_springing_angles(k) == kUserDefinedSpanAngle &&
                                  angles.rhs_springing_angles(k) == kUserDefinedSpanAngle;
        if (!user_defined && displaced != 1.0) return;

        if (displaced != 1.0) angles.span_has_user_shape(k) = 1.0;
        if (displaced == 1.0 && k == 1) {
            double lhs = 0.0;
            double rhs = 0.0;
            s_.working_context.span_reader =
                open_displaced_geometry_file(session_.model_file_location, lhs, rhs);
            angles.lhs_springing_angles(1) = lhs;
            angles.rhs_springing_angles(1) = rhs;
        } else if (displaced == 1.0) {
            angles.lhs_springing_angles(k) = angles.lhs_springing_angles(k - 1);
            angles.rhs_springing_angles(k) = angles.rhs_springing_angles(k - 1);
        } else if (angles.span_has_user_shape(k) == 1.0) {
            const std::filesystem::path path =
                model_file(session_.model_file_location, ".tv" + std::to_string(k));
            // A number no bridge has would overflow the model's geometry into a false factor.
            if (const std::string refusal = span_file_number_refusal(path); !refusal.empty()) {
                refuse_item(
                    in_, "SPANDATA span " + std::to_string(k) + ", per-span geometry " + refusal);
            }
            ItemReader span_file = ItemReader::from_file(path);
            angles.lhs_springing_angles(k) = read_geometry_number(span_file);
            angles.rhs_springing_angles(k) = read_geometry_number(span_file);
        }
    }

    void read_ring(int k, int r, bool top_ring)
    {
        BlockModel& model = s_.block_model;
        LpDimensions& dims = s_.lp_dimensions;
        const std::int16_t offset = model.span_joint_offset(k);

        const std::string ring = "ring " + std::to_string(r);
        // The ring's blocks are numbered after its support's in one table.
        model.ring_block_count(k, r) =
            count(ring + " number of blocks", 1, kModelRingAndSupportBlockLimit - 1 - offset);
        model.ring_thickness(k, r) = number(valid::ring_thickness, "ring " + std::to_string(r));
        const std::int16_t blocks = model.ring_block_count(k, r);

        // Blocks fixed to the ring below, numbered after the support's blocks.
        for (double v = number(ring + " fixed block"); v != kEndOfList;
             v = number(ring + " fixed block")) {
            v = index_item(v, 1, blocks, ring + " fixed block");
            model.ring_bond_flags(k, r, v + offset) = 1.0;
            model.ring_bonds_read = to_int16(model.ring_bonds_read + 1.0);
            model.ring_bond_count = model.ring_bonds_read;
        }
        s_.working_context.span_ring_block_total(k) += blocks;

        if (r > 1) {
            const double below = model.ring_block_count(k, r - 1);
            const double option = s_.bridge_data.systemdata_option;
            if (option == 0.0) {
                dims.ring_contact_row_count =
                    to_int16(dims.ring_contact_row_count + 2.0 * (below + blocks));
            } else if (option == 1.0) {
                dims.ring_contact_row_count =
                    to_int16(dims.ring_contact_row_count + below + blocks + 2.0);
            }
        }
        if (top_ring) {
            dims.top_ring_block_count += blocks;
            // Joints of the top ring with a boundary constraint; the writer leaves it empty.
            for (double v = number("boundary joint"); v != kEndOfList;
                 v = number("boundary joint")) {
                v = index_item(v, 0, static_cast<int>(bounds::kJoint) - offset, "boundary joint");
                model.boundary_joint_flags(k, v + offset) = 1;
                dims.boundary_row_count += 1.0;
            }
        }
    }

    // In a gross-displacement repeat run the support rotations of the last analysis decide the
    // passive zones: a support's value applies to both spans beside it.
    void update_passive_zones()
    {
        if (s_.gross_displacement_state.gross_displacement_option != 1.0) return;
        Table2<double>& zones = s_.block_load_tables.passive_zone_flags;
        for (int support = 1; support <= s_.bridge_data.span_count + 1; ++support) {
            const double p = s_.gross_displacement_state.passive_support_flags(support);
            double zone = 1.0;
            if (p < 0.5) {
                zone = 1.0 - std::pow(1.0 - 2.0 * p, 5);
                if (zone < 0.0) zone = 0.0;
            }
            zones(support, 0) = zone;
            zones(support - 1, 1) = zone;
        }
    }

    void read_spandrel_block()
    {
        BridgeData& bridge = s_.bridge_data;
        AnalysisWorkingContext& ctx = s_.working_context;
        bridge.spandrel_column_total = 0.0;
        if (bridge.spandrel_model_on != 1.0) return;
        section_ = "BRIDGEDATA spandrel block";
        where_.clear();

        ctx.spandrel_header_value = number("header value");
        bridge.span_spandrel_count(1) = int16("spandrel columns of span 1");
        ctx.spandrel_left_a = number("left end");
        ctx.spandrel_left_b = number("left end");
        ctx.spandrel_left_c = number("left end");
        ctx.spandrel_left_d = number("left end");
        bridge.spandrel_column_total = bridge.span_spandrel_count(1);
        for (int s = 2; s <= bridge.span_count; ++s) {
            bridge.span_spandrel_count(s) = int16("spandrel columns of a span");
            bridge.spandrel_column_total += bridge.span_spandrel_count(s);
        }
        const int last = bridge.span_count + 1;
        bridge.span_spandrel_count(last) = int16("spandrel columns of the right end");
        ctx.spandrel_right_a = number("right end");
        ctx.spandrel_right_b = number("right end");
        ctx.spandrel_right_c = number("right end");
        ctx.spandrel_right_d = number("right end");
        bridge.spandrel_column_total += bridge.span_spandrel_count(last);
        current_ = in_.at_end() ? std::string() : text();
    }

    void read_section(OptionalSection section)
    {
        const std::string name(section_keyword(section));
        switch (section) {
            case OptionalSection::masonry_strength:
                read_masonry_strength();
                expect_keyword(in_, keyword::end_masonry_strength, name);
                break;
            case OptionalSection::gross_displacement_options:
                s_.gross_displacement_state.gross_displacement_option =
                    number(valid::gross_displacement_flag);
                expect_keyword(in_, keyword::end_gross_displacement_options, name);
                break;
            case OptionalSection::backfill_options:
                read_backfill_options();
                expect_keyword(in_, keyword::end_backfill_options, name);
                break;
            case OptionalSection::user_defined_fill_profile:
                read_fill_profile();
                break;
            case OptionalSection::glue_block_details:
                read_glue_block_details();
                break;
            case OptionalSection::backing:
                s_.material_properties.backing_depth = to_single(number(valid::backing_depth));
                expect_keyword(in_, keyword::end_backing, name);
                break;
            case OptionalSection::changes_in_adv_chars:
                read_changes_in_adv_chars();
                break;
            case OptionalSection::user_defined_arch_shape:
                read_user_defined_arch_shape();
                break;
            case OptionalSection::job_details:
                read_job_details();
                break;
            case OptionalSection::job_comments:
                read_job_comments();
                break;
            case OptionalSection::vehicles:
                read_vehicles();
                expect_keyword(in_, keyword::end_vehicles, name);
                break;
            case OptionalSection::load_case_data:
                read_load_cases();
                expect_keyword(in_, keyword::end_load_case_data, name);
                break;
            case OptionalSection::end:
                break;
        }
    }

    void read_masonry_strength()
    {
        CrushingIterationSettings& c = s_.crushing_iteration_settings;
        c.crushing_strength = number(valid::crushing_strength);
        c.iteration_method = number(valid::crushing_method);
        const double packed_value = number("iterations and convergence factor");
        const PackedIterations packed = decode_packed_iterations(packed_value);
        check_value(valid::convergence_beta, packed.beta,
                    "(packed " + plain_number_text(packed_value) + ")");
        require(packed.iterations <= kModelMaxCrushingIterations, "crushing iterations",
                packed.iterations);
        c.max_crushing_iterations = packed.iterations;
        c.convergence_beta = packed.beta;
        choose_crushing_method_automatically(c, s_.bridge_data, s_.block_model);
        c.convergence_tolerance_percent = number(valid::crushing_tolerance);
        c.finite_strength_on = 1.0;
    }

    void read_backfill_options()
    {
        MaterialProperties& m = s_.material_properties;
        m.dispersal_type = number(valid::dispersal_type);
        m.passive_pressure_coefficient = to_single(number(valid::earth_pressure_coefficient));
        if (m.passive_pressure_coefficient != 0.0F) m.classical_pressure_on = 1.0;
        m.fill_arch_friction_angle = number(valid::fill_barrel_friction);
        m.use_fill_elements = to_int16(number(valid::automatic_passive_zones));
    }

    void read_fill_profile()
    {
        FillProfile& profile = s_.fill_profile;
        const std::int16_t count = this->count("number of points", 0, kModelMaxFillProfilePoints);
        // One point gives no slope to interpolate along.
        if (count == 1) {
            raise_error(ErrorKind::invalid_argument,
                        item_place("number of points") +
                            ": 1 (valid: 0, or a whole number from 2 to " +
                            std::to_string(kModelMaxFillProfilePoints) + ")");
        }
        profile.fill_profile_point_count = count;
        for (int i = 1; i <= count; ++i) {
            const std::string where = "point " + std::to_string(i);
            profile.fill_profile_points(i, 1) = number(valid::fill_profile_x, where);
            profile.fill_profile_points(i, 2) = number(valid::fill_profile_y, where);
            const std::string refusal = fill_profile_point_refusal(
                i, profile.fill_profile_points(i, 1), profile.fill_profile_points(i, 2),
                profile.fill_profile_points(i - 1, 1));
            if (!refusal.empty()) raise_error(ErrorKind::invalid_argument, refusal);
        }
    }

    // Records up to the exact end marker: element (span), ring, block (joint), then three flags
    // weighted 1, 4 and 10.
    void read_glue_block_details()
    {
        BlockModel& model = s_.block_model;
        current_ = text();
        while (!is_keyword(current_, keyword::end_of_glue_block_details)) {
            const std::optional<std::array<int, 3>> block = record_block();
            if (!block) {
                for (int k = 0; k < 3; ++k) number(valid::constraint_flag);
                current_ = text();
                continue;
            }
            model.glued_joints_present = 1.0;
            const auto [span, ring, joint] = *block;
            const std::string where = "span " + std::to_string(span) + " ring " +
                                      std::to_string(ring) + " block " + std::to_string(joint);
            const double f1 = number(valid::constraint_flag, where);
            const double f2 = number(valid::constraint_flag, where);
            const double f3 = number(valid::constraint_flag, where);
            // A block given in more than one record has every flag any of them sets.
            double& code = model.glued_joint_flags(span, ring, joint);
            const bool had_10 = code >= 10.0;
            const double rest = code - (had_10 ? 10.0 : 0.0);
            const bool had_4 = rest >= 4.0;
            const bool had_1 = rest - (had_4 ? 4.0 : 0.0) >= 1.0;
            code = (had_1 || f1 == 1.0 ? 1.0 : 0.0) + (had_4 || f2 == 1.0 ? 4.0 : 0.0) +
                   (had_10 || f3 == 1.0 ? 10.0 : 0.0);
            current_ = text();
        }
    }

    // Element, ring and block of a glue or change record: an element of the bridge (its spans,
    // and the right abutment when it is modelled, whose ring 1 holds its blocks), a ring of it
    // and a block of that ring, else refused naming the record and the item. A span's blocks
    // are numbered after its left support's, in every ring, up to the support's count + the
    // ring's blocks + 1, as the dialog's rows run.
    std::optional<std::array<int, 3>> record_block()
    {
        const int n = s_.bridge_data.span_count;
        const bool right_end = s_.bridge_data.rhs_abutment_present == 1.0;
        const std::string kept_where = where_;
        const int span = index_item(record_number(current_, "element"), 1, n + 1, "element");
        const int rings = span <= n ? s_.block_model.span_ring_count(span) : 1;
        const double ring_read = number("ring");
        if (lost_rings_ == LostRingRecords::left_out && span <= n && ring_read > rings &&
            ring_read <= kModelMaxRingsPerSpan && ring_read == std::floor(ring_read)) {
            number("block");
            return std::nullopt;
        }
        const int ring = index_item(ring_read, 1, rings, "ring");
        where_ = "element " + std::to_string(span) + " ring " + std::to_string(ring);
        // The right abutment's joints run to the one above its top block; the record of an
        // element past the last span when there is no right abutment names no block the model
        // has, and is left to it as before (the dialog lists it).
        const int offset = s_.block_model.span_joint_offset(span);
        const int last = span <= n ? offset + s_.block_model.ring_block_count(span, ring) + 1
                         : right_end ? offset + 1
                                     : static_cast<int>(kModelMaxJointsPerRing);
        const int joint = index_item(number("block"), 1, last, "block");
        where_ = kept_where;
        return std::array<int, 3>{span, ring, joint};
    }

    // Each changed characteristic becomes a record (span, ring, joint, type, value) of its own.
    void read_changes_in_adv_chars()
    {
        Table2<double>& changes = s_.block_load_tables.adv_char_changes;
        const BlockModel& model = s_.block_model;
        current_ = text();
        int record = 1;
        while (!is_keyword(current_, keyword::end_changes_in_adv_chars)) {
            const std::optional<std::array<int, 3>> block = record_block();
            if (!block) {
                for (int type = 1; type <= 3; ++type) {
                    const std::optional<double> value =
                        named(valid::block_value.item, [this] { return read_changed_value(in_); });
                    if (value) check_value(valid::block_value, *value);
                }
                current_ = text();
                continue;
            }
            const auto [span, ring, joint] = *block;
            changes(record, 1) = span;
            changes(record, 2) = ring;
            changes(record, 3) = joint;
            const std::string where = "span " + std::to_string(span) + " ring " +
                                      std::to_string(ring) + " block " + std::to_string(joint);
            for (int type = 1; type <= 3; ++type) {
                const std::optional<double> value =
                    named(valid::block_value.item, [this] { return read_changed_value(in_); });
                if (!value) continue;
                check_value(valid::block_value, *value, where);
                // The fill presses on the top ring only: a pressure on an inner ring's block
                // would land on another block.
                const bool ring_block =
                    span <= s_.bridge_data.span_count && joint > model.span_joint_offset(span);
                if (type > 1 && ring_block && ring < model.span_ring_count(span)) {
                    raise_error(ErrorKind::invalid_argument,
                                std::string(keyword::changes_in_adv_chars) + " " + where + ", " +
                                    (type == 2 ? "vertical" : "horizontal") +
                                    " pressure: " + plain_number_text(*value) +
                                    " (valid: on blocks of the top ring, ring " +
                                    std::to_string(model.span_ring_count(span)) +
                                    ", on which the fill presses)");
                }
                require(record <= bounds::kChangeRecord, "changed values", record);
                changes(record, 1) = span;
                changes(record, 2) = ring;
                changes(record, 3) = joint;
                changes(record, 4) = type;
                changes(record, 5) = *value;
                ++record;
            }
            current_ = text();
        }
    }

    void read_user_defined_arch_shape()
    {
        UserShapeInput& shape = s_.user_shape_input;
        current_ = text();
        while (!is_keyword(current_, keyword::end_user_defined_arch_shape)) {
            const long span_line = in_.item_line();
            // The shape tables hold spans 1 to 7.
            const int span = index_item(record_number(current_, "span"), 1,
                                        static_cast<int>(bounds::kUserSpan), "span");
            const std::int16_t count =
                this->count("number of points", 0, static_cast<int>(bounds::kUserPoint));
            shape.user_point_count = count;
            shape.user_span_point_counts(span) = count;
            for (int i = 1; i <= count; ++i) {
                const std::string where =
                    "span " + std::to_string(span) + " point " + std::to_string(i);
                shape.user_points(span, i, 1) = user_point_coordinate();
                shape.user_points(span, i, 2) = user_point_coordinate();
                check_value(valid::user_shape_x, shape.user_points(span, i, 1), where);
                check_value(valid::user_shape_y, shape.user_points(span, i, 2), where);
            }
            check_user_span_file(span, span_line);
            current_ = text();
        }
    }

    // The per-span geometry file the model is built from must be what the span's points give,
    // as the editor fits them again: else the two would build two bridges from one file.
    void check_user_span_file(int span, long span_line) const
    {
        const SpringingAngles& angles = s_.springing_angles;
        if (span > s_.bridge_data.span_count ||
            angles.lhs_angle_inputs(span) != kUserDefinedSpanAngle ||
            angles.rhs_angle_inputs(span) != kUserDefinedSpanAngle) {
            return;
        }
        const UserShapeInput& input = s_.user_shape_input;
        const BlockModel& model = s_.block_model;
        UserSpanShape shape;
        for (int i = 1; i <= input.user_span_point_counts(span); ++i) {
            shape.points.push_back({input.user_points(span, i, 1), input.user_points(span, i, 2)});
        }
        for (int r = 1; r <= model.span_ring_count(span); ++r) {
            shape.ring_thicknesses.push_back(model.ring_thickness(span, r));
            shape.ring_block_counts.push_back(model.ring_block_count(span, r));
        }
        const std::string refusal = user_span_file_mismatch(
            model_file(session_.model_file_location, ".tv" + std::to_string(span)), span, shape);
        if (!refusal.empty()) {
            refuse_at_line(span_line,
                           std::string(keyword::user_defined_arch_shape) + ", " + refusal);
        }
    }

    double user_point_coordinate()
    {
        const std::string item = in_.read_number_text();
        if (!is_number_item_text(item))
            refuse_item(in_, "not a number: \"" + item.substr(0, 40) + "\"");
        return parse_number_text(item);
    }

    // Eight fields of fixed widths; the rest of the record, the ninth and tenth fields
    // included, is passed over up to the end marker, so no field can end or redirect the read.
    // A short record ends at the end marker, its missing fields read as empty.
    void read_job_details()
    {
        struct Field {
            std::string JobDetails::*member;
            std::int16_t width;
        };
        static constexpr Field kFields[] = {
            {&JobDetails::bridge_name, 20},
            {&JobDetails::bridge_elr, 12},
            {&JobDetails::bridge_number, 12},
            {&JobDetails::bridge_mileage, 12},
            {&JobDetails::bridge_stations, 30},
            {&JobDetails::assessor_name, 20},
            {&JobDetails::assessing_organisation, 40},
            {&JobDetails::bridge_type, 60},
        };
        bool ended = false;
        for (const Field& field : kFields) {
            std::string item;
            if (!ended) {
                item = text();
                if (is_keyword(item, keyword::end_job_details)) {
                    ended = true;
                    item.clear();
                }
            }
            s_.job_details.*field.member = pad_text_field(item, field.width);
        }
        if (!ended) {
            do {
                current_ = text();
            } while (!is_keyword(current_, keyword::end_job_details));
        }
        current_ = std::string(keyword::end_job_details);
    }

    // Whole lines up to the line "END_JOB_COMMENTS", each kept with its CR LF: the rich text
    // comes back as written, commas and double quotes included. The lines are read twice, the
    // first time to size the text, which is then not grown line by line to twice its size.
    void read_job_comments()
    {
        std::string& comments = s_.job_details.job_comments;
        std::string().swap(comments);  // its storage let go, not kept for the new text
        const ItemReader::Mark start = in_.mark();
        std::size_t size = 0;
        for (std::string_view line = in_.read_line_view();
             !is_keyword_line(line, keyword::end_job_comments); line = in_.read_line_view()) {
            size += line.size() + 2;
        }
        if (comment_ == ProjectComment::kept) {
            in_.go_back(start);
            comments.reserve(size);
            for (std::string_view line = in_.read_line_view();
                 !is_keyword_line(line, keyword::end_job_comments); line = in_.read_line_view()) {
                comments += line;
                comments += "\r\n";
            }
        }
        current_ = std::string(keyword::end_job_comments);
    }

    void read_vehicles()
    {
        AnalysisVehicleLibrary& library = s_.analysis_vehicle_library;
        const std::int16_t count = this->count("number of vehicles", 0, kModelMaxVehicles);
        library.vehicle_count = count;
        for (int v = 1; v <= count; ++v) {
            library.vehicle_names(v) = trim_blanks(text());
            // Packing and unpacking would take a word of the file for a section word and stop
            // there; a comma the writer could not write back.
            const std::string refusal = vehicle_name_refusal(trim_blanks(library.vehicle_names(v)));
            if (!refusal.empty()) raise_error(ErrorKind::file, refusal);
            // A load case names its vehicle: a name given twice would leave it to chance.
            for (int earlier = 1; earlier < v; ++earlier) {
                if (trim_blanks(library.vehicle_names(earlier)) !=
                    trim_blanks(library.vehicle_names(v))) {
                    continue;
                }
                raise_error(ErrorKind::file,
                            "VEHICLES, vehicle name: " + trim_blanks(library.vehicle_names(v)) +
                                " (vehicles " + std::to_string(earlier) + " and " +
                                std::to_string(v) + "; valid: each name once)");
            }
            const std::string where = "vehicle \"" + library.vehicle_names(v) + "\"";
            const std::int16_t axles = this->count(
                "vehicle " + std::to_string(v) + " number of axles", 0, kModelMaxAxlesPerVehicle);
            library.vehicle_axle_counts(v) = axles;
            for (int a = 1; a <= axles; ++a) {
                library.axle_positions(v, a) = number(valid::axle_position, where);
                library.axle_widths(v, a) = number(valid::axle_width, where);
                library.axle_intensities(v, a) = number(valid::axle_intensity, where);
            }
        }
    }

    // The axles of the older single load record, when no load cases replace them: each on a
    // span of the bridge, with a width and a load of the valid ranges, refused at its line.
    void check_legacy_load_items() const
    {
        const LoadItemTable& items = s_.load_item_table;
        const auto count = static_cast<long>(legacy_axle_lines_.size());
        for (long i = 1; i <= count; ++i) {
            const long line = legacy_axle_lines_[static_cast<std::size_t>(i - 1)];
            const std::string axle = "LOADDATA axle " + std::to_string(i) + ", ";
            const double span = items.load_item_spans(1, i);
            if (!(span >= 1.0 && span <= s_.bridge_data.span_count)) {
                refuse_at_line(line, axle + "span of an axle load: " + plain_number_text(span) +
                                         " (valid: from 1 to " +
                                         std::to_string(s_.bridge_data.span_count) + ")");
            }
            for (const auto& [range, value] :
                 {std::pair{&valid::axle_width, items.load_item_widths(1, i)},
                  std::pair{&valid::axle_intensity, items.load_item_intensities(1, i)}}) {
                if (range->contains(value)) continue;
                refuse_at_line(line, axle + std::string(range->item) + ": " +
                                         plain_number_text(value) +
                                         " (valid: " + range_text(*range) + ")");
            }
        }
    }

    // The library vehicle of that name (blanks at its ends aside, as the editor reads names); 0
    // when none has it.
    int find_vehicle(const std::string& name) const
    {
        const AnalysisVehicleLibrary& library = s_.analysis_vehicle_library;
        int found = 0;
        for (int v = 1; v <= library.vehicle_count; ++v) {
            if (trim_blanks(library.vehicle_names(v)) == trim_blanks(name)) found = v;
        }
        return found;
    }

    // The load cases as named vehicles and positions; their axle loads are laid out once the
    // whole file, and so the vehicle library wherever it stands, has been read.
    void read_load_cases()
    {
        AnalysisLoadCases& cases = s_.analysis_load_cases;
        const std::int16_t count = this->count("number of load cases", 0, kModelMaxLoadCases);
        cases.load_case_count = count;
        if (s_.current_load_case > count) s_.current_load_case = 1.0;
        load_cases_read_ = true;
        vehicle_name_lines_.assign(static_cast<std::size_t>(count) + 1, {});

        for (int c = 1; c <= count; ++c) {
            const std::string header = text();
            if (!is_load_case_header(header, c)) {
                refuse_item(in_,
                            "LOADCASE_DATA: " + numbered_keyword(keyword::load_case_prefix, c) +
                                " expected, found \"" + header.substr(0, 40) + "\"");
            }
            // A case of no vehicles has no load to find a factor for.
            const std::int16_t slots =
                this->count("load case " + std::to_string(c) + " number of vehicles", 1,
                            kModelMaxVehiclesPerLoadCase);
            cases.case_vehicle_counts(c) = slots;
            for (int slot = 1; slot <= slots; ++slot) {
                cases.case_vehicle_names(c, slot) = trim_blanks(text());
                vehicle_name_lines_[static_cast<std::size_t>(c)].push_back(in_.item_line());
                cases.case_vehicle_positions(c, slot) =
                    to_single(number(valid::vehicle_position, "load case " + std::to_string(c)));
            }
        }
    }

    // Every load case expanded at once into the axle loads of its vehicles. A name that no
    // library vehicle has is refused: it would add no axles.
    void expand_load_cases()
    {
        if (!load_cases_read_) return;
        AnalysisLoadCases& cases = s_.analysis_load_cases;
        LoadItemTable& items = s_.load_item_table;
        const AnalysisVehicleLibrary& library = s_.analysis_vehicle_library;
        const bool first_build = s_.crushing_iteration_settings.analysis_count == 0;
        const int count = cases.load_case_count;
        section_ = "LOADCASE_DATA";
        if (first_build) dimension_load_item_tables(s_, count);

        items.max_load_items = 0;
        for (int c = 1; c <= count; ++c) {
            int n = 0;
            for (int slot = 1; slot <= cases.case_vehicle_counts(c); ++slot) {
                const std::string& name = cases.case_vehicle_names(c, slot);
                const int vehicle = find_vehicle(name);
                if (vehicle == 0) {
                    refuse_at_line(vehicle_name_lines_[static_cast<std::size_t>(c)]
                                                      [static_cast<std::size_t>(slot - 1)],
                                   "LOADCASE_DATA, load case " + std::to_string(c) +
                                       ": vehicle \"" + name + "\" is not in the vehicle library");
                }
                const double position = cases.case_vehicle_positions(c, slot);
                const int axles = library.vehicle_axle_counts(vehicle);
                require(n + axles <= kModelMaxAxleLoadsPerLoadCase, "axle loads of a load case",
                        n + axles);
                for (int a = 1; a <= axles; ++a) {
                    items.load_item_spans(c, n + a) = 1.0;
                    items.load_item_positions(c, n + a) =
                        finite_or_overflow(position + library.axle_positions(vehicle, a));
                    items.load_item_widths(c, n + a) = library.axle_widths(vehicle, a);
                    items.load_item_intensities(c, n + a) = library.axle_intensities(vehicle, a);
                    items.load_item_dispersal_angles(c, n + a) =
                        s_.material_properties.dispersal_angle;
                }
                n += axles;
            }
            items.case_load_item_counts(c) = n;
            if (n > items.max_load_items) items.max_load_items = static_cast<std::int16_t>(n);
        }
        if (first_build) {
            dimension_point_load_tables(s_, count, kPointLoadsPerItem * items.max_load_items + 1,
                                        kPointLoadUpper);
        }
    }

    const AnalysisSession& session_;
    ReaderRecords& s_;
    ItemReader& in_;
    const ProjectComment comment_;
    const LostRingRecords lost_rings_;
    std::string current_;  // the text item last read
    bool load_cases_read_ = false;
    // The lines of the older single load record's axles.
    std::vector<long> legacy_axle_lines_;
    // Per load case, the lines of its vehicle names, for the refusal of a name.
    std::vector<std::vector<long>> vehicle_name_lines_;

    std::string where_;  // the span or support being read, for the naming line

public:
    std::string section_;  // the section being read, for the refusal's naming line
};

}  // namespace

void read_project_for_analysis(AnalysisSession& session, ProjectComment comment,
                               LostRingRecords lost_rings)
{
    // The one mark an interrupted read leaves: it stays 1.0 until a read succeeds.
    session.reading_project_file = 1.0;
    auto records = std::make_unique<ReaderRecords>(session);
    ReaderRecords& r = *records;
    // Set again by this file before anything uses them; cleared so none carries over.
    r.bridge_data.lhs_abutment_profile_on = 0.0;
    r.bridge_data.rhs_abutment_profile_on = 0.0;
    r.unit_test_load.unit_test_load_on = 0.0;
    r.working_context.span_reader.reset();
    // A load case finds its vehicles in this file's library only.
    r.analysis_vehicle_library.vehicle_count = 0;

    ItemReader in = ItemReader::from_file(model_file(session.model_file_location, ".tvx"));
    r.reading_project_file = 1.0;
    ProjectReading reading(session, r, in, comment, lost_rings);
    try {
        reading.read_fixed_part();
        reading.read_optional_sections();
        check_load_items(r);
    } catch (const TavoError& e) {
        // Name the section when the failure does not already begin with it, and the line.
        std::string what = e.what();
        if (what == "Input past end of file" && in.at_end()) {
            refuse_at_line(in.line_number(), ends_early_text(reading.section_));
        }
        std::string section_word = reading.section_;
        if (const std::size_t mark = section_word.rfind('_');
            mark != std::string::npos && mark + 1 < section_word.size() &&
            std::isdigit(static_cast<unsigned char>(section_word[mark + 1])) != 0) {
            section_word.resize(mark);
        }
        const bool named = what.find(" (valid: ") != std::string::npos ||
                           (!section_word.empty() && what.rfind(section_word, 0) == 0);
        if (!reading.section_.empty() && !named) what = reading.section_ + ": " + what;
        // A missing companion file is named by its path, which the message ends with.
        const bool missing = what.find("File not found: ") != std::string::npos ||
                             what.find("Cannot read file: ") != std::string::npos;
        if (!missing && what.find("line ") == std::string::npos) {
            what += " (line " + std::to_string(in.item_line()) + ")";
        }
        raise_error(e.kind(), what);
    }
    r.reading_project_file = 0.0;
    r.move_into(session);
}

bool read_project_for_analysis_reporting(AnalysisSession& session, const HostServices& hosts)
{
    try {
        read_project_for_analysis(session);
        return true;
    } catch (const std::exception& e) {
        // TavoError for every input failure; anything else (memory) is a failed read as well.
        if (hosts.messages != nullptr && hosts.main_window != nullptr) {
            show_invalid_format_error(*hosts.messages, *hosts.main_window,
                                      refusal_detail(session, e), analysed_project_path(session));
        }
        return false;
    }
}

ItemReader open_displaced_geometry_file(const ModelFileLocation& location, double& lhs_angle,
                                        double& rhs_angle)
{
    ItemReader reader = ItemReader::from_file(model_file(location, ".tv0"));
    lhs_angle = read_number_strict(reader);
    rhs_angle = read_number_strict(reader);
    return reader;
}

}  // namespace tavo
