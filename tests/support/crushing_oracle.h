// The crushing model of a finite masonry strength solved outside the crushing passes, for
// tests: the project's first-pass (rigid) programme as the table road formulates it, and the
// bracket of solvers/crushing_bound.h on it (chords inside each joint's crushing bound below the
// model's optimum, tangents to it above). A road's factor above the outer optimum is one no
// bridge of that strength can carry. Header only; needs the analysis, formulation and solvers
// libraries.
#pragma once

#include <string>
#include <vector>

#include "analysis/size_linear_programme.h"
#include "formulation/formulate_lp.h"
#include "solvers/crushing_bound.h"
#include "support/built_project.h"
#include "support/fake_neighbours.h"

namespace tavo::testing {

using OracleAnswer = CrushingBound;
using OracleCase = CrushingBracket;

// The rigid programme of the project `folder``stem`.tvx, whose masonry strength is finite.
inline CrushingBoundProgramme crushing_oracle_programme(const std::string& folder,
                                                        const std::string& stem)
{
    AnalysisSession s;
    s.solver_code = 3;
    read_and_build_project(s, folder, stem);
    FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    formulate_lp(s, HostServices{});
    const LpDimensions& dims = s.lp_dimensions;
    const long cases = s.analysis_load_cases.load_case_count;
    const long m = dims.column_count;
    return crushing_bound_programme(
        s, keep_programme(s.lp_row_buffers.external_tableau, dims, cases,
                          to_int32(dims.row_count) + 1, m + 1, cases));
}

// The bracket of every load case (index case - 1) of the project `folder``stem`.tvx, whose
// masonry strength is finite.
inline std::vector<OracleCase> crushing_oracle(const std::string& folder, const std::string& stem)
{
    const CrushingBoundProgramme p = crushing_oracle_programme(folder, stem);
    const long cases = p.kept.case_count;
    std::vector<OracleCase> out;
    for (long c = 1; c <= cases; ++c) out.push_back(crushing_bracket(p, c, true, true, true));
    return out;
}

}  // namespace tavo::testing
