// Comparison of a written file with its reviewed copy in tests/fixtures. A mismatch leaves the
// new output beside the build as NAME.actual; running the test with TAVO_ACCEPT_GOLDEN=1
// replaces the reviewed copy with the new output (review the diff before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_files.h"

namespace tavo::testing {

inline void expect_golden(const std::string& actual, const std::string& fixture)
{
    const std::filesystem::path reviewed = std::filesystem::path(TAVO_FIXTURES_DIR) / fixture;
    const char* accept = std::getenv("TAVO_ACCEPT_GOLDEN");
    if (accept != nullptr && std::string(accept) == "1") {
        std::ofstream(reviewed, std::ios::binary | std::ios::trunc) << actual;
        return;
    }
    const std::string expected = file_text(reviewed);
    EXPECT_EQ(actual, expected) << fixture;
    if (actual != expected) {
        const std::filesystem::path out =
            std::filesystem::path(TAVO_BINARY_DIR) /
            (std::filesystem::path(fixture).filename().string() + ".actual");
        std::ofstream(out, std::ios::binary | std::ios::trunc) << actual;
        ADD_FAILURE() << "new output written to " << out.string();
    }
}

}  // namespace tavo::testing
