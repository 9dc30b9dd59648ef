// The MPS writer: the reviewed file of a hand-made programme (names, fixed positions, rows
// rescaled to 9 with their right-hand sides, other cases' load rows released, value texts,
// one "RHS" line), the value-text rules, the column step, and an abort that leaves no file
// and starts no solver.
#include "solvers/mps_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formulation/formulate_lp.h"
#include "solvers/row_store.h"
#include "support/fakes.h"
#include "support/golden.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

constexpr long kRows = 3;
constexpr long kColumns = 4;
constexpr long kCases = 2;

// Three rows (one <=, the two load-case rows), four columns, two load cases; column 3 is empty.
// Row 1's largest entry is 4.5, so the row doubles; the load-case rows carry 1000 for their
// own case and -100000 for the other, which the file releases (-1E+30, no bound) and leaves
// out of the row's scale, so the own right-hand side becomes 9.
std::unique_ptr<AnalysisSession> hand_made_programme(const ScratchFolder& scratch,
                                                     std::int16_t solver_code)
{
    auto s = std::make_unique<AnalysisSession>();
    s->solver_code = solver_code;
    s->model_file_location.model_file_folder = scratch.folder("model");
    s->model_file_location.scratch_folder = scratch.folder("scratch");
    s->model_file_location.model_file_stem = "temp";
    s->analysis_load_cases.load_case_count = kCases;
    s->lp_dimensions.total_rings = 0.0;
    Table2<double>& t = s->lp_row_buffers.external_tableau;
    t.redim({{0, kRows + 1}, {0, kColumns + kCases}});
    const double rows[kRows + 1][kColumns + kCases] = {
        {4.5, 0.25, 0.0, -1.23456789012E-7, 1.5, 0.0},
        {0.0, 2.0, 0.0, 1.0, 1000.0, -100000.0},
        {0.3, 0.0, 0.0, 3.0, -100000.0, 1000.0},
        {0.5, 12345678901.5, 0.0, 8.99999999996, 0.0, 0.0},  // the objective, never rescaled
    };
    for (long r = 1; r <= kRows + 1; ++r) {
        for (long c = 1; c <= kColumns + kCases; ++c) t(r, c) = rows[r - 1][c - 1];
    }
    write_programme_size_header(
        s->model_file_location.scratch_folder + "temp" + kSizeHeaderExtension,
        {static_cast<double>(kRows), static_cast<std::int16_t>(kColumns), 1.0});
    return s;
}

TEST(MpsWriter, HandMadeProgrammeMatchesItsReviewedFile)
{
    ScratchFolder scratch;
    auto s = hand_made_programme(scratch, kSolverPcx);
    testing::FakeStatusHost status;
    HostServices hosts;
    hosts.status = &status;
    write_mps_file(*s, hosts);

    const std::string mps = s->model_file_location.model_file_folder + "temp.MPS";
    testing::expect_golden(testing::file_text(mps), "solvers/hand_made.MPS");
    EXPECT_FALSE(fs::exists(s->model_file_location.scratch_folder + "temp.TAB"));
    EXPECT_FALSE(fs::exists(mps + ".new"));
    EXPECT_EQ(s->lp_row_buffers.external_tableau.ubound(0), 1) << "the programme is released";
    EXPECT_EQ(status.texts.front(), kRescalingStatus);
    EXPECT_EQ(status.last(), mps_progress_status(100));

    // XPRESS (codes 1 and 2) gets the same programme as ".MAT".
    auto x = hand_made_programme(scratch, kSolverXpressBatch);
    write_mps_file(*x, hosts);
    EXPECT_EQ(testing::file_text(x->model_file_location.model_file_folder + "temp.MAT"),
              testing::file_text(mps));
}

TEST(MpsWriter, ValueTextsRhsNamesAndProgress)
{
    struct Row {
        double value;
        const char* text;
    };
    const Row rows[] = {
        {0.5, " .5"},
        {9.0, " 9"},
        {8.99999999996, " 9"},                // rounds up at the tenth decimal
        {-0.123456789012, "-.123456789"},     // nine decimals for a negative value
        {0.123456789012345, " .123456789"},   // ten decimals, the trailing zero dropped
        {3.14159265358979, " 3.1415926536"},  // cut to 13 characters
        {-2.5E-7, "-2.5E-07"},
        {12345678901.5, " 1.234568E+10"},  // single precision from 1E+10 on, not cut
    };
    for (const Row& row : rows) EXPECT_EQ(mps_value_text(row.value), row.text) << row.value;
    EXPECT_EQ(rhs_set_name(1), "RHS00001");
    EXPECT_EQ(rhs_set_name(9), "RHS00009");
    EXPECT_EQ(rhs_set_name(12), "RHS00012");
    EXPECT_EQ(mps_progress_status(5), "Building MPS file:  5 percent complete");
}

TEST(MpsWriter, ColumnStepSkipsStructuralColumnsOnlyAndKeepsEveryRhsSet)
{
    ScratchFolder scratch;
    auto s = hand_made_programme(scratch, kSolverPcx);
    s->bridge_data.systemdata_option = 1.0;
    HostServices hosts;
    write_mps_file(*s, hosts);
    const std::string text =
        testing::file_text(s->model_file_location.model_file_folder + "temp.MPS");
    EXPECT_NE(text.find("    COL1      "), std::string::npos);
    EXPECT_EQ(text.find("    COL2      "), std::string::npos);
    EXPECT_EQ(text.find("    COL4      "), std::string::npos);
    EXPECT_NE(text.find("\r\nRHS\r\n    RHS00001  "), std::string::npos);
    EXPECT_NE(text.find("    RHS00002  "), std::string::npos);
}

// Sets abort_requested when the progress reaches 50 percent, as Esc in the window would.
class AbortAtHalfWay final : public StatusHost, public EventPump {
public:
    explicit AbortAtHalfWay(AnalysisSession& s) : s_(s) {}
    void set_status_text(const std::string& text) override { last = text; }
    void do_events() override
    {
        if (last == mps_progress_status(50)) s_.abort_requested = 1;
    }
    std::string last;

private:
    AnalysisSession& s_;
};

TEST(MpsWriter, AbortHalfWayLeavesNoFileAndTheProgrammeInPlace)
{
    ScratchFolder scratch;
    auto s = hand_made_programme(scratch, kSolverPcx);
    AbortAtHalfWay abort(*s);
    HostServices hosts;
    hosts.status = &abort;
    hosts.events = &abort;
    write_mps_file(*s, hosts);
    EXPECT_EQ(abort.last, "Analysis aborted");
    EXPECT_FALSE(fs::exists(s->model_file_location.model_file_folder + "temp.MPS"));
    EXPECT_FALSE(fs::exists(s->model_file_location.model_file_folder + "temp.MPS.new"));
    EXPECT_TRUE(fs::exists(s->model_file_location.scratch_folder + "temp.TAB"));
    EXPECT_EQ(s->lp_row_buffers.external_tableau.ubound(1), kColumns + kCases);
}

}  // namespace
}  // namespace tavo
