// Writer of the project file from the Properties dialog.
#include "editor/project_file_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "analysis/project_check.h"
#include "analysis/shared_routines.h"
#include "editor/block_rows.h"
#include "editor/properties_form.h"
#include "platform/checked_table.h"
#include "platform/vb_math.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/user_span_geometry.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Reads a grid cell's text and converts it with parse_number_text, because grids hold text while
// the dialog's fields give value() directly.
double cell_number(const FlexGrid* grid, int row, int col)
{
    return parse_number_text(grid->TextMatrix(row, col));
}

// Packs the pier controls at one index as height, top thickness, base thickness and block count;
// span_section passes i - 1 for span i's left support, so span 1 reads index 0.
SupportSection support(const Properties_form& f, int index)
{
    return {f.Pier_height[index]->value(), f.Pier_thick_top[index]->value(),
            f.Pier_thick_base[index]->value(), f.Pier_no_of_blocks[index]->value()};
}

// Collects the blocks of one span and ring marked Y in the constraint grid's column 6, the R
// column, plus held records for the same span and ring whose block still maps to the file. A grid
// row matches when its label starts with 'S' and its last character is the span digit, so "Span 3"
// gives 3; ring and block come from columns 1 and 2.
std::vector<int> fixed_blocks(const Properties_form& f, int span, int ring)
{
    std::vector<int> blocks;
    const FlexGrid* grid = f.Block_con_grid;
    for (int row = 1; row < grid->Rows(); ++row) {
        const std::string label = grid->TextMatrix(row, 0);
        if (label.empty() || label.front() != 'S' || label.back() - '0' != span) continue;
        if (leading_number(grid->TextMatrix(row, 1)) != ring) continue;
        if (grid->TextMatrix(row, 6) != "Y") continue;
        blocks.push_back(static_cast<int>(leading_number(grid->TextMatrix(row, 2))));
    }
    for (const BlockRowCells& held : f.held_block_records.fixed) {
        if (held.label != "Span " + std::to_string(span) || held.ring != ring) continue;
        if (cells_file_block(f, held)) blocks.push_back(held.block);
    }
    // Sorting and dropping duplicates writes a block once even when it is both a grid row and a
    // held record: {4, 2, 4} becomes {2, 4}.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

SpanSection span_section(const Properties_form& f, int i)
{
    SpanSection s;
    // Span 1 has a left support only when the first end block box is checked; every later span
    // takes the pier between it and the previous span.
    if (i > 1 || f.GlEndblock1->isChecked()) s.left_support = support(f, i - 1);
    s.span = f.Spanspan[i]->value();
    s.rise = f.SpanRise[i]->value();
    // A user-defined shape ignores both angle fields and writes kUserDefinedSpanAngle on each
    // side.
    if (f.SpanShape[i]->currentText() == kUserDefinedShape) {
        s.left_angle = kUserDefinedSpanAngle;
        s.right_angle = kUserDefinedSpanAngle;
    } else {
        s.left_angle = f.abutangtext1[i]->value();
        s.right_angle = f.abutangtext2[i]->value();
    }
    // Span i reads backfill row i on its left and row i + 1 on its right, so neighbouring spans
    // share a row; only the exact text Yes gives 1.
    s.backfill_left = f.Backfill_Grid->TextMatrix(i, 1) == "Yes" ? 1 : 0;
    s.backfill_right = f.Backfill_Grid->TextMatrix(i + 1, 1) == "Yes" ? 1 : 0;
    // The ring count is the combo's text; rows 1 to that count of the span's ring grid hold blocks
    // in column 1 and thickness in column 2.
    const int rings = f.SpanNrings[i]->currentText().toInt();
    for (int j = 1; j <= rings; ++j) {
        RingSection ring;
        ring.block_count = cell_number(f.SpanRings[i], j, 1);
        ring.thickness = cell_number(f.SpanRings[i], j, 2);
        // Ring 1 gets no fixed-block list, since the R flag fixes a block to the ring below it.
        if (j > 1) ring.fixed_blocks = fixed_blocks(f, i, j);
        s.rings.push_back(ring);
    }
    return s;
}

// The records held without a row, on the blocks the dialog's bridge still has, under their
// file numbers now; in the grids' row order, which is the order of the file numbers.
void add_held_block_records(const Properties_form& f, ProjectFileSections& s)
{
    const HeldBlockRecords& held = f.held_block_records;
    // Orders by element, then ring, then block; stable_sort keeps records with equal keys in their
    // held order.
    const auto by_block = [](const auto& a, const auto& b) {
        return std::tie(a.block.element, a.block.ring, a.block.block) <
               std::tie(b.block.element, b.block.ring, b.block.block);
    };
    std::vector<GlueRecord> glue;
    for (const HeldBlockRecords::Glue& g : held.glue) {
        const std::optional<FileBlock> block = cells_file_block(f, g.at);
        // A held record is dropped when its cells no longer map to a file block, or when all three
        // flags are zero.
        if (block && g.flags != std::array<int, 3>{}) glue.push_back({*block, g.flags});
    }
    std::stable_sort(glue.begin(), glue.end(), by_block);
    // Held records go after those gathered from grid rows, sorted only among themselves.
    s.glue.insert(s.glue.end(), glue.begin(), glue.end());
    std::vector<ChangeRecord> changes;
    for (const HeldBlockRecords::Change& c : held.changes) {
        const std::optional<FileBlock> block = cells_file_block(f, c.at);
        const bool any = c.values[0] || c.values[1] || c.values[2];
        if (block && any) changes.push_back({*block, c.values});
    }
    std::stable_sort(changes.begin(), changes.end(), by_block);
    s.changes.insert(s.changes.end(), changes.begin(), changes.end());
}

// Tracks every scratch path one write makes so a single remove call clears them on any exit; each
// spans pair is a scratch geometry file and the file it replaces.
struct ScratchFiles {
    fs::path project;
    std::vector<std::pair<fs::path, fs::path>> spans;  // scratch, final
    std::vector<fs::path> extra;                        // copies for the dry run
    void remove() const
    {
        // The error_code overload keeps remove from throwing on paths already renamed away or
        // never created.
        std::error_code ec;
        fs::remove(project, ec);
        for (const fs::path& p : extra) fs::remove(p, ec);
        for (const auto& [scratch, final_path] : spans) fs::remove(scratch, ec);
    }
};

}  // namespace

// Returns raw texts, so stored geometry is reused only when each text matches as typed. With two
// rings and four points the list is "2", four ring cells, "4", eight point cells: 2 + 2 × rings +
// 2 × points entries.
std::vector<std::string> user_span_inputs(const Properties_form& f, int span)
{
    std::vector<std::string> inputs;
    const int rings = f.SpanNrings[span]->currentIndex() + 1;
    inputs.push_back(std::to_string(rings));
    for (int j = 1; j <= rings; ++j) {
        inputs.push_back(f.SpanRings[span]->TextMatrix(j, 1));
        inputs.push_back(f.SpanRings[span]->TextMatrix(j, 2));
    }
    const int points = f.SpanNpoints[span]->currentIndex() + kEditorMinShapePoints;
    inputs.push_back(std::to_string(points));
    for (int j = 1; j <= points; ++j) {
        inputs.push_back(f.SpanUserShape[span]->TextMatrix(j, 1));
        inputs.push_back(f.SpanUserShape[span]->TextMatrix(j, 2));
    }
    return inputs;
}

ProjectFileSections gather_project_sections(const Properties_form& f)
{
    const EditorTables& t = *f.context().tables;
    ProjectFileSections s;
    s.materials.masonry_unit_weight = f.Mas_unitwt->value();
    s.materials.fill_unit_weight = f.fill_unitwt->value();
    s.materials.friction_radial = f.Fric_rad->value();
    s.materials.friction_tangential = f.Fric_tan->value();
    s.materials.uniform_pressure = f.soil_pressure->value();
    // The field's pressure is replaced by the carried value only when the hydrostatic option is
    // checked, Kp is non-zero and a carried value exists.
    if (f.Hydrostatic_pressure_option->isChecked() && f.Soil_kp->value() != 0 &&
        t.carried.uniform_pressure) {
        s.materials.uniform_pressure = *t.carried.uniform_pressure;
    }
    s.dispersal_angle = f.Fill_dispangle->value();
    s.bridge_width = f.GlBridgeWidth->value();
    s.spandrel_wall_width = f.GlSpandWidth->value();
    s.fill_height = t.editor_fill_profile.height();
    // The carried fill depth replaces the profile height only when the profile has at least two
    // written points and its height equals the carried first height.
    if (t.carried.fill_depth && t.editor_fill_profile.written_point_count() >= 2 &&
        t.editor_fill_profile.height() == t.carried.fill_profile_first_height) {
        s.fill_height = *t.carried.fill_depth;
    }

    const int n = f.GlSpans->currentText().toInt();
    // A span count outside 1 to kEditorMaxSpans raises invalid_argument before any span control is
    // read.
    if (n < 1 || n > kEditorMaxSpans) raise_error(ErrorKind::invalid_argument, "number of spans");
    for (int i = 1; i <= n; ++i) s.spans.push_back(span_section(f, i));
    if (f.GlEndblock2->isChecked()) s.right_support = support(f, n + 1);

    if (f.Finite_crushing_strength->isChecked()) {
        MasonryStrengthSection m;
        m.strength = f.crushing_strength->value();
        // Livesley is written as 1, Crisfield as 0 and any other method as -1.
        m.method = t.crushing.method == CrushingMethod::livesley    ? 1
                   : t.crushing.method == CrushingMethod::crisfield ? 0
                                                                    : -1;
        m.packed_iterations = packed_iteration_value(t.crushing);
        m.tolerance = t.crushing.tolerance_percent;
        s.masonry_strength = m;
    }
    for (int i = 1; i <= n; ++i) {
        // Only spans whose shape combo shows the user-defined text get a shape section; the point
        // count is the combo index plus kEditorMinShapePoints, so index 0 gives the minimum.
        if (f.SpanShape[i]->currentText() != kUserDefinedShape) continue;
        UserShapeSection shape;
        shape.span = i;
        const int points = f.SpanNpoints[i]->currentIndex() + kEditorMinShapePoints;
        for (int j = 1; j <= points; ++j) {
            shape.points.push_back({cell_number(f.SpanUserShape[i], j, 1),
                                    cell_number(f.SpanUserShape[i], j, 2)});
        }
        s.user_shapes.push_back(shape);
    }
    s.gross_displacement = f.Gross_disp_check->isChecked();
    s.backfill.boussinesq = f.boussinesq_dispersion_option->isChecked() ? 1 : 0;
    s.backfill.kp = f.Soil_kp->value();
    s.backfill.fill_barrel_friction = f.fill_barrel_fric->value();
    s.backfill.automatic_passive_zones = f.manual_pressure_check->isChecked() ? 1 : 0;
    s.backing_depth = t.backing_depth;
    const int profile_points = t.editor_fill_profile.written_point_count();
    // Fewer than two written points writes no profile; points are read from index 1, each giving
    // entries 1 and 2.
    if (profile_points >= 2) {
        for (int p = 1; p <= profile_points; ++p) {
            const auto& point = t.editor_fill_profile.points[static_cast<std::size_t>(p)];
            s.fill_profile.push_back({point[1], point[2]});
        }
    }

    const FlexGrid* con = f.Block_con_grid;
    for (int row = 1; row < con->Rows(); ++row) {
        GlueRecord g;
        // Columns 3 to 5 are the flags 1, 2 and 3; column 6, the R flag, goes through fixed_blocks
        // instead.
        for (int c = 0; c < 3; ++c) {
            g.flags[static_cast<std::size_t>(c)] = con->TextMatrix(row, 3 + c) == "Y" ? 1 : 0;
        }
        // A row with no flag set, or whose block is not in the file, writes no glue record.
        if (g.flags == std::array<int, 3>{}) continue;
        const std::optional<FileBlock> block = row_file_block(f, *con, row);
        if (!block) continue;
        g.block = *block;
        s.glue.push_back(g);
    }
    const FlexGrid* chars = f.Block_char_grid;
    for (int row = 1; row < chars->Rows(); ++row) {
        // Only rows with an override flag give a change record, and only columns flagged 1 take
        // the grid's number; the rest keep the record's default.
        if (!t.block_override_flags.any(static_cast<std::size_t>(row))) continue;
        const std::optional<FileBlock> block = row_file_block(f, *chars, row);
        if (!block) continue;
        ChangeRecord c;
        c.block = *block;
        for (int col = 3; col <= 5; ++col) {
            if (t.block_override_flags.at(static_cast<std::size_t>(row), col) == 1) {
                c.values[static_cast<std::size_t>(col - 3)] = cell_number(chars, row, col);
            }
        }
        s.changes.push_back(c);
    }
    add_held_block_records(f, s);

    s.vehicles = t.vehicle_library.vehicles;
    for (int k = 0; k < 10; ++k) {
        // The ten detail boxes are written in index order, which is the caption order, not the
        // order of the pages they sit on.
        s.job_details[static_cast<std::size_t>(k)] =
            encode_windows_1252(f.Detail_text_box[k]->text().toStdString());
    }
    // No load case is written when the table's editor count is zero; otherwise the tab count
    // decides, capped at kEditorMaxLoadCases, with vehicles capped at
    // kEditorMaxVehiclesPerLoadCase.
    const int cases = t.load_case_table.editor_load_case_count == 0 ? 0 : f.loading_cases_tab->Tabs();
    for (int k = 1; k <= cases && k <= kEditorMaxLoadCases; ++k) {
        const LoadCaseTable::Case& c = t.load_case_table.cases[static_cast<std::size_t>(k)];
        std::vector<std::pair<std::string, double>> vehicles;
        for (int j = 1; j <= c.vehicle_count && j <= kEditorMaxVehiclesPerLoadCase; ++j) {
            const LoadCaseVehicle& v = c.entries[static_cast<std::size_t>(j)];
            vehicles.emplace_back(v.name, parse_number_text(v.position));
        }
        s.load_cases.push_back(std::move(vehicles));
    }
    if (f.CommentRTB->has_text()) s.comments_rtf = f.CommentRTB->TextRTF();
    s.carried = t.carried;
    return s;
}

WriteOutcome write_project_file(Properties_form& form, std::int16_t& save_status)
{
    const PropertiesContext& ctx = form.context();
    const fs::path folder(ctx.model_file_folder);
    const fs::path working = folder / (ctx.model_file_stem + ".tvx");
    const fs::path scratch_base = folder / (ctx.model_file_stem + "_temp");
    ScratchFiles scratch;
    scratch.project = folder / (ctx.model_file_stem + "_temp.tvx");
    try {
        // Gathering comes first, so a control that cannot be read fails before the scratch project
        // file is written.
        const ProjectFileSections sections = gather_project_sections(form);
        {
            // Checking after opening, flushing and closing makes a full disk or failed close raise
            // instead of leaving a short scratch file in use.
            std::ofstream out(scratch.project, std::ios::binary | std::ios::trunc);
            if (!out) raise_error(ErrorKind::file, "cannot create " + scratch.project.string());
            write_project_sections(out, sections);
            out.flush();
            if (!out) raise_error(ErrorKind::file, "cannot write " + scratch.project.string());
            out.close();
            if (out.fail()) raise_error(ErrorKind::file, "cannot close " + scratch.project.string());
        }
        // Fit every user-defined span into scratch names; the staged input of each fit.
        for (const UserShapeSection& shape : sections.user_shapes) {
            const auto span = static_cast<std::int16_t>(shape.span);
            // The fit's tables take the span number as first index and points from 1, so point j
            // of the shape lands at j + 1; only columns 1 and 2 are filled.
            Table3<double> points{{0, kEditorMaxSpans + 1}, {0, kEditorMaxShapePoints}, {0, 2}};
            for (std::size_t j = 0; j < shape.points.size(); ++j) {
                points(span, static_cast<long>(j + 1), 1) = shape.points[j][0];
                points(span, static_cast<long>(j + 1), 2) = shape.points[j][1];
            }
            // Span numbers start at 1 and span sections at index 0.
            const SpanSection& s = sections.spans[static_cast<std::size_t>(shape.span - 1)];
            Table1<double> thicknesses{{0, kEditorMaxRingsPerSpan + 1}};
            Table1<std::int16_t> blocks{{0, kEditorMaxRingsPerSpan + 1}};
            for (std::size_t j = 0; j < s.rings.size(); ++j) {
                thicknesses(static_cast<long>(j + 1)) = s.rings[j].thickness;
                blocks(static_cast<long>(j + 1)) = cint(s.rings[j].block_count);
            }
            // The pair is recorded before anything is written, so a failure in this span still has
            // its scratch file removed.
            scratch.spans.emplace_back(user_span_file_path(scratch_base, span),
                                       user_span_file_path(folder / ctx.model_file_stem, span));
            // A geometry the points do not fit to stays as stored while the span is unchanged.
            const auto& stored = sections.carried.stored_span_geometry;
            // When the stored inputs equal this span's current texts, the stored text is copied
            // verbatim to the scratch name and the fit is skipped.
            if (const auto kept = stored.find(shape.span);
                kept != stored.end() && kept->second.inputs == user_span_inputs(form, shape.span)) {
                std::ofstream out(scratch.spans.back().first, std::ios::binary | std::ios::trunc);
                out << kept->second.text;
                out.close();
                if (out.fail()) {
                    raise_error(ErrorKind::file,
                                "cannot write " + scratch.spans.back().first.string());
                }
                continue;
            }
            try {
                write_user_span_geometry(scratch_base, ctx.messages, save_status, span,
                                         static_cast<std::int16_t>(shape.points.size()), points,
                                         static_cast<std::int16_t>(s.rings.size()), thicknesses,
                                         blocks);
            } catch (const TavoError& e) {
                // Only invalid_argument means the points cannot be fitted: the first such span
                // goes into save_status and the loop continues; any other error reaches the outer
                // catch.
                if (e.kind() != ErrorKind::invalid_argument) throw;
                if (save_status == 0) save_status = span;  // points the fit cannot take
            }
        }
        // Nothing is replaced when a span failed to fit, yet the outcome is still ok; save_status
        // names the span.
        if (save_status < 1) {
            // The abutment profiles beside the working copy go along with the dry run.
            for (const char* extension : {".adl", ".adr"}) {
                const fs::path profile = folder / (ctx.model_file_stem + extension);
                const fs::path copy = scratch_base.string() + extension;
                std::error_code ec;
                if (!fs::exists(profile, ec)) continue;
                fs::copy_file(profile, copy, fs::copy_options::overwrite_existing, ec);
                scratch.extra.push_back(copy);
            }
            // What the analysis refuses never replaces the working copy.
            if (std::optional<std::string> refusal =
                    analysis_refusal((folder / "").string(), ctx.model_file_stem + "_temp")) {
                scratch.remove();
                // Named as the user knows the files, in the analysis's words.
                return {false,
                        refusal_detail(*refusal, (folder / ctx.model_file_stem).string(),
                                       ctx.user_file_base),
                        true};
            }
            std::error_code ec;
            // The project file is renamed over the working copy first, then each geometry file
            // over its final name; a failed rename raises.
            fs::rename(scratch.project, working, ec);
            if (ec) raise_error(ErrorKind::file, "cannot replace " + working.string());
            for (const auto& [from, to] : scratch.spans) {
                fs::rename(from, to, ec);
                if (ec) raise_error(ErrorKind::file, "cannot replace " + to.string());
            }
        }
    } catch (const std::exception& e) {
        // Any exception from gathering, writing or renaming becomes a not-ok outcome carrying its
        // message, after the scratch files are removed.
        scratch.remove();
        return {false, e.what()};
    }
    // Renamed files are gone from their scratch paths, so this clears the dry-run copies and, when
    // a span failed, the unrenamed scratch files.
    scratch.remove();
    return {};
}

}  // namespace tavo
