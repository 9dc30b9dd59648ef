#include "analysis/size_linear_programme.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "analysis/block_model_builder.h"
#include "analysis/match_ring_interfaces.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "support/fake_neighbours.h"

namespace tavo {
namespace {

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

struct Bounds2 {
    long rows;
    long columns;
};

void expect_bounds(const Table2<double>& t, Bounds2 b, const char* what)
{
    EXPECT_EQ(t.lbound(0), 0) << what;
    EXPECT_EQ(t.ubound(0), b.rows) << what;
    EXPECT_EQ(t.lbound(1), 0) << what;
    EXPECT_EQ(t.ubound(1), b.columns) << what;
}

// The row buffers for m columns, n rows and `cases` load cases.
void expect_row_buffers(const LpRowBuffers& buffers, long m, long n, long cases)
{
    for (const Table1<double>* t :
         {&buffers.lp_row_x, &buffers.lp_row_y, &buffers.lp_row_moment, &buffers.lp_boundary_row}) {
        EXPECT_EQ(t->lbound(), 0);
        EXPECT_EQ(t->ubound(), m + 1);
    }
    expect_bounds(buffers.lp_load_rows, {cases, m + cases}, "lp_load_rows");
    EXPECT_EQ(buffers.lp_row_stored.ubound(), n + 1);
}

// A session read from a fixture by the real reader and built by the real block builder,
// including its fill elements (both fixtures ask for them; neither has spandrel walls).
AnalysisSession read_fixture(const std::string& stem, std::int16_t solver_code)
{
    AnalysisSession s;
    s.solver_code = solver_code;
    s.model_file_location.model_file_folder = kFixtures;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    build_block_model(s, HostServices{});
    match_ring_interfaces(s);
    return s;
}

TEST(SizeLinearProgramme, SizesTheTemplateAsCountedByHand)
{
    // One span, one ring of 40 blocks, no supports: total_blocks 40, total_rings 1.
    // m = (40 + 1 + 1 - 1) x 4 = 164. One ring: no inter-ring rows, le = 0.
    // Equality rows 3 x 1 + 1 = 4. Classical pressure (Kp 1) with fill elements on: every one
    // of the 40 ring blocks carries a horizontal force, so 40 fill elements add a column and an
    // inequality row each: m = 204, le = 40, n = 40 + 4 + 0 boundary + 0 extra + 1 case - 1 = 44.
    AnalysisSession s = read_fixture("template", kSolverInternalSimplex);
    testing::FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);

    const LpDimensions& d = s.lp_dimensions;
    EXPECT_EQ(d.fill_element_count, 40);
    EXPECT_EQ(d.column_count, 204);
    EXPECT_EQ(d.le_row_count, 40);
    EXPECT_EQ(d.equality_row_count, 4);
    EXPECT_EQ(d.row_count, 44.0);
    EXPECT_EQ(s.working_context.extra_equality_row_count, 0.0);
    expect_row_buffers(s.lp_row_buffers, 204, 44, 1);
    // Tableau rows 0..n + 2, columns 0..n + m + 1.
    expect_bounds(s.simplex_tableau.simplex_tableau, {46, 249}, "simplex_tableau");
    EXPECT_TRUE(fakes.log.calls.empty());
}

TEST(SizeLinearProgramme, SizesTheTwoSpanFixtureAsCountedByHand)
{
    // Left abutment 10 blocks; span 1 one ring of 40; pier 12 blocks (+1 as a pier between
    // spans); span 2 rings of 40 and 36; right abutment 8 blocks (its own count):
    // total_blocks = 10 + 13 + 40 + 8 + 76 = 147, total_rings 3, spans 2.
    // m = (147 + 3 + 1 - 2) x 4 = 596.
    // Inter-ring contacts of span 2 (option 0): 2 x (40 + 36) = 152; friction between rings
    // (0.5) doubles them. The 2 bonded blocks (3 and 4 of the 36) each rest on two of the 40
    // (3 and 4, 4 and 5): 4 pairs, whose 8 contact points take no inequality rows:
    // 304 - 16 = 288. The five blocks move as one: one pair's three rows and one row for each
    // joint between them (two in the lower ring, one in the upper) hold them.
    // Equality rows 3 x 3 + 1 + 3 + 3 = 16; glued joints add one extra row.
    // Without fill elements n = 288 + 16 + 0 + 1 + 2 cases - 1 = 306. The top rings (40 and
    // 36 blocks) all carry horizontal fill forces: 76 fill elements add a column and an
    // inequality row each: m = 672, le = 364, n = 382.
    AnalysisSession s = read_fixture("two_span", kSolverInternalSimplex);
    testing::FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);

    const LpDimensions& d = s.lp_dimensions;
    EXPECT_EQ(d.fill_element_count, 76);
    EXPECT_EQ(d.column_count, 672);
    EXPECT_EQ(d.le_row_count, 364);
    EXPECT_EQ(d.equality_row_count, 16);
    EXPECT_EQ(d.row_count, 382.0);
    EXPECT_EQ(s.block_model.ring_bond_count, 2);
    EXPECT_EQ(s.working_context.extra_equality_row_count, 1.0);
    expect_row_buffers(s.lp_row_buffers, 672, 382, 2);
    expect_bounds(s.simplex_tableau.simplex_tableau, {384, 1055}, "simplex_tableau");
}

// Repeated analyses of one read (the engine road sizes the model in every mode 0 call) must
// size the same programme each time: the counts start from the reader's, never from the last
// sizing's.
TEST(SizeLinearProgramme, SizingTheSameModelAgainGivesTheSameProgramme)
{
    for (const char* stem : {"rings/three_rings", "two_span", "template"}) {
        SCOPED_TRACE(stem);
        AnalysisSession s = read_fixture(stem, kSolverEngine);
        s.model_file_location.model_file_stem = "MODEL5";  // the extra bond must not compound
        testing::FakeNeighbours fakes;
        size_linear_programme(s, fakes.main_window);
        const LpDimensions first = s.lp_dimensions;
        const std::int16_t bonds = s.block_model.ring_bond_count;
        for (int call = 2; call <= 9; ++call) {
            size_linear_programme(s, fakes.main_window);
            EXPECT_EQ(s.lp_dimensions.column_count, first.column_count) << call;
            EXPECT_EQ(s.lp_dimensions.le_row_count, first.le_row_count) << call;
            EXPECT_EQ(s.lp_dimensions.equality_row_count, first.equality_row_count) << call;
            EXPECT_EQ(s.lp_dimensions.row_count, first.row_count) << call;
            EXPECT_EQ(s.block_model.ring_bond_count, bonds) << call;
        }
    }
}

// A session holding only the counts the sizing reads.
struct Counts {
    double total_blocks = 40;
    double total_rings = 1;
    std::int16_t span_count = 1;
    std::int16_t load_cases = 1;
    std::int16_t le_row_count = 0;
    std::int16_t sliding = 0;  // ring_interface_sliding_rows
    std::int16_t bonds = 0;    // bonded blocks, each resting on one block of the ring below
    double glued = 0.0;
    double extra_flag = 0.0;
    double spandrel_on = 0.0;
    double spandrel_columns = 0.0;
    double spandrel_blocks = 0.0;
    double top_ring_blocks = 0.0;
    std::int16_t spandrel_sliding = 0;
    std::int16_t fill_elements = 0;
    double boundary_rows = 0.0;
};

AnalysisSession session_with(const Counts& c, std::int16_t solver_code = kSolverInternalSimplex)
{
    AnalysisSession s;
    s.solver_code = solver_code;
    s.model_file_location.model_file_stem = "temp";
    LpDimensions& d = s.lp_dimensions;
    d.total_blocks = c.total_blocks;
    d.total_rings = c.total_rings;
    d.ring_contact_row_count = c.le_row_count;
    d.ring_interface_sliding_rows = c.sliding;
    d.spandrel_sliding_rows = c.spandrel_sliding;
    d.spandrel_block_count = c.spandrel_blocks;
    d.top_ring_block_count = c.top_ring_blocks;
    d.fill_element_count = c.fill_elements;
    d.boundary_row_count = c.boundary_rows;
    s.bridge_data.span_count = c.span_count;
    s.bridge_data.spandrel_model_on = c.spandrel_on;
    s.bridge_data.spandrel_column_total = c.spandrel_columns;
    s.bridge_data.systemdata_extra_row_flag = c.extra_flag;
    s.block_model.ring_bonds_read = c.bonds;
    s.block_model.ring_bond_count = c.bonds;
    s.ring_interface_match.bonded_pair_count = c.bonds;
    s.ring_interface_match.bond_row_count = 3L * c.bonds;  // pairs apart, three rows each
    s.block_model.glued_joints_present = c.glued;
    s.analysis_load_cases.load_case_count = c.load_cases;
    return s;
}

TEST(SizeLinearProgramme, CountsColumnsAndRowsOfEachKind)
{
    struct Row {
        const char* name;
        Counts counts;
        int m, le, eq;
        double n;
    };
    // clang-format off
    const Row rows[] = {
        // One ring of 40 blocks: (40 + 1 + 1 - 1) x 4 columns; 3 + 1 equality rows.
        {"single ring", {}, 164, 0, 4, 4},
        {"two load cases add a row", {.load_cases = 2}, 164, 0, 4, 5},
        // Two rings of 40 with friction between them: the reader's 160 contacts, two rows each.
        {"ring friction", {.total_blocks = 80, .total_rings = 2, .le_row_count = 160, .sliding = 1},
         4 * 82, 320, 7, 327},
        // A bonded block's two contact points with the block beneath become three equalities.
        {"three bonded blocks",
         {.total_blocks = 80, .total_rings = 2, .le_row_count = 160, .sliding = 1, .bonds = 3},
         4 * 82, 308, 16, 324},
        {"bonds without friction", {.total_blocks = 80, .total_rings = 2, .le_row_count = 160, .bonds = 3},
         4 * 82, 154, 16, 170},
        {"glued joints and the file's flag add one row", {.glued = 1.0, .extra_flag = 1.0}, 164, 0, 4, 5},
        {"the file's flag alone", {.extra_flag = 1.0}, 164, 0, 4, 5},
        // Spandrel courses: 4 columns each; 2 x (sliding + 1) rows per spandrel and top-ring block.
        {"spandrel walls",
         {.spandrel_on = 1.0, .spandrel_columns = 6, .spandrel_blocks = 3, .top_ring_blocks = 40,
          .spandrel_sliding = 1},
         164 + 24, 172, 4, 176},
        {"spandrel counts without the model", {.spandrel_columns = 6, .spandrel_blocks = 3,
          .top_ring_blocks = 40, .spandrel_sliding = 1}, 164, 0, 4, 4},
        {"fill elements: one column and one row each", {.fill_elements = 5}, 169, 5, 4, 9},
        {"boundary rows", {.boundary_rows = 3}, 164, 0, 4, 7},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s = session_with(row.counts);
        testing::FakeNeighbours fakes;
        size_linear_programme(s, fakes.main_window);
        EXPECT_EQ(s.lp_dimensions.column_count, row.m);
        EXPECT_EQ(s.lp_dimensions.le_row_count, row.le);
        EXPECT_EQ(s.lp_dimensions.equality_row_count, row.eq);
        EXPECT_EQ(s.lp_dimensions.row_count, row.n);
        expect_row_buffers(s.lp_row_buffers, row.m, static_cast<long>(row.n),
                           row.counts.load_cases);
    }
}

TEST(SizeLinearProgramme, TwoLoadCasesWidenTheLoadRows)
{
    AnalysisSession s = session_with({.load_cases = 2});
    testing::FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    expect_bounds(s.lp_row_buffers.lp_load_rows, {2, 166}, "lp_load_rows");
}

TEST(SizeLinearProgramme, OnlyTheInternalSimplexGetsATableau)
{
    for (std::int16_t code :
         {kSolverXpressBatch, kSolverXpressWindows, kSolverPcx, kSolverEngine}) {
        SCOPED_TRACE(code);
        AnalysisSession s = session_with({}, code);
        s.simplex_tableau.simplex_tableau.redim({{0, 2}, {0, 3}});
        s.simplex_tableau.simplex_tableau(1, 1) = 7.0;
        testing::FakeNeighbours fakes;
        size_linear_programme(s, fakes.main_window);
        expect_bounds(s.simplex_tableau.simplex_tableau, {2, 3}, "simplex_tableau");
        EXPECT_EQ(s.simplex_tableau.simplex_tableau(1, 1), 7.0);
        EXPECT_EQ(s.lp_dimensions.column_count, 164);
    }
}

TEST(SizeLinearProgramme, OnlyTheExactStemModel5AddsABondedBlockAndBeeps)
{
    struct Row {
        const char* stem;
        bool fires;
    };
    for (const Row& row :
         {Row{"MODEL5", true}, Row{"model5", false}, Row{"MODEL5x", false}, Row{"temp", false}}) {
        SCOPED_TRACE(row.stem);
        AnalysisSession s =
            session_with({.total_blocks = 80, .total_rings = 2, .le_row_count = 160});
        s.model_file_location.model_file_stem = row.stem;
        testing::FakeNeighbours fakes;
        size_linear_programme(s, fakes.main_window);
        EXPECT_EQ(s.block_model.ring_bond_count, row.fires ? 1 : 0);
        EXPECT_EQ(fakes.log.named("beep").size(), row.fires ? 1U : 0U);
        // The extra bond removes a contact row and adds two equality rows.
        EXPECT_EQ(s.lp_dimensions.le_row_count, row.fires ? 159 : 160);
        EXPECT_EQ(s.lp_dimensions.equality_row_count, row.fires ? 9 : 7);
    }
}

TEST(SizeLinearProgramme, AcceptsTheLastColumnTheResultTablesHold)
{
    // (1971 + 1 + 1 - 1) x 4 = 7888 columns, + 1 fill element = 7889.
    AnalysisSession s = session_with({.total_blocks = 1971, .fill_elements = 1});
    testing::FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    EXPECT_EQ(s.lp_dimensions.column_count, 7889);
}

// The engine road keeps its own results and builds its own programme: only the 16-bit column
// count bounds it, and table rows that would not fit are left uncounted.
TEST(SizeLinearProgramme, EngineRoadIsNotBoundByTheResultTablesOrTheTableRows)
{
    // (2000 + 2 + 1 - 1) x 4 = 8008 columns; 20000 inter-ring contacts doubled overflow 16 bits.
    const Counts big{.total_blocks = 2000, .total_rings = 2, .le_row_count = 20000, .sliding = 1};
    AnalysisSession s = session_with(big, kSolverEngine);
    testing::FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    EXPECT_EQ(s.lp_dimensions.column_count, 8008);
    EXPECT_EQ(s.lp_dimensions.row_count, 0.0);
    EXPECT_EQ(s.lp_dimensions.le_row_count, 0);

    // The same counts on the table road are refused.
    AnalysisSession table = session_with(big, kSolverInternalSimplex);
    EXPECT_THROW(size_linear_programme(table, fakes.main_window), ProgrammeSizeRefused);

    // Beyond 16 bits of columns even the engine road refuses, as it does an inconsistent count.
    for (const Counts& refused : {Counts{.total_blocks = 8200}, Counts{.sliding = 1, .bonds = 5}}) {
        AnalysisSession e = session_with(refused, kSolverEngine);
        EXPECT_THROW(size_linear_programme(e, fakes.main_window), ProgrammeSizeRefused);
    }
}

// Guards against formulating a programme with the sizes of the previous one: a refused model
// changes no count and no table.
TEST(SizeLinearProgramme, RefusesAModelBeyondTheLimitsAndKeepsTheTables)
{
    struct Row {
        const char* name;
        Counts counts;
        const char* message_part;
    };
    // clang-format off
    const Row rows[] = {
        {"one column too many", {.total_blocks = 1971, .fill_elements = 2}, "needs 7890 columns, and at most 7889"},
        {"rows beyond 16 bits", {.boundary_rows = 40000}, "needs 40004 rows, and at most 32767"},
        {"contact rows overflow 16 bits while doubled",
         {.total_rings = 2, .le_row_count = 20000, .sliding = 1}, "inter-ring contact rows"},
        // 21850 contacts less 2 x 10922 bonded ones leave 6 rows; 3 + 1 + 3 x 10922 equality rows.
        {"equality rows beyond 16 bits", {.le_row_count = 21850, .bonds = 10922},
         "needs 32770 equality rows"},
        {"more bonded blocks than contact rows", {.sliding = 1, .bonds = 5},
         "negative number of inequality rows (-20)"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s = session_with(row.counts);
        // The sizes of an earlier programme.
        s.lp_dimensions.column_count = 12;
        s.lp_dimensions.equality_row_count = 3;
        s.lp_dimensions.row_count = 9.0;
        s.lp_row_buffers.lp_row_x.redim({{0, 13}});
        s.simplex_tableau.simplex_tableau.redim({{0, 11}, {0, 22}});
        const std::int16_t le_before = s.lp_dimensions.le_row_count;
        const std::int16_t bonds_before = s.block_model.ring_bond_count;

        testing::FakeNeighbours fakes;
        try {
            size_linear_programme(s, fakes.main_window);
            ADD_FAILURE() << "not refused";
        } catch (const ProgrammeSizeRefused& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(row.message_part), std::string::npos)
                << refusal.what();
        }
        EXPECT_EQ(s.lp_dimensions.column_count, 12);
        EXPECT_EQ(s.lp_dimensions.le_row_count, le_before);
        EXPECT_EQ(s.lp_dimensions.equality_row_count, 3);
        EXPECT_EQ(s.lp_dimensions.row_count, 9.0);
        EXPECT_EQ(s.block_model.ring_bond_count, bonds_before);
        EXPECT_EQ(s.lp_row_buffers.lp_row_x.ubound(), 13);
        expect_bounds(s.simplex_tableau.simplex_tableau, {11, 22}, "simplex_tableau");
    }
}

// The dense tableau of the internal simplex grows with the square of the rows: a programme whose
// tableau would not fit in memory is refused before anything is allocated, with a message that
// names the sizes; the other roads have no tableau and are not refused.
TEST(SizeLinearProgramme, RefusesATableauBeyondTheMemoryLimitBeforeAllocatingIt)
{
    // (100 + 1 + 1 - 1) x 4 = 404 columns, 500 contact rows + 3 closure rows + 1 = 504 rows.
    const Counts counts{.total_blocks = 100, .le_row_count = 500};
    const double bytes = simplex_tableau_bytes(504, 404);
    EXPECT_EQ(bytes, 8.0 * (507.0 * 910.0 + 2.0 * 507.0 * 406.0));
    struct Limit {
        void set(double b) { set_tableau_memory_limit(b); }
        ~Limit() { set_tableau_memory_limit(0.0); }
    } limit;
    testing::FakeNeighbours fakes;

    limit.set(bytes - 1.0);
    AnalysisSession s = session_with(counts);
    s.lp_dimensions.column_count = 12;
    s.lp_dimensions.row_count = 9.0;
    s.simplex_tableau.simplex_tableau.redim({{0, 11}, {0, 22}});
    try {
        size_linear_programme(s, fakes.main_window);
        ADD_FAILURE() << "not refused";
    } catch (const ProgrammeSizeRefused& refusal) {
        const std::string text = refusal.what();
        EXPECT_NE(text.find("504 rows and 404 columns needs 7.0 MB"), std::string::npos) << text;
        EXPECT_NE(text.find("this analysis may use 7.0 MB"), std::string::npos) << text;
    }
    EXPECT_EQ(s.lp_dimensions.column_count, 12);
    EXPECT_EQ(s.lp_dimensions.row_count, 9.0);
    expect_bounds(s.simplex_tableau.simplex_tableau, {11, 22}, "simplex_tableau");

    for (std::int16_t code : {kSolverPcx, kSolverEngine}) {
        AnalysisSession other = session_with(counts, code);
        EXPECT_NO_THROW(size_linear_programme(other, fakes.main_window)) << code;
    }

    limit.set(bytes);
    size_linear_programme(s, fakes.main_window);
    expect_bounds(s.simplex_tableau.simplex_tableau, {506, 909}, "simplex_tableau");
    EXPECT_GT(machine_memory_bytes(), 0.0);
}

// The memory an analysis may take is what this process may still use, not the machine's: the
// least of the memory available, a control group's limit less its usage and an address-space
// limit (ulimit -v) less the space held.
TEST(SizeLinearProgramme, UsableMemoryIsTheTightestOfTheProcessLimits)
{
    constexpr double G = 1e9;
    struct Row {
        const char* what;
        MemoryFigures figures;
        double usable;
    };
    for (const Row& row : {
             Row{"nothing known", {}, 0.0},
             Row{"physical only", {.physical = 24 * G}, 24 * G},
             Row{"available", {.physical = 24 * G, .available = 10 * G}, 10 * G},
             Row{"group limit",
                 {.physical = 24 * G,
                 .available = 10 * G,
                 .group_limit = 4 * G,
                 .group_usage = 1 * G},
                 3 * G},
             Row{"address limit",
                 {.physical = 24 * G,
                 .available = 10 * G,
                 .address_limit = 1 * G,
                 .address_used = 0.3 * G},
                 0.7 * G},
             Row{"address space used up",
                 {.physical = 24 * G, .address_limit = 1 * G, .address_used = 1.2 * G},
                 0.0},
         }) {
        EXPECT_DOUBLE_EQ(usable_memory_bytes(row.figures), row.usable) << row.what;
    }
    // This process: never more than the machine has.
    const MemoryFigures here = read_memory_figures();
    EXPECT_GT(usable_memory_bytes(here), 0.0);
    EXPECT_LE(usable_memory_bytes(here), machine_memory_bytes());
}

// The internal simplex's tableau is allocated while the programme is sized: an allocation that
// fails there refuses the model with the tableau's size and leaves the session as it was, rather
// than failing later in the formulation of a programme already sized in.
TEST(SizeLinearProgramme, ATableauThatCannotBeAllocatedIsRefusedWhileSizing)
{
    // (1000 + 1 + 1 - 1) x 4 = 4004 columns, 5000 contact rows + 3 closure rows + 1 = 5004 rows:
    // a tableau of some 0.5 GB, beyond the 64 MB more private memory the child may map (a limit
    // on private data rather than on address space, which leaves a sanitizer's shadow alone).
    const Counts counts{.total_blocks = 1000, .le_row_count = 5000};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long data_kb = -1;
        std::ifstream status("/proc/self/status");
        for (std::string word; status >> word;)
            if (word == "VmData:") status >> data_kb;
        if (data_kb < 0) ::_exit(2);
        const rlim_t limit = static_cast<rlim_t>(data_kb) * 1024 + (64 << 20);
        const rlimit low{limit, limit};
        if (::setrlimit(RLIMIT_DATA, &low) != 0) ::_exit(2);
        set_tableau_memory_limit(1e12);
        AnalysisSession s = session_with(counts);
        s.lp_dimensions.row_count = 9.0;
        s.simplex_tableau.simplex_tableau.redim({{0, 11}, {0, 22}});
        testing::FakeNeighbours fakes;
        int code = 3;
        try {
            size_linear_programme(s, fakes.main_window);
        } catch (const ProgrammeSizeRefused& refusal) {
            const bool named = std::string(refusal.what()) ==
                               out_of_memory_text(5004, 4004, simplex_tableau_bytes(5004, 4004));
            const bool kept = s.lp_dimensions.row_count == 9.0 &&
                              s.simplex_tableau.simplex_tableau.ubound(0) == 11;
            code = named && kept ? 0 : 4;
        } catch (...) {
            code = 5;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 2: no limit set; 3: sized without a refusal; 4: another message or a session changed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A failed allocation says that the memory ran out and how large the programme is.
TEST(SizeLinearProgramme, OutOfMemoryMessageNamesTheProgrammeSize)
{
    EXPECT_EQ(out_of_memory_text(504, 404, simplex_tableau_bytes(504, 404)),
              "The memory ran out for the linear programme of 504 rows and 404 columns, whose "
              "simplex table needs 7.0 MB of memory. Close other programs and analyse again.");
    EXPECT_EQ(out_of_memory_text(0, 0),
              "The memory ran out. Close other programs and analyse again.");
}

}  // namespace
}  // namespace tavo
