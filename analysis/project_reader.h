// The analysis side's own reader of the project file: the working copy of the project read
// into the analysis state (materials, bridge data, spans, rings, supports, the spandrel block,
// the optional sections, vehicles and the axle loads of every load case).
#pragma once

#include "analysis/session.h"
#include "platform/item_reader.h"
#include "project/project_lexer.h"

namespace tavo {

// Reads model_file_folder + model_file_stem + ".tvx" into the session; runs right after
// reset_analysis_state. All or nothing: the file is read into copies of the records the reader
// writes, which replace the session's only once the whole file has been read. On any failure (a
// missing file, an item that is not of its type, the end of the file inside a section, a limit
// of the model exceeded) raises TavoError and leaves `session` exactly as it was at the call, so
// nothing half-read is ever in use; reading_project_file is then as it was too, so the caller
// reports the failure from the exception, not from that flag.
// Clears lhs_abutment_profile_on, rhs_abutment_profile_on and unit_test_load_on first: each read
// sets them again from its own file, so they never carry over from another project.
// Besides the project file it reads the per-span geometry file (".tv" + span) of each
// user-defined span and, when displaced_geometry_written is 1.0, the ".tv0" file, whose reader
// stays on working_context.span_reader for the model builder. Every file is read whole and
// closed before this returns.
// `comment` passed_over: job_comments is left empty; for a check or a model that is never
// reported.
// `lost_rings` left_out: a glue or change record on a ring its span lacks (what the editor
// wrote before, when a ring was removed) is passed over instead of refused, so the dialog can
// open the project, list the record and write the project without it.
enum class LostRingRecords { refused, left_out };
void read_project_for_analysis(AnalysisSession& session,
                               ProjectComment comment = ProjectComment::kept,
                               LostRingRecords lost_rings = LostRingRecords::refused);

// The reader with its failure reported as the central procedure reports it: true when the
// project was read; otherwise "Input file has invalid format" is shown once (and the main window
// goes into its no-model state) and the result is false, with the session as it was. Needs
// hosts.messages and hosts.main_window; with either missing a failure is only returned.
bool read_project_for_analysis_reporting(AnalysisSession& session, const HostServices& hosts);

// Opens the displaced-geometry file model_file_folder + model_file_stem + ".tv0" and reads its
// two leading numbers, the springing angles of span 1 (rad), into lhs_angle and rhs_angle (out).
// Returns the reader standing at the first joint line. Raises TavoError when the file is
// missing or either number is malformed.
ItemReader open_displaced_geometry_file(const ModelFileLocation& location, double& lhs_angle,
                                        double& rhs_angle);

}  // namespace tavo
