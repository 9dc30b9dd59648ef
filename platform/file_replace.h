// Whole-file writes that never leave a half-written file: the new bytes go to a scratch file
// beside the target, which is renamed over the target only once complete and flushed.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavo {

// A test's hook into the steps of a file write: asked before each step, it answers 0 to let
// the step run or an error number (ENOSPC, EIO, ...) that the step then fails with. A failing
// "write" step writes half of what is left before it fails, as a disk that fills up does.
class FileFaults {
public:
    virtual ~FileFaults() = default;
    virtual int fail(std::string_view step) = 0;
};

// The error number faults inject before `step`, or 0 (always 0 without faults).
inline int injected_fault(FileFaults* faults, std::string_view step)
{
    return faults == nullptr ? 0 : faults->fail(step);
}

// Writes all of bytes to fd, asking faults before it as the step `step`; false with errno set
// on failure (part of the bytes may have been written then).
bool write_all_bytes(int fd, std::string_view bytes, FileFaults* faults, std::string_view step);

// The file a path names: a symbolic link followed (links to links too) to the file it points
// at, which need not exist. Raises ErrorKind::file for a loop of links.
std::filesystem::path followed_link(const std::filesystem::path& path);

// Replaces (or creates) target with bytes. A target that is a symbolic link is written
// through the link; the result keeps the old file's permission bits (0644 when new). A
// target that is write protected (no write permission for anyone, or none for this user) is
// refused. On any failure the scratch file is removed, target is as it was, and
// ErrorKind::file is raised. Scratch files of earlier writes of target that a crash left
// behind are removed once target is written.
void replace_file_contents(const std::filesystem::path& target, std::string_view bytes,
                           FileFaults* faults = nullptr);

// Replaces (or creates) target with a copy of source, the same way. Raises ErrorKind::file
// when source cannot be read or target cannot be written; target is then as it was.
void replace_file_with_copy_of(const std::filesystem::path& source,
                               const std::filesystem::path& target, FileFaults* faults = nullptr);

// The whole file as bytes. Raises ErrorKind::file when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);

// The rest of `in`, the file at `path` opened in binary: read in one piece of the file's size
// (a text grown as it is read takes up to twice the file), and whatever follows if the file
// grew meanwhile. The caller checks in.bad().
std::string stream_text(std::istream& in, const std::filesystem::path& path);

// The name scratch files of target start with: "." & target's file name & ".", the file name
// cut (at a whole UTF-8 character) so that the prefix and six more characters fit a file name.
std::string scratch_name_prefix(const std::filesystem::path& target);

// Empty when a file can be made at target as far as its name goes; else the real cause, with
// the limit: "the name \"N...tvx\" is 256 bytes long, and this file system takes names of at
// most 255 bytes" (the folder's own limit, 255 when it cannot tell), or the same for the whole
// path against its limit.
std::string name_too_long_text(const std::filesystem::path& target);

// True when target exists and may not be written: no write bit at all, or none for this user.
bool is_write_protected(const std::filesystem::path& target);

// Flushes a folder's entries (a rename or a new file in it) to disk; failures are ignored.
void flush_folder(const std::filesystem::path& folder);

}  // namespace tavo
