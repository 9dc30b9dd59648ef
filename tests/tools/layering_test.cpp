// The rooms below the window reach it only through the host interfaces: no source of theirs
// includes a header of app/ or editor/, and the headless runner builds from libraries alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(TAVO_FIXTURES_DIR) / ".." / "..";

std::string text_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The lines of `path` that include a header of one of `rooms`.
std::vector<std::string> includes_into(const fs::path& path, const std::vector<std::string>& rooms)
{
    std::vector<std::string> found;
    std::istringstream in(text_of(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#include \"", 0) != 0) continue;
        for (const std::string& room : rooms) {
            if (line.rfind("#include \"" + room + "/", 0) == 0) found.push_back(line);
        }
    }
    return found;
}

TEST(Layering, CoreRoomsIncludeNoHeaderOfTheWindowOrTheEditor)
{
    int files = 0;
    for (const char* room : {"platform", "project", "analysis", "formulation", "solvers", "output",
                             "picture", "engine", "external_solvers"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / room)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            ++files;
            for (const std::string& line : includes_into(entry.path(), {"app", "editor"})) {
                ADD_FAILURE() << entry.path().lexically_relative(kSource).string() << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 100);
}

TEST(Layering, HeadlessRunnerUsesNoSourceOfTheWindow)
{
    EXPECT_EQ(includes_into(kSource / "tools" / "analyse_project.cpp", {"app", "editor"}),
              std::vector<std::string>{});
    // window_picture links the window's library by name; no tool compiles a file of app/.
    EXPECT_EQ(text_of(kSource / "tools" / "CMakeLists.txt").find("/app/"), std::string::npos);
}

}  // namespace
