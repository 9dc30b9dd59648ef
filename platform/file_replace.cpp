#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/errors.h"

namespace tavo {

namespace fs = std::filesystem;

void replace_file_contents(const fs::path& target, std::string_view bytes)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string scratch = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) raise_error(ErrorKind::file, "Cannot write beside " + target.string());
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // The scratch file is made private; the result takes the target's permissions, or those of
    // an ordinary document when it is new.
    struct stat old_target {};
    const mode_t mode =
        ::stat(target.c_str(), &old_target) == 0 ? (old_target.st_mode & 07777) : 0644;
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    std::error_code ec;
    if (ok) fs::rename(scratch, target, ec);
    if (!ok || ec) {
        fs::remove(scratch, ec);
        raise_error(ErrorKind::file, "Cannot write " + target.string());
    }
}

void replace_file_with_copy_of(const fs::path& source, const fs::path& target)
{
    replace_file_contents(target, read_whole_file(source));
}

std::string read_whole_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "Cannot open " + path.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) raise_error(ErrorKind::file, "Cannot read " + path.string());
    return text;
}

}  // namespace tavo
