#include "tests/support/test_files.h"
#include "app/startup_routines.h"
#include "solvers/iteration_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/fakes.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// A scratch folder of its own per test, removed afterwards.
class ScratchDir {
public:
    // mkdtemp replaces the trailing XXXXXX of the writable buffer in place and creates the folder,
    // so pattern holds the real path afterwards; a failure throws before any test uses a missing
    // root.
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "tavo_app_test_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~ScratchDir()
    {
        // The error_code overload of remove_all keeps a failing removal from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    // The folder as the program holds it: absolute, ending in "/".
    std::string folder(const std::string& name) const
    {
        // Intermediate levels are created as well, e.g. "tmp/tvx12" at 511. The returned text ends
        // in "/", so tests can append names directly, as in temp + "tvx1".
        fs::create_directories(root_ / name);
        return (root_ / name).string() + "/";
    }

private:
    fs::path root_;
};

void write_file(const fs::path& path, const std::string& text)
{
    // Binary mode writes "\r\n" unchanged, and opening the stream truncates any older file.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

const auto& read_file = tavo::testing::file_text;

// Answers a scripted list of numbers, then repeats the last one.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<double> values) : values_(std::move(values)) {}
    // With {0.25, 0.75}, calls return 0.25, then 0.75 for every later call. Each call counts in
    // draws. The deque must hold at least one value, because front() is read before anything is
    // checked.
    double next_uniform() override
    {
        ++draws;
        const double v = values_.front();
        if (values_.size() > 1) values_.pop_front();
        return v;
    }
    int draws = 0;

private:
    std::deque<double> values_;
};

// ---- temp-folder list clean-up --------------------------------------------------------------

TEST(CleanUpEarlierRuns, RemovesOnlyOwnWorkingFoldersAndRewritesTheList)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    const std::string settings = scratch.folder("settings");
    // The outside folder sits beside tmp, so list entries that point there lie outside the temp
    // folder being cleaned.
    const fs::path outside = scratch.root() / "outside";
    fs::create_directories(outside / "tvx3");
    write_file(outside / "tvx3" / "keep.txt", "planted outside the temp folder");
    fs::create_directories(outside / "victim");
    write_file(outside / "victim" / "precious.txt", "reached through a link");
    write_file(outside / "target.txt", "pointed at from inside a working folder");

    // Good entries: files directly inside, an empty folder, a link inside removed as a link.
    fs::create_directories(temp + "tvx1");
    write_file(temp + "tvx1/temp.tvx", "x");
    write_file(temp + "tvx1/temp.rtf", "y");
    fs::create_directories(temp + "tvx22");
    fs::create_directories(temp + "tvx9");
    fs::create_symlink(outside / "target.txt", temp + "tvx9/link");
    // A failing entry (a folder inside it is never removed), listed first.
    fs::create_directories(temp + "tvx6/sub");
    write_file(temp + "tvx6/sub/deep.txt", "z");
    write_file(temp + "tvx6/top.txt", "w");
    // A symbolic link with a working-folder name, and a folder with a foreign name.
    fs::create_directory_symlink(outside / "victim", temp + "tvx4");
    fs::create_directories(temp + "data");
    write_file(temp + "data/file.txt", "not ours");

    const std::string list = temp + "tvx6/\r\n" +                      // fails, kept
                             temp + "tvx1/\r\n" +                      // removed
                             temp + "tvx22\n" +                        // LF only, no slash
                             temp + "tvx9/\r\n" +                      // removed
                             (outside / "tvx3").string() + "/\r\n" +   // outside
                             temp + "../outside/tvx3/\r\n" +           // climbs out
                             temp + "tvx4/\r\n" +                      // symbolic link
                             temp + "data/\r\n" +                      // foreign name
                             temp + "tvx12a/\r\n" + "tvx1/\r\n" +      // bad name, relative
                             temp + "tvx7/\r\n" +                      // gone already
                             "\r\n" + "rm -rf /";                      // no line end
    write_file(settings + "tavo.in2", list);

    // The routine reads settings + "tavo.in2" and checks each entry against the temp folder before
    // deleting anything.
    const TempListCleanUp done = clean_up_earlier_runs(settings, temp);

    EXPECT_TRUE(done.list_found);
    EXPECT_EQ(done.removed,
              (std::vector<std::string>{temp + "tvx1/", temp + "tvx22", temp + "tvx9/"}));
    EXPECT_EQ(done.kept, std::vector<std::string>{temp + "tvx6/"});
    EXPECT_EQ(done.dropped.size(), 8u);
    EXPECT_FALSE(fs::exists(temp + "tvx1"));
    EXPECT_FALSE(fs::exists(temp + "tvx22"));
    EXPECT_FALSE(fs::exists(temp + "tvx9"));
    EXPECT_TRUE(fs::exists(outside / "target.txt"));
    // The failing folder lost its own files only.
    EXPECT_FALSE(fs::exists(temp + "tvx6/top.txt"));
    // tvx6 holds a subfolder, so only its top-level files go. The folder stays and is reported in
    // kept, so a later start tries it again.
    EXPECT_TRUE(fs::exists(temp + "tvx6/sub/deep.txt"));
    // Nothing outside, behind the link or with a foreign name was touched.
    EXPECT_TRUE(fs::exists(outside / "tvx3" / "keep.txt"));
    EXPECT_TRUE(fs::is_symlink(temp + "tvx4"));
    EXPECT_TRUE(fs::exists(outside / "victim" / "precious.txt"));
    EXPECT_TRUE(fs::exists(temp + "data/file.txt"));
    // The list holds what remains.
    EXPECT_EQ(read_file(settings + "tavo.in2"), temp + "tvx6/\r\n");
}

TEST(CleanUpEarlierRuns, LeavesFoldersOfAnotherOwner)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    const std::string settings = scratch.folder("settings");
    fs::create_directories(temp + "tvx5");
    write_file(temp + "tvx5/temp.tvx", "x");
    write_file(settings + "tavo.in2", temp + "tvx5/\r\n");

    // Run as if another user owned every folder here.
    const TempListCleanUp done = clean_up_earlier_runs(settings, temp, ::getuid() + 4242);

    EXPECT_TRUE(done.removed.empty());
    EXPECT_TRUE(fs::exists(temp + "tvx5/temp.tvx"));
    // The list ends up empty even though tvx5 remains: an entry refused for its owner is dropped,
    // not kept for a later start.
    EXPECT_EQ(read_file(settings + "tavo.in2"), "");

    // Only root can chown a folder to another user, so this check is skipped in other runs.
    if (::getuid() == 0) {  // root can hand a real folder to another user
        fs::create_directories(temp + "tvx8");
        ASSERT_EQ(::chown((temp + "tvx8").c_str(), 4242, 4242), 0);
        write_file(settings + "tavo.in2", temp + "tvx8/\r\n");
        // The two-argument call compares against the real user, who does not own tvx8, so it is
        // left in place.
        EXPECT_TRUE(clean_up_earlier_runs(settings, temp).removed.empty());
        EXPECT_TRUE(fs::exists(temp + "tvx8"));
    }
}

TEST(CleanUpEarlierRuns, DoesNothingWithoutAListOrAUsableTempFolder)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    const std::string settings = scratch.folder("settings");

    // Without a list, list_found is false and nothing is created or removed.
    EXPECT_FALSE(clean_up_earlier_runs(settings, temp).list_found);
    EXPECT_FALSE(fs::exists(settings + "tavo.in2"));  // no list is created

    fs::create_directories(temp + "tvx1");
    write_file(settings + "tavo.in2", temp + "tvx1/\r\n");
    // An empty or relative temp folder makes the routine give up before reading the list, so the
    // list text and tvx1 are both unchanged.
    for (const std::string& bad_temp : {std::string(), std::string("relative/")}) {
        SCOPED_TRACE(bad_temp);
        EXPECT_FALSE(clean_up_earlier_runs(settings, bad_temp).list_found);
        EXPECT_TRUE(fs::exists(temp + "tvx1"));
        EXPECT_EQ(read_file(settings + "tavo.in2"), temp + "tvx1/\r\n");
    }
}

TEST(NoteDownTempDir, AppendsLinesThatTheNextStartRemoves)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    const std::string settings = scratch.folder("settings");
    // Both expected names fit "tvx" followed by the whole part of u times 99999: 0.25 gives
    // tvx24999 and 0.75 gives tvx74999, so the two folders differ.
    ScriptedRandom random({0.25, 0.75});
    const std::string first = create_working_folder(temp, random);
    const std::string second = create_working_folder(temp, random);
    write_file(first + "temp.tvx", "project");

    note_down_temp_dir(settings, first);
    note_down_temp_dir(settings, second);
    // Each call appends one line ending in CRLF; the second call does not overwrite the first.
    EXPECT_EQ(read_file(settings + "tavo.in2"), first + "\r\n" + second + "\r\n");

    const TempListCleanUp done = clean_up_earlier_runs(settings, temp);
    EXPECT_EQ(done.removed, (std::vector<std::string>{first, second}));
    EXPECT_FALSE(fs::exists(first));

    // A missing settings folder is ignored silently.
    EXPECT_NO_THROW(note_down_temp_dir((scratch.root() / "missing").string() + "/", first));
    EXPECT_FALSE(fs::exists(scratch.root() / "missing"));
}

// ---- working folder -------------------------------------------------------------------------

TEST(WorkingFolder, NameDrawnFromTheRandomSource)
{
    struct Row {
        double uniform;
        const char* expected;
    };
    // The rows fit "tvx" followed by the whole part of u times 99999. For example, 0.5 gives
    // 49999.5, cut to 49999; 0.00002 gives 1.99998, cut to 1; and the largest double below 1 gives
    // 99998.
    const Row rows[] = {{0.0, "tvx0"}, {0.5, "tvx49999"}, {0.00001, "tvx0"},
                        {0.00002, "tvx1"}, {std::nextafter(1.0, 0.0), "tvx99998"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uniform);
        EXPECT_EQ(working_folder_name(row.uniform), row.expected);
    }
    // Values outside [0, 1), and NaN, are refused with TavoError rather than turned into a name.
    for (double bad : {1.0, -0.1, std::nan("")}) {
        EXPECT_THROW(working_folder_name(bad), TavoError);
    }
}

TEST(WorkingFolder, MadePrivateAndDrawnAgainOnACollision)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    // tvx0 exists as a folder and tvx49999 as a file. Draws 0.0 and 0.5 both collide, and the
    // third draw, 0.7, gives 69999.3, cut to tvx69999.
    fs::create_directories(temp + "tvx0");
    write_file(temp + "tvx49999", "a file by that name also counts as taken");
    ScriptedRandom random({0.0, 0.5, 0.7});
    // Under umask 022 a plain mkdir would leave 0755. The expected 0700 therefore shows that the
    // routine sets the mode itself. The old mask is restored straight after, before any assertion
    // can return early.
    const mode_t old_mask = ::umask(022);
    const std::string folder = create_working_folder(temp, random);
    ::umask(old_mask);

    EXPECT_EQ(folder, temp + "tvx69999/");
    EXPECT_EQ(random.draws, 3);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 07777 also covers the setuid, setgid and sticky bits, so none of them may be
    // set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(WorkingFolder, FailsInsteadOfSpinning)
{
    ScratchDir scratch;
    const std::string temp = scratch.folder("tmp");
    fs::create_directories(temp + "tvx0");
    // A source stuck at 0.0 always names the existing tvx0. The routine must stop after
    // kWorkingFolderDrawLimit draws with a file-kind error instead of looping.
    ScriptedRandom stuck({0.0});
    try {
        create_working_folder(temp, stuck);
        ADD_FAILURE() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::file);
    }
    EXPECT_EQ(stuck.draws, kWorkingFolderDrawLimit);

    ScriptedRandom random({0.5});
    // A temp folder that does not exist also ends in TavoError.
    EXPECT_THROW(create_working_folder(temp + "missing/", random), TavoError);
}

// ---- font scale -----------------------------------------------------------------------------

TEST(FontScale, StandardAtOneHundredAndOneHundredTwentyFivePercent)
{
    struct Row {
        double device_pixel_ratio;
        double logical_dpi;
        bool standard;
    };
    // The rows fit a ratio of device_pixel_ratio times logical_dpi over 96, accepted from 0.99 to
    // 1.27 inclusive. For example, 120 / 96 = 1.25 passes, 95.04 / 96 = 0.99 is the lower bound
    // and passes, and 94 / 96 ≈ 0.979 fails.
    const Row rows[] = {
        {1.0, 96.0, true},     {1.0, 120.0, true},  {1.25, 96.0, true},   // 100 %, 125 % twice
        {1.0, 95.04, true},    {1.0, 121.92, true},                      // the bounds pass
        {1.0, 144.0, false},   {1.5, 96.0, false},  {2.0, 96.0, false},  // 150 %, 200 %
        {1.0, 94.0, false},    {0.0, 0.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.device_pixel_ratio << " x " << row.logical_dpi);
        EXPECT_EQ(is_standard_font_scale(font_scale_ratio(row.device_pixel_ratio, row.logical_dpi)),
                  row.standard);
    }
    EXPECT_TRUE(is_standard_font_scale(0.99f));
    EXPECT_TRUE(is_standard_font_scale(1.27f));
    // NaN fails every comparison, so it is not standard.
    EXPECT_FALSE(is_standard_font_scale(std::nanf("")));
}

TEST(FontScale, RefusalShowsTheMessageAndRemovesTheNewWorkingFolder)
{
    ScratchDir scratch;
    const std::string folder = scratch.folder("tmp/tvx12");
    testing::FakeMessageHost messages;

    // An accepted scale shows no message and leaves the new working folder in place.
    EXPECT_TRUE(check_font_scale(1.25f, folder, messages));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::exists(folder));

    EXPECT_FALSE(check_font_scale(1.5f, folder, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Non-standard windows font size detected.\r\n"
              "Reset font size (to 100% or 125%) and try again.");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::exclamation);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::ok);
    EXPECT_EQ(messages.shown[0].title, "TAVO");
    // A refusal shows exactly one OK message and deletes the folder made for this run, so a
    // refused start leaves no folder behind.
    EXPECT_FALSE(fs::exists(folder));
}

// ---- New and Open ---------------------------------------------------------------------------

TEST(NewProjectName, FirstFreeNameInTheFolder)
{
    struct Row {
        std::vector<std::string> files;
        const char* expected;
    };
    // Only .tvx files count as taken, and the first free number wins, so a gap at 2 is filled
    // first. Number 1 is written "bridge1" and later numbers "Bridge" with a capital.
    const Row rows[] = {
        {{}, "bridge1"},
        {{"bridge1.tvx"}, "Bridge2"},
        {{"bridge1.tvx", "Bridge2.tvx"}, "Bridge3"},
        {{"bridge1.tvx", "Bridge3.tvx"}, "Bridge2"},
        {{"Bridge2.tvx"}, "bridge1"},
        {{"bridge1.dat", "bridge1.arc"}, "bridge1"},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh scratch folder, so files from one row never affect another.
        ScratchDir scratch;
        for (const std::string& name : row.files) write_file(scratch.root() / name, "");
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(choose_new_project_name(scratch.root()), row.expected);
    }
}

TEST(ProjectHeader, FirstValueCutToTenCharactersCaseIgnored)
{
    struct Row {
        const char* line;
        bool valid;
    };
    // The first comma-separated field, with leading spaces and a trailing CR removed, is cut to
    // ten characters and compared without regard to case. "SYSTEMDATA2" is cut to SYSTEMDATA and
    // passes, "vars2" is already short and fails, and ",vars" has an empty first field and fails.
    const Row rows[] = {
        {"SYSTEMDATA", true},  {"SystemData\r", true}, {"vars", true},        {"VARS", true},
        {"SYSTEMDATA2", true}, {"  vars,1,2", true},   {"systemdata,0", true},
        {"variables", false},  {"vars2", false},       {"", false},           {"MATERIALS", false},
        {",vars", false},      {"system", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(is_project_header_line(row.line), row.valid);
    }
}

TEST(DefaultProject, WrittenByteForByte)
{
    const std::string expected =
        "SYSTEMDATA\r\n"
        "0,0,0\r\n"
        "MATERIALS\r\n"
        "20,20,18,20,0.6,0.5,0.6,0\r\n"
        "LOADDATA\r\n"
        "1,1,1250,300,0.524,1\r\n"
        "BRIDGEDATA\r\n"
        "1,2000,1000,0,1000,0\r\n"
        "SPANDATA_1\r\n"
        "5000,1250,1,998,998,1,1,40,215,999,999\r\n"
        "OPTIONAL PARAMETERS\r\n"
        "BACKFILL_OPTIONS\r\n"
        "1, 1, 0.524, 1\r\n"
        "END_BACKFILL_OPTIONS\r\n"
        "JOB_DETAILS\r\n"
        ",,,,,,,,,\r\n"
        "END_JOB_DETAILS\r\n"
        "JOB_COMMENTS\r\n"
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n"
        "\\par }\r\n"
        "END_JOB_COMMENTS\r\n"
        "END\r\n";
    EXPECT_EQ(default_project_text(), expected);

    ScratchDir scratch;
    const std::string working = scratch.folder("tvx1");
    // The older copy is longer, so reading back exactly the default text shows the file is
    // truncated rather than overwritten in place.
    write_file(working + "temp.tvx", std::string(5000, 'x'));  // an older, longer working copy
    write_default_project(working, "temp");
    EXPECT_EQ(read_file(working + "temp.tvx"), expected);

    // Writing into a folder that does not exist throws TavoError.
    EXPECT_THROW(write_default_project(working + "missing/", "temp"), TavoError);
}

// ---- iterative crushing analysis ------------------------------------------------------------

TEST(CrushingContinuation, RuleTable)
{
    // Limit 10 passes, tolerance 5 %, full strength unless a row says otherwise.
    auto state = [](double lf, double plf, int pass) {
        CrushingPassState s;
        s.load_factor = lf;
        s.previous_load_factor = plf;
        // Both counters are set to the same pass number, so each row describes one consistent
        // moment of the loop.
        s.analysis_count = static_cast<std::int16_t>(pass);
        s.pass_count = pass;
        s.max_crushing_iterations = 10;
        s.convergence_tolerance_percent = 5;
        s.crushing_factor = 1.0;
        s.previous_crushing_factor = 1.0;
        return s;
    };
    struct Row {
        const char* name;
        CrushingPassState state;
        bool next_pass;
        bool clear_load_factor;
    };
    // A load factor of -99999 marks a pass without a solution. The change is measured as |1 -
    // previous / current|: 2 against 1 gives 0.5, above the 5 % tolerance.
    std::vector<Row> rows = {
        {"settled at full strength ends", state(2.0, 2.0, 3), false, false},
        {"change above tolerance runs again", state(2.0, 1.0, 3), true, false},
        {"unsettled at the limit ends unconverged", state(2.0, 1.0, 10), false, true},
        {"load factor 0 runs again", state(0.0, 2.0, 3), true, false},
        {"load factor 0 at the limit ends", state(0.0, 2.0, 10), false, false},
        {"no solution after a solution runs again", state(-99999, 2.0, 2), true, false},
        {"no solution at the limit ends", state(-99999, 2.0, 10), false, false},
        {"no solution twice from the start ends", state(-99999, 0.0, 2), false, false},
        {"no solution in the first pass runs again", state(-99999, 0.0, 1), true, false},
    };
    Row equal{"change equal to the tolerance is converged", state(2.0, 1.5, 3), false, false};
    equal.state.convergence_tolerance_percent = 25;  // |1 - 1.5 / 2| is exactly 0.25
    rows.push_back(equal);
    Row one_pass{"one-pass limit ends unconverged", state(2.0, 0.0, 1), false, true};
    one_pass.state.max_crushing_iterations = 1;
    rows.push_back(one_pass);
    Row reduced{"strength still reduced runs again", state(2.0, 2.0, 3), true, false};
    reduced.state.crushing_factor = 0.5;
    rows.push_back(reduced);
    Row previous{"previous pass reduced runs again", state(2.0, 2.0, 3), true, false};
    previous.state.previous_crushing_factor = 0.5;
    rows.push_back(previous);
    Row reduced_limit{"reduced strength at the limit ends", state(2.0, 2.0, 10), false, false};
    reduced_limit.state.crushing_factor = 0.5;
    rows.push_back(reduced_limit);
    // Regression: a factor that had stopped moving while the relaxed zones still lagged the
    // forces was taken as converged (the two-span example at 1 N/mm2: 1.348 on the table road
    // against 1.177 for the crushed bridge).
    Row lagging{"zones lagging the forces run again", state(2.0, 2.0, 3), true, false};
    lagging.state.depth_mismatch = 0.06;
    rows.push_back(lagging);
    Row lagging_limit{"zones lagging at the limit end unconverged", state(2.0, 2.0, 10), false,
                      true};
    lagging_limit.state.depth_mismatch = 0.06;
    rows.push_back(lagging_limit);
    Row close{"zones within the tolerance are settled", state(2.0, 2.0, 3), false, false};
    close.state.depth_mismatch = 0.05;
    rows.push_back(close);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // clear_load_factor is expected only where the loop ends unconverged: at the limit still
        // changing, zones still lagging, or after a one-pass limit.
        const CrushingContinuation c = decide_next_crushing_pass(row.state);
        EXPECT_EQ(c.next_pass, row.next_pass);
        EXPECT_EQ(c.clear_load_factor, row.clear_load_factor);
    }
}

TEST(CrushingContinuation, LimitEndsALoopThatNeverFindsASolution)
{
    // Regression: a load factor of 0, or no solution after a solution, used to loop for ever.
    for (double lf : {0.0, -99999.0}) {
        SCOPED_TRACE(lf);
        CrushingPassState s;
        s.load_factor = lf;
        s.previous_load_factor = 1.0;
        s.max_crushing_iterations = 7;
        int passes = 0;
        // The loop mimics the driver: each pass updates both counters and asks again. It must stop
        // exactly at the limit of 7, and the ASSERT_LT bound ends the test if it never stops.
        do {
            ++passes;
            s.pass_count = passes;
            s.analysis_count = static_cast<std::int16_t>(passes);
            ASSERT_LT(passes, 100);
        } while (decide_next_crushing_pass(s).next_pass);
        EXPECT_EQ(passes, 7);
    }
}

TEST(IterationHistory, TableBasedLines)
{
    EXPECT_EQ(iteration_history_header(0, 1.0),
              (std::vector<std::string>{"ITERATION HISTORY (Livesley method):", " ",
                                        "No.  Load factor    Crush strength   Beta"}));
    EXPECT_EQ(iteration_history_header(3, 0.0)[0], "ITERATION HISTORY (Crisfield method):");
    // An analysis count of 10 gives a single shortened header line with no method name and no
    // column row.
    EXPECT_EQ(iteration_history_header(10, 1.0), std::vector<std::string>{"ITERATION HISTORY "});

    struct Row {
        const char* name;
        std::int16_t analysis_count;
        double load_factor;
        double strength;
        double previous_factor;
        double beta;
        const char* expected;
    };
    // The columns are 5, 15, 17 and 10 characters wide. Numbers drop the leading zero and round to
    // two decimals, e.g. 0.456 gives .46. The strength column shows strength over previous_factor,
    // e.g. 7 / 0.75 = 9.33 gives 9.3. A first pass or a previous factor of 0 shows Infinite.
    const Row rows[] = {
        {"first pass", 1, 0.456, 10, 1, 0.6,
         "1    .46            Infinite         -         "},
        {"later pass", 3, 12.5, 10, 0.5, 0.6,
         "3    12.5           20               .6        "},
        {"strength to one decimal", 2, 2, 7, 0.75, 1,
         "2    2              9.3              1         "},
        {"no solution", 2, -99999, 10, 1, 0.6,
         "2    *no solution*  10               .6        "},
        {"unscaled strength", 2, 1.006, 10, 0, 0.6,
         "2    1.01           Infinite         .6        "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(iteration_history_line(row.analysis_count, row.load_factor, row.strength,
                                         row.previous_factor, row.beta),
                  row.expected);
    }
}

TEST(IterationHistory, EngineLines)
{
    EXPECT_EQ(engine_history_case_header(),
              (std::vector<std::string>{" ", "Load case   Iteration   Load factor"}));
    // The columns are 12 characters wide. The flag decides whether the load case number or "." is
    // printed, and 999999999 prints "**No solution found**" instead of a number.
    EXPECT_EQ(engine_history_line(true, 2, 1, 3.14159), "2           1           3.14        ");
    EXPECT_EQ(engine_history_line(false, 2, 4, 0.5), ".           4           .5          ");
    EXPECT_EQ(engine_history_line(false, 2, 5, 999999999.0),
              ".           5           **No solution found**");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// Regression: run.sh changed into the checkout before starting the program, so a relative
// project path was looked for there. It is taken from the folder the script was called from.
// The script runs in a copy of the checkout whose setup, build and program are stand-ins; the
// program logs its arguments.
TEST(RunScript, ARelativeProjectPathIsTakenFromTheCallersFolder)
{
    testing::ScratchFolder scratch;
    // The fixtures folder lies two levels below the checkout, so its grandparent holds
    // scripts/run.sh.
    const fs::path script = fs::path(TAVO_FIXTURES_DIR).parent_path().parent_path() / "scripts";
    const std::string tree = scratch.folder("tree/scripts");
    fs::copy_file(script / "run.sh", tree + "run.sh");
    scratch.write("tree/scripts/setup.sh", "true\n");
    scratch.folder("tree/build/bin");
    scratch.write("tree/build/bin/Tavo_1_5",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RUN_LOG\"\n");
    scratch.folder("stand-ins");
    scratch.write("stand-ins/cmake", "#!/bin/sh\nexit 0\n");
    for (const char* program : {"tree/build/bin/Tavo_1_5", "stand-ins/cmake"}) {
        fs::permissions(scratch.path() / program, fs::perms::owner_exec, fs::perm_options::add);
    }
    const std::string caller = scratch.folder("caller");
    // The log lies outside caller, so its path does not depend on the folder the script was called
    // from.
    const std::string log = scratch.folder() + "arguments.txt";

    struct Row {
        const char* typed;   // the words after run.sh, as a shell reads them
        // A relative path gains the caller's folder, and an absolute one is passed unchanged. An
        // unquoted name with a space arrives as two arguments, and only the first gains the
        // folder.
        std::string logged;  // the program's arguments, one a line
    } rows[] = {
        {"bridge1.tvx", caller + "bridge1.tvx\n"},
        {"'sub/my bridge.tvx'", caller + "sub/my bridge.tvx\n"},
        {"my bridge.tvx", caller + "my\nbridge.tvx\n"},  // unquoted: the program joins them
        {"/abs/b.tvx", "/abs/b.tvx\n"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Removing the log first means a log left by the previous row cannot satisfy this row.
        fs::remove(log);
        // The script is called by a relative path from caller, so its own folder differs from the
        // caller's, which is the case being checked.
        const std::string command =
            "cd '" + caller + "' && PATH='" + scratch.folder() + "stand-ins':\"$PATH\" RUN_LOG='" +
            log + "' sh ../tree/scripts/run.sh " + row.typed + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(testing::file_text(log), row.logged);
    }
}

}  // namespace
}  // namespace tavo
