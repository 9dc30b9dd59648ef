/*
 * Does the file work of a run's start-up. A list file in the settings folder records the working
 * folders of runs: note_down_temp_dir appends one line per folder, and clean_up_earlier_runs reads
 * the list, removes the eligible folders and rewrites the list with only those to try again. Both
 * hold an exclusive flock on the list. Removal goes through an opened descriptor of the temp
 * folder and checks type, owner, device and inode, so what is removed is what was checked. The
 * file also makes the run's randomly named 0700 working folder, judges the screen's font scale,
 * and names and writes the default new project.
 */
#include "app/startup_routines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>

#include "platform/errors.h"
#include "project/project_format.h"

namespace tavo {

namespace {

// ---- small POSIX helpers --------------------------------------------------------------------

// Closes a descriptor at the end of a scope.
class Fd {
public:
    // Holds -1 when empty, and the destructor closes only a valid descriptor.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is deleted, so a descriptor can never be closed twice.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        // Short writes are continued from where they stopped, and EINTR is retried; any other
        // error returns false.
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool read_all(int fd, std::string& out)
{
    char buffer[4096];
    for (;;) {
        // Reads until end of file; on an error, out keeps what was read so far and false is
        // returned.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool lock_exclusive(int fd)
{
    // Blocks until the lock is granted, retrying when a signal interrupts the wait.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

std::string list_path(const std::string& settings_folder)
{
    // The two strings are concatenated as they are, with no separator added.
    return settings_folder + std::string(kTempFolderListName);
}

// ---- temp-folder list entries ---------------------------------------------------------------

bool is_working_folder_name(std::string_view name)
{
    // The name must be the prefix followed by at least one character, and every character after
    // the prefix must be a decimal digit. The prefix alone, or the prefix followed by "12a", is
    // rejected.
    if (name.size() <= kWorkingFolderPrefix.size()) return false;
    if (name.substr(0, kWorkingFolderPrefix.size()) != kWorkingFolderPrefix) return false;
    for (char c : name.substr(kWorkingFolderPrefix.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A folder path without its trailing separator ("/tmp/" -> "/tmp"; "/" stays).
std::filesystem::path without_trailing_separator(std::filesystem::path p)
{
    // "/tmp/" has a relative part and an empty filename, so it becomes "/tmp". The root "/" has no
    // relative part and is kept.
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return p;
}

// The working-folder name an entry names directly inside temp_root; empty when the entry is
// not eligible by its text alone.
std::string eligible_name(std::string_view entry, const std::filesystem::path& temp_root)
{
    const std::filesystem::path p(entry);
    // Relative entries are refused outright.
    if (!p.is_absolute()) return {};
    for (const auto& part : p) {
        // Entries containing "." or ".." are refused before normalising, so normalising cannot
        // move an entry to another place.
        if (part == "." || part == "..") return {};
    }
    const std::filesystem::path folder = without_trailing_separator(p.lexically_normal());
    // Only a folder directly inside temp_root passes. With temp_root "/tmp", an entry naming a
    // working folder in "/tmp" passes, even with a trailing "/", but one in "/tmp/a" is refused.
    if (folder.parent_path() != temp_root) return {};
    const std::string name = folder.filename().string();
    return is_working_folder_name(name) ? name : std::string();
}

// removed: the folder is gone. kept: the entry stays in the list for the next run. dropped: the
// entry is forgotten without touching anything further.
enum class EntryOutcome { removed, kept, dropped };

// Empties and removes temp_root/name, reached through the already open temp_root descriptor so
// that what was checked is what is removed.
EntryOutcome remove_working_folder(int root_fd, const std::string& name, uid_t owner)
{
    struct stat before {};
    // AT_SYMLINK_NOFOLLOW stats a symlink itself, so a link to a directory fails the S_ISDIR test.
    if (::fstatat(root_fd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryOutcome::dropped;  // gone already, or not ours to look at
    }
    if (!S_ISDIR(before.st_mode) || before.st_uid != owner) return EntryOutcome::dropped;

    const int dir_fd =
        ::openat(root_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that vanished is dropped; any other open failure keeps the entry for a retry.
    if (dir_fd < 0) return errno == ENOENT ? EntryOutcome::dropped : EntryOutcome::kept;
    struct stat opened {};
    // Comparing device and inode with the first stat confirms that the opened directory is the one
    // checked by name.
    if (::fstat(dir_fd, &opened) != 0 || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(dir_fd);
        return EntryOutcome::dropped;  // swapped under us: not the folder that was checked
    }
    DIR* dir = ::fdopendir(dir_fd);  // owns dir_fd from here
    if (dir == nullptr) {
        ::close(dir_fd);
        return EntryOutcome::kept;
    }
    // Collect the names first: removing while reading a directory may skip entries.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view n(e->d_name);
        if (n != "." && n != "..") names.emplace_back(n);
    }
    for (const std::string& n : names) {
        struct stat st {};
        // A name that vanished since it was read is skipped.
        if (::fstatat(dir_fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) continue;  // never recursive: the folder then stays
        ::unlinkat(dir_fd, n.c_str(), 0);   // a failure shows when the folder is removed
    }
    ::closedir(dir);
    // rmdir fails while anything is left, for example a subfolder, and the entry is then kept.
    if (::unlinkat(root_fd, name.c_str(), AT_REMOVEDIR) == 0) return EntryOutcome::removed;
    return errno == ENOENT ? EntryOutcome::dropped : EntryOutcome::kept;
}

}  // namespace

// ---- random source --------------------------------------------------------------------------

ClockSeededRandom::ClockSeededRandom()
    : engine_(static_cast<std::uint64_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

// The engine is seeded once from the high-resolution clock at construction.
double ClockSeededRandom::next_uniform()
{
    // The distribution may round up to 1.0 for some engines; keep the contract [0, 1).
    const double u = uniform_(engine_);
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// ---- temp-folder list -----------------------------------------------------------------------

TempListCleanUp clean_up_earlier_runs(const std::string& settings_folder,
                                      const std::string& temp_folder, uid_t owner)
{
    TempListCleanUp result;
    const std::filesystem::path temp_root =
        without_trailing_separator(std::filesystem::path(temp_folder).lexically_normal());
    // An empty or relative temp folder returns an empty result, and the list is not opened.
    if (temp_folder.empty() || !temp_root.is_absolute()) return result;

    const std::string path = list_path(settings_folder);
    // The list is opened without O_CREAT, so a missing list leaves list_found false and nothing is
    // removed.
    Fd list(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!list || !lock_exclusive(list.get())) return result;
    std::string content;
    // When the read fails, the list is left exactly as it was.
    if (!read_all(list.get(), content)) return result;
    result.list_found = true;

    // This may fail; every eligible entry is then kept rather than dropped.
    Fd root(::open(temp_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    std::size_t start = 0;
    while (start < content.size()) {
        // Lines may end in LF or CRLF, and the last line may have no ending. For example,
        // "a\r\n\r\nb" yields "a", an empty line that is skipped, and "b".
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string entry = content.substr(start, end - start);
        start = end + 1;
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (entry.empty()) continue;

        const std::string name = eligible_name(entry, temp_root);
        // Ineligible entries are dropped by their text alone; nothing on disk is touched for them.
        if (name.empty()) {
            result.dropped.push_back(entry);
            continue;
        }
        if (!root) {  // the temp folder cannot be opened: try again next time
            result.kept.push_back(entry);
            continue;
        }
        switch (remove_working_folder(root.get(), name, owner)) {
            case EntryOutcome::removed: result.removed.push_back(entry); break;
            case EntryOutcome::kept: result.kept.push_back(entry); break;
            case EntryOutcome::dropped: result.dropped.push_back(entry); break;
        }
    }

    // Only the kept entries are written back, each ending in CRLF; removed and dropped entries
    // leave the list.
    std::string remaining;
    for (const std::string& entry : result.kept) remaining += entry + "\r\n";
    // Reading moved the offset to the end, so it is set back to 0 after truncating. If either step
    // fails, the list keeps its old content. The lock is held until list closes on return.
    if (::ftruncate(list.get(), 0) == 0 && ::lseek(list.get(), 0, SEEK_SET) == 0) {
        write_all(list.get(), remaining);
    }
    return result;
}

TempListCleanUp clean_up_earlier_runs(const std::string& settings_folder,
                                      const std::string& temp_folder)
{
    // The owner that folders must have is the process's real user id.
    return clean_up_earlier_runs(settings_folder, temp_folder, ::getuid());
}

void note_down_temp_dir(const std::string& settings_folder, const std::string& working_folder)
{
    const std::string path = list_path(settings_folder);
    // O_APPEND and the flock together keep lines from concurrent runs whole; a new list is created
    // with mode 0600.
    Fd list(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!list || !lock_exclusive(list.get())) return;
    // One write, so that lines of instances exiting together never interleave.
    write_all(list.get(), working_folder + "\r\n");
}

// ---- working folder -------------------------------------------------------------------------

std::string working_folder_name(double uniform)
{
    // Written as a negated range test so that NaN is refused as well.
    if (!(uniform >= 0.0 && uniform < 1.0)) {
        raise_error(ErrorKind::invalid_argument, "random number outside [0, 1)");
    }
    // For a range R, the number is floor(u·R), which lies in 0 to R-1 for u in [0, 1).
    const auto n = static_cast<long>(std::floor(uniform * kWorkingFolderNumberRange));
    return std::string(kWorkingFolderPrefix) + std::to_string(n);
}

std::string create_working_folder(const std::string& temp_folder, RandomSource& random)
{
    for (int draw = 0; draw < kWorkingFolderDrawLimit; ++draw) {
        // temp_folder is joined to the name without a separator, and the returned folder ends in
        // "/".
        const std::string folder = temp_folder + working_folder_name(random.next_uniform());
        // mkdir fails with EEXIST when the name is taken, and another name is drawn. Any other
        // error stops the search, and after kWorkingFolderDrawLimit draws it ends too.
        if (::mkdir(folder.c_str(), 0700) == 0) {
            // mkdir leaves out what the umask removes; the folder is to be exactly 0700.
            ::chmod(folder.c_str(), 0700);
            return folder + "/";
        }
        if (errno != EEXIST) {
            raise_error(ErrorKind::file, "cannot make the working folder " + folder);
        }
    }
    raise_error(ErrorKind::file, "no free working folder name in " + temp_folder);
}

// ---- font scale -----------------------------------------------------------------------------

float font_scale_ratio(double device_pixel_ratio, double logical_dpi)
{
    constexpr double kStandardDpi = 96.0;
    // At device pixel ratio 1, 96 dpi gives 1.0, 120 dpi gives 1.25 and 144 dpi gives 1.5.
    return static_cast<float>(device_pixel_ratio * logical_dpi / kStandardDpi);
}

bool is_standard_font_scale(float ratio)
{
    // The range takes in 96 dpi (1.0) and 120 dpi (1.25); 144 dpi (1.5) falls outside it.
    return ratio >= 0.99f && ratio <= 1.27f;
}

bool check_font_scale(float ratio, const std::string& working_folder, MessageHost& messages)
{
    if (is_standard_font_scale(ratio)) return true;
    messages.show_message(std::string(kNonStandardFontMessage), MessageIcon::exclamation,
                          MessageButtons::ok, std::string(kApplicationTitle));
    // rmdir removes the working folder only while it is empty.
    if (!working_folder.empty()) ::rmdir(working_folder.c_str());
    return false;
}

// ---- New and Open ---------------------------------------------------------------------------

std::string choose_new_project_name(const std::filesystem::path& folder)
{
    // The error_code overload of exists returns false on an error, so a name that cannot be
    // checked counts as free.
    auto taken = [&folder](const std::string& name) {
        std::error_code ec;
        return std::filesystem::exists(folder / (name + ".tvx"), ec);
    };
    // The first candidate is "bridge1"; the later ones are "Bridge2", "Bridge3" and so on.
    long counter = 1;
    std::string name = "bridge" + std::to_string(counter);
    while (taken(name)) {
        ++counter;
        name = "Bridge" + std::to_string(counter);
    }
    return name;
}

bool is_project_header_line(std::string_view first_line)
{
    // The text before the first comma is taken, leading spaces are trimmed, a trailing CR is
    // dropped, and the first 10 characters are ASCII-lowercased. " SystemData,1" and "VARS\r" both
    // match, and so does "systemdataX", whose first 10 characters are "systemdata"; "vars2" does
    // not match.
    std::string_view value = first_line.substr(0, first_line.find(','));
    const std::size_t first = value.find_first_not_of(' ');
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    value = value.substr(0, 10);
    std::string lower(value);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "systemdata" || lower == "vars";
}

std::string_view default_project_text()
{
    return new_project_template();
}

void write_default_project(const std::string& working_folder, const std::string& working_stem)
{
    const std::string path = working_folder + working_stem + ".tvx";
    // Binary mode writes the template without newline translation, and trunc replaces any earlier
    // file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string_view text = default_project_text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream state is checked after close, so a failure to open, write or close is reported.
    if (!out) raise_error(ErrorKind::file, "cannot write " + path);
}

}  // namespace tavo
