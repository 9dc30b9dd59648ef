// Pieces the command-line tools share: a scratch folder and a message host that prints.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/errors.h"
#include "platform/host.h"

namespace tavo::tools {

// A fresh folder under the temp folder, removed with everything in it at scope end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (prefix + ".XXXXXX")).string();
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
        const std::filesystem::path p = sub.empty() ? path_ : path_ / sub;
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }

private:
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
