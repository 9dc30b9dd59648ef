// Packing of the per-span geometry files of user-defined spans into the project file as
// "USER_SPAN_DETAILS_" sections before its "END" line, and unpacking them again beside it.
#pragma once

#include <filesystem>
#include <map>
#include <string_view>

namespace tavo {

// base is folder + stem without extension ("/tmp/tvx123/temp"); the files are base followed
// by the extension, by the per-span extensions and by their scratch names.

// Packs the per-span files base & p & k (p the extension's first three characters, ".tv" for
// ".tvx", ".da" for ".dat"; k = 1..6, the spans the editor can hold) into base & extension.
// The project's lines up to its first "END" line stay as they are; then come one section per
// span in ascending order, "USER_SPAN_DETAILS_" & k and the span file's lines, then "END".
// A section already in the file is replaced by its span's file when that file exists and is
// kept otherwise, so packing again never duplicates a section. A project without "END" is
// read to its end. Lines are written with CR LF.
// When none of the span files exists nothing is read or written. The project is replaced only
// once its new text is complete on disk (scratch file in the same folder, then a rename), so
// on any failure the old project is left whole. Raises ErrorKind::file when the project or a
// span file cannot be read, when the project holds a malformed section header, when a span
// file holds a line that would end its section ("END" or a section header), or when the
// project cannot be written; ErrorKind::invalid_argument for an extension shorter than three
// characters.
void pack_span_geometry_files(const std::filesystem::path& base, std::string_view extension);

// Writes every "USER_SPAN_DETAILS_" section of base & ".tvx" to base & ".tv" & k and leaves
// base & ".tvx" with its other lines and a final "END", without sections. A section runs to the
// next section header or "END"; reading stops at the first "END" (Ctrl-Z after it allowed) or
// at the end of the file. Of two sections of one span the later wins. These raise
// ErrorKind::file naming the line (" (line N)" at the end, never a path) before any file is
// touched, as the project's readers refuse them: a header that is not the prefix and one span
// digit 1..8 (the model's span limit; span 0 would name the displaced-geometry file ".tv0"); a
// project with sections but no "END" line (cut short: "the file ends early, in section
// USER_SPAN_DETAILS_2: no END line (line N)", N its last line); a section line that is not
// numbers (a section placed after a span section); in a project with sections, anything but
// blank lines and Ctrl-Z after "END" (without sections the readers refuse it). Span files are written first,
// each replaced only when complete, and the project last, so a failure leaves the project
// still packed and whole. A project without sections is left untouched on disk. Raises
// ErrorKind::file when the project cannot be read or any file cannot be written.
void unpack_span_geometry_files(const std::filesystem::path& base);

// The spans packed into the project file `project` as unpacking reads them, each with the line
// (from 1) of its section's header; of two sections of one span the later. Line j of the
// unpacked span file is line header + j of the project. Empty when the file cannot be read or
// holds a malformed header.
std::map<int, long> packed_section_lines(const std::filesystem::path& project);

}  // namespace tavo
