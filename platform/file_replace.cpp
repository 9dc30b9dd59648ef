#include "platform/file_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/errors.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

// Characters mkstemp puts in place of "XXXXXX".
constexpr std::size_t kScratchSuffixLength = 6;
// Links followed before the chain counts as a loop, as the kernel counts.
constexpr int kMostLinks = 40;

bool is_scratch_suffix_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool write_all_bytes(int fd, std::string_view bytes, FileFaults* faults, std::string_view step)
{
    std::size_t done = 0;
    if (const int e = injected_fault(faults, step)) {
        // A disk that fills up takes part of the bytes first.
        const std::size_t half = bytes.size() / 2;
        while (done < half) {
            const ssize_t n = ::write(fd, bytes.data() + done, half - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        errno = e;
        return false;
    }
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Removes the scratch files of target that no running write holds: each write keeps a lock on
// its scratch file until it is renamed, so a file that can be locked was left by a crash.
void remove_stale_scratch_files(const fs::path& target)
{
    const std::string prefix = scratch_name_prefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kScratchSuffixLength || !name.starts_with(prefix)) {
            continue;
        }
        bool suffix_ok = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            suffix_ok = suffix_ok && is_scratch_suffix_char(name[i]);
        }
        std::error_code type_ec;
        if (!suffix_ok || !it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
        ::close(fd);
    }
}

}  // namespace

fs::path followed_link(const fs::path& path)
{
    fs::path p = path;
    std::error_code ec;
    for (int i = 0; fs::is_symlink(fs::symlink_status(p, ec)); ++i) {
        if (i == kMostLinks) raise_error(ErrorKind::file, "Too many links at " + path.string());
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) raise_error(ErrorKind::file, "Cannot read the link " + p.string());
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

std::string scratch_name_prefix(const fs::path& target)
{
    std::string name = target.filename().string();
    // "." & name & "." & six characters must fit a file name.
    const std::size_t room = NAME_MAX - 2 - kScratchSuffixLength;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) --cut;
        name.resize(cut);
    }
    return "." + name + ".";
}

std::string name_too_long_text(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // The folder's own limits; the usual ones where it cannot tell (a folder not there yet).
    auto limit = [&folder](int name, long usual) {
        errno = 0;
        const long value = ::pathconf(folder.c_str(), name);
        return value > 0 ? static_cast<std::size_t>(value) : static_cast<std::size_t>(usual);
    };
    const std::string name = target.filename().string();
    const std::size_t name_max = limit(_PC_NAME_MAX, NAME_MAX);
    if (name.size() > name_max) {
        // The name's end shows which file it is; its start is the project's.
        // Cut at whole UTF-8 characters.
        auto inside = [&name](std::size_t at) {
            return at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0u) == 0x80u;
        };
        std::size_t head = 20;
        while (head > 0 && inside(head)) --head;
        std::size_t tail = name.size() - 8;
        while (inside(tail)) ++tail;
        const std::string shown = name.substr(0, head) + "..." + name.substr(tail);
        return "the name \"" + shown + "\" is " + std::to_string(name.size()) +
               " bytes long, and this file system takes names of at most " +
               std::to_string(name_max) + " bytes";
    }
    std::error_code ec;
    const std::string whole = fs::absolute(target, ec).string();
    const std::size_t path_max = limit(_PC_PATH_MAX, PATH_MAX);
    if (whole.size() + 1 > path_max) {
        return "its path is " + std::to_string(whole.size()) +
               " bytes long, and this file system takes paths of at most " +
               std::to_string(path_max - 1) + " bytes";
    }
    return {};
}

bool is_write_protected(const fs::path& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return false;
    // The superuser may write anything; a file nobody may write is still protected for it.
    return (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

void flush_folder(const fs::path& folder)
{
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

void replace_file_contents(const fs::path& link_or_target, std::string_view bytes,
                           FileFaults* faults)
{
    // The scratch file goes beside the file a link names, so the rename replaces that file
    // and leaves the link in place.
    const fs::path target = followed_link(link_or_target);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto fail = [&](const std::string& what) {
        raise_error(ErrorKind::file, what + " " + link_or_target.string());
    };
    if (is_write_protected(target)) fail("Write protected:");

    std::string scratch = (folder / (scratch_name_prefix(target) + "XXXXXX")).string();
    if (injected_fault(faults, "create scratch") != 0) fail("Cannot write beside");
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) fail("Cannot write beside");
    // Held until the rename, so that no other save takes this file for a crash's leftover.
    static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB));
    bool ok = write_all_bytes(fd, bytes, faults, "write");
    // The scratch file is made private; the result takes the target's permissions, or those of
    // an ordinary document when it is new.
    struct stat old_target {};
    const mode_t mode =
        ::stat(target.c_str(), &old_target) == 0 ? (old_target.st_mode & 07777) : 0644;
    if (ok && (injected_fault(faults, "set mode") != 0 || ::fchmod(fd, mode) != 0)) ok = false;
    if (ok && (injected_fault(faults, "flush") != 0 || ::fsync(fd) != 0)) ok = false;
    std::error_code ec;
    if (ok && injected_fault(faults, "rename") != 0) ok = false;
    if (ok) fs::rename(scratch, target, ec);
    // Closed only after the rename: the lock must hold while the file is a scratch file. The
    // bytes are on disk by now, so a failing close loses nothing.
    ::close(fd);
    if (!ok || ec) {
        fs::remove(scratch, ec);
        fail("Cannot write");
    }
    flush_folder(folder);
    remove_stale_scratch_files(target);
}

void replace_file_with_copy_of(const fs::path& source, const fs::path& target, FileFaults* faults)
{
    replace_file_contents(target, read_whole_file(source), faults);
}

std::string read_whole_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "Cannot open " + path.string());
    std::string text = stream_text(in, path);
    if (in.bad()) raise_error(ErrorKind::file, "Cannot read " + path.string());
    return text;
}

std::string stream_text(std::istream& in, const fs::path& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    std::string text(ec ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!in) return text;
    char more[4096];
    while (in.read(more, sizeof more) || in.gcount() > 0) {
        text.append(more, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

}  // namespace tavo
