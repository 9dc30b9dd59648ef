// Pieces the command-line tools share: a scratch folder and a message host that prints.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/host.h"

namespace tavo::tools {

// A fresh folder under the temp folder, removed with everything in it at scope end. Its name
// holds the process id (PREFIX.PID.XXXXXX), so that a run stopped before its end (killed, or
// ended by a signal) leaves a folder the next run of the tool recognises and removes: one
// whose process no longer exists.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        remove_stale(base, prefix);
        std::string pattern =
            (base / (prefix + "." + std::to_string(::getpid()) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            raise_error(ErrorKind::file, "cannot create a scratch folder under " + base.string());
        }
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or a sub-folder made on demand, with a trailing "/".
    std::string folder(const std::string& sub = {}) const
    {
        if (sub.empty()) return path_.string() + "/";
        const std::filesystem::path p = path_ / sub;
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }

private:
    // Removes the folders PREFIX.PID.XXXXXX of this user under `base` whose process has gone.
    // The temp folder may hold many entries: only the names are read, and only those of the
    // pattern are looked at further.
    static void remove_stale(const std::filesystem::path& base, const std::string& prefix)
    {
        const std::string start = prefix + ".";
        std::vector<std::filesystem::path> stale;
        DIR* dir = ::opendir(base.c_str());
        if (dir == nullptr) return;
        const uid_t user = ::getuid();
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name.substr(0, start.size()) != start) continue;
            const std::size_t dot = name.find('.', start.size());
            if (dot == std::string_view::npos || dot == start.size() || dot - start.size() > 9)
                continue;
            const std::string_view digits = name.substr(start.size(), dot - start.size());
            if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
            const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
            const std::filesystem::path path = base / name;
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
                continue;
            if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
            stale.push_back(path);
        }
        ::closedir(dir);
        std::error_code ec;
        for (const std::filesystem::path& folder : stale) std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path path_;
};

// Messages go to stderr and are answered OK.
class PrintingMessages final : public MessageHost {
public:
    MessageAnswer show_message(const std::string& text, MessageIcon, MessageButtons,
                               const std::string& title) override
    {
        std::cerr << "message [" << title << "]: " << text << '\n';
        return MessageAnswer::ok;
    }
};

}  // namespace tavo::tools
