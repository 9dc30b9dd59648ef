// The project file's vocabulary: section keywords and markers, sentinel values, the packed
// iteration value of the masonry-strength section, and the new-project template.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Keywords and markers, written in upper case. Those ending in "_" take a number directly
// after them ("SPANDATA_1"); see numbered_keyword.
namespace keyword {
inline constexpr std::string_view system_data = "SYSTEMDATA";
inline constexpr std::string_view materials = "MATERIALS";
inline constexpr std::string_view load_data = "LOADDATA";
inline constexpr std::string_view bridge_data = "BRIDGEDATA";
inline constexpr std::string_view span_data_prefix = "SPANDATA_";
inline constexpr std::string_view pier_data_prefix = "PIERDATA_";
inline constexpr std::string_view optional_parameters = "OPTIONAL PARAMETERS";
inline constexpr std::string_view masonry_strength = "MASONRY_STRENGTH";
inline constexpr std::string_view end_masonry_strength = "END_MASONRY_STRENGTH";
inline constexpr std::string_view user_defined_arch_shape = "USER_DEFINED_ARCH_SHAPE";
inline constexpr std::string_view end_user_defined_arch_shape = "END_USER_DEFINED_ARCH_SHAPE";
inline constexpr std::string_view gross_displacement_options = "GROSS_DISPLACEMENT_OPTIONS";
inline constexpr std::string_view end_gross_displacement_options = "END_GROSS_DISPLACEMENT_OPTIONS";
inline constexpr std::string_view backfill_options = "BACKFILL_OPTIONS";
inline constexpr std::string_view end_backfill_options = "END_BACKFILL_OPTIONS";
inline constexpr std::string_view backing = "BACKING";
inline constexpr std::string_view end_backing = "END_BACKING";
inline constexpr std::string_view user_defined_fill_profile = "USER_DEFINED_FILL_PROFILE";
inline constexpr std::string_view glue_block_details = "GLUE_BLOCK_DETAILS";
inline constexpr std::string_view end_of_glue_block_details = "END_OF_GLUE_BLOCK_DETAILS";
inline constexpr std::string_view changes_in_adv_chars = "CHANGES_IN_ADV_CHARS";
inline constexpr std::string_view end_changes_in_adv_chars = "END_CHANGES_IN_ADV_CHARS";
inline constexpr std::string_view vehicles = "VEHICLES";
inline constexpr std::string_view end_vehicles = "END_VEHICLES";
inline constexpr std::string_view job_details = "JOB_DETAILS";
inline constexpr std::string_view end_job_details = "END_JOB_DETAILS";
inline constexpr std::string_view load_case_data = "LOADCASE_DATA";
inline constexpr std::string_view load_case_prefix = "LOADCASE_";
inline constexpr std::string_view end_load_case_data = "END_LOADCASE_DATA";
inline constexpr std::string_view job_comments = "JOB_COMMENTS";
inline constexpr std::string_view end_job_comments = "END_JOB_COMMENTS";
inline constexpr std::string_view user_span_details_prefix = "USER_SPAN_DETAILS_";
inline constexpr std::string_view end = "END";
// In a "CHANGES_IN_ADV_CHARS" record: this characteristic is not changed.
inline constexpr std::string_view not_changed = "n";
}  // namespace keyword

// A numbered header: the prefix and the number without blanks or leading zeros ("PIERDATA_0").
std::string numbered_keyword(std::string_view prefix, int number);

// Upper-case form of an ASCII text, for the editor's case-blind keyword comparisons.
std::string upper_case_ascii(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);

// True when a text item, as the writer puts it in the file (file_text_item), is a word a
// reader of the file takes for a section keyword, an end marker or a numbered header: "END",
// "VEHICLES", "USER_SPAN_DETAILS_1", in any case. Such a name or text would end or redirect
// the reading of everything after it.
bool is_reserved_file_word(std::string_view text);

// Why both readers refuse a vehicle name of the library (blanks and tabs at its ends already
// trimmed), or empty: a word of the file, or a comma or line break (a quoted item), which no
// unquoted item the writer writes can hold.
std::string vehicle_name_refusal(std::string_view name);

// Sentinels that are part of the data.
inline constexpr double kEndOfList = 999;             // fixed-block and boundary-joint lists
inline constexpr double kUserDefinedSpanAngle = 999;  // both abutment angles of such a span
inline constexpr double kAutomaticAngle = 998;        // angle calculated from span and rise
inline constexpr double kNoSolutionLoadFactor = -99999;
inline constexpr double kEngineNoSolution = 999999999.0;

// Crushing iterations of "MASONRY_STRENGTH": iterations and the convergence parameter beta
// travel as one number, iterations + beta.
inline constexpr int kPackedMinIterations = 1;
inline constexpr int kPackedMaxIterations = 100;
inline constexpr int kDefaultCrushingIterations = 20;
inline constexpr double kDefaultConvergenceBeta = 1.0;

struct PackedIterations {
    int iterations = kDefaultCrushingIterations;
    double beta = kDefaultConvergenceBeta;
};

// iterations + beta (20 and 0.5 give 20.5; 20 and 1 give 21). Raises
// ErrorKind::invalid_argument for iterations outside 1..99 or beta outside (0, 1], which would
// not unpack to the same pair.
double encode_packed_iterations(int iterations, double beta);

// v not above 1: beta v with 10 iterations; whole v above 1: v - 1 iterations, beta 1;
// otherwise Int(v) iterations and the fractional part rounded to 6 decimals (20.1 gives
// exactly 0.1). Raises ErrorKind::overflow when the iterations exceed a 32-bit integer.
PackedIterations decode_packed_iterations(double value);

// The 23 lines a new project starts from, each ending with CR LF.
std::string_view new_project_template();

}  // namespace tavo
