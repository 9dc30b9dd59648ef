// The project file writer: turns the Properties dialog's controls and the editor's tables into
// a project file over the working copy, and fits the per-span geometry file of every
// user-defined span.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/project_sections.h"

namespace tavo {

class Properties_form;

struct WriteOutcome {
    bool ok = true;
    std::string failure;  // what went wrong when not ok
    // Not ok because the analysis reader refuses what would be written; failure then holds
    // its line naming the section, item and value.
    bool refused_by_analysis = false;
};

// The project as the dialog holds it. Numbers come from the fields' values and the grid texts
// parsed in either notation, never from the fields' shown text. Raises TavoError when a
// control cannot be read. The comment is the comment box's own text, valid until the box is
// next edited or set.
ProjectFileSections gather_project_sections(const Properties_form& form);

// Writes the scratch file folder & stem & "_temp.tvx", checks it after writing and closing,
// fits each user-defined span into a scratch geometry file, and only then replaces the working
// copy and its ".tvN" files. Before the replacement the scratch files are read and built as the
// analysis would (a dry run): a refusal leaves everything as it was. save_status (in/out, callers pass 0) becomes the first span whose
// shape cannot be built; the working copy and every ".tvN" file then stay as they were. A
// failed write (folder gone, disk full, a control that cannot be read) returns not ok and
// leaves them as they were too; the scratch files are removed either way.
WriteOutcome write_project_file(Properties_form& form, std::int16_t& save_status);

// The dialog's texts that span `span`'s geometry is fitted from: its ring count and rings
// (blocks, thickness), its point count and points.
std::vector<std::string> user_span_inputs(const Properties_form& form, int span);

}  // namespace tavo
