// The MPS file of the external solvers: the programme kept in external_tableau, every
// constraint row rescaled to a largest coefficient of 9, written column by column in fixed
// format with one right-hand-side set per load case.
#pragma once

#include <string>

#include "analysis/session.h"

namespace tavo {

// File extensions of the programme, one spelling each: ".MPS" for PCx, ".MAT" for XPRESS.
inline constexpr const char* kPcxProgrammeExtension = ".MPS";
inline constexpr const char* kXpressProgrammeExtension = ".MAT";
inline constexpr const char* kRescalingStatus = "Rescaling tableau";
// Largest coefficient magnitude of a rescaled constraint row.
inline constexpr double kRescaledRowMaximum = 9.0;

// The programme file model_file_folder + model_file_stem + ".MPS" (code 3) or ".MAT".
std::string programme_file_path(const AnalysisSession& session);

// The value text of one entry: v >= 0 rounded to 10 decimals, v < 0 to 9, as signed number
// text cut to 13 characters; |v| >= 1E+10 in single precision, not cut.
std::string mps_value_text(double value);

// How far the value an entry's text stands for may lie from the text (mps_value_text's
// rounding, its cut, single precision): what the file leaves undecided of each coefficient.
double mps_value_precision(const std::string& text);

// Name of load case k's right-hand-side set: "RHS0000" & k below 10, "RHS000" & k from 10 on.
std::string rhs_set_name(long load_case);

// "Building MPS file: " + P as signed number text + " percent complete".
std::string mps_progress_status(long percent);

// Writes the programme file from external_tableau and the ".TAB" size header in
// scratch_folder (whose three sizes are read back into lp_dimensions). Every constraint row is
// rescaled in place first; the objective row keeps its values. With systemdata_option 1.0 only
// every second column (right-hand sides included) is written. The file is written under a
// scratch name and renamed when complete, so a failed or aborted write leaves the earlier file
// as it was. Per column the status shows the progress and pending events run; abort_requested
// set then ends the write at once with "Analysis aborted", leaving the header and the tableau.
// Otherwise the header file is deleted and external_tableau released.
// Raises ErrorKind::file when the header cannot be read or the file cannot be written, and
// ErrorKind::subscript when the tableau is smaller than the header's sizes.
void write_mps_file(AnalysisSession& session, const HostServices& hosts);

}  // namespace tavo
