// Project file vocabulary: numbered headers, the packed iteration value, the template.
#include "project/project_format.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

// Maps only a-z and leaves every other byte, including those beyond ASCII, as it is, whatever the
// C locale.
char upper_ascii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Iterations used when the packed value holds a beta alone.
constexpr int kIterationsWithBetaAlone = 10;

// The RTF between JOB_COMMENTS and END_JOB_COMMENTS is the comment that names_in_another_code_page
// skips. The line of nine commas gives JOB_DETAILS ten empty items.
constexpr std::string_view kTemplate =
    "SYSTEMDATA\r\n"
    "0,0,0\r\n"
    "MATERIALS\r\n"
    "20,20,18,20,0.6,0.5,0.6,0\r\n"
    "LOADDATA\r\n"
    "1,1,1250,300,0.524,1\r\n"
    "BRIDGEDATA\r\n"
    "1,2000,1000,0,1000,0\r\n"
    "SPANDATA_1\r\n"
    "5000,1250,1,998,998,1,1,40,215,999,999\r\n"
    "OPTIONAL PARAMETERS\r\n"
    "BACKFILL_OPTIONS\r\n"
    "1, 1, 0.524, 1\r\n"
    "END_BACKFILL_OPTIONS\r\n"
    "JOB_DETAILS\r\n"
    ",,,,,,,,,\r\n"
    "END_JOB_DETAILS\r\n"
    "JOB_COMMENTS\r\n"
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n"
    "\\par }\r\n"
    "END_JOB_COMMENTS\r\n"
    "END\r\n";

}  // namespace

std::string numbered_keyword(std::string_view prefix, int number)
{
    // A negative number keeps its minus sign.
    return std::string(prefix) + std::to_string(number);
}

std::string upper_case_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = upper_ascii(c);
    return out;
}

std::string vehicle_name_refusal(std::string_view name)
{
    // The reserved-word test comes first and reads commas as blanks, so "end," is refused as a
    // word of the file rather than for its comma.
    if (is_reserved_file_word(name)) {
        return "VEHICLES, vehicle name: " + std::string(name) +
               " (valid: any text but a word of the file)";
    }
    if (name.find_first_of(",\r\n") != std::string_view::npos) {
        std::string shown;
        // At most 40 bytes are shown, with CR, LF and tab written as \r, \n and \t so the refusal
        // stays on one line. A longer name ends in an ellipsis.
        for (char c : name.substr(0, 40)) {
            shown += c == '\r'   ? std::string("\\r")
                     : c == '\n' ? std::string("\\n")
                     : c == '\t' ? std::string("\\t")
                                 : std::string(1, c);
        }
        return "VEHICLES, vehicle name: \"" + shown + (name.size() > 40 ? "...\"" : "\"") +
               " (valid: a name without commas or line-break characters)";
    }
    return {};
}

bool is_reserved_file_word(std::string_view text)
{
    // The writer's form: commas, tabs and line breaks are blanks, the ends trimmed.
    std::string item(text);
    // Tabs turn into blanks here anywhere in the text, not only at its ends.
    for (char& c : item) {
        if (c == ',' || c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    const std::size_t first = item.find_first_not_of(' ');
    // A text made only of blanks, commas, tabs and line breaks is no keyword.
    if (first == std::string::npos) return false;
    item = upper_case_ascii(item.substr(first, item.find_last_not_of(' ') - first + 1));
    static constexpr std::string_view kWords[] = {
        keyword::system_data, keyword::materials, keyword::load_data, keyword::bridge_data,
        keyword::optional_parameters, keyword::masonry_strength, keyword::end_masonry_strength,
        keyword::user_defined_arch_shape, keyword::end_user_defined_arch_shape,
        keyword::gross_displacement_options, keyword::end_gross_displacement_options,
        keyword::backfill_options, keyword::end_backfill_options, keyword::backing,
        keyword::end_backing, keyword::user_defined_fill_profile, keyword::glue_block_details,
        keyword::end_of_glue_block_details, keyword::changes_in_adv_chars,
        keyword::end_changes_in_adv_chars, keyword::vehicles, keyword::end_vehicles,
        keyword::job_details, keyword::end_job_details, keyword::load_case_data,
        keyword::end_load_case_data, keyword::job_comments, keyword::end_job_comments,
        keyword::end, "ABUT"};
    for (std::string_view word : kWords) {
        if (item == word) return true;
    }
    // Prefixes match without their number, so any item starting with LOADCASE_, such as
    // LOADCASE_DATA or loadcase_x, is reserved.
    static constexpr std::string_view kPrefixes[] = {
        keyword::span_data_prefix, keyword::pier_data_prefix, keyword::load_case_prefix,
        keyword::user_span_details_prefix};
    for (std::string_view prefix : kPrefixes) {
        if (item.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // The comparison folds ASCII letters only, and the sizes must be equal first.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    }
    return true;
}

double encode_packed_iterations(int iterations, double beta)
{
    if (iterations < kPackedMinIterations || iterations > kPackedMaxIterations) {
        raise_error(ErrorKind::invalid_argument, "crushing iterations out of range");
    }
    // The negated test also rejects a NaN beta.
    if (!(beta > 0.0 && beta <= 1.0)) {
        raise_error(ErrorKind::invalid_argument, "convergence parameter out of range");
    }
    return iterations + beta;
}

PackedIterations decode_packed_iterations(double value)
{
    // Values up to 1 are a beta alone, taken as is: 0.5 gives 10 iterations and beta 0.5, and 1
    // gives 10 and 1.
    if (value <= 1.0) return {kIterationsWithBetaAlone, value};
    const double whole = vb_int(value);
    // A whole value above 1 is iterations + 1 with beta 1, so 21 gives 20 iterations.
    if (whole == value) return {to_int32(value - 1.0), 1.0};
    // Six decimals: enough for any beta typed in the editor, and it removes the binary error
    // of the subtraction (20.1 - 20 is 0.10000000000000142).
    const double beta = round_half_even((value - whole) * 1e6) / 1e6;
    // Example: 20.5 gives whole 20 and beta 0.5, so 20 iterations.
    return {to_int32(whole), beta};
}

std::string_view new_project_template()
{
    // The view refers to a constant that lives for the whole program.
    return kTemplate;
}

}  // namespace tavo
