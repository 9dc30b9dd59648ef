// Reader of the project file into the Properties dialog.
#include "editor/project_file_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "analysis/project_reader_numbers.h"
#include "editor/block_rows.h"
#include "editor/properties_form.h"
#include "editor/rules/spandrel_values.h"
#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/number_text.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

constexpr const char* kEol = "\r\n";
// Longest list of fixed blocks or boundary joints a ring line may hold before its 999.
constexpr int kMaxListItems = 1000;

class EditorReader {
public:
    EditorReader(Properties_form& form, ItemReader in)
        : f_(form), t_(form.tables()), in_(std::move(in))
    {
    }

    EditorReadOutcome run()
    {
        f_.unmatched_records.clear();
        if (in_.at_end()) return EditorReadOutcome::not_a_project;
        if (upper_case_ascii(in_.read_item()) != keyword::system_data) {
            return EditorReadOutcome::not_a_project;
        }
        for (int k = 0; k < 3; ++k) in_.read_number_text();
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
        while (!in_.at_end()) {
            const std::string item = upper_case_ascii(in_.read_item());
            if (item == keyword::bridge_data) bridgedata();
            else if (item == keyword::materials) materials();
            else if (item == keyword::load_data) loaddata();
            else if (item == keyword::masonry_strength) masonry_strength();
            else if (item == keyword::user_defined_arch_shape) user_arch_shape();
            else if (item == keyword::gross_displacement_options) gross_displacement();
            else if (item == keyword::backfill_options) backfill_options();
            else if (item == keyword::backing) backing();
            else if (item == keyword::user_defined_fill_profile) fill_profile();
            else if (item == keyword::glue_block_details) glue_blocks();
            else if (item == keyword::changes_in_adv_chars) adv_char_changes();
            else if (item == keyword::vehicles) vehicles();
            else if (item == keyword::job_details) job_details();
            else if (item == keyword::load_case_data) load_cases();
            else if (item == keyword::job_comments) job_comments();
        }
        return EditorReadOutcome::read;
    }

private:
    [[noreturn]] void malformed(const std::string& what)
    {
        raise_error(ErrorKind::file, what + " (line " + std::to_string(in_.line_number()) + ")");
    }

    double number() { return read_number_strict(in_); }

    // A whole number within [lo, hi]; anything else makes the file malformed.
    int count(const char* what, int lo, int hi)
    {
        const double v = number();
        if (v != std::floor(v) || v < lo || v > hi) {
            malformed(std::string(what) + " " + file_number_text(v) + " outside " +
                      std::to_string(lo) + " to " + std::to_string(hi));
        }
        return static_cast<int>(v);
    }

    // A number item as its trimmed text, checked.
    std::string number_text()
    {
        const long line = in_.line_number();
        std::string text = trim_blanks(in_.read_number_text());
        if (!is_number_item_text(text)) {
            raise_error(ErrorKind::file, "not a number: \"" + text + "\" (line " +
                                             std::to_string(line) + ")");
        }
        return text;
    }

    static bool starts_with_upper(const std::string& item, std::string_view prefix)
    {
        return upper_case_ascii(item.substr(0, prefix.size())) == prefix;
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
        f_.Pier_height[index]->setValue(number());
        f_.Pier_thick_top[index]->setValue(number());
        f_.Pier_thick_base[index]->setValue(number());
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
        const double width = number();
        f_.GlBridgeWidth->setValue(width);
        f_.GlSpandWidth->setValue(number());
        const double fill_load_width = number();
        const double spandrel_model = number();
        CarriedFileValues& carried = t_.carried;
        carried.fill_load_width.reset();
        if (fill_load_width != width) carried.fill_load_width = fill_load_width;
        carried.spandrel_model_spans = 0;
        carried.spandrel_marker.clear();
        carried.spandrel_block.clear();
        f_.manual_pressure_check->setChecked(false);

        // "P999DATA_" k: an end support outlined by its abutment profile file, kept as such.
        auto support_header = [](const std::string& h) {
            return starts_with_upper(h, "PIERDATA") || starts_with_upper(h, "P999");
        };
        for (int i = 1; i <= n; ++i) {
            std::string header = in_.read_item();
            if (i == 1) {
                f_.GlEndblock1->setChecked(support_header(header));
                carried.left_profile = starts_with_upper(header, "P999");
            }
            if (i > 1 || f_.GlEndblock1->isChecked()) {
                if (!support_header(header)) malformed("support header missing");
                support(i - 1);
                header = in_.read_item();
            }
            if (!starts_with_upper(header, "SPANDATA")) malformed("span header missing");
            span(i);
        }
        if (in_.at_end()) {
            f_.GlEndblock2->setChecked(false);
            return;
        }
        std::string after = in_.read_item();
        carried.right_profile = starts_with_upper(after, "P999");
        if (support_header(after)) {
            f_.GlEndblock2->setChecked(true);
            support(n + 1);
            after = in_.at_end() ? std::string() : in_.read_item();
        } else {
            f_.GlEndblock2->setChecked(false);
        }
        // The spandrel block the analysis reads after the spans when the flag is 1: its
        // marker was the item just read; header, left end (5), spans 2..n, right end (5).
        if (spandrel_model == 1) {
            carried.spandrel_model_spans = n;
            carried.spandrel_marker = trim_blanks(after);
            for (int k = 0; k < n + 10; ++k) carried.spandrel_block.push_back(number_text());
        }
    }

    void span(int i)
    {
        f_.Spanspan[i]->setValue(number());
        f_.SpanRise[i]->setValue(number());
        const int rings = count("number of rings", 1, kEditorMaxRingsPerSpan);
        f_.SpanNrings[i]->setCurrentIndex(rings - 1);
        f_.SpanNrings_Click(i);
        f_.abutangtext1[i]->setValue(number());
        f_.abutangtext2[i]->setValue(number());
        put(f_.Backfill_Grid, i, 1, number() == 1 ? "Yes" : "No");
        put(f_.Backfill_Grid, i + 1, 1, number() == 1 ? "Yes" : "No");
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
            const double v = number();
            if (v == kEndOfList) return items;
            if (items.size() >= kMaxListItems) malformed("list without 999");
            items.push_back(static_cast<int>(v));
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
        f_.unmatched_records.push_back("SPANDATA_" + std::to_string(span) + " ring " +
                                       std::to_string(ring) + " fixed block " +
                                       std::to_string(block));
    }

    // Items 1 and 5 are what the analysis reads as the masonry unit weight and the radial
    // friction; items 2, 4 and 7 are carried as read where they differ from them.
    void materials()
    {
        CarriedFileValues& carried = t_.carried;
        const double masonry = number();
        f_.Mas_unitwt->setValue(masonry);
        const double item_2 = number();
        f_.fill_unitwt->setValue(number());
        const double item_4 = number();
        const double radial = number();
        f_.Fric_rad->setValue(radial);
        f_.Fric_tan->setValue(number());
        const double item_7 = number();
        carried.spandrel_unit_weight.reset();
        carried.materials_item_4.reset();
        carried.spandrel_friction.reset();
        if (item_2 != masonry) carried.spandrel_unit_weight = item_2;
        if (item_4 != masonry) carried.materials_item_4 = item_4;
        if (item_7 != radial) carried.spandrel_friction = item_7;
        const double pressure = number();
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
        if (axles == 0) return;
        VehicleLibrary& lib = t_.vehicle_library;
        lib = VehicleLibrary{};
        lib.library_max_axles = static_cast<std::int16_t>(axles);
        LibraryVehicle vehicle;
        vehicle.name = axles == 1 ? "1kN Single Axle" : "Multiple Axle";
        float first_position = 0.0f;
        for (int j = 1; j <= axles; ++j) {
            number();
            const double position = number();
            if (j == 1) first_position = to_single(position);
            LibraryAxle axle;
            axle.position = position - first_position;
            axle.width = number();
            f_.Fill_dispangle->setValue(number());
            axle.intensity = number();
            vehicle.axles.push_back(axle);
        }
        lib.vehicles.push_back(vehicle);
        f_.loading_cases_tab->setTabs(1);
        f_.loading_cases_tab->setTabCaption(0, "LC 1");
        LoadCaseTable& cases = t_.load_case_table;
        cases = LoadCaseTable{};
        cases.editor_load_case_count = 1;
        cases.cases[1].vehicle_count = 1;
        cases.cases[1].entries[1] = {vehicle.name, file_number_text_single(first_position)};
        f_.fill_load_case_grid(1);
    }

    void masonry_strength()
    {
        f_.crushing_strength->setValue(number());
        f_.Finite_crushing_strength->setChecked(true);
        const double method = number();
        CrushingSettings& c = t_.crushing;
        if (method == 1) c.method = CrushingMethod::livesley;
        else if (method == 0) c.method = CrushingMethod::crisfield;
        else if (method == -1) c.method = CrushingMethod::automatic;
        else c.method = CrushingMethod::none;
        const double packed = number();
        if (!(packed > 0)) malformed("iteration value not above 0");
        const PackedIterations p = decode_packed_iterations(packed);
        // The crushing dialog's fields hold these limits.
        c.max_iterations = std::clamp<double>(p.iterations, kPackedMinIterations, kPackedMaxIterations);
        c.convergence_beta = std::clamp(p.beta, 0.1, 1.0);
        c.tolerance_percent = std::clamp(number(), 0.0001, 10.0);
    }

    void user_arch_shape()
    {
        for (;;) {
            const std::string item = in_.read_item();
            if (upper_case_ascii(item) == keyword::end_user_defined_arch_shape) return;
            const std::string span_text = trim_blanks(item);
            if (!is_number_item_text(span_text)) malformed("span number expected");
            const double s = leading_number(span_text);
            if (s != std::floor(s) || s < 1 || s > kEditorMaxSpans) malformed("span outside 1 to 6");
            const int span = static_cast<int>(s);
            const int points = count("number of points", kEditorMinShapePoints,
                                     kEditorMaxShapePoints);
            f_.SpanNpoints[span]->setCurrentIndex(points - kEditorMinShapePoints);
            f_.SpanNpoints_Click(span);
            f_.SpanShape[span]->setCurrentText(kUserDefinedShape);
            for (int j = 1; j <= points; ++j) {
                put(f_.SpanUserShape[span], j, 1, shown_number(number_text()));
                put(f_.SpanUserShape[span], j, 2, shown_number(number_text()));
            }
        }
    }

    void gross_displacement()
    {
        f_.Gross_disp_check->setChecked(std::lround(number()) != 0);
    }

    void backfill_options()
    {
        if (number() != 0) f_.boussinesq_dispersion_option->setChecked(true);
        const double kp = number();
        f_.Soil_kp->setValue(kp);
        if (kp != 0) f_.Hydrostatic_pressure_option_Click();
        f_.fill_barrel_fric->setValue(number());
        f_.manual_pressure_check->setChecked(std::lround(number()) != 0);
    }

    void backing()
    {
        t_.backing_depth = to_single(number());
        in_.read_item();
        spandrel_text(true);
    }

    void fill_profile()
    {
        const double m = number();
        if (m != std::floor(m) || m < 0) malformed("fill profile point count");
        // More than the editor's 20 points are read and cut.
        for (long p = 1; p <= static_cast<long>(m); ++p) {
            const float x = to_single(number());
            const float y = to_single(number());
            if (p <= kEditorMaxFillProfilePoints) {
                t_.editor_fill_profile.points[static_cast<std::size_t>(p)] = {0.0f, x, y};
            }
        }
        spandrel_text(false);
    }

    // The next block record of a glue or changes list; false at its end (a first item that
    // reads as 0, as every end marker does).
    bool block_record(FileBlock& record)
    {
        const std::string element = trim_blanks(in_.read_item());
        const double e = leading_number(element);
        if (e == 0) return false;
        record.element = static_cast<int>(e);
        record.ring = static_cast<int>(number());
        record.block = static_cast<int>(number());
        return true;
    }

    static std::string record_text(const char* section, const FileBlock& b)
    {
        return std::string(section) + " " + std::to_string(b.element) + "," +
               std::to_string(b.ring) + "," + std::to_string(b.block);
    }

    void glue_blocks()
    {
        FileBlock record;
        while (block_record(record)) {
            std::array<std::string, 3> flags;
            for (std::string& flag : flags) flag = trim_blanks(in_.read_item());
            const int row = find_block_row(f_, *f_.Block_con_grid, record);
            if (row == 0) {
                f_.unmatched_records.push_back(record_text("GLUE_BLOCK_DETAILS", record));
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (flags[static_cast<std::size_t>(c)] == "1") {
                    f_.Block_con_grid->setTextMatrix(row, 3 + c, "Y");
                }
            }
        }
    }

    void adv_char_changes()
    {
        FileBlock record;
        while (block_record(record)) {
            std::array<std::string, 3> values;
            for (std::string& v : values) v = trim_blanks(in_.read_item());
            const int row = find_block_row(f_, *f_.Block_char_grid, record);
            if (row == 0) {
                f_.unmatched_records.push_back(record_text("CHANGES_IN_ADV_CHARS", record));
                continue;
            }
            for (int c = 3; c <= 5; ++c) {
                const std::string& v = values[static_cast<std::size_t>(c - 3)];
                if (v != keyword::not_changed) {
                    f_.Block_char_grid->setTextMatrix(row, c, c == 3 ? v : shown_number(v));
                    t_.block_override_flags.set(static_cast<std::size_t>(row), c, 1);
                    f_.Block_char_grid->setCellForeColor(row, c, QColor(255, 0, 0));
                } else {
                    t_.block_override_flags.set(static_cast<std::size_t>(row), c, 0);
                    f_.Block_char_grid->setCellForeColor(row, c, QColor(0, 0, 0));
                }
            }
        }
    }

    void vehicles()
    {
        const int v = count("number of vehicles", 0, kEditorMaxVehicles);
        VehicleLibrary lib;
        for (int k = 1; k <= v; ++k) {
            LibraryVehicle vehicle;
            vehicle.name = trim_blanks(in_.read_item());
            for (std::size_t earlier = 0; earlier < lib.vehicles.size(); ++earlier) {
                if (lib.vehicles[earlier].name != vehicle.name) continue;
                malformed("VEHICLES, vehicle name: " + vehicle.name + " (vehicles " +
                          std::to_string(earlier + 1) + " and " + std::to_string(k) +
                          "; valid: each name once)");
            }
            const int axles = count("number of axles", 0, kModelMaxAxlesPerVehicle);
            if (axles + 1 > lib.library_max_axles) {
                lib.library_max_axles = static_cast<std::int16_t>(axles + 1);
            }
            for (int a = 0; a < axles; ++a) {
                LibraryAxle axle;
                axle.position = number();
                axle.width = number();
                axle.intensity = number();
                vehicle.axles.push_back(axle);
            }
            lib.vehicles.push_back(std::move(vehicle));
        }
        if (trim_blanks(in_.read_item()) != keyword::end_vehicles) malformed("END_VEHICLES missing");
        t_.vehicle_library = std::move(lib);
    }

    void job_details()
    {
        for (int k = 0;; ++k) {
            const std::string item = in_.read_item();
            if (item == keyword::end_job_details) return;
            if (k < 10) f_.Detail_text_box[k]->setText(QString::fromStdString(decode_windows_1252(item)));
        }
    }

    void load_cases()
    {
        const int c = count("number of load cases", 0, kEditorMaxLoadCases);
        LoadCaseTable& table = t_.load_case_table;
        table = LoadCaseTable{};
        table.editor_load_case_count = static_cast<std::int16_t>(c);
        f_.loading_cases_tab->setTabs(std::max(c, 1));
        if (f_.context().host != nullptr) {
            f_.context().host->set_load_case_maximum(static_cast<std::int16_t>(c));
        }
        for (int l = 1; l <= c; ++l) {
            f_.loading_cases_tab->setTabCaption(l - 1, "LC " + std::to_string(l));
            if (!starts_with_upper(in_.read_item(), "LOADCASE")) malformed("load case header");
            const int vehicles = count("vehicles in a load case", 0, kEditorMaxVehiclesPerLoadCase);
            LoadCaseTable::Case& entry = table.cases[static_cast<std::size_t>(l)];
            entry.vehicle_count = static_cast<std::int16_t>(vehicles);
            for (int j = 1; j <= vehicles; ++j) {
                LoadCaseVehicle& slot = entry.entries[static_cast<std::size_t>(j)];
                slot.name = trim_blanks(in_.read_item());
                slot.position = file_number_text(number());
            }
        }
        if (trim_blanks(in_.read_item()) != keyword::end_load_case_data) {
            malformed("END_LOADCASE_DATA missing");
        }
        f_.fill_load_case_grid(1);
    }

    void job_comments()
    {
        std::string text;
        bool first = true;
        while (!in_.at_end()) {
            const std::string line = in_.read_line();
            if (line == keyword::end_job_comments) break;
            if (!first) text += kEol;
            text += line;
            first = false;
        }
        f_.CommentRTB->setTextRTF(text);
    }

    Properties_form& f_;
    EditorTables& t_;
    ItemReader in_;
};

}  // namespace

std::filesystem::path working_copy_path(const std::string& folder, const std::string& stem)
{
    return std::filesystem::path(folder + stem + ".tvx");
}

EditorReadOutcome read_project_file(Properties_form& form, const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return EditorReadOutcome::no_file;
    EditorReader reader(form, ItemReader::from_file(path));
    return reader.run();
}

std::string check_project_file_for_editor(const Properties_form& form,
                                          const std::filesystem::path& path)
{
    EditorTables tables = *form.context().tables;
    PropertiesContext context;
    context.model_file_folder = form.context().model_file_folder;
    context.model_file_stem = form.context().model_file_stem;
    context.tables = &tables;
    Properties_form scratch(context);
    try {
        read_project_file(scratch, path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace tavo
