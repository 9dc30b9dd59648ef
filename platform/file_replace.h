// Whole-file writes that never leave a half-written file: the new bytes go to a scratch file
// beside the target, which is renamed over the target only once complete.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavo {

// Replaces (or creates) target with bytes. On any failure the scratch file is removed, target
// is as it was, and ErrorKind::file is raised.
void replace_file_contents(const std::filesystem::path& target, std::string_view bytes);

// Replaces (or creates) target with a copy of source, the same way. Raises ErrorKind::file
// when source cannot be read or target cannot be written; target is then as it was.
void replace_file_with_copy_of(const std::filesystem::path& source,
                               const std::filesystem::path& target);

// The whole file as bytes. Raises ErrorKind::file when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

}  // namespace tavo
