// The rich-text report of a project and its last analysis: job details, result, the picture of
// the mechanism, geometry, materials, load cases, vehicles and the thrust in the arch, joint by
// joint. Written after every analysis into the working folder; read by a word processor.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/session.h"

namespace tavo {

// The product's web address shown in the report's running header and opened by the Help menu.
inline constexpr std::string_view kProductWebAddress = "https://tavo.example.org";

// Shown under "Analysis result" when a case without a solution left no message of its own.
inline constexpr std::string_view kReportNoSolutionFallback = "No solution could be obtained";

// The solver message that keeps the crushing strength and convergence lines in the report of an
// infinite-strength analysis.
inline constexpr std::string_view kUnconvergedSolverMessage = "Converged solution not obtained";

struct ReportDate {
    int day = 1;
    int month = 1;
    int year = 2000;
};

struct ReportVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// What the report reads beyond the session: the date of assessment, the program's version, the
// lines of the iteration history window (searched for "No conv") and the picture of the
// mechanism as saved after the analysis (a ".bmp" file; empty or unreadable: none).
struct ReportContext {
    ReportDate date;
    ReportVersion version;
    std::vector<std::string> history_lines;
    std::string picture_path;
};

// Widest picture in the report, twips: the A4 page less its margins.
inline constexpr int kReportPictureWidthTwips = 9900;

// Plain text for the report: "\", "{" and "}" escaped; valid UTF-8 beyond ASCII as "\uN?"
// (N the signed 16-bit code unit, surrogate pairs above U+FFFF), any other byte from 0x80 as
// "\'hh"; a tab as "\tab ", other control characters as a blank.
std::string rtf_escape(std::string_view text);

// True when text can stand in the report as rich text: its groups open and close in order and
// all close by its end, no control word "\bin" (raw bytes) and no lone "\" at the end. The
// editor's comments always are.
bool is_balanced_rich_text(std::string_view text);

// The project's comments for the report: balanced rich text as it is, anything else as plain,
// escaped text, each of its lines a paragraph.
std::string report_comment_text(std::string_view comments);

// A text item of the project file (names, details: Windows-1252 bytes, one byte a character)
// for the report: every byte above 127 is its code-page escape "\'xx", never read as UTF-8.
std::string rtf_escape_file_text(std::string_view text);

// Writes the whole report (document head, body, closing brace), every line ended CR LF.
// The picture field names saved_project_name & ".bmp", the picture beside a copied report; the
// picture at context.picture_path, when it is a readable bitmap, is also embedded as the field's
// result, so a word processor that does not follow the link still shows the mechanism.
// The thrust table of a table-road result is left out while its thrust tables hold only zeros
// (the drawing has not derived them).
// Raises TavoError (ErrorKind::subscript and the like) when the session's tables do not hold
// what the report reads; `out` then holds a partial report.
void write_rtf_report(std::ostream& out, const AnalysisSession& session,
                      const ReportContext& context);

// The report file: working_folder & working_stem & ".rtf".
std::string rtf_report_path(const AnalysisSession& session);

// Writes the report to `path` through a scratch file in the same folder that replaces the old
// report only when complete. Returns an empty text on success; otherwise the reason, with the
// scratch file and any older report at `path` removed, so no stale report stays behind.
std::string write_rtf_report_file(const std::string& path, const AnalysisSession& session,
                                  const ReportContext& context);

}  // namespace tavo
