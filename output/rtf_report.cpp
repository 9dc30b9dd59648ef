// The rich-text report writer. Each line of the document is one write ended by CR LF; plain
// texts from the project are escaped, the comments (rich text by design) go in as held.
#include "output/rtf_report.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "analysis/shared_routines.h"
#include "platform/errors.h"
#include "platform/number_text.h"
#include "solvers/undecided_case.h"

namespace tavo {
namespace {

// Each line() ends with CR LF.
constexpr std::string_view kEol = "\r\n";
// Default tab stops every 720 twips (half an inch) up to 8640, plus a right-aligned stop at 9026.
constexpr std::string_view kTabStops =
    "\\tx720 \\tx1440 \\tx2160 \\tx2880 \\tx3600 \\tx4320 \\tx5040 \\tx5760 \\tx6480 \\tx7200 "
    "\\tx7920 \\tx8640 \\tqr \\tx9026 ";
// \par ends the previous paragraph and \pard resets paragraph formatting, so each paragraph starts
// from the defaults.
constexpr std::string_view kParagraphStart = "\\par \\pard ";
// Resets character formatting to plain, in language 1033, after each paragraph's text.
constexpr std::string_view kPlain = "\\plain \\lang1033";

// Paragraph sizes, half-points.
constexpr int kTitleSize = 30;
// Half-points: 20 is 10 pt body text and 5 is a 2.5 pt spacer line.
constexpr int kTextSize = 20;
constexpr int kSpacerSize = 5;

// Tables: the stop after a row's label column, the stops of point lists (x, y) and the width of
// a column of the passive-zone table (twips).
constexpr int kLabelStop = 1440;
// Used as the label stop and then one data column, for the x and y point tables.
const std::vector<int> kPointStops = {kLabelStop, 2880};
// Each support column of the pressure table is this many twips wide, after the label stop.
constexpr int kSupportColumn = 1152;

// A vehicle name as the tables show it: cut to its field (an empty one "not entered"), without
// the blanks that would fill the field; the tab stops line the columns up.
constexpr std::int16_t kVehicleNameWidth = 20;
// Pads or cuts the name to 20 characters and then drops trailing blanks; an all-blank field
// becomes an empty string.
std::string trimmed_name(const std::string& name)
{
    const std::string field = pad_text_field(name, kVehicleNameWidth);
    const std::size_t last = field.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : field.substr(0, last + 1);
}

// Angle inputs that mark a user-defined shape and an automatic springing angle.
constexpr double kUserShapeAngle = 999.0;
constexpr double kAutoAngle = 998.0;

// Colour table entries (red, green, blue) after the default colour.
constexpr int kColours[16][3] = {{0, 0, 0},       {0, 0, 127},     {0, 127, 0},     {0, 127, 127},
                                 {127, 0, 0},     {127, 0, 127},   {127, 127, 0},   {127, 127, 127},
                                 {192, 192, 192}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};

// The overload is chosen by argument type: double and float go through the shared number-text
// routines, integers through std::to_string.
std::string num(double value) { return plain_number_text(value); }
std::string num(float value) { return plain_number_text_single(value); }
std::string num(std::int16_t value) { return std::to_string(value); }
std::string num(int value) { return std::to_string(value); }
std::string num(long value) { return std::to_string(value); }

// Only an exact 1.0 reads "Yes"; any other value reads "None".
std::string yes_none(double present) { return present == 1.0 ? "Yes" : "None"; }

// One code point of valid UTF-8 at text[i]; its length in `used` (out). 0 bytes used when the
// bytes there are no valid sequence.
std::uint32_t decode_utf8(std::string_view text, std::size_t i, std::size_t& used)
{
    used = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is treated as invalid.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        // Each continuation byte must have the form 10xxxxxx.
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    used = length;
    return cp;
}

// Assembles four bytes at `at`, low byte first; the caller must have checked that at + 4 is within
// bounds.
std::int32_t little_endian_32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// The bitmap file at path as an RTF picture group (a device-independent bitmap in hex, lines
// ended CR LF), scaled to the page width; empty when the file is missing or no bitmap.
std::string embedded_picture(const std::string& path)
{
    constexpr std::size_t kFileHeader = 14;   // "BM", size, reserved, pixel offset
    constexpr std::size_t kInfoHeader = 40;   // the smallest header with width and height
    constexpr int kTwipsPerPixel = 15;
    constexpr std::size_t kHexPerLine = 128;
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return {};
    // The info header follows the 14-byte file header; width is at offset 18 and height at 22. A
    // negative height marks top-down rows, so its magnitude is taken.
    const std::int32_t width = little_endian_32(bytes, kFileHeader + 4);
    const std::int32_t height = std::abs(little_endian_32(bytes, kFileHeader + 8));
    if (width <= 0 || height <= 0) return {};
    // 15 twips per pixel; e.g. 800×600 pixels give 12000×9000 twips. Wider pictures are scaled to
    // the page width with the height kept in proportion, using a 64-bit product.
    int goal_width = width * kTwipsPerPixel;
    int goal_height = height * kTwipsPerPixel;
    if (goal_width > kReportPictureWidthTwips) {
        goal_height = static_cast<int>(static_cast<long long>(goal_height) *
                                       kReportPictureWidthTwips / goal_width);
        goal_width = kReportPictureWidthTwips;
    }
    std::string out = "{\\pict\\dibitmap0\\picw" + std::to_string(width) + "\\pich" +
                      std::to_string(height) + "\\picwgoal" + std::to_string(goal_width) +
                      "\\pichgoal" + std::to_string(goal_height) + std::string(kEol);
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t in_line = 0;
    // The file header is dropped and every byte from the info header on is hex-encoded, because a
    // \dibitmap group holds the bitmap without its file header.
    for (std::size_t i = kFileHeader; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
        in_line += 2;
        // Breaks the line after every 128 hex digits (64 bytes).
        if (in_line == kHexPerLine) {
            out += kEol;
            in_line = 0;
        }
    }
    // Ends a partly filled last line before the closing brace.
    if (in_line != 0) out += kEol;
    out += "}";
    out += kEol;
    return out;
}

void append_unicode_unit(std::string& out, std::uint32_t unit)
{
    // \uN takes a signed 16-bit number; one "?" follows for readers without Unicode.
    out += "\\u" + std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(unit))) + "?";
}

// Writes the report sections to the stream in a fixed order. It holds references to the stream,
// session and context, which must outlive it.
class ReportWriter {
public:
    ReportWriter(std::ostream& out, const AnalysisSession& s, const ReportContext& context)
        : out_(out), s_(s), context_(context)
    {
    }

    // write_header opens the document group "{\rtf1"; the final "}" here closes it, so no section
    // may leave a group open.
    void write()
    {
        write_header();
        write_job_details();
        write_analysis_result();
        write_geometry();
        write_spans();
        write_materials();
        write_load_cases();
        write_vehicles();
        write_user_defined_properties();
        write_thrust();
        line("}");
    }

private:
    void line(std::string_view text) { out_ << text << kEol; }

    // `text` is inserted as it is, so callers must pass text that is already escaped or is
    // intended as RTF.
    void paragraph(const std::string& text, int size, bool bold)
    {
        std::string l(kParagraphStart);
        l += kTabStops;
        if (bold) l += "\\b ";
        l += "\\fs" + std::to_string(size) + " " + text + " " + std::string(kPlain) + " ";
        line(l);
    }
    void bold(const std::string& text, int size = kTextSize) { paragraph(text, size, true); }
    // One row of a table: the cells separated by single tabs, on the table's own tab stops
    // (twips from the margin), so that every row of the table lines up whatever the widths of
    // its texts.
    void row(const std::vector<std::string>& cells, const std::vector<int>& stops, bool heading)
    {
        std::string l(kParagraphStart);
        for (const int stop : stops) l += "\\tx" + std::to_string(stop) + " ";
        if (heading) l += "\\b ";
        l += "\\fs" + std::to_string(kTextSize) + " ";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) l += "\\tab ";
            l += cells[c];
        }
        l += " " + std::string(kPlain) + " ";
        line(l);
    }
    void heading_row(const std::vector<std::string>& cells, const std::vector<int>& stops)
    {
        row(cells, stops, true);
    }
    void value_row(const std::vector<std::string>& cells, const std::vector<int>& stops)
    {
        row(cells, stops, false);
    }
    void normal(const std::string& text) { paragraph(text, kTextSize, false); }
    void spacer() { paragraph(" ", kSpacerSize, false); }

    // Tab stops every 720 twips up to `last` inclusive; e.g. 1440 gives "\tx720 \tx1440 ".
    static std::string tab_stops(int last)
    {
        std::string stops;
        for (int t = 720; t <= last; t += 720) stops += "\\tx" + std::to_string(t) + " ";
        return stops;
    }

    // Writes the font and colour tables, the page setup, a page header with the version and the
    // project name, a rule, and the Summary title.
    void write_header()
    {
        const ReportVersion& v = context_.version;
        line("{\\rtf1\\ansi \\deff0 \\adeflang1033 {\\fonttbl {\\f0\\froman Arial;}");
        line("{\\f1\\froman Arial;}{\\f2\\froman Arial;}{\\f3\\froman Arial;}{\\f4\\fmodern Courier "
             "New;}{\\f5\\fmodern MS LineDraw;}");
        line("{\\f6\\fdecor Symbol;}}");
        std::string colours = "{\\colortbl;";
        for (const auto& c : kColours) {
            colours += "\\red" + std::to_string(c[0]) + "\\green" + std::to_string(c[1]) + "\\blue" +
                       std::to_string(c[2]) + ";";
        }
        // The ";" right after \colortbl is the empty default colour, so kColours becomes colours 1
        // to 16.
        line(colours + "}\\linex0 \\sbknone");
        // The page is 11906×16838 twips (A4), and the header group uses its own tab stops and a
        // right stop at 9026.
        line("\\paperh16838 \\paperw11906 \\margl1000 \\margr1000 \\margt1000 \\margb1769 \\plain "
             "{\\info {\\subject Convert}{\\author tavo}{\\keywords tavo}{\\doccomm tavo}"
             "{\\nofpages0 }{\\nofchars0 }{\\nofwords0 }{\\edmins0 }}\\lang1033 \\headery720 "
             "\\linex0 \\linemod0 \\sbknone \\pgnrestart \\pgnstart1 \\pgnstarts1 \\pard " +
             tab_stops(11520) + "{\\header \\fs24 \\fs24 \\f0 \\pard " + tab_stops(8640) +
             "\\tqr \\tx9026 TAVO " + num(v.major) + "." + num(v.minor) + "." + num(v.revision) +
             " [" + std::string(kProductWebAddress) + "] - \\b " +
             rtf_escape(s_.saved_project_location.saved_project_name) + ".tvx" +
             std::string(kPlain));
        // A horizontal rule made of 74 underscores.
        line(std::string(kParagraphStart) + std::string(kTabStops) + std::string(74, '_') + " " +
             std::string(kPlain));
        // The closing "}" here ends the \header group opened in the line before.
        line(std::string(kParagraphStart) + std::string(kTabStops) + " \\par }");
        line(std::string(kTabStops) + "\\b \\fs30 Summary " + std::string(kPlain) + " ");
    }

    // Project texts go through rtf_escape_file_text, so each of their bytes is escaped on its own.
    void write_job_details()
    {
        const JobDetails& j = s_.job_details;
        const std::vector<int> bridge = {3240, 4464, 5904, 7200};
        heading_row({"Bridge name", "ELR", "Bridge no.", "Mileage", "Stations at or between"},
                    bridge);
        value_row({rtf_escape_file_text(j.bridge_name), rtf_escape_file_text(j.bridge_elr), rtf_escape_file_text(j.bridge_number),
                   rtf_escape_file_text(j.bridge_mileage), rtf_escape_file_text(j.bridge_stations)},
                  bridge);
        spacer();
        const std::vector<int> assessment = {3240, 6120};
        heading_row({"Date of assessment", "Name of assessor", "Assessing organization"},
                    assessment);
        const ReportDate& d = context_.date;
        // The date is written as day/month/year with no leading zeros.
        value_row({num(d.day) + "/" + num(d.month) + "/" + num(d.year), rtf_escape_file_text(j.assessor_name),
                   rtf_escape_file_text(j.assessing_organisation)},
                  assessment);
        spacer();
        bold("Bridge type");
        normal(rtf_escape_file_text(j.bridge_type));
        spacer();
    }

    // The solver message of the case shown; empty when the case has none.
    std::string case_message() const
    {
        const Table1<std::string>& messages = s_.load_case_results.solver_messages_by_case;
        // Gives an empty message when there are no messages or none for the current load case.
        if (messages.empty() || !messages.contains(s_.current_load_case)) return {};
        return messages(s_.current_load_case);
    }

    // An exact comparison with the no-solution sentinel.
    bool no_solution() const { return s_.analysis_result.load_factor == kNoSolutionLoadFactor; }

    bool history_not_converged() const
    {
        // Any history line containing "No conv" counts as not converged.
        for (const std::string& l : context_.history_lines)
            if (l.find("No conv") != std::string::npos) return true;
        return false;
    }

    // The branches are checked in order: no solution, then finite strength with an unconverged
    // history, then an undecided case, and otherwise the critical load factor.
    void write_analysis_result()
    {
        const double factor = s_.analysis_result.load_factor;
        const std::string load_case = " (load case " + num(s_.current_load_case) + ")";
        bold("Analysis result");
        // A case whose solve or passes gave up has no factor, and its reason says that the
        // bridge's factor is not decided.
        const bool undecided = factor_undecided(case_message());
        if (no_solution()) {
            const std::string message = case_message();
            normal(rtf_escape(message.empty() ? kReportNoSolutionFallback : message));
        } else if (s_.crushing_iteration_settings.finite_strength_on == 1.0 &&
                   history_not_converged()) {
            const std::string text = "No converged solution found [last calculated load factor = " +
                                     rounded_number_text(factor, 2) + load_case + "]";
            normal(undecided ? undecided_text(text) : text);
        } else if (undecided) {
            normal(rtf_escape(case_message()));
        } else {
            normal("Critical load factor = " + rounded_number_text(factor, 2) + load_case);
        }
        spacer();
        bold("Critical failure mechanism:");
        // An INCLUDEPICTURE field naming <project>.bmp. The doubled backslashes give the field
        // switches \* MERGEFORMAT and \d, and the field result holds the embedded picture when one
        // was read, otherwise nothing.
        const std::string field = "{\\field{\\*\\fldinst { INCLUDEPICTURE \"" +
                                  rtf_escape(s_.saved_project_location.saved_project_name) +
                                  ".bmp\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {\\lang1033 ";
        const std::string picture = embedded_picture(context_.picture_path);
        if (picture.empty()) {
            line(field + "}}}");
        } else {
            line(field);
            out_ << picture;
            line("}}}");
        }
        // Comments go through report_comment_text, which passes balanced rich text through and
        // escapes anything else.
        if (!s_.job_details.job_comments.empty()) {
            bold("Comments");
            normal(report_comment_text(s_.job_details.job_comments));
        }
    }

    void write_geometry()
    {
        const BridgeData& b = s_.bridge_data;
        const FillProfile& profile = s_.fill_profile;
        // When profile points exist, "User defined" replaces the fill depth and the points follow
        // as an x, y table.
        const bool has_profile = profile.fill_profile_point_count > 0;
        bold("\\page Geometry \\plain \\lang1033 \\fs20 (all distances in mm, angles in radians)",
             kTitleSize);
        const std::vector<int> global = {kLabelStop, 3024, 4608, 6048, 7200};
        heading_row({"Global:", "No. of spans", "Bridge width", "Fill depth", "LHS abut", "RHS abut"},
                    global);
        value_row({"", num(b.span_count), num(b.bridge_width),
                   has_profile ? std::string("User defined") : num(b.fill_depth),
                   yes_none(b.lhs_abutment_present), yes_none(b.rhs_abutment_present)},
                  global);
        if (has_profile) {
            spacer();
            heading_row({"", "x", "y"}, kPointStops);
            for (int i = 1; i <= profile.fill_profile_point_count; ++i) {
                value_row({"", num(profile.fill_profile_points(i, 1)),
                           num(profile.fill_profile_points(i, 2))},
                          kPointStops);
            }
        }
        const float backing = s_.material_properties.backing_depth;
        // The backing table appears only for a positive backing depth.
        if (backing > 0.0F) {
            spacer();
            heading_row({"", "Masonry backing height"}, {kLabelStop});
            value_row({"", num(backing)}, {kLabelStop});
        }
        spacer();
    }

    // The table of support `index`: its label and heading, then its height, top and base
    // widths and block count.
    void write_support(long index, const std::string& label, const char* height)
    {
        const BridgeData& b = s_.bridge_data;
        const std::vector<int> stops = {kLabelStop, 2880, 4320, 5760};
        heading_row({label, height, "Width(top)", "Width(base)", "No of blocks"}, stops);
        // The block count shown is span_joint_offset, the same offset that write_thrust uses to
        // count a support's joints.
        value_row({"", num(b.pier_heights(index)), num(b.pier_top_thickness(index)),
                   num(b.pier_base_thickness(index)), num(s_.block_model.span_joint_offset(index))},
                  stops);
        spacer();
    }

    void write_spans()
    {
        const BridgeData& b = s_.bridge_data;
        const BlockModel& m = s_.block_model;
        const SpringingAngles& a = s_.springing_angles;
        // Support tables are interleaved with the spans: LHS Abut before span 1 (only if present),
        // support k as "Pier k−1" before span k > 1, and RHS Abut (support span_count + 1) after
        // the last span.
        for (long k = 1; k <= b.span_count; ++k) {
            if (k == 1 && b.lhs_abutment_present == 1.0) write_support(1, "LHS Abut:", "Abut Height");
            if (k > 1) write_support(k, "Pier " + num(k - 1) + ":", "Pier Height");
            const std::int16_t rings = m.span_ring_count(k);
            const std::string label = "Span " + num(k) + ":";
            // An input of 999 on either side makes the span user-defined; only the LHS input of
            // 998 sets "Auto angle".
            if (a.lhs_angle_inputs(k) == kUserShapeAngle || a.rhs_angle_inputs(k) == kUserShapeAngle) {
                heading_row({label, "Shape", "No of Rings"}, kPointStops);
                value_row({"", "User defined", num(rings)}, kPointStops);
                spacer();
                heading_row({"", "x", "y"}, kPointStops);
                write_user_points(k);
            } else {
                const std::vector<int> stops = {kLabelStop, 2592, 3348, 4104, 5400, 6600, 7800};
                heading_row({label, "Shape", "Span", "Rise", "Auto angle", "LHS angle", "RHS angle",
                             "No of Rings"},
                            stops);
                value_row({"", "Segmental", num(b.span_lengths(k)), num(b.span_rise(k)),
                           a.lhs_angle_inputs(k) == kAutoAngle ? "Yes" : "No",
                           rounded_number_text(a.lhs_springing_angles(k), 3),
                           rounded_number_text(a.rhs_springing_angles(k), 3), num(rings)},
                          stops);
            }
            spacer();
            const std::vector<int> ring_stops = {kLabelStop, 2448, 4176};
            heading_row({"", "Ring", "No of Blocks", "Thickness"}, ring_stops);
            for (long q = 1; q <= rings; ++q) {
                value_row({"", num(q), num(m.ring_block_count(k, q)), num(m.ring_thickness(k, q))},
                          ring_stops);
            }
            spacer();
            if (k == b.span_count && b.rhs_abutment_present == 1.0) {
                write_support(b.span_count + 1, "RHS Abut:", "Abut Height");
            }
        }
    }

    // The intrados points of user-defined span k: point 1, then the following ones while their
    // x is not 0, up to the number of points the project gives for this span.
    void write_user_points(long k)
    {
        const UserShapeInput& u = s_.user_shape_input;
        // With no count for span k, count is 0 and only point 1 is written.
        const long count = u.user_span_point_counts.contains(k) ? u.user_span_point_counts(k) : 0;
        for (long p = 1; p <= bounds::kUserPoint; ++p) {
            // At most bounds::kUserPoint points are written.
            if (p > 1 && (p > count || u.user_points(k, p, 1) == 0.0)) break;
            value_row({"", num(u.user_points(k, p, 1)), num(u.user_points(k, p, 2))}, kPointStops);
        }
    }

    // Only a flag of exactly 1.0 includes the side; it then reads "Auto" when fill elements are in
    // use.
    static std::string side_word(const Table2<double>& flags, long span, long side,
                                 std::int16_t fill_elements)
    {
        if (flags(span, side) != 1.0) return "No";
        return fill_elements != 0 ? "Auto" : "Yes";
    }

    void write_materials()
    {
        const MaterialProperties& mp = s_.material_properties;
        const CrushingIterationSettings& c = s_.crushing_iteration_settings;
        const bool finite = c.finite_strength_on == 1.0;
        // An unconverged message also shows the crushing strength and the convergence table, even
        // with finite strength off.
        const bool unconverged = case_message() == kUnconvergedSolverMessage;

        // Each superscript in a group of its own: a word processor may read a bare \super as
        // lasting to the end of the paragraph.
        bold("Material Properties \\plain \\lang1033 \\fs20 (unit weights in kN/m{\\super "
             "3}\\plain \\lang1033 \\fs20 , stresses in N/mm{\\super 2}\\plain \\lang1033 \\fs20 "
             ", angles in radians)",
             kTitleSize);
        const std::vector<int> masonry = {kLabelStop, 2880, 4752, 7200};
        heading_row({"Masonry:", "Unit Weight", "Radial friction", "Tangential friction",
                     "Crushing Strength"},
                    masonry);
        value_row({"", num(mp.masonry_unit_weight), num(mp.radial_friction),
                   num(mp.tangential_friction),
                   finite || unconverged ? signed_number_text(c.crushing_strength) : "Infinite"},
                  masonry);
        if (finite || unconverged) {
            spacer();
            const std::vector<int> convergence = {kLabelStop, 4752, 7200};
            // For solver codes above 9 only the tolerance is shown; otherwise the method and
            // parameter follow, and a spacer is added only in that branch.
            if (s_.solver_code > 9) {
                heading_row({"", "Convergence tolerance (%)"}, convergence);
                value_row({"", num(c.convergence_tolerance_percent)}, convergence);
            } else {
                heading_row({"", "Convergence tolerance (%)", "Method", "Convergence parameter"},
                            convergence);
                // Automatic convergence shows "Auto" for both the method and the parameter.
                const bool automatic = c.auto_convergence_on == 1;
                value_row({"", num(c.convergence_tolerance_percent),
                           automatic                      ? "Auto"
                           : c.iteration_method == 1.0 ? "Livesley"
                                                       : "Crisfield",
                           automatic ? std::string("Auto") : num(c.convergence_beta)},
                          convergence);
                spacer();
            }
        }
        spacer();

        // A non-zero uniform pressure takes precedence over classical; its magnitude is printed
        // with the sign flipped.
        const bool uniform = mp.uniform_pressure_value != 0;
        const bool classical = mp.classical_pressure_on == 1.0;
        // Two rows of columns: seven do not fit across the page.
        const std::vector<int> backfill = {kLabelStop, 2880, 4896, 6192};
        const std::vector<int> horizontal = {kLabelStop, 4032};
        heading_row({"Backfill:", "Unit weight", "Fill/arch frictn", "Disp angle", "Disp type"},
                    backfill);
        std::string pressure = "None";
        std::string magnitude;
        if (uniform) {
            pressure = "Uniform";
            magnitude = num(-mp.uniform_pressure_value);
        } else if (classical) {
            pressure = "Classical";
            magnitude = num(mp.passive_pressure_coefficient);
        }
        value_row({"", num(mp.fill_unit_weight), num(mp.fill_arch_friction_angle),
                   num(mp.dispersal_angle), mp.dispersal_type == 1.0 ? "Boussinesq" : "uniform"},
                  backfill);
        heading_row({"", "Horizontal pressure", uniform ? "Magnitude" : classical ? "Kp" : ""},
                    horizontal);
        value_row({"", pressure, magnitude}, horizontal);
        if (classical || uniform) {
            const Table2<double>& flags = s_.block_load_tables.passive_zone_flags;
            const long spans = s_.bridge_data.span_count;
            spacer();
            heading_row({"", "Pressures included:"}, {kLabelStop});
            std::vector<int> stops = {kLabelStop};
            std::vector<std::string> heads = {"", "LHS"};
            // LHS reads flag (1, 0), pier i reads (i, 1) and RHS reads (spans, 1).
            std::vector<std::string> sides = {"", side_word(flags, 1, 0, mp.use_fill_elements)};
            for (long i = 1; i <= spans - 1; ++i) {
                heads.push_back("Pier " + num(i));
                sides.push_back(side_word(flags, i, 1, mp.use_fill_elements));
            }
            heads.emplace_back("RHS");
            sides.push_back(side_word(flags, spans, 1, mp.use_fill_elements));
            // One stop per support column after the first; e.g. two spans give the heads "", LHS,
            // Pier 1, RHS and the stops 1440, 2592 and 3744.
            for (std::size_t c = 2; c < heads.size(); ++c) {
                stops.push_back(kLabelStop + static_cast<int>(c - 1) * kSupportColumn);
            }
            heading_row(heads, stops);
            value_row(sides, stops);
        }
        spacer();
    }

    void write_load_cases()
    {
        const AnalysisLoadCases& lc = s_.analysis_load_cases;
        bold("Load Cases \\plain \\lang1033 \\fs20 (all distances in mm)", kTitleSize);
        const std::vector<int> stops = {kLabelStop, 4896};
        heading_row({"No.", "Vehicle", "Position"}, stops);
        for (long c = 1; c <= lc.load_case_count; ++c) {
            for (long v = 1; v <= lc.case_vehicle_counts(c); ++v) {
                // The case number is printed only on the row of its first vehicle.
                value_row({v == 1 ? num(c) : std::string(),
                           rtf_escape_file_text(trimmed_name(lc.case_vehicle_names(c, v))),
                           num(lc.case_vehicle_positions(c, v))},
                          stops);
            }
        }
        spacer();
    }

    void write_vehicles()
    {
        const AnalysisVehicleLibrary& lib = s_.analysis_vehicle_library;
        bold("Vehicles \\plain \\lang1033 \\fs20 (all distances in mm, forces in kN)", kTitleSize);
        const std::vector<int> stops = {3456, 4608, 6336, 7776};
        // The heading is repeated for each vehicle, and the name appears on every axle row.
        for (long v = 1; v <= lib.vehicle_count; ++v) {
            heading_row({"Name", "Axle no.", "Axle position", "Axle width", "Axle intensity"}, stops);
            const std::string name = rtf_escape_file_text(trimmed_name(lib.vehicle_names(v)));
            for (long a = 1; a <= lib.vehicle_axle_counts(v); ++a) {
                value_row({name, num(a), num(lib.axle_positions(v, a)), num(lib.axle_widths(v, a)),
                           num(lib.axle_intensities(v, a))},
                          stops);
            }
        }
    }

    void write_user_defined_properties()
    {
        const Table2<double>& changes = s_.block_load_tables.adv_char_changes;
        // The section appears only when a weight change at (1, 1), glued joints or ring bonds are
        // present.
        const bool weights = !changes.empty() && changes.contains(1, 1) && changes(1, 1) != 0.0;
        const bool glued = s_.block_model.glued_joints_present == 1.0;
        const bool bonded = s_.block_model.ring_bond_count != 0;
        if (!weights && !glued && !bonded) return;
        spacer();
        bold("User-defined properties \\plain \\lang1033 \\fs20 (all forces in kN, all pressures "
             "in kN/m{\\super 2}\\plain \\lang1033 \\fs20)",
             kTitleSize);
        if (weights) normal("Some user-defined weights & pressures have been entered");
        if (glued) normal("Relative movements between some blocks in a ring have been constrained");
        if (bonded) {
            normal("Relative movements between some blocks in different rings have been "
                   "constrained");
        }
    }

    // Normal force (kN) and position (mm) of the thrust at joint (i, j, k).
    void thrust_at(long i, long j, long k, double& force, double& position) const
    {
        // For solver codes above 9, the joint maps to a contact number that indexes the engine's
        // contact tables.
        if (s_.solver_code > 9) {
            const EngineTransferState& t = s_.engine_transfer_state;
            const std::int16_t contact = t.engine_contact_numbers(i, j, k);
            force = t.engine_contact_forces(contact);
            position = t.engine_contact_positions(contact);
            return;
        }
        const double finite = s_.crushing_iteration_settings.finite_strength_on;
        force = s_.thrust_results.thrust_normal_forces(i, j, k);
        // Position = joint radius − thrust position + flag · crushing depth; e.g. 300 − 120 + 1·10
        // = 190.
        position = s_.joint_geometry.joint_radius(i, j, k) -
                   s_.thrust_results.thrust_positions(i, j, k) +
                   (finite != 0.0 ? finite * s_.crushing_depths.crushing_depth(i, j, k) : 0.0);
    }

    // False when the plotter has left every normal force of the table road at zero: it has not
    // derived the thrust of this result, and a table of zeros would read as a result.
    bool table_thrust_drawn() const
    {
        const Table3<double>& forces = s_.thrust_results.thrust_normal_forces;
        // The loops use the table's own bounds; an empty table counts as not drawn.
        if (forces.empty()) return false;
        for (long i = forces.lbound(0); i <= forces.ubound(0); ++i)
            for (long j = forces.lbound(1); j <= forces.ubound(1); ++j)
                for (long k = forces.lbound(2); k <= forces.ubound(2); ++k)
                    if (forces(i, j, k) != 0.0) return true;
        return false;
    }

    void write_thrust()
    {
        // No table is written when there is no solution, or when the table route holds only zero
        // forces.
        if (no_solution()) return;
        if (s_.solver_code <= 9 && !table_thrust_drawn()) return;
        const BridgeData& b = s_.bridge_data;
        const BlockModel& m = s_.block_model;
        bold("\\page Thrust in arch [load case " + num(s_.current_load_case) +
                 "] \\plain \\lang1033 \\fs20 (all forces in kN, distances in mm)",
             kTitleSize);
        // One row per joint: a ring of n blocks has n + 1 joints.
        const std::vector<int> stops = {kLabelStop, 2448, 3456, 5184};
        heading_row({"Span", "Ring", "Joint", "Normal force", "Position"}, stops);
        const bool rhs = b.rhs_abutment_present == 1.0;
        // When a right abutment is present, it is one more entry, at index span_count + 1.
        const long last_entry = rhs ? b.span_count + 1 : b.span_count;
        for (long i = 1; i <= last_entry; ++i) {
            const long offset = m.span_joint_offset(i);
            for (long j = 1; j <= m.span_ring_count(i); ++j) {
                // Joints 1..offset belong to the support and the rest to the ring; e.g. offset 3
                // and 10 blocks give k from 1 to 14, with ring joints 1 to 11 at k 4 to 14.
                const long last_joint = m.ring_block_count(i, j) + offset + 1;
                for (long k = 1; k <= last_joint; ++k) {
                    const bool support = k <= offset;
                    // Support joints are listed once, with ring 1, not repeated for each ring.
                    if (support && j != 1) continue;
                    // The last joint of the right abutment entry is left out.
                    if (rhs && i == last_entry && k == last_joint) continue;
                    double force = 0.0;
                    double position = 0.0;
                    thrust_at(i, j, k, force, position);
                    const std::string label = !support       ? "Span " + num(i)
                                               : i == 1           ? std::string("LHS Abut")
                                               : i > b.span_count ? std::string("RHS Abut")
                                                                  : "Pier " + num(i - 1);
                    const std::string ring = support ? "-" : num(j);
                    const std::string joint = support ? num(k) : num(k - offset);
                    value_row({label, ring, joint, rounded_number_text(force, 2),
                               rounded_number_text(position, 1)},
                              stops);
                }
            }
        }
    }

    std::ostream& out_;
    const AnalysisSession& s_;
    const ReportContext& context_;
};

}  // namespace

// Tracks brace depth and returns false if it goes below zero or is not zero at the end. A trailing
// backslash or any \bin word also gives false, since \bin introduces raw bytes this count cannot
// walk. Example: "{\b x}" is true and "a}" is false.
bool is_balanced_rich_text(std::string_view text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0) return false;
        } else if (c == '\\') {
            if (++i == text.size()) return false;
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
            if (text.substr(i, end - i) == "bin") return false;
            // A control symbol ("\{", "\\", ...) is skipped whole; a word's letters are plain.
            if (end == i) continue;
            // Skips the word's letters; its numeric parameter is then read as plain characters,
            // which cannot change the depth.
            i = end - 1;
        }
    }
    return depth == 0;
}

std::string report_comment_text(std::string_view comments)
{
    if (is_balanced_rich_text(comments)) return std::string(comments);
    // Not the editor's rich text: shown as the characters it holds, a paragraph a line.
    std::string out;
    std::size_t start = 0;
    // Using <= lets a text that is empty, or ends in a newline, yield its final piece.
    while (start <= comments.size()) {
        std::size_t end = comments.find('\n', start);
        if (end == std::string_view::npos) end = comments.size();
        std::string_view line = comments.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A final empty piece after a trailing newline is dropped. Example: "a\r\nb\n" gives "a
        // \par b"; an empty text gives one empty line.
        if (end == comments.size() && line.empty() && start > 0) break;
        if (start > 0) out += " \\par ";
        out += rtf_escape(line);
        start = end + 1;
    }
    return out;
}

std::string rtf_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\t') {
            out += "\\tab ";
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += ' ';
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            std::size_t used = 0;
            const std::uint32_t cp = decode_utf8(text, i, used);
            if (used == 0) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", c);
                out += hex;
                ++i;
            } else if (cp > 0xFFFF) {
                const std::uint32_t v = cp - 0x10000;
                append_unicode_unit(out, 0xD800 + (v >> 10));
                append_unicode_unit(out, 0xDC00 + (v & 0x3FF));
                i += used;
            } else {
                append_unicode_unit(out, cp);
                i += used;
            }
        }
    }
    return out;
}

// The text is not decoded as UTF-8: each byte of 0x80 or above becomes its own \'hh (e.g. 0xE9
// gives \'e9), read through the document's \ansi code page.
std::string rtf_escape_file_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += rtf_escape(std::string_view(&ch, 1));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        }
    }
    return out;
}

void write_rtf_report(std::ostream& out, const AnalysisSession& session,
                      const ReportContext& context)
{
    ReportWriter(out, session, context).write();
}

std::string rtf_report_path(const AnalysisSession& session)
{
    // The folder and stem are joined with no separator added, so the folder must already end with
    // one.
    return session.run_folders.working_folder + session.run_folders.working_stem + ".rtf";
}

// Builds the whole report in memory, writes it to path.part and renames that over `path`. It
// returns an empty string on success and the error text on failure. Only std::exception is caught.
std::string write_rtf_report_file(const std::string& path, const AnalysisSession& session,
                                  const ReportContext& context)
{
    namespace fs = std::filesystem;
    const std::string scratch = path + ".part";
    std::string failure;
    try {
        std::ostringstream text;
        write_rtf_report(text, session, context);
        {
            std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
            if (!out) raise_error(ErrorKind::file, "cannot create " + scratch);
            out << text.str();
            out.flush();
            if (!out) raise_error(ErrorKind::file, "cannot write " + scratch);
            out.close();
            if (out.fail()) raise_error(ErrorKind::file, "cannot close " + scratch);
        }
        std::error_code ec;
        fs::rename(scratch, path, ec);
        if (ec) raise_error(ErrorKind::file, "cannot replace " + path + ": " + ec.message());
        return {};
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // On failure, both the scratch file and any existing report at `path` are removed, so no
    // report is left at that path.
    std::error_code ec;
    fs::remove(scratch, ec);
    fs::remove(path, ec);
    // An exception with an empty message is reported as "unknown failure".
    return failure.empty() ? std::string("unknown failure") : failure;
}

}  // namespace tavo
