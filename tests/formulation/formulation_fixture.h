// Shared set-up of the formulation tests: a hand-made one-span arch of four blocks, projects
// read and built from fixtures in a scratch folder, and an independent solve of the external
// matrix with CLP.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/session.h"
#include "support/fakes.h"

namespace tavo::testing {

// A folder of its own for the files one test writes (project copy, ".TAB", ".out"), removed
// afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string folder() const { return path_.string() + "/"; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Geometry of the hand-made arch, joints 1..5 (mm, rad), and its loads.
inline constexpr double kArchFriction = 0.6;
inline constexpr long kArchBlocks = 4;

// One span, one ring of four blocks, no support blocks, no right abutment, one load case with a
// 10 kN load on block 2 (offset 30 mm at pi/3), dead loads W = 10 + j, V = 5, H = 2 - j / 2 kN on
// block j, one boundary flag on joint 4. Sized by size_linear_programme for `solver_code`;
// external codes write their files into `folder`. Tests change the model before calling
// size_and_formulate.
std::unique_ptr<AnalysisSession> four_block_arch(std::int16_t solver_code,
                                                 const std::string& folder);

// Sizes the session's programme and formulates it; statuses go to `status` when given.
void size_and_formulate(AnalysisSession& s, FakeStatusHost* status = nullptr);

// Copies tests/fixtures/<fixture> into `scratch` as project.tvx (with `replace` applied to its
// text, each pair once), reads it, builds and completes the model as the central procedure does
// (block model, ring interfaces, spandrel geometry), then sizes and formulates its programme.
std::unique_ptr<AnalysisSession> formulate_fixture(
    const ScratchFolder& scratch, const std::string& fixture, std::int16_t solver_code,
    const std::vector<std::pair<std::string, std::string>>& replace = {});

// Row `row`, columns first..last of a table.
std::vector<double> table_row(const Table2<double>& t, long row, long first, long last);

// Each entry of `actual` within 1e-6 relative of `expected`: the expected rows are worked out
// to ten significant digits.
void expect_row_near(const std::vector<double>& actual, const std::vector<double>& expected);

struct ClpOutcome {
    int status = -1;  // ClpSimplex::status(): 0 optimal
    double objective = 0.0;
};

// Minimises the objective row n + 1 of external_tableau over x >= 0 subject to rows 1..n with
// load case `load_case`'s right-hand sides: rows 1..inequality_row_total <=, the closure rows
// =, the load-case rows >=, the rest =.
ClpOutcome solve_external_with_clp(const AnalysisSession& s, long load_case);

}  // namespace tavo::testing
