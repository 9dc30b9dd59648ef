// The fixture of a test of the built headless runner: the runner is there, and each test has a
// scratch folder of its own (`dir_`), removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace tavo::testing {

inline const std::string kRunner = std::string(TAVO_BINARY_DIR) + "/bin/analyse_project";

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kRunner)) << kRunner; }

    ScratchFolder scratch_;
    const std::filesystem::path dir_ = scratch_.path();
};

}  // namespace tavo::testing
