// Refusals met while reading a working copy, worded with the project's files as the user keeps
// them: the program reads a copy in its scratch folder, the user knows the saved project.
#pragma once

#include <string>

namespace tavo {

// `words` with every file of the working copy named as the user knows it. `working_base` is the
// working copy's folder & stem ("/tmp/tvx1/temp"); the editor's scratch copy (stem & "_temp")
// counts as the working copy. `user_base` is the saved project's folder & name
// ("/home/u/bridge"); when it is empty `words` is returned as it is. A full path becomes the
// user's path, a bare file name the user's file name, each with its extension (".tvx", ".tv0"
// to ".tv8", ".adl", ".adr"). A per-span file (".tv1" to ".tv8") of the working copy whose span
// is packed into the user's project file is named as that file's section, and the line number
// in the name's clause is counted in the project file's lines.
std::string user_file_words(const std::string& words, const std::string& working_base,
                            const std::string& user_base);

}  // namespace tavo
