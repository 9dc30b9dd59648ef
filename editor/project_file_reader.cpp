// Reader of the project file into the Properties dialog.
#include "editor/project_file_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "analysis/project_reader.h"
#include "analysis/project_reader_numbers.h"
#include "analysis/reset.h"
#include "analysis/session.h"
#include "analysis/shared_routines.h"
#include "editor/block_rows.h"
#include "editor/project_file_writer.h"
#include "editor/properties_form.h"
#include "editor/rules/spandrel_values.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/number_text.h"
#include "project/buildable_spans.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/project_lexer.h"
#include "project/user_span_geometry.h"
#include "project/value_limits.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

constexpr const char* kEol = "\r\n";
// Longest list of fixed blocks or boundary joints a ring line may hold before its 999.
constexpr int kMaxListItems = 1000;

class EditorReader {
public:
    EditorReader(Properties_form& form, ItemReader in, ProjectComment comment)
        : f_(form), t_(form.tables()), in_(std::move(in)), comment_(comment)
    {
    }

    // The fixed part in its order, then the optional sections up to "END"; what follows "END"
    // is no part of the project.
    EditorReadOutcome run()
    {
        f_.unmatched_records.clear();
        f_.held_block_records = HeldBlockRecords{};
        section_ = keyword::system_data;
        read_project_start(in_);
        std::array<double, 3> system_data{};
        for (double& v : system_data) v = number();
        // What a file says by leaving a section out: no overridden block values, no backing,
        // and the backfill options the analysis assumes without BACKFILL_OPTIONS (uniform
        // dispersion, no classical pressure, a fill/barrel friction angle of 0).
        t_.block_override_flags = BlockOverrideFlags{};
        t_.backing_depth = 0.0f;
        t_.carried = CarriedFileValues{};
        f_.uniform_dispersion_option->setChecked(true);
        f_.Soil_kp->setValue(0);
        f_.fill_barrel_fric->setValue(0);
        f_.manual_pressure_check->setChecked(false);
        // The oldest files' switches, which no road takes: OK writes 0,0,0.
        if (system_data != std::array<double, 3>{}) {
            f_.unmatched_records.push_back(
                "SYSTEMDATA " + plain_number_text(system_data[0]) + "," +
                plain_number_text(system_data[1]) + "," + plain_number_text(system_data[2]) +
                " (no road takes these switches: written as 0,0,0)");
        }
        expect_keyword(in_, keyword::materials, std::string(keyword::system_data));
        section_ = keyword::materials;
        materials();
        if (read_load_data_keyword(in_)) {
            f_.unmatched_records.push_back(
                "ABUT in place of LOADDATA (the old test-load marker, read as LOADDATA on every "
                "road: written as LOADDATA)");
        }
        section_ = keyword::load_data;
        loaddata();
        expect_keyword(in_, keyword::bridge_data, std::string(keyword::load_data));
        section_ = keyword::bridge_data;
        bridgedata();
        unsigned seen = 0;
        for (;;) {
            section_ = keyword::optional_parameters;
            const OptionalSection section = read_optional_section(in_, seen);
            if (section == OptionalSection::end) break;
            section_ = section_keyword(section);
            read_section(section);
        }
        check_load_case_vehicles();
        if (!load_cases_read_) {
            f_.unmatched_records.insert(f_.unmatched_records.end(), legacy_not_carried_.begin(),
                                        legacy_not_carried_.end());
            carry_legacy_vehicle();
        }
        user_defined_spans();
        spans_beyond_the_dialog();
        return EditorReadOutcome::read;
    }

    // Where a failure happened, for its message: the section being read.
    std::string_view section() const { return section_; }
    const ItemReader& items() const { return in_; }

private:
    [[noreturn]] void malformed(const std::string& what)
    {
        refuse_item(in_, std::string(section_) + ": " + what);
    }

    void read_section(OptionalSection section)
    {
        const std::string name(section_keyword(section));
        switch (section) {
            case OptionalSection::masonry_strength:
                masonry_strength();
                expect_keyword(in_, keyword::end_masonry_strength, name);
                break;
            case OptionalSection::user_defined_arch_shape:
                user_arch_shape();
                break;
            case OptionalSection::gross_displacement_options:
                gross_displacement();
                expect_keyword(in_, keyword::end_gross_displacement_options, name);
                break;
            case OptionalSection::backfill_options:
                backfill_options();
                expect_keyword(in_, keyword::end_backfill_options, name);
                break;
            case OptionalSection::backing:
                backing();
                expect_keyword(in_, keyword::end_backing, name);
                spandrel_text(true);
                break;
            case OptionalSection::user_defined_fill_profile:
                fill_profile();
                break;
            case OptionalSection::glue_block_details:
                glue_blocks();
                break;
            case OptionalSection::changes_in_adv_chars:
                adv_char_changes();
                break;
            case OptionalSection::vehicles:
                vehicles();
                expect_keyword(in_, keyword::end_vehicles, name);
                break;
            case OptionalSection::job_details:
                job_details();
                break;
            case OptionalSection::load_case_data:
                load_cases();
                expect_keyword(in_, keyword::end_load_case_data, name);
                f_.fill_load_case_grid(1);
                break;
            case OptionalSection::job_comments:
                job_comments();
                break;
            case OptionalSection::end:
                break;
        }
    }

    // Every vehicle a load case names is in the library read from the file (a file without
    // "VEHICLES" has none): a name the library lacks would load nothing.
    void check_load_case_vehicles()
    {
        if (load_case_name_lines_.empty()) return;
        const LoadCaseTable& table = t_.load_case_table;
        for (int l = 1; l <= table.editor_load_case_count; ++l) {
            const LoadCaseTable::Case& entry = table.cases[static_cast<std::size_t>(l)];
            for (int j = 1; j <= entry.vehicle_count; ++j) {
                const std::string& name = entry.entries[static_cast<std::size_t>(j)].name;
                const auto& library = t_.vehicle_library.vehicles;
                const bool known = vehicles_read_ && std::any_of(library.begin(), library.end(),
                                                                 [&](const LibraryVehicle& v) {
                                                                     return v.name == name;
                                                                 });
                if (!known) {
                    refuse_at_line(load_case_name_lines_[static_cast<std::size_t>(l)]
                                                        [static_cast<std::size_t>(j - 1)],
                                   "LOADCASE_DATA, load case " + std::to_string(l) +
                                       ": vehicle \"" + name + "\" is not in the vehicle library");
                }
            }
        }
    }

    double number() { return read_number_strict(in_); }
    // The same, naming the item when no number can hold it ("number too large: ...").
    double number(std::string_view item)
    {
        return number_item(item, [this] { return number(); });
    }
    template <class Read>
    auto number_item(std::string_view item, Read read) -> decltype(read())
    {
        try {
            return read();
        } catch (const TavoError& e) {
            if (e.kind() != ErrorKind::overflow) throw;
            raise_error(ErrorKind::overflow,
                        std::string(section_) + ", " + std::string(item) + ": " + e.what());
        }
    }

    // A number item stored in single precision, named when it lies beyond that range.
    float single(std::string_view item)
    {
        const double v = number(item);
        try {
            return to_single(v);
        } catch (const TavoError& e) {
            if (e.kind() != ErrorKind::overflow) throw;
            raise_error(ErrorKind::overflow, std::string(section_) + ", " + std::string(item) +
                                                 ": " + file_number_text(v) +
                                                 " is too large for a single-precision item");
        }
    }

    // A whole number within [lo, hi]; anything else is refused naming the item and its range,
    // in the analysis reader's words.
    int count(const std::string& what, int lo, int hi)
    {
        const double v = number(what);
        if (v != std::floor(v) || v < lo || v > hi) {
            refuse_item(in_, std::string(section_) + ", " + what + ": " + plain_number_text(v) +
                                 " (valid: a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi) + ")");
        }
        return static_cast<int>(v);
    }

    // A number item as its trimmed text, checked.
    std::string number_text()
    {
        std::string text = trim_blanks(in_.read_number_text());
        if (!is_number_item_text(text)) {
            refuse_item(in_, "not a number: \"" + text.substr(0, 40) + "\"");
        }
        return text;
    }

    // Grid cell write that grows the grid's rows when needed.
    static void put(FlexGrid* grid, int row, int col, const std::string& text)
    {
        if (row >= grid->Rows()) grid->setRows(row + 1);
        grid->setTextMatrix(row, col, text);
    }

    static std::string shown_number(const std::string& text)
    {
        return editor_number_text(parse_number_text(text));
    }

    void support(int index)
    {
        f_.Pier_height[index]->setValue(number(valid::support_height.item));
        f_.Pier_thick_top[index]->setValue(number(valid::support_top_thickness.item));
        f_.Pier_thick_base[index]->setValue(number(valid::support_base_thickness.item));
        f_.Pier_no_of_blocks[index]->setValue(count("support blocks", 0, kEditorMaxSupportBlocks));
    }

    // The Global page's spandrel summary after BACKING (horizontal) or the fill profile.
    void spandrel_text(bool horizontal)
    {
        set_spandrel_text(spandrel_summary_text(
            t_.backing_depth, horizontal, editor_number_text(t_.editor_fill_profile.height())));
    }

    void set_spandrel_text(const std::string& text) { f_.set_spandrel_type_text(text); }

    void bridgedata()
    {
        const int n = count("number of spans", 1, kEditorMaxSpans);
        f_.GlSpans->setCurrentIndex(n - 1);
        const std::string fill_height = number_text();
        t_.editor_fill_profile = EditorFillProfile{};
        t_.editor_fill_profile.points[1][2] = to_single(leading_number(fill_height));
        set_spandrel_text(spandrel_summary_text(0.0f, true, fill_height));
        const double width = number(valid::bridge_width.item);
        f_.GlBridgeWidth->setValue(width);
        f_.GlSpandWidth->setValue(number(valid::spandrel_wall_width.item));
        const double fill_load_width = number(valid::fill_load_width.item);
        const double spandrel_model = number(valid::spandrel_model_flag.item);
        CarriedFileValues& carried = t_.carried;
        carried.fill_load_width.reset();
        if (fill_load_width != width) carried.fill_load_width = fill_load_width;
        carried.spandrel_model_spans = 0;
        carried.spandrel_marker.clear();
        carried.spandrel_block.clear();
        f_.manual_pressure_check->setChecked(false);

        // "P999DATA_" k: an end support outlined by its abutment profile file, kept as such.
        auto is_support = [](const std::string& h) {
            return support_header(h) != SupportHeader::none;
        };
        for (int i = 1; i <= n; ++i) {
            std::string header = item();
            if (i == 1) {
                f_.GlEndblock1->setChecked(is_support(header));
                carried.left_profile = support_header(header) == SupportHeader::profile;
            }
            if (i > 1 && support_header(header) == SupportHeader::profile) {
                refuse_item(in_, pier_profile_refusal(header, i - 1));
            }
            if (i > 1 || f_.GlEndblock1->isChecked()) {
                if (!is_support(header)) {
                    malformed(numbered_keyword(keyword::pier_data_prefix, i - 1) +
                              " expected, found \"" + header.substr(0, 40) + "\"");
                }
                section_ = "PIERDATA";
                support(i - 1);
                header = item();
            }
            if (!is_span_header(header, i)) {
                malformed(numbered_keyword(keyword::span_data_prefix, i) + " expected, found \"" +
                          header.substr(0, 40) + "\"");
            }
            section_ = "SPANDATA";
            span(i);
        }
        section_ = keyword::bridge_data;
        std::string after = item();
        carried.right_profile = support_header(after) == SupportHeader::profile;
        if (is_support(after)) {
            f_.GlEndblock2->setChecked(true);
            support(n + 1);
            after = item();
        } else {
            f_.GlEndblock2->setChecked(false);
        }
        // The spandrel block the analysis reads after the spans when the flag is 1: its
        // marker was the item just read; header, left end (5), spans 2..n, right end (5).
        if (spandrel_model == 1) {
            carried.spandrel_model_spans = n;
            carried.spandrel_marker = trim_blanks(after);
            for (int k = 0; k < n + 10; ++k) carried.spandrel_block.push_back(number_text());
            after = item();
        }
        if (!is_keyword(after, keyword::optional_parameters)) {
            malformed(std::string(keyword::optional_parameters) + " expected, found \"" +
                      after.substr(0, 40) + "\"");
        }
    }

    // The next text item; the end of the text is refused as a file that ends early.
    std::string item()
    {
        if (in_.at_end()) refuse_at_line(in_.line_number(), ends_early_text(section_));
        return in_.read_item();
    }

    void span(int i)
    {
        f_.Spanspan[i]->setValue(number(valid::span_length.item));
        f_.SpanRise[i]->setValue(number(valid::span_rise.item));
        const int rings = count("number of rings", 1, kEditorMaxRingsPerSpan);
        f_.SpanNrings[i]->setCurrentIndex(rings - 1);
        f_.SpanNrings_Click(i);
        f_.abutangtext1[i]->setValue(number("left springing angle (rad)"));
        f_.abutangtext2[i]->setValue(number("right springing angle (rad)"));
        // One cell per support: a pier that its two spans give different flags keeps the
        // second span's, and the dialog says so.
        const double left = number(valid::backfill_present.item);
        const double right = number(valid::backfill_present.item);
        if (i > 1 && left != previous_right_backfill_) {
            f_.unmatched_records.push_back(
                "SPANDATA_" + std::to_string(i - 1) + " backfill against pier " +
                std::to_string(i - 1) + ": " + plain_number_text(previous_right_backfill_) +
                " (the dialog holds one flag per support and keeps SPANDATA_" + std::to_string(i) +
                "'s: " + plain_number_text(left) + ")");
        }
        previous_right_backfill_ = right;
        put(f_.Backfill_Grid, i, 1, left == 1 ? "Yes" : "No");
        put(f_.Backfill_Grid, i + 1, 1, right == 1 ? "Yes" : "No");
        for (int j = 1; j <= rings; ++j) {
            put(f_.SpanRings[i], j, 1, number_text());
            put(f_.SpanRings[i], j, 2, shown_number(number_text()));
            for (int b : list_to_999()) {
                if (j == 1) {
                    f_.unmatched_records.push_back("SPANDATA_" + std::to_string(i) +
                                                   " ring 1 fixed block " + std::to_string(b));
                    continue;
                }
                mark_fixed_block(i, j, b);
            }
        }
        const std::vector<int> boundary = list_to_999();
        if (!boundary.empty()) {
            f_.unmatched_records.push_back("SPANDATA_" + std::to_string(i) +
                                           " boundary joints dropped");
        }
    }

    std::vector<int> list_to_999()
    {
        std::vector<int> items;
        for (;;) {
            const double v = number("block");
            if (v == kEndOfList) return items;
            if (items.size() >= kMaxListItems) malformed("list without 999");
            items.push_back(whole_number_item(in_, v, 1, kModelMaxJointsPerRing,
                                              std::string(section_) + ": block"));
        }
    }

    void mark_fixed_block(int span, int ring, int block)
    {
        FlexGrid* grid = f_.Block_con_grid;
        for (int row = 1; row < grid->Rows(); ++row) {
            const std::string label = grid->TextMatrix(row, 0);
            if (label.empty() || label.front() != 'S' || label.back() - '0' != span) continue;
            if (leading_number(grid->TextMatrix(row, 1)) != ring) continue;
            if (leading_number(grid->TextMatrix(row, 2)) != block) continue;
            grid->setTextMatrix(row, 6, "Y");
            return;
        }
        const std::string text = "SPANDATA_" + std::to_string(span) + " ring " +
                                 std::to_string(ring) + " fixed block " + std::to_string(block);
        const BlockRowCells at{"Span " + std::to_string(span), ring, block};
        if (holding_block_records() && cells_file_block(f_, at)) {
            std::vector<BlockRowCells>& fixed = f_.held_block_records.fixed;
            if (std::find(fixed.begin(), fixed.end(), at) == fixed.end()) fixed.push_back(at);
            note_unmatched(text + kHeldBlockRecordText);
            return;
        }
        f_.unmatched_records.push_back(text);
    }

    // Without a block model the grids have no rows: a record on a block of the dialog's bridge
    // is held for OK instead of being dropped.
    bool holding_block_records() const { return f_.context().model == nullptr; }

    // Items 1 and 5 are what the analysis reads as the masonry unit weight and the radial
    // friction; items 2, 4 and 7 are carried as read where they differ from them.
    void materials()
    {
        CarriedFileValues& carried = t_.carried;
        const double masonry = number(valid::masonry_unit_weight.item);
        f_.Mas_unitwt->setValue(masonry);
        const double item_2 = number(valid::spandrel_unit_weight.item);
        f_.fill_unitwt->setValue(number(valid::fill_unit_weight.item));
        const double item_4 = number("masonry unit weight again");
        const double radial = number(valid::radial_friction.item);
        f_.Fric_rad->setValue(radial);
        f_.Fric_tan->setValue(number(valid::tangential_friction.item));
        const double item_7 = number(valid::spandrel_friction.item);
        carried.spandrel_unit_weight.reset();
        carried.materials_item_4.reset();
        carried.spandrel_friction.reset();
        if (item_2 != masonry) carried.spandrel_unit_weight = item_2;
        if (item_4 != masonry) carried.materials_item_4 = item_4;
        if (item_7 != radial) carried.spandrel_friction = item_7;
        const double pressure = number(valid::uniform_pressure.item);
        f_.soil_pressure->setValue(-pressure);
        if (pressure != 0) {
            f_.Uniform_pressure_option_Click();
        } else {
            f_.no_pressure_option_Click();
        }
    }

    void loaddata()
    {
        const int axles = count("number of axles", 0, kModelMaxAxlesPerVehicle);
        legacy_vehicle_.reset();
        if (axles == 0) return;
        VehicleLibrary& lib = t_.vehicle_library;
        lib = VehicleLibrary{};
        lib.library_max_axles = static_cast<std::int16_t>(axles);
        LibraryVehicle vehicle;
        vehicle.name = axles == 1 ? "1kN Single Axle" : "Multiple Axle";
        float first_position = 0.0f;
        std::vector<double> spans;
        std::vector<double> angles;
        for (int j = 1; j <= axles; ++j) {
            spans.push_back(number("span of an axle load"));
            const double position = number("axle position (mm)");
            if (j == 1) first_position = to_single(position);
            LibraryAxle axle;
            axle.position = position - first_position;
            axle.width = number(valid::axle_width.item);
            angles.push_back(number(valid::dispersal_angle.item));
            f_.Fill_dispangle->setValue(angles.back());
            axle.intensity = number(valid::axle_intensity.item);
            vehicle.axles.push_back(axle);
        }
        // The dialog's vehicle stands on span 1 and the fill has one dispersal angle, the last
        // axle's: what else the record says is not carried (unless load cases replace it).
        legacy_not_carried_.clear();
        for (int j = 1; j <= axles; ++j) {
            const std::string axle = "LOADDATA axle " + std::to_string(j) + ": ";
            const double span = spans[static_cast<std::size_t>(j - 1)];
            const double angle = angles[static_cast<std::size_t>(j - 1)];
            if (span != 1) {
                legacy_not_carried_.push_back(axle + "span " + plain_number_text(span) +
                                              " (the dialog places it on span 1)");
            }
            if (angle != angles.back()) {
                legacy_not_carried_.push_back(axle + "dispersal angle " + plain_number_text(angle) +
                                              " (the dialog keeps one angle, the last axle's: " +
                                              plain_number_text(angles.back()) + ")");
            }
        }
        lib.vehicles.push_back(vehicle);
        legacy_vehicle_ = vehicle;
        f_.loading_cases_tab->setTabs(1);
        f_.loading_cases_tab->setTabCaption(0, "LC 1");
        LoadCaseTable& cases = t_.load_case_table;
        cases = LoadCaseTable{};
        cases.editor_load_case_count = 1;
        cases.cases[1].vehicle_count = 1;
        cases.cases[1].entries[1] = {vehicle.name, file_number_text_single(first_position)};
        f_.fill_load_case_grid(1);
    }

    // Without load cases the older record is the project's load. A VEHICLES section beside it
    // replaced the library the record's vehicle was made in, so the vehicle joins that library
    // (under a name of its own) for load case 1 to name; a record of no axles loads nothing,
    // and OK would write no load case.
    void carry_legacy_vehicle()
    {
        if (!legacy_vehicle_) {
            f_.unmatched_records.push_back(
                "LOADDATA of no axles and no LOADCASE_DATA: the project has no load (OK writes "
                "no load case)");
            return;
        }
        if (!vehicles_read_) return;
        VehicleLibrary& lib = t_.vehicle_library;
        const auto same_axles = [](const LibraryVehicle& a, const LibraryVehicle& b) {
            if (a.axles.size() != b.axles.size()) return false;
            for (std::size_t k = 0; k < a.axles.size(); ++k) {
                if (a.axles[k].position != b.axles[k].position ||
                    a.axles[k].width != b.axles[k].width ||
                    a.axles[k].intensity != b.axles[k].intensity) {
                    return false;
                }
            }
            return true;
        };
        const auto named = [&lib](const std::string& name) {
            return std::find_if(lib.vehicles.begin(), lib.vehicles.end(),
                                [&name](const LibraryVehicle& v) { return v.name == name; });
        };
        LibraryVehicle vehicle = *legacy_vehicle_;
        const auto same = named(vehicle.name);
        if (same != lib.vehicles.end() && same_axles(*same, vehicle)) return;
        if (lib.vehicles.size() >= static_cast<std::size_t>(kEditorMaxVehicles)) {
            f_.unmatched_records.push_back(
                "LOADDATA: its vehicle (the library holds " + std::to_string(kEditorMaxVehicles) +
                " vehicles already: add it, or a load case, before OK)");
            return;
        }
        const std::string base = vehicle.name;
        for (int k = 2; named(vehicle.name) != lib.vehicles.end(); ++k) {
            vehicle.name = base + " " + std::to_string(k);
        }
        lib.library_max_axles = static_cast<std::int16_t>(
            std::max<int>(lib.library_max_axles, static_cast<int>(vehicle.axles.size()) + 1));
        lib.vehicles.push_back(vehicle);
        t_.load_case_table.cases[1].entries[1].name = vehicle.name;
        f_.fill_load_case_grid(1);
        f_.unmatched_records.push_back("LOADDATA: its vehicle joins the vehicle library as \"" +
                                       vehicle.name + "\", which load case 1 names");
    }

    void masonry_strength()
    {
        f_.crushing_strength->setValue(number(valid::crushing_strength.item));
        f_.Finite_crushing_strength->setChecked(true);
        const double method = number(valid::crushing_method.item);
        CrushingSettings& c = t_.crushing;
        if (method == 1)
            c.method = CrushingMethod::livesley;
        else if (method == 0)
            c.method = CrushingMethod::crisfield;
        else if (method == -1)
            c.method = CrushingMethod::automatic;
        else
            c.method = CrushingMethod::none;
        const double packed = number("iterations and convergence factor");
        if (!(packed > 0)) malformed("iteration value not above 0");
        const PackedIterations p = decode_packed_iterations(packed);
        // As read: a value beyond the crushing dialog's limits is refused by the analysis's
        // reading first (check_project_file_for_editor), never clamped into them.
        c.max_iterations = p.iterations;
        c.convergence_beta = p.beta;
        c.tolerance_percent = number(valid::crushing_tolerance.item);
    }

    void user_arch_shape()
    {
        for (;;) {
            const std::string text = item();
            if (is_keyword(text, keyword::end_user_defined_arch_shape)) return;
            const long span_line = in_.item_line();
            const std::string span_text = trim_blanks(text);
            if (!is_number_item_text(span_text)) malformed("span number expected");
            const double s = leading_number(span_text);
            if (s != std::floor(s) || s < 1 || s > kModelMaxSpans)
                malformed("span outside 1 to " + std::to_string(kModelMaxSpans));
            const int span = static_cast<int>(s);
            const int points =
                count("number of points", kEditorMinShapePoints, kEditorMaxShapePoints);
            // The analysis builds a span from points only when both its springing angles are
            // 999; the points of any other span go unused, and the dialog does not keep them.
            const int n = f_.GlSpans->currentIndex() + 1;
            const bool user_defined = span <= n &&
                                      f_.abutangtext1[span]->value() == kUserDefinedSpanAngle &&
                                      f_.abutangtext2[span]->value() == kUserDefinedSpanAngle;
            if (!user_defined) {
                for (int j = 1; j <= 2 * points; ++j) number_text();
                f_.unmatched_records.push_back(
                    std::string(keyword::user_defined_arch_shape) + " span " +
                    std::to_string(span) + ": its " + std::to_string(points) + " points (" +
                    (span > n
                         ? "the bridge has " + std::to_string(n) + " span" + (n == 1 ? "" : "s")
                         : std::string("the span is segmental: its springing angles are "
                                       "not 999")) +
                    ")");
                continue;
            }
            f_.SpanNpoints[span]->setCurrentIndex(points - kEditorMinShapePoints);
            f_.SpanNpoints_Click(span);
            f_.SpanShape[span]->setCurrentText(kUserDefinedShape);
            for (int j = 1; j <= points; ++j) {
                put(f_.SpanUserShape[span], j, 1, shown_number(number_text()));
                put(f_.SpanUserShape[span], j, 2, shown_number(number_text()));
            }
            check_user_span_file(span, points, span_line);
        }
    }

    // The span's first `points` points and its rings as the dialog holds them.
    UserSpanShape dialog_span_shape(int span, int points) const
    {
        auto cell = [](const FlexGrid* grid, int row, int col) {
            return parse_number_text(grid->TextMatrix(row, col));
        };
        UserSpanShape shape;
        for (int j = 1; j <= points; ++j) {
            shape.points.push_back(
                {cell(f_.SpanUserShape[span], j, 1), cell(f_.SpanUserShape[span], j, 2)});
        }
        for (int r = 1; r <= f_.SpanNrings[span]->currentIndex() + 1; ++r) {
            shape.ring_block_counts.push_back(cell(f_.SpanRings[span], r, 1));
            shape.ring_thicknesses.push_back(cell(f_.SpanRings[span], r, 2));
        }
        return shape;
    }

    // A span is user-defined when both its springing angles are 999, as the analysis decides,
    // with points or without. A per-span geometry file beside the file read that its points do
    // not fit to (made by hand, or stored without points) is what the analysis builds from:
    // the dialog keeps it while the span's rings and points stay as read. A span stored
    // without points shows ring 1's intrados from its file as its points.
    void user_defined_spans()
    {
        const std::filesystem::path base = std::filesystem::path(in_.source()).replace_extension();
        const int n = f_.GlSpans->currentIndex() + 1;
        for (int span = 1; span <= n; ++span) {
            if (f_.abutangtext1[span]->value() != kUserDefinedSpanAngle ||
                f_.abutangtext2[span]->value() != kUserDefinedSpanAngle) {
                continue;
            }
            const std::filesystem::path path =
                user_span_file_path(base, static_cast<std::int16_t>(span));
            std::ifstream file(path, std::ios::binary);
            const bool stored = file.is_open();
            const std::string text((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            if (f_.SpanShape[span]->currentText() != kUserDefinedShape) {
                const auto joints = static_cast<std::size_t>(
                                        parse_number_text(f_.SpanRings[span]->TextMatrix(1, 1))) +
                                    1;
                const std::vector<std::array<double, 2>> points =
                    stored_intrados_points(text, joints, kEditorMaxShapePoints);
                const int count = std::max(static_cast<int>(points.size()), kEditorMinShapePoints);
                f_.SpanNpoints[span]->setCurrentIndex(count - kEditorMinShapePoints);
                f_.SpanNpoints_Click(span);
                f_.SpanShape[span]->setCurrentText(kUserDefinedShape);
                for (std::size_t j = 0; j < points.size(); ++j) {
                    const int row = static_cast<int>(j) + 1;
                    put(f_.SpanUserShape[span], row, 1, editor_number_text(points[j][0]));
                    put(f_.SpanUserShape[span], row, 2, editor_number_text(points[j][1]));
                }
            }
            if (!stored) continue;
            const int points = f_.SpanNpoints[span]->currentIndex() + kEditorMinShapePoints;
            if (span_file_is_fitted(path, span, dialog_span_shape(span, points))) continue;
            t_.carried.stored_span_geometry[span] = {text, user_span_inputs(f_, span)};
        }
    }

    // A per-span geometry file beside the file read (a packed section unpacked) for a span
    // beyond the dialog's spans: no span of the bridge is built from it, and OK leaves it out.
    void spans_beyond_the_dialog()
    {
        const std::filesystem::path base = std::filesystem::path(in_.source()).replace_extension();
        for (int span = kEditorMaxSpans + 1; span <= kModelMaxSpans; ++span) {
            std::error_code ec;
            const std::filesystem::path path =
                user_span_file_path(base, static_cast<std::int16_t>(span));
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            f_.unmatched_records.push_back(numbered_keyword(keyword::user_span_details_prefix,
                                                            span) +
                                           ": the geometry of span " + std::to_string(span) +
                                           ", which the bridge lacks");
        }
    }

    // The span's per-span geometry file beside the file read, which the analysis builds from,
    // must be what OK would fit from the points and rings now in the dialog.
    void check_user_span_file(int span, int points, long span_line)
    {
        const bool user_defined = f_.abutangtext1[span]->value() == kUserDefinedSpanAngle &&
                                  f_.abutangtext2[span]->value() == kUserDefinedSpanAngle;
        if (span > f_.GlSpans->currentIndex() + 1 || !user_defined) return;
        const UserSpanShape shape = dialog_span_shape(span, points);
        // Beside the file read: its folder and stem.
        const std::filesystem::path base = std::filesystem::path(in_.source()).replace_extension();
        const std::string refusal = user_span_file_mismatch(
            user_span_file_path(base, static_cast<std::int16_t>(span)), span, shape);
        if (!refusal.empty()) {
            refuse_at_line(span_line,
                           std::string(keyword::user_defined_arch_shape) + ", " + refusal);
        }
    }

    void gross_displacement()
    {
        const double flag = number();
        check_value(valid::gross_displacement_flag, flag);
        f_.Gross_disp_check->setChecked(flag != 0);
    }

    void backfill_options()
    {
        if (number(valid::dispersal_type.item) != 0) {
            f_.boussinesq_dispersion_option->setChecked(true);
        }
        const double kp = number(valid::earth_pressure_coefficient.item);
        f_.Soil_kp->setValue(kp);
        if (kp != 0) {
            // The classical pressure clears the uniform one's field; the file keeps its value
            // for the day Kp is 0 again.
            if (f_.soil_pressure->value() != 0)
                t_.carried.uniform_pressure = f_.soil_pressure->value();
            f_.Hydrostatic_pressure_option_Click();
        }
        f_.fill_barrel_fric->setValue(number(valid::fill_barrel_friction.item));
        const double zones = number(valid::automatic_passive_zones.item);
        check_value(valid::automatic_passive_zones, zones);
        f_.manual_pressure_check->setChecked(zones != 0);
    }

    void backing() { t_.backing_depth = single(valid::backing_depth.item); }

    void fill_profile()
    {
        const int m =
            whole_number_item(in_, number("number of points"), 0, kModelMaxFillProfilePoints,
                              "USER_DEFINED_FILL_PROFILE: number of points");
        float previous_x = 0.0f;
        const float fill_depth = t_.editor_fill_profile.height();
        for (int p = 1; p <= m; ++p) {
            const float x = single(valid::fill_profile_x.item);
            const float y = single(valid::fill_profile_y.item);
            const std::string refusal = fill_profile_point_refusal(p, x, y, previous_x);
            if (!refusal.empty()) raise_error(ErrorKind::invalid_argument, refusal);
            previous_x = x;
            if (p <= kEditorMaxFillProfilePoints) {
                t_.editor_fill_profile.points[static_cast<std::size_t>(p)] = {0.0f, x, y};
            }
        }
        // The dialog shows one fill height at the springing, the profile's first point's.
        t_.carried.fill_depth.reset();
        if (m >= 1 && t_.editor_fill_profile.height() != fill_depth) {
            t_.carried.fill_depth = fill_depth;
            t_.carried.fill_profile_first_height = t_.editor_fill_profile.height();
        }
        spandrel_text(false);
    }

    // The next block record of a glue or changes list; false at its end (a first item that
    // reads as 0, as every end marker does).
    bool block_record(FileBlock& record, std::string_view end_marker)
    {
        const std::string element = trim_blanks(item());
        if (is_keyword(element, end_marker)) return false;
        if (!is_number_item_text(element))
            malformed("not a number: \"" + element.substr(0, 40) + "\"");
        const std::string what = std::string(section_) + ": ";
        record.element = whole_number_item(in_, leading_number(element), 1, kModelMaxSpans + 1,
                                           what + "element");
        record.ring =
            whole_number_item(in_, number("ring"), 1, kModelMaxRingsPerSpan, what + "ring");
        record.block =
            whole_number_item(in_, number("block"), 1, kModelMaxJointsPerRing, what + "block");
        return true;
    }

    // A block given in two records is one block, carried or not.
    void note_unmatched(const std::string& text)
    {
        std::vector<std::string>& unmatched = f_.unmatched_records;
        if (std::find(unmatched.begin(), unmatched.end(), text) == unmatched.end()) {
            unmatched.push_back(text);
        }
    }

    // A glue or change record that no row holds: held by `hold` when the dialog has no block
    // model and its bridge has the block, else listed and left out.
    template <class Hold>
    void hold_or_leave_out(const FileBlock& record, const char* section, Hold hold)
    {
        if (holding_block_records()) {
            if (const std::optional<BlockRowCells> at = file_block_cells(f_, record)) {
                hold(*at);
                note_unmatched(record_text(section, record) + kHeldBlockRecordText);
                return;
            }
        }
        note_unmatched(record_text(section, record));
    }

    static std::string record_text(const char* section, const FileBlock& b)
    {
        return std::string(section) + " " + std::to_string(b.element) + "," +
               std::to_string(b.ring) + "," + std::to_string(b.block);
    }

    void glue_blocks()
    {
        FileBlock record;
        while (block_record(record, keyword::end_of_glue_block_details)) {
            std::array<double, 3> flags{};
            for (double& flag : flags) {
                flag = number(valid::constraint_flag.item);
                check_value(valid::constraint_flag, flag);
            }
            const int row = find_block_row(f_, *f_.Block_con_grid, record);
            if (row == 0) {
                hold_or_leave_out(record, "GLUE_BLOCK_DETAILS", [&](const BlockRowCells& at) {
                    std::vector<HeldBlockRecords::Glue>& glue = f_.held_block_records.glue;
                    auto held = std::find_if(glue.begin(), glue.end(),
                                             [&](const auto& g) { return g.at == at; });
                    if (held == glue.end()) held = glue.insert(glue.end(), {at, {}});
                    // As on a row: a flag set by any record of the block stays set.
                    for (std::size_t c = 0; c < 3; ++c) {
                        if (flags[c] == 1) held->flags[c] = 1;
                    }
                });
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (flags[static_cast<std::size_t>(c)] == 1) {
                    f_.Block_con_grid->setTextMatrix(row, 3 + c, "Y");
                }
            }
        }
    }

    void adv_char_changes()
    {
        FileBlock record;
        while (block_record(record, keyword::end_changes_in_adv_chars)) {
            std::array<std::optional<std::string>, 3> values;
            for (std::optional<std::string>& v : values) {
                v = number_item(valid::block_value.item,
                                [this] { return read_changed_value_text(in_); });
                if (v) check_value(valid::block_value, leading_number(*v));
            }
            const int row = find_block_row(f_, *f_.Block_char_grid, record);
            if (row == 0) {
                hold_or_leave_out(record, "CHANGES_IN_ADV_CHARS", [&](const BlockRowCells& at) {
                    std::vector<HeldBlockRecords::Change>& changes = f_.held_block_records.changes;
                    auto held = std::find_if(changes.begin(), changes.end(),
                                             [&](const auto& c) { return c.at == at; });
                    if (held == changes.end()) held = changes.insert(changes.end(), {at, {}});
                    // As on a row: "n" leaves a value a first record changed. The number is
                    // kept as read, not as a cell would show it.
                    for (std::size_t c = 0; c < 3; ++c) {
                        if (values[c]) held->values[c] = parse_number_text(*values[c]);
                    }
                });
                continue;
            }
            // "n" leaves a value as it stands: a block's second record keeps what its first
            // changed, as the analysis applies both.
            for (int c = 3; c <= 5; ++c) {
                const std::optional<std::string>& v = values[static_cast<std::size_t>(c - 3)];
                if (!v) continue;
                f_.Block_char_grid->setTextMatrix(row, c, c == 3 ? *v : shown_number(*v));
                t_.block_override_flags.set(static_cast<std::size_t>(row), c, 1);
                f_.Block_char_grid->setCellForeColor(row, c, QColor(255, 0, 0));
            }
        }
    }

    void vehicles()
    {
        const int v = count("number of vehicles", 0, kEditorMaxVehicles);
        VehicleLibrary lib;
        for (int k = 1; k <= v; ++k) {
            LibraryVehicle vehicle;
            vehicle.name = trim_blanks(item());
            // The analysis refuses such a name too: it would end or redirect the reading.
            if (const std::string refusal = vehicle_name_refusal(vehicle.name); !refusal.empty()) {
                refuse_item(in_, refusal);
            }
            for (std::size_t earlier = 0; earlier < lib.vehicles.size(); ++earlier) {
                if (lib.vehicles[earlier].name != vehicle.name) continue;
                refuse_item(in_, "VEHICLES, vehicle name: " + vehicle.name + " (vehicles " +
                                     std::to_string(earlier + 1) + " and " + std::to_string(k) +
                                     "; valid: each name once)");
            }
            const int axles = count("number of axles", 0, kModelMaxAxlesPerVehicle);
            if (axles + 1 > lib.library_max_axles) {
                lib.library_max_axles = static_cast<std::int16_t>(axles + 1);
            }
            for (int a = 0; a < axles; ++a) {
                LibraryAxle axle;
                axle.position = number(valid::axle_position.item);
                axle.width = number(valid::axle_width.item);
                axle.intensity = number(valid::axle_intensity.item);
                vehicle.axles.push_back(axle);
            }
            lib.vehicles.push_back(std::move(vehicle));
        }
        t_.vehicle_library = std::move(lib);
        vehicles_read_ = true;
    }

    void job_details()
    {
        for (int k = 0;; ++k) {
            const std::string text = item();
            if (is_keyword(text, keyword::end_job_details)) return;
            if (k < 10) {
                f_.Detail_text_box[k]->setText(QString::fromStdString(decode_windows_1252(text)));
            } else {
                f_.unmatched_records.push_back("JOB_DETAILS field " + std::to_string(k + 1) +
                                               ": " + quoted_item(text) +
                                               " (the project has ten detail fields)");
            }
        }
    }

    void load_cases()
    {
        const int c = count("number of load cases", 0, kEditorMaxLoadCases);
        load_cases_read_ = true;
        LoadCaseTable& table = t_.load_case_table;
        table = LoadCaseTable{};
        table.editor_load_case_count = static_cast<std::int16_t>(c);
        load_case_name_lines_.assign(static_cast<std::size_t>(c) + 1, {});
        f_.loading_cases_tab->setTabs(std::max(c, 1));
        if (f_.context().host != nullptr) {
            f_.context().host->set_load_case_maximum(static_cast<std::int16_t>(c));
        }
        for (int l = 1; l <= c; ++l) {
            f_.loading_cases_tab->setTabCaption(l - 1, "LC " + std::to_string(l));
            const std::string header = item();
            if (!is_load_case_header(header, l)) {
                malformed(numbered_keyword(keyword::load_case_prefix, l) + " expected, found \"" +
                          header.substr(0, 40) + "\"");
            }
            const int vehicles = count("load case " + std::to_string(l) + " number of vehicles", 1,
                                       kEditorMaxVehiclesPerLoadCase);
            LoadCaseTable::Case& entry = table.cases[static_cast<std::size_t>(l)];
            entry.vehicle_count = static_cast<std::int16_t>(vehicles);
            for (int j = 1; j <= vehicles; ++j) {
                LoadCaseVehicle& slot = entry.entries[static_cast<std::size_t>(j)];
                slot.name = trim_blanks(item());
                load_case_name_lines_[static_cast<std::size_t>(l)].push_back(in_.item_line());
                slot.position = file_number_text(number(valid::vehicle_position.item));
            }
        }
    }

    // The lines are read twice, the first time to size the text, which is then not grown line
    // by line to up to twice its size; the box lets its earlier text go before the new one is
    // built.
    void job_comments()
    {
        const ItemReader::Mark start = in_.mark();
        std::size_t size = 0;
        long lines = 0;
        for (;;) {
            if (in_.at_end()) refuse_at_line(in_.line_number(), ends_early_text(section_));
            const std::string_view line = in_.read_line_view();
            if (is_keyword_line(line, keyword::end_job_comments)) break;
            size += line.size();
            ++lines;
        }
        if (comment_ == ProjectComment::passed_over) return;
        in_.go_back(start);
        f_.CommentRTB->setTextRTF({});
        std::string text;
        text.reserve(size + (lines > 0 ? (lines - 1) * std::string_view(kEol).size() : 0));
        for (long k = 0; k < lines; ++k) {
            if (k > 0) text += kEol;
            text += in_.read_line_view();
        }
        in_.read_line_view();  // END_JOB_COMMENTS
        f_.CommentRTB->setTextRTF(std::move(text));
    }

    Properties_form& f_;
    EditorTables& t_;
    ItemReader in_;
    const ProjectComment comment_;
    std::string_view section_;  // the section being read, for messages
    bool vehicles_read_ = false;
    bool load_cases_read_ = false;
    double previous_right_backfill_ = 0.0;  // the last span's flag against its right support
    // What the dialog cannot hold of the older single load record.
    std::vector<std::string> legacy_not_carried_;
    // The older record's vehicle, when it has axles.
    std::optional<LibraryVehicle> legacy_vehicle_;
    // Per load case, the lines of its vehicle names, for the refusal of a name.
    std::vector<std::vector<long>> load_case_name_lines_;
};

}  // namespace

std::filesystem::path working_copy_path(const std::string& folder, const std::string& stem)
{
    return std::filesystem::path(folder + stem + ".tvx");
}

EditorReadOutcome read_project_file(Properties_form& form, const std::filesystem::path& path,
                                    ProjectComment comment)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return EditorReadOutcome::no_file;
    EditorReader reader(form, ItemReader::from_file(path), comment);
    try {
        return reader.run();
    } catch (const TavoError& e) {
        // Every refusal names the line, and the section when it does not begin with it.
        std::string what = e.what();
        const ItemReader& in = reader.items();
        if (what == "Input past end of file" && in.at_end()) {
            refuse_at_line(in.line_number(), ends_early_text(reader.section()));
        }
        const std::string section(reader.section());
        const bool named =
            what.find(" (valid: ") != std::string::npos || what.rfind(section, 0) == 0;
        if (!section.empty() && !named) what = section + ": " + what;
        if (what.find("line ") == std::string::npos) {
            what += " (line " + std::to_string(in.item_line()) + ")";
        }
        raise_error(e.kind(), what);
    }
}

std::string check_project_file_for_editor(const Properties_form& form,
                                          const std::filesystem::path& path)
{
    // Refusals name the files as the user knows them, in the analysis's words.
    std::filesystem::path working_base = path;
    working_base.replace_extension();
    const auto shown = [&](const std::string& failure) {
        return refusal_detail(failure, working_base.string(), form.context().user_file_base);
    };
    // What the analysis refuses the editor refuses, in the same words: the editor's fields
    // would clamp a value beyond its valid range, and a model that cannot be built leaves the
    // block grids without the fixed-block, glue and change records. The session is gone before
    // the dialog's read starts.
    {
        auto session = std::make_unique<AnalysisSession>();
        session->model_file_location.model_file_folder = (path.parent_path() / "").string();
        session->model_file_location.model_file_stem = path.stem().string();
        try {
            reset_analysis_state(*session);
            // A record on a ring its span has lost is listed by the dialog's reading and left
            // out at OK, not refused.
            read_project_for_analysis(*session, ProjectComment::passed_over,
                                      LostRingRecords::left_out);
        } catch (const std::exception& e) {
            return shown(e.what());
        }
    }
    EditorTables tables = *form.context().tables;
    PropertiesContext context;
    context.model_file_folder = form.context().model_file_folder;
    context.model_file_stem = form.context().model_file_stem;
    context.tables = &tables;
    Properties_form scratch(context);
    try {
        read_project_file(scratch, path, ProjectComment::passed_over);
    } catch (const std::exception& e) {
        return shown(e.what());
    }
    return {};
}

}  // namespace tavo
