// The dry run of the analysis on a project file: what the editor is about to write, and what
// Save is about to copy over the user's project, is read and built as the analysis would.
#pragma once

#include <optional>
#include <string>

namespace tavo {

// Reads folder + stem + ".tvx" (with the per-span files beside it) through the analysis reader
// and builds its block model, in a session of its own. Returns nothing when the analysis
// accepts the file; otherwise the reason, the reader's line naming the section, item and value
// where it gives one. Never raises.
std::optional<std::string> analysis_refusal(const std::string& folder, const std::string& stem);

}  // namespace tavo
