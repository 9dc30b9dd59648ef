// The runners' scratch folder: a folder left by a run whose process has gone is removed when the
// next one starts; a live run's folder and other names are left alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been reaped.
pid_t gone_process()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(ScratchFolder, RemovesOnlyTheFoldersOfEndedRuns)
{
    const std::string prefix = "tools_test_scratch_" + std::to_string(::getpid());
    const fs::path base = fs::temp_directory_path();
    const fs::path stale = base / (prefix + "." + std::to_string(gone_process()) + ".AbC123");
    const fs::path live = base / (prefix + "." + std::to_string(::getpid()) + ".XyZ789");
    const fs::path other = base / (prefix + ".x12.AbC123");
    const fs::path file = base / (prefix + "." + std::to_string(gone_process()) + ".file");
    for (const fs::path& p : {stale, live, other}) fs::create_directories(p);
    std::ofstream(stale / "temp.tvx") << "left behind";
    std::ofstream(file) << "not a folder";

    std::string made;
    {
        const tavo::tools::ScratchFolder scratch(prefix);
        made = scratch.folder();
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::is_directory(live));
        EXPECT_TRUE(fs::is_directory(other));
        EXPECT_TRUE(fs::is_regular_file(file));
    }
    EXPECT_FALSE(fs::exists(made));
    for (const fs::path& p : {live, other, file}) fs::remove_all(p);
}

}  // namespace
