// Comparison of a written file with its reviewed copy in tests/fixtures. A mismatch leaves the
// new output beside the reviewed copy as NAME.actual (a match removes a stale one); after
// reviewing the difference, sh scripts/accept_outputs.sh makes it the reviewed copy.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/test_files.h"

namespace tavo::testing {

inline void expect_golden(const std::string& actual, const std::string& fixture)
{
    const std::filesystem::path reviewed = std::filesystem::path(TAVO_FIXTURES_DIR) / fixture;
    const std::filesystem::path pending = reviewed.string() + ".actual";
    const std::string expected = file_text(reviewed);
    if (actual == expected) {
        std::error_code ec;
        std::filesystem::remove(pending, ec);
        return;
    }
    std::ofstream(pending, std::ios::binary | std::ios::trunc) << actual;
    ADD_FAILURE() << fixture << " differs from its reviewed copy; the new output is in "
                  << pending.string() << " (review it, then sh scripts/accept_outputs.sh)";
}

}  // namespace tavo::testing
