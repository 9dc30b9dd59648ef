// The project file reader into the editor: fills the Properties dialog's controls and the
// editor's tables from the working copy, section by section, in the file's order. Its writes
// fire the dialog's handlers (ring rows, pressure options, load-case page), and later sections
// find rows that earlier ones built, so it works on the live dialog.
#pragma once

#include <filesystem>
#include <string>

#include "project/project_lexer.h"

namespace tavo {

class Properties_form;

// Text of the malformed-file message and its title.
inline constexpr const char* kEditorInvalidFormatText = "Input file has invalid format";
inline constexpr const char* kEditorInvalidFormatTitle = "TAVO Error!";

enum class EditorReadOutcome { read, no_file };

// Reads `path` into the dialog by the reading rules the analysis reader shares
// (project/project_lexer.h). Raises TavoError (ErrorKind::file, the section and the line in its
// text) for a file it cannot read: one whose first item is not "SYSTEMDATA", a keyword or
// header out of its place, an unknown section, a missing end marker, a count or index outside
// the editor's limits, an item that is not a number where one stands, a load case naming a
// vehicle the library lacks, the end of the file before "END"; the dialog is then partly filled,
// so callers check a file on a scratch dialog first (check_project_file_for_editor).
// With `comment` passed_over the comment box is left as it was.
EditorReadOutcome read_project_file(Properties_form& form, const std::filesystem::path& path,
                                    ProjectComment comment = ProjectComment::kept);

// Reads the working copy `path` (folder & stem & ".tvx") as the analysis reads it, and then
// into a scratch dialog with copies of form's tables (the comment passed over by both); empty
// when the file would read, else the failure's text: the analysis's refusal word for word
// where it refuses. Nothing of `form` changes.
std::string check_project_file_for_editor(const Properties_form& form,
                                          const std::filesystem::path& path);

// The working copy: folder & stem & ".tvx".
std::filesystem::path working_copy_path(const std::string& folder, const std::string& stem);

}  // namespace tavo
