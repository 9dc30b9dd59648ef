// Section texts of the project file in the writer's line layout.
#include "project/project_sections.h"

#include <ostream>

#include "platform/number_text.h"
#include "project/project_format.h"

namespace tavo {
namespace {

constexpr const char* kEol = "\r\n";

// write_project_sections writes to the same stream both through this writer and directly, so lines
// keep the order of the calls. line and numbers return the writer for chaining.
class SectionWriter {
public:
    explicit SectionWriter(std::ostream& out) : out_(out) {}

    SectionWriter& line(std::string_view text)
    {
        out_ << text << kEol;
        return *this;
    }
    // Numbers joined by commas on one line.
    SectionWriter& numbers(std::initializer_list<double> values)
    {
        // Numbers are separated by commas with no blanks. An empty list writes only the line end.
        bool first = true;
        for (double v : values) {
            if (!first) out_ << ',';
            out_ << file_number_text(v);
            first = false;
        }
        out_ << kEol;
        return *this;
    }
    std::ostream& raw() { return out_; }

private:
    std::ostream& out_;
};

void write_support(SectionWriter& w, int index, const SupportSection& s, bool profile = false)
{
    // The header's number is the index the caller passes. write_project_sections passes the
    // 0-based index of the span the support precedes, so span 1's left support is number 0.
    w.line(profile ? numbered_keyword("P999DATA_", index)
                   : numbered_keyword(keyword::pier_data_prefix, index));
    w.numbers({s.height, s.thickness_top, s.thickness_base, s.block_count});
}

void write_span(SectionWriter& w, int index, const SpanSection& span)
{
    w.line(numbered_keyword(keyword::span_data_prefix, index));
    std::ostream& out = w.raw();
    // The span's own values and ring 1 share one line: it is left open after the backfill flags
    // and closed by ring 1's end-of-list value. With no rings, the closing line below ends it.
    out << file_number_text(span.span) << ',' << file_number_text(span.rise) << ','
        << span.rings.size() << ',' << file_number_text(span.left_angle) << ','
        << file_number_text(span.right_angle) << ',' << span.backfill_left << ','
        << span.backfill_right << ',';
    // Two rings give: span,rise,2,angles,flags,count,thickness,E; then count,thickness,fixed
    // blocks,E; then E alone, where E is kEndOfList's text.
    for (std::size_t j = 0; j < span.rings.size(); ++j) {
        const RingSection& ring = span.rings[j];
        out << file_number_text(ring.block_count) << ',' << file_number_text(ring.thickness)
            << ',';
        // Ring 1 never lists fixed blocks: there is no ring below it.
        if (j > 0) {
            for (int b : ring.fixed_blocks) out << b << ',';
        }
        out << file_number_text(kEndOfList) << kEol;
    }
    w.line(file_number_text(kEndOfList));
}

std::string value_or_n(const std::optional<double>& v)
{
    return v ? file_number_text(*v) : std::string(keyword::not_changed);
}

}  // namespace

double packed_iteration_value(const CrushingSettings& crushing)
{
    // Iterations and beta are added into one number, the form MasonryStrengthSection keeps in
    // packed_iterations: 20 and 0.5 give 20.5.
    return crushing.max_iterations + crushing.convergence_beta;
}

void write_project_sections(std::ostream& out, const ProjectFileSections& s)
{
    SectionWriter w(out);
    w.line(keyword::system_data).line("0,0,0");

    const MaterialsSection& m = s.materials;
    const CarriedFileValues& carried = s.carried;
    w.line(keyword::materials);
    // Values no control shows come from carried. Unset ones fall back to the masonry unit weight
    // (items 2 and 4) or the radial friction (the friction line's third value).
    w.numbers({m.masonry_unit_weight, carried.spandrel_unit_weight.value_or(m.masonry_unit_weight),
               m.fill_unit_weight, carried.materials_item_4.value_or(m.masonry_unit_weight)});
    w.numbers({m.friction_radial, m.friction_tangential,
               carried.spandrel_friction.value_or(m.friction_radial)});
    // Written negated: a pressure of 5 is written -5.
    w.numbers({-m.uniform_pressure});

    w.line(keyword::load_data);
    w.line("1, 0, 0, 0," + file_number_text(s.dispersal_angle) + ",0");

    w.line(keyword::bridge_data);
    w.line(std::to_string(s.spans.size()));
    w.line(file_number_text_single(s.fill_height));
    // The spandrel block is written only when it was read for the same span count n and holds n +
    // 10 texts. These are a header, five for the left end, one per span from 2 to n, and five for
    // the right end. For n = 3: b[0], b[1..5], b[6..7], b[8..12].
    const bool spandrel_block = carried.spandrel_model_spans == static_cast<int>(s.spans.size()) &&
                                carried.spandrel_block.size() == s.spans.size() + 10;
    w.numbers({s.bridge_width, s.spandrel_wall_width, carried.fill_load_width.value_or(s.bridge_width),
               spandrel_block ? 1.0 : 0.0});
    for (std::size_t i = 0; i < s.spans.size(); ++i) {
        const SpanSection& span = s.spans[i];
        // Supports are numbered from 0. With two spans and both ends as blocks the order is
        // PIERDATA_0, SPANDATA_1, PIERDATA_1, SPANDATA_2, PIERDATA_2. Only span 1's left support
        // may take a P999 header.
        if (span.left_support) {
            write_support(w, static_cast<int>(i), *span.left_support,
                          i == 0 && carried.left_profile);
        }
        write_span(w, static_cast<int>(i + 1), span);
    }
    // The right end support takes the number of spans as its index.
    if (s.right_support) {
        write_support(w, static_cast<int>(s.spans.size()), *s.right_support,
                      carried.right_profile);
    }
    if (spandrel_block) {
        // Marker, header; left end: count and four offsets; spans 2..n: counts; right end.
        const std::vector<std::string>& b = carried.spandrel_block;
        const std::size_t n = s.spans.size();
        // An empty carried marker falls back to SPANDREL.
        w.line(carried.spandrel_marker.empty() ? "SPANDREL" : carried.spandrel_marker);
        w.line(b[0]);
        w.line(b[1] + "," + b[2] + "," + b[3] + "," + b[4] + "," + b[5]);
        for (std::size_t k = 6; k < 6 + n - 1; ++k) w.line(b[k]);
        const std::size_t r = 6 + n - 1;
        w.line(b[r] + "," + b[r + 1] + "," + b[r + 2] + "," + b[r + 3] + "," + b[r + 4]);
    }
    w.line(keyword::optional_parameters);

    if (s.masonry_strength) {
        const MasonryStrengthSection& ms = *s.masonry_strength;
        w.line(keyword::masonry_strength);
        w.numbers({ms.strength, static_cast<double>(ms.method), ms.packed_iterations,
                   ms.tolerance});
        w.line(keyword::end_masonry_strength);
    }
    if (!s.user_shapes.empty()) {
        w.line(keyword::user_defined_arch_shape);
        for (const UserShapeSection& shape : s.user_shapes) {
            w.line(integer_print_line(shape.span));
            w.line(std::to_string(shape.points.size()));
            for (const auto& p : shape.points) w.numbers({p[0], p[1]});
        }
        w.line(keyword::end_user_defined_arch_shape);
    }
    if (s.gross_displacement) {
        // The section holds the single value 1, and is left out when gross_displacement is false.
        w.line(keyword::gross_displacement_options).line(integer_print_line(1));
        w.line(keyword::end_gross_displacement_options);
    }
    const BackfillOptionsSection& b = s.backfill;
    // BACKFILL_OPTIONS is written every time, unlike the sections beside it.
    w.line(keyword::backfill_options);
    w.line(std::to_string(b.boussinesq)).line(file_number_text(b.kp));
    w.line(file_number_text(b.fill_barrel_friction)).line(std::to_string(b.automatic_passive_zones));
    w.line(keyword::end_backfill_options);
    if (s.backing_depth != 0.0f) {
        w.line(keyword::backing).line(file_number_text_single(s.backing_depth));
        w.line(keyword::end_backing);
    }
    // Fewer than two points leave the section out. The points are written in single precision.
    if (s.fill_profile.size() >= 2) {
        w.line(keyword::user_defined_fill_profile);
        w.line(integer_print_line(static_cast<long>(s.fill_profile.size())));
        for (const auto& p : s.fill_profile) {
            w.line(file_number_text_single(p[0]) + "," + file_number_text_single(p[1]));
        }
    }

    // Written even when there are no records, as header and end keyword only. Each record goes
    // straight to out as one line.
    w.line(keyword::glue_block_details);
    for (const GlueRecord& g : s.glue) {
        out << g.block.element << ',' << g.block.ring << ',' << g.block.block << ','
            << g.flags[0] << ',' << g.flags[1] << ',' << g.flags[2] << kEol;
    }
    w.line(keyword::end_of_glue_block_details);

    w.line(keyword::changes_in_adv_chars);
    for (const ChangeRecord& c : s.changes) {
        // An unchanged value is written as keyword::not_changed.
        out << c.block.element << ',' << c.block.ring << ',' << c.block.block << ','
            << value_or_n(c.values[0]) << ',' << value_or_n(c.values[1]) << ','
            << value_or_n(c.values[2]) << kEol;
    }
    w.line(keyword::end_changes_in_adv_chars);

    w.line(keyword::vehicles).line(std::to_string(s.vehicles.size()));
    for (const LibraryVehicle& v : s.vehicles) {
        w.line(file_text_item(v.name)).line(std::to_string(v.axles.size()));
        for (const LibraryAxle& a : v.axles) w.numbers({a.position, a.width, a.intensity});
    }
    w.line(keyword::end_vehicles);

    w.line(keyword::job_details);
    // All ten job detail texts go on one line, with commas between them and none after the last.
    // Empty texts still keep their place.
    for (std::size_t k = 0; k < s.job_details.size(); ++k) {
        out << file_text_item(s.job_details[k]);
        if (k + 1 < s.job_details.size()) out << ',';
    }
    out << kEol;
    w.line(keyword::end_job_details);

    w.line(keyword::load_case_data).line(std::to_string(s.load_cases.size()));
    for (std::size_t k = 0; k < s.load_cases.size(); ++k) {
        // Load case headers count from 1. Each header is followed by its vehicle count and one
        // name,position line per vehicle.
        w.line(numbered_keyword(keyword::load_case_prefix, static_cast<int>(k + 1)));
        w.line(std::to_string(s.load_cases[k].size()));
        for (const auto& [name, position] : s.load_cases[k]) {
            w.line(file_text_item(name) + "," + file_number_text(position));
        }
    }
    w.line(keyword::end_load_case_data);

    if (!s.comments_rtf.empty()) {
        // Only a non-empty comment is written, between its keywords. The text comments_rtf views
        // must still be alive here.
        w.line(keyword::job_comments).line(s.comments_rtf).line(keyword::end_job_comments);
    }
    // END closes the file. The reader refuses anything after it except blank lines and Ctrl-Z.
    w.line(keyword::end);
}

}  // namespace tavo
