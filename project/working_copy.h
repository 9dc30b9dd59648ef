// The working copy of a project: the project file copied under the working stem, its packed
// span sections written out beside it, and the project's own geometry files brought along.
#pragma once

#include <filesystem>
#include <string>

namespace tavo {

// Extensions of the files the model build reads beside a project: the per-span geometry files
// of user-defined spans (".tv1" to ".tv8") and the abutment profiles (".adl", ".adr").
inline constexpr const char* kProjectGeometryExtensions[] = {
    ".tv1", ".tv2", ".tv3", ".tv4", ".tv5", ".tv6", ".tv7", ".tv8", ".adl", ".adr"};

// Makes working_base & ".tvx" a copy of project_base & ".tvx" (bases are folder + stem without
// extension). First every earlier file of working_base (".tv*", ".adl", ".adr") is removed;
// then the project is copied, its "USER_SPAN_DETAILS_" sections are written out as
// working_base & ".tvK", and each geometry file project_base & ext that exists is copied as
// working_base & ext unless a packed section already supplied it (a packed section wins).
// Returns false when the project itself could not be copied. A geometry file that cannot be
// copied, or packed sections that cannot be written out, are skipped: the model build then
// reports what is missing. A project that unpacking refuses (cut short inside its packed
// sections, a malformed section header, a section swallowed by a span section, text after
// "END") is not unpacked and nothing more is copied: `refusal` (when given) then holds why,
// naming the section and line.
bool make_working_copy(const std::filesystem::path& project_base,
                       const std::filesystem::path& working_base, std::string* refusal = nullptr);

}  // namespace tavo
