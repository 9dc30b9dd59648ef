// The iteration record: a plain-text log beside the model of the load factor of every
// external-solver solve, one line per pass of an iterative analysis.
#pragma once

#include <string>

#include "analysis/session.h"

namespace tavo {

inline constexpr const char* kIterationRecordExtension = ".rtf";
inline constexpr const char* kIterationRecordHeader = "Iteration, Load(kN), Radial Disp(mm)";

// One record: analysis_count - 1, ", ", the load factor, ", ", gross_radial_displacement, each
// number in print form (" 0 ,  .5 ,  0 ").
std::string iteration_record_line(std::int16_t analysis_count, double load_factor,
                                  double radial_displacement);

// Appends the record to model_file_folder + model_file_stem + ".rtf" (created when missing),
// after the header line when analysis_count is 2. Lines end CR LF. Raises ErrorKind::file when
// the file cannot be written.
void append_iteration_record(const AnalysisSession& session, double load_factor);

}  // namespace tavo
