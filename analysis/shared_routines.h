// Small routines the analysis, the plotter, the report writer and the main window share: the
// display flags, fixed-width text, two folder queries, three error boxes, the level of the
// fill surface and the parameters of an iterative crushing analysis.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "analysis/session.h"
#include "platform/host.h"

namespace tavo {

// The View menu's check marks as 1.0 / 0.0. The four outputs (out) take, in this order, ring
// constraints, arch centreline, dead-load pressures and thrust line; the other four flags are
// set in `flags` directly. The items are asked in the order ring constraints, centreline,
// dead load, live load, contacts, constraints, thrust line, hinges.
void read_view_menu_flags(DisplayFlags& flags, double& ring_constraints, double& arch_centreline,
                          double& dead_load_pressures, double& thrust_line,
                          const ViewMenuHost& view_menu);
// The same with the four outputs going to their own members of `flags`.
void read_view_menu_flags(DisplayFlags& flags, const ViewMenuHost& view_menu);

// The text, or "not entered" when it is empty, padded with blanks and cut to `width`
// characters. A width of 0 or below gives an empty text; the padding is 55 blanks, so a wider
// field gets the padded text whole.
std::string pad_text_field(const std::string& text, std::int16_t width);

// The operating system's temporary folder ending in "/"; empty when it cannot be had.
std::string get_temp_folder(const FolderHost& folders);

// "No such file, or path incorrect", exclamation, OK, "TAVO Error!".
void show_file_not_found_error(MessageHost& messages);

// "Input file has invalid format", exclamation, OK, "TAVO Error!", with the refused file's path
// and `detail` (the line naming the refused section, item and value) on lines of their own when
// given; then the main window goes into its no-model state.
void show_invalid_format_error(MessageHost& messages, MainWindowHost& main_window,
                               const std::string& detail = {}, const std::string& file = {});

// The path of a file of the model as the user knows it: a file of the working copy (the model
// file's folder and stem) is named by the saved project's folder and name, with its extension;
// any other path is kept.
std::string user_file_path(const AnalysisSession& session, const std::string& path);

// What the reader's refusal says after the project's path: the missing file's lines, else the
// failure's own line (an input failure names the section, item and value); empty for a
// failure that is not an input failure. Files of the working copy are named as the user knows
// them (user_file_words).
std::string refusal_detail(const AnalysisSession& session, const std::exception& failure);
// The same for a failure's text read from the working copy at working_base (folder & stem) of
// the project the user keeps at user_base (folder & name; empty: names as written).
std::string refusal_detail(const std::string& failure, const std::string& working_base,
                           const std::string& user_base);

// The project file the analysis reads, as the user knows it.
std::string analysed_project_path(const AnalysisSession& session);

// The working copy's folder & stem, and the saved project's folder & name (empty without a
// saved project), as user_file_words takes them.
std::string working_file_base(const AnalysisSession& session);
std::string user_file_base(const AnalysisSession& session);

// A file the analysis needs and cannot read, from a failure that names it ("File not found:
// PATH", "Cannot read file: PATH", "Unreadable file: PATH<tab>CAUSE", after a section name or
// not): the file as the user knows it
// and, on a line of its own, what is wrong and what the project reads from it. Empty for any
// other failure.
std::string missing_file_lines(const AnalysisSession& session, const std::string& failure);
std::string missing_file_lines(const std::string& failure, const std::string& working_base,
                               const std::string& user_base);

// Level (mm) of the fill or road surface above x (mm) in span `span`: from the fill profile,
// or fill_depth when there is none, plus the span's datum springing_inner_left_y(span, 1).
// Outside the profile the first and last segments are extended. Raises a division error when
// the two points that bracket x have the same x, and a subscript error for a span without
// springing corners.
double get_surface_level(const FillProfile& profile, double fill_depth,
                         const SpringingCorners& corners, std::int16_t span, double x);
double get_surface_level(const AnalysisSession& session, std::int16_t span, double x);

// With iteration_method -1 (automatic): Livesley (1.0) when any span has more than one ring,
// else Crisfield (0.0), with beta 0.6 or 0.9 set only when analysis_count is 1; sets
// auto_convergence_on accordingly. Any other method turns automatic convergence off.
void choose_crushing_method_automatically(CrushingIterationSettings& settings,
                                          const BridgeData& bridge, const BlockModel& model);

// After a solved pass with automatic convergence: from the third pass on, restores the beta it
// left last time and lowers it by 0.4 (not below 0.1) when the load factor fell by more than
// in the pass before; always records the beta for the next call.
void adjust_convergence_parameter(CrushingIterationSettings& settings);

// The special folder `id` (26: per-user application data), ending in "/". Decision: this is
// the per-user application-data folder as the host gives it (made when missing); when it
// cannot be had or made, the host's writable per-user fallback folder under the home folder.
// Never the root folder and never the program's own folder, where a user may not write: when
// neither can be had the result is empty, and callers then name files relative to the current
// directory, as with an empty temp folder.
std::string get_special_folder_path(const FolderHost& folders, std::int32_t id);

// With code 1.0 sets status_text to "Error - invalid data file"; then shows status_text with
// exclamation, OK, "TAVO - Error!". Any other code shows the text the caller prepared.
void show_invalid_data_error(AnalysisSession& session, MessageHost& messages, double code);

}  // namespace tavo
