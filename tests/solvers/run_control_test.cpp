// The run control on the internal simplex road: every load case of built fixtures solved in
// turn and checked case by case against CLP's optimum of the same assembled programme, the
// mechanism of a one-span arch, the runner's --solver 0 road, and the window-side paths.
#include "solvers/run_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ClpSimplex.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/run_analysis_step.h"
#include "formulation/formulate_lp.h"
#include "output/plot_ring_steps.h"
#include "platform/vb_math.h"
#include "solvers/undecided_case.h"
#include "support/fakes.h"
#include "support/recording_surface.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using Scratch = tavo::testing::ScratchFolder;

class FakeRunWindow final : public RunControlWindow {
public:
    bool hourglass = false;
    bool dos = false, windows = false, pcx = false;
    int initialised = 0;
    bool summary_enabled = true, analyse_enabled = false, solver_menu_enabled = false;

    bool hourglass_shown() const override { return hourglass; }
    void show_hourglass() override { hourglass = true; }
    void show_idle_pointers() override { hourglass = false; }
    bool xpress_dos_checked() const override { return dos; }
    bool xpress_windows_checked() const override { return windows; }
    bool pcx_checked() const override { return pcx; }
    void initialise_parameters() override { ++initialised; }
    void set_summary_enabled(bool enabled) override { summary_enabled = enabled; }
    void set_analyse_enabled(bool enabled) override { analyse_enabled = enabled; }
    void set_solver_menu_enabled(bool enabled) override { solver_menu_enabled = enabled; }
};

class SilentWindow final : public MainWindowServices {
public:
    void VisProps2() override {}
    void set_status_text(const std::string&) override {}
    void clear_picture() override {}
    bool save_picture(const std::string&) override { return false; }
    void beep() override {}
    void end_program() override {}
};

class NoPlotter final : public PlotterServices {
public:
    void plot_bridge(AnalysisSession&, const HostServices&, std::int16_t&, double&) override {}
};

// The external road's services, doing nothing: the CLP side only needs the assembled matrix.
class NoExternalFiles final : public SolverServices {
public:
    void send_model_to_engine(AnalysisSession&, const HostServices&) override {}
    void start_engine_solve(AnalysisSession&, const HostServices&) override {}
    void show_engine_load_factor(AnalysisSession&, const HostServices&, double&) override {}
    void read_simplex_solution(AnalysisSession&, const HostServices&, double&,
                               SolutionRead) override
    {
    }
    void write_mps_file(AnalysisSession&, const HostServices&) override {}
    void read_external_solution_xpress(AnalysisSession&, const HostServices&, SolutionRead) override
    {
    }
    void read_external_solution_pcx(AnalysisSession&, const HostServices&, SolutionRead) override {}
};

// A fixture copied into a scratch folder and its model loaded (mode -1) for `solver_code`.
struct Project {
    // `draw`: the table road's drawing on a recording surface in place of no drawing.
    Project(const std::string& fixture, std::int16_t solver_code,
            SolverServices* external = nullptr, bool draw = false)
        : solvers(nullptr)
    {
        fs::copy_file(fs::path(TAVO_FIXTURES_DIR) / fixture, scratch.folder() + "project.tvx");
        s = std::make_unique<AnalysisSession>();
        s->solver_code = solver_code;
        s->run_folders.working_folder = scratch.folder();
        s->run_folders.working_stem = "project";
        s->model_file_location.model_file_folder = scratch.folder();
        s->model_file_location.model_file_stem = "project";
        hosts.messages = &messages;
        hosts.status = &status;
        PlotterServices* drawing = draw ? static_cast<PlotterServices*>(&table_plotter) : &plotter;
        neighbours = AnalysisNeighbours{
            &model, &formulation, external != nullptr ? external : &solvers, drawing, &main_window};
        std::int16_t mode = kModeLoadModel;
        run_analysis_step(*s, hosts, neighbours, mode);
        EXPECT_FALSE(s->model_invalid) << fixture;
    }

    // start_analysis, run_lp_solver, post_process_solution; each phase's iteration limit is
    // the default one divided by `limit_divisor`.
    void analyse(long limit_divisor = 1)
    {
        RunControl control(*s, hosts, neighbours, window, solvers.case_store());
        control.start_analysis();
        const LpDimensions& d = s->lp_dimensions;
        const long dimension = 2L * to_int32(d.row_count) + d.column_count;
        control.limits.iteration_limit = kSimplexIterationsPerDimension * dimension / limit_divisor;
        control.run_lp_solver();
        control.post_process_solution();
    }

    Scratch scratch;
    std::unique_ptr<AnalysisSession> s;
    testing::FakeMessageHost messages;
    testing::FakeStatusHost status;
    HostServices hosts;
    DefaultModelSteps model;
    LpFormulation formulation;
    TableRoadSolvers solvers;
    NoPlotter plotter;
    testing::RecordingSurface surface;
    std::ostringstream script;
    TableRoadRingSteps ring_steps;
    Plotter table_plotter{PlotTargets{&surface, nullptr, nullptr, &script, &ring_steps}};
    SilentWindow main_window;
    FakeRunWindow window;
    AnalysisNeighbours neighbours;
};

long first_load_case_row(const AnalysisSession& s)
{
    const LpDimensions& d = s.lp_dimensions;
    return d.le_row_count + to_int32(d.boundary_row_count) + 3L * to_int32(d.total_rings) + 1;
}

// CLP's optimum of the external matrix for load case `c` as the internal road solves it: rows
// 1..L + Bd <=, case c's row >= its right-hand side in column m + c, the other cases' rows
// free, every other row =; x >= 0. NaN without an optimum.
double clp_factor(const AnalysisSession& s, long c)
{
    const Table2<double>& t = s.lp_row_buffers.external_tableau;
    const long m = s.lp_dimensions.column_count;
    const long n = to_int32(s.lp_dimensions.row_count);
    const long le = s.lp_dimensions.le_row_count + to_int32(s.lp_dimensions.boundary_row_count);
    const long cases_first = first_load_case_row(s);
    const long cases_last = cases_first + s.analysis_load_cases.load_case_count - 1;
    std::vector<CoinBigIndex> starts{0};
    std::vector<int> index;
    std::vector<double> value, cost;
    for (long j = 1; j <= m; ++j) {
        for (long i = 1; i <= n; ++i) {
            if (t(i, j) == 0.0) continue;
            index.push_back(static_cast<int>(i - 1));
            value.push_back(t(i, j));
        }
        starts.push_back(static_cast<CoinBigIndex>(index.size()));
        cost.push_back(t(n + 1, j));
    }
    std::vector<double> lower, upper;
    for (long i = 1; i <= n; ++i) {
        const double rhs = t(i, m + c);
        const bool le_row = i <= le;
        const bool case_row = i >= cases_first && i <= cases_last;
        const bool other_case = case_row && i != cases_first + c - 1;
        lower.push_back(le_row || other_case ? -COIN_DBL_MAX : rhs);
        upper.push_back(case_row ? COIN_DBL_MAX : rhs);
    }
    // Unscaled dual from the slack basis with tight tolerances: with its default scaling CLP
    // stops early on the two-span programme (rows at 1000 beside unit work terms).
    ClpSimplex clp;
    clp.setLogLevel(0);
    clp.loadProblem(static_cast<int>(m), static_cast<int>(n), starts.data(), index.data(),
                    value.data(), nullptr, nullptr, cost.data(), lower.data(), upper.data());
    clp.scaling(0);
    clp.setPrimalTolerance(1e-10);
    clp.setDualTolerance(1e-10);
    clp.dual();
    return clp.isProvenOptimal() ? clp.objectiveValue() : std::numeric_limits<double>::quiet_NaN();
}

TEST(RunControlSimplex, EveryLoadCaseMatchesClpOnTheSameProgramme)
{
    // The examples as users open them, besides the template with a 100 kN axle.
    for (const char* fixture : {"formulation/template_axle_100.tvx",
                                "../../examples/single_span.tvx", "../../examples/two_span.tvx"}) {
        SCOPED_TRACE(fixture);
        NoExternalFiles external;
        Project clp_side(fixture, kSolverXpressBatch, &external);
        std::int16_t mode = kModeAssemble;
        run_analysis_step(*clp_side.s, clp_side.hosts, clp_side.neighbours, mode);
        ASSERT_FALSE(clp_side.s->model_invalid);

        Project simplex(fixture, kSolverInternalSimplex);
        // Every phase ends well inside the iteration limit: a tenth of it is enough.
        simplex.analyse(10);
        const AnalysisSession& s = *simplex.s;
        const long cases = s.analysis_load_cases.load_case_count;
        ASSERT_EQ(static_cast<long>(simplex.solvers.case_store().cases.size()), cases);
        double lowest = 0.0;
        long critical = 0;
        for (long c = 1; c <= cases; ++c) {
            SCOPED_TRACE(c);
            const double expected = clp_factor(*clp_side.s, c);
            const double factor = s.load_case_results.load_factors_by_case(c);
            ASSERT_TRUE(std::isfinite(expected));
            EXPECT_NEAR(factor, expected, 1e-6 * std::fabs(expected));
            EXPECT_EQ(simplex.solvers.case_store().cases[static_cast<size_t>(c - 1)].status,
                      SimplexTableau::kSimplexSolved);
            if (critical == 0 || factor < lowest) {
                lowest = factor;
                critical = c;
            }
        }
        EXPECT_EQ(s.current_load_case, static_cast<double>(critical));
        EXPECT_DOUBLE_EQ(s.analysis_result.load_factor, lowest);
        EXPECT_EQ(simplex.status.texts.back(), capacity_status_text(lowest));
    }
}

// Joints (first columns 1, 5, 9, ...) of the joint columns whose rotation column (c or c + 2)
// is active.
long hinge_count(const AnalysisSession& s, long joint_columns)
{
    long hinges = 0;
    for (long c = 1; c + 3 <= joint_columns; c += 4) {
        if (s.lp_solution.active_columns(c) == 1 || s.lp_solution.active_columns(c + 2) == 1) {
            ++hinges;
        }
    }
    return hinges;
}

TEST(RunControlSimplex, OneSpanMechanismHasFourHinges)
{
    Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex);
    p.analyse();
    const AnalysisSession& s = *p.s;
    ASSERT_EQ(s.simplex_tableau.simplex_status, SimplexTableau::kSimplexSolved);
    const long joint_columns = s.lp_dimensions.column_count - s.lp_dimensions.fill_element_count;
    EXPECT_EQ(hinge_count(s, joint_columns), 4);
    EXPECT_GT(s.lp_solution.largest_solution_value, 0.0);
    EXPECT_TRUE(p.window.solver_menu_enabled);
    EXPECT_FALSE(p.window.hourglass);
}

TEST(RunControlWindowPaths, BusyGuardMenuChoiceAndAbort)
{
    NoExternalFiles external;
    Project menu("formulation/template_axle_100.tvx", kSolverInternalSimplex, &external);
    RunControl menu_control(*menu.s, menu.hosts, menu.neighbours, menu.window,
                            menu.solvers.case_store());
    menu.window.dos = menu.window.windows = menu.window.pcx = true;
    menu_control.start_analysis();
    EXPECT_EQ(menu.s->solver_code, kSolverPcx);
    menu.window.pcx = false;
    menu_control.start_analysis();
    EXPECT_EQ(menu.s->solver_code, kSolverXpressWindows);

    Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex);
    RunControl control(*p.s, p.hosts, p.neighbours, p.window, p.solvers.case_store());
    control.start_analysis();
    EXPECT_EQ(p.status.last(), "");
    p.window.hourglass = true;  // another step is under way
    control.run_lp_solver();
    control.post_process_solution();
    EXPECT_TRUE(p.solvers.case_store().cases.empty());
    EXPECT_EQ(p.s->analysis_result.load_factor, 0.0);

    p.window.hourglass = false;
    control.run_lp_solver();
    ASSERT_EQ(p.solvers.case_store().cases.size(), 1U);
    p.s->abort_requested = 1;
    control.post_process_solution();
    EXPECT_EQ(p.window.initialised, 1);
    EXPECT_FALSE(p.window.summary_enabled);
    EXPECT_TRUE(p.window.analyse_enabled);
    EXPECT_FALSE(p.window.solver_menu_enabled);
    EXPECT_EQ(p.status.last(), "Analysis aborted");
}

TEST(RunControlWindowPaths, FailedSolveIsNoSolutionNeverAFactor)
{
    Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex);
    p.s->analysis_result.load_factor = 5.0;  // an earlier analysis' factor
    RunControl control(*p.s, p.hosts, p.neighbours, p.window, p.solvers.case_store());
    control.limits.iteration_limit = 1;
    control.start_analysis();
    control.run_lp_solver();
    EXPECT_EQ(p.s->simplex_tableau.simplex_status, SimplexTableau::kSimplexIterationLimit);
    EXPECT_EQ(p.s->load_case_results.load_factors_by_case(1), kNoSolutionLoadFactor);
    EXPECT_EQ(p.s->load_case_results.solver_messages_by_case(1).rfind("NO SOLUTION", 0), 0U);
    control.post_process_solution();
    EXPECT_EQ(p.s->analysis_result.load_factor, kNoSolutionLoadFactor);
}

// A case whose solve ends without an answer (here at the iteration limit) may lie below every
// factor found, so it is critical before any of them; a case after it that solved was once
// taken for the critical one.
TEST(RunControlWindowPaths, ACaseWithoutAnAnswerIsCriticalBeforeAnyFactor)
{
    int mixed = 0;
    for (const long limit : {40L, 60L, 80L, 100L, 130L, 160L, 200L, 250L, 300L}) {
        SCOPED_TRACE(limit);
        Project p("loads/single_span_uniform.tvx", kSolverInternalSimplex);
        RunControl control(*p.s, p.hosts, p.neighbours, p.window, p.solvers.case_store());
        control.limits.iteration_limit = limit;
        control.start_analysis();
        control.run_lp_solver();
        const std::vector<SimplexCaseSolution>& cases = p.solvers.case_store().cases;
        long unanswered = 0;
        bool solved = false;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            if (cases[c].status == SimplexTableau::kSimplexIterationLimit && unanswered == 0)
                unanswered = static_cast<long>(c) + 1;
            solved = solved || cases[c].status == SimplexTableau::kSimplexSolved;
        }
        if (unanswered == 0) continue;
        mixed += solved;
        EXPECT_EQ(p.s->current_load_case, static_cast<double>(unanswered));
        EXPECT_TRUE(factor_undecided(p.s->load_case_results.solver_messages_by_case(unanswered)));
        control.post_process_solution();
        EXPECT_EQ(p.s->analysis_result.load_factor, kNoSolutionLoadFactor);
        EXPECT_TRUE(factor_undecided(p.status.last())) << p.status.last();
    }
    EXPECT_GE(mixed, 1) << "no limit left one case unanswered and another solved";
}

TEST(RunControlWindowPaths, NegativeMinimumIsNoSolutionNeverAFactor)
{
    // The work row less c times the load-case row (live-load work fixed at 1): every
    // mechanism's work drops by exactly c. Beyond the factor the minimum is negative: the
    // structure would stand only with its live load pulling upwards.
    double factor = 0.0;
    // The plain programme first (its factor), then minima of half the factor and of -5.
    for (const int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex);
        RunControl control(*p.s, p.hosts, p.neighbours, p.window, p.solvers.case_store());
        control.start_analysis();
        const LpDimensions& d = p.s->lp_dimensions;
        const long n = to_int32(d.row_count);
        const long case_row =
            d.le_row_count + to_int32(d.boundary_row_count) + 3L * to_int32(d.total_rings) + 1;
        Table2<double>& t = p.s->simplex_tableau.simplex_tableau;
        const double target = step == 1 ? 0.5 * factor : -5.0;
        const double c = step == 0 ? 0.0 : factor - target;
        for (long j = 1; j <= d.column_count; ++j) t(n + 2, j) -= c * t(case_row, j) / 1000.0;
        control.run_lp_solver();
        const double shown = p.s->load_case_results.load_factors_by_case(1);
        if (step == 0) {
            factor = shown;
            ASSERT_GT(factor, 0.0);
        } else if (step == 1) {
            EXPECT_NEAR(shown, target, 1e-6 * factor);
        } else {
            EXPECT_EQ(shown, kNoSolutionLoadFactor);
            EXPECT_EQ(p.s->load_case_results.solver_messages_by_case(1), kSimplexUnboundedText);
            control.post_process_solution();
            EXPECT_EQ(p.s->analysis_result.load_factor, kNoSolutionLoadFactor);
        }
    }
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RunControlWindowPaths, GrossDisplacementRunsKeepTheirRecord)
{
    Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex, nullptr, true);
    p.s->gross_displacement_state.gross_displacement_option = 1.0;
    p.analyse();
    const GrossDisplacementState& gross = p.s->gross_displacement_state;
    EXPECT_EQ(gross.gross_displacement_run, 2.0);
    EXPECT_EQ(gross.displaced_geometry_written, 1.0);
    ASSERT_EQ(p.messages.shown.size(), 1U);
    EXPECT_EQ(p.messages.shown[0].title, "Gross displacement analysis");
    EXPECT_EQ(
        p.messages.shown[0].text,
        gross_displacement_message(gross.gross_vertical_displacement,
                                   gross.gross_radial_displacement, gross.gross_closure_error));
    EXPECT_NE(gross.gross_vertical_displacement, 0.0);
    const std::string history = p.scratch.folder() + "project.grd";
    const std::vector<std::string> first = lines_of(history);
    ASSERT_EQ(first.size(), 1U);
    std::istringstream fields(first[0]);
    double factor = 0.0, vertical = 0.0, radial = 0.0;
    fields >> factor >> vertical >> radial;
    EXPECT_NEAR(factor, p.s->analysis_result.load_factor, 1e-12);
    EXPECT_NEAR(vertical, gross.gross_vertical_displacement, 1e-9 * (1 + std::fabs(vertical)));
    EXPECT_NEAR(radial, gross.gross_radial_displacement, 1e-9 * (1 + std::fabs(radial)));
    // The totals of the first run, one line per column: the flag, then the total.
    std::vector<double> first_totals;
    for (const std::string& line : lines_of(p.scratch.folder() + "project.grr")) {
        std::istringstream totals(line);
        double flag = 0.0, total = 0.0;
        totals >> flag >> total;
        first_totals.push_back(total);
    }
    ASSERT_GE(first_totals.size(), static_cast<size_t>(p.s->lp_dimensions.column_count));
    EXPECT_DOUBLE_EQ(first_totals[0], p.s->lp_solution.solution_values(1));

    // The repeat run builds on the displaced geometry and starts from the first run's totals,
    // read back once.
    p.analyse();
    EXPECT_FALSE(p.s->model_invalid);
    EXPECT_EQ(lines_of(history).size(), 2U);
    const long count = p.s->lp_dimensions.column_count;
    ASSERT_LE(static_cast<size_t>(count), first_totals.size());
    for (long j = 1; j <= count; ++j) {
        EXPECT_NEAR(p.s->lp_solution.previous_solution_values(j),
                    first_totals[static_cast<size_t>(j - 1)], 1e-12)
            << j;
    }
    EXPECT_EQ(gross.displaced_geometry_written, 1.0);
}

// The second pass of a finite-strength analysis is formulated with the crushing depths the
// drawing of the first found; every case solves to CLP's optimum of that same programme (its
// rows have large coefficients on small values, which once failed the optimum's check).
TEST(RunControlSimplex, FiniteStrengthSecondPassMatchesClp)
{
    Project simplex("two_span.tvx", kSolverInternalSimplex, nullptr, true);
    simplex.analyse();
    ASSERT_EQ(simplex.s->crushing_iteration_settings.finite_strength_on, 1.0);

    NoExternalFiles external;
    Project clp_side("two_span.tvx", kSolverXpressBatch, &external);
    clp_side.s->crushing_depths = simplex.s->crushing_depths;
    clp_side.s->crushing_iteration_settings = simplex.s->crushing_iteration_settings;
    std::int16_t mode = kModeAssemble;
    run_analysis_step(*clp_side.s, clp_side.hosts, clp_side.neighbours, mode);

    simplex.analyse();
    for (long c = 1; c <= simplex.s->analysis_load_cases.load_case_count; ++c) {
        SCOPED_TRACE(c);
        const SimplexCaseSolution* kept = simplex.solvers.case_store().find(c);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->status, SimplexTableau::kSimplexSolved) << kept->message;
        const double expected = clp_factor(*clp_side.s, c);
        EXPECT_NEAR(kept->load_factor, expected, 1e-6 * expected);
    }
}

// Without a drawing that writes the joint records the next pass has no displaced geometry to
// build on: the pass says so, keeps the history untouched and leaves the file unmarked.
TEST(RunControlWindowPaths, GrossPassWithoutDisplacedGeometrySaysSo)
{
    Project p("formulation/template_axle_100.tvx", kSolverInternalSimplex);
    p.s->gross_displacement_state.gross_displacement_option = 1.0;
    p.analyse();
    const GrossDisplacementState& gross = p.s->gross_displacement_state;
    EXPECT_EQ(gross.displaced_geometry_written, 0.0);
    ASSERT_EQ(p.messages.shown.size(), 1U);
    EXPECT_EQ(p.messages.shown[0].text, kGrossNoDisplacedGeometryText);
    EXPECT_FALSE(fs::exists(p.scratch.folder() + "project.grd"));
}

}  // namespace
}  // namespace tavo
