// The scratch folder of one fuzzing process, where each input is written under the stem "fuzz"
// for the code under test to open; removed when the process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tavo::testing {

inline void write_fuzz_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class FuzzFolder {
public:
    // `name`: the folder's name in the temp folder, before the process id.
    explicit FuzzFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    std::string folder() const { return path_.string() + "/"; }
    std::filesystem::path file(std::string_view extension) const
    {
        return path_ / ("fuzz" + std::string(extension));
    }
    std::filesystem::path project() const { return file(".tvx"); }

private:
    std::filesystem::path path_;
};

}  // namespace tavo::testing
