/*
 * Tests the project commands (New, Open, the old .dat conversion, start-up folder preparation and
 * re-initialisation) against a real scratch file tree, with fake window, driver, message and
 * status hosts. Each Fixture builds an AnalysisSession whose working folder and start-up directory
 * lie in the scratch tree. It wires ProjectCommands to a FakeShell that records window calls in
 * order, and to a FakeDriver that records analysis modes and runs a hook when mode -1 builds the
 * model. Tests compare files on disk, session fields, recorded calls, modes and shown messages,
 * and most refusals also check that the project open before is left unchanged.
 */
#include "app/project_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_states.h"
#include "platform/errors.h"
#include "project/project_format.h"
#include "project/project_lexer.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using Scratch = tavo::testing::ScratchFolder;

// Binary mode keeps "\r\n" line ends byte for byte, so files written here compare exactly with
// what the commands read and write.
void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A reference to the shared support helper, so every test reads whole files the same way.
const auto& read_file = tavo::testing::file_text;

std::string fixture(const std::string& name)
{
    // Fixture files live under the folder named by the TAVO_FIXTURES_DIR macro.
    return read_file(fs::path(TAVO_FIXTURES_DIR) / name);
}

// Records the window calls in order; answers from its fields.
class FakeShell final : public ProjectShell {
public:
    // Only calls with an effect on the window are recorded; plain state getters and setters use
    // the fields below instead.
    std::vector<std::string> calls;
    bool hourglass = false;
    bool save_on = true;
    std::int16_t dirty = 0;
    // Returned by every prompt; the tests show that 1 stops the command with the dirty flag kept,
    // while 3 lets it go on and clears the flag.
    std::int16_t prompt_answer = 3;
    // std::nullopt stands for a cancelled file dialog; dialog_folders records the folder each
    // dialog opened at.
    std::optional<std::string> dialog_answer;
    std::vector<std::string> dialog_folders;
    std::string caption;
    std::int16_t load_case_maximum = 0;
    // When set, update_recent_files raises a file error after recording the call, to show that
    // Open still succeeds.
    bool fail_recent_files = false;

    bool shows_hourglass() const override { return hourglass; }
    bool save_enabled() const override { return save_on; }
    std::int16_t dirty_flag() const override { return dirty; }
    void set_dirty_flag(std::int16_t value) override { dirty = value; }
    std::int16_t prompt_to_save() override
    {
        calls.push_back("prompt_to_save");
        return prompt_answer;
    }
    std::optional<std::string> choose_project_file(const std::string& folder) override
    {
        dialog_folders.push_back(folder);
        return dialog_answer;
    }
    void clear_picture() override { calls.push_back("clear_picture"); }
    void set_caption(const std::string& text) override { caption = text; }
    void set_default_pointers() override { calls.push_back("set_default_pointers"); }
    void set_load_case_maximum(std::int16_t maximum) override { load_case_maximum = maximum; }
    void VisProps() override { calls.push_back("VisProps"); }
    void update_recent_files() override
    {
        calls.push_back("update_recent_files");
        if (fail_recent_files) raise_error(ErrorKind::file, "settings file");
    }
    void clear_block_overrides() override { calls.push_back("clear_block_overrides"); }
    void start_new_bridge_wizard() override { calls.push_back("start_new_bridge_wizard"); }
};

// Records the modes and what the working copy held when mode -1 ran.
class FakeDriver final : public AnalysisDriver {
public:
    // Every mode passed in, in call order; after one model build the tests expect {-1}.
    std::vector<std::int16_t> modes;
    // Runs at the moment of the build, so a test can inspect the working folder and session as the
    // model is built, or raise an error there.
    std::function<void()> on_build;
    void run_analysis_step(std::int16_t& mode) override
    {
        modes.push_back(mode);
        if (mode == -1 && on_build) on_build();
    }
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
};

// A session with its run folders in a scratch tree, and the commands over fakes.
struct Fixture {
    // Declared first, so it is built before every other member and destroyed after them.
    Scratch scratch;
    AnalysisSession session;
    testing::FakeMessageHost messages;
    testing::FakeStatusHost status;
    HostServices hosts;
    FakeShell shell;
    FakeDriver driver;
    // Declared after the objects it refers to, so each exists before commands is constructed; the
    // host pointers are filled in only later, in the constructor body.
    ProjectCommands commands{session, hosts, shell, driver};
    std::string working;
    std::string user;

    Fixture()
    {
        hosts.messages = &messages;
        hosts.status = &status;
        // scratch.folder returns its path with a trailing "/", which is why file names are
        // appended directly to working and user.
        working = scratch.folder("tvx123");
        user = scratch.folder("projects");
        session.run_folders.working_folder = working;
        session.run_folders.working_stem = "temp";
        // The start-up directory is the projects folder without its trailing "/"; New and the Open
        // dialog start from it.
        session.run_folders.start_up_directory = user.substr(0, user.size() - 1);
    }

    OpenOutcome open(const std::string& path)
    {
        // open_project_file takes the flag and the path by reference; a successful open sets the
        // flag to 0.
        std::int16_t have_path = 1;
        std::string p = path;
        return commands.open_project_file(have_path, p);
    }
};

// ---- start-up -------------------------------------------------------------------------------

TEST(CommandLineFile, WrapsOnceAndOpenGetsThePathBack)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // The arguments are joined with a blank and the whole is wrapped in quotes once, so an already
    // quoted path is kept and a path split at a blank comes back whole; no arguments give "".
    const Row rows[] = {
        {"none", {}, ""},
        {"plain path", {"/home/u/b.tvx"}, "\"/home/u/b.tvx\""},
        {"already quoted", {"\"/home/u/b.tvx\""}, "\"/home/u/b.tvx\""},
        {"split at a blank", {"/home/u/my", "bridge.tvx"}, "\"/home/u/my bridge.tvx\""},
        // Regression: a quote inside the path left it unwrapped, so Open cut off its ends.
        {"quote inside", {"/home/u/a\"b.tvx"}, "\"/home/u/a\"b.tvx\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(command_line_file_from_arguments(row.arguments), row.expected);
    }
}

class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<double> values) : values_(std::move(values)) {}
    // Hands back the queued values in order; each test queues exactly the draws that
    // prepare_run_folders makes.
    double next_uniform() override
    {
        const double v = values_.front();
        values_.pop_front();
        return v;
    }

private:
    std::deque<double> values_;
};

TEST(PrepareRunFolders, CleansEarlierRunsThenMakesTheWorkingFolder)
{
    Scratch scratch;
    const std::string temp = scratch.folder("temp");
    const std::string settings = scratch.folder("settings");
    const std::string old_run = scratch.folder("temp/tvx7");
    write_file(fs::path(old_run) / "temp.tvx", "x");
    const std::string outside = scratch.folder("elsewhere/tvx8");
    // The settings list names one run folder inside temp and one outside it; only the one under
    // temp is removed, and the list is emptied afterwards.
    write_file(fs::path(settings) / "tavo.in2", old_run + "\r\n" + outside + "\r\n");

    testing::FakeFolderHost folders;
    folders.temp = temp;
    folders.special = settings;
    testing::FakeMessageHost messages;
    // The fixed draw of 0.5 makes the new working folder's name predictable for the check below.
    ScriptedRandom random({0.5});
    RunFolders run;
    // A font scale of 1.0f is accepted; the next test shows 1.5f refused.
    ASSERT_TRUE(prepare_run_folders(run, folders, random, messages, 1.0f, "/start"));

    EXPECT_FALSE(fs::exists(old_run));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(read_file(fs::path(settings) / "tavo.in2"), "");
    // The working folder name ends in "/" so that file names can be appended directly.
    EXPECT_EQ(run.working_folder, temp + "tvx49999/");
    EXPECT_TRUE(fs::is_directory(run.working_folder));
    EXPECT_EQ(run.settings_folder, settings);
    EXPECT_EQ(run.start_up_directory, "/start");
    EXPECT_EQ(run.working_stem, "temp");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(PrepareRunFolders, RefusesNonStandardFontScaleAndRemovesTheNewFolder)
{
    Scratch scratch;
    testing::FakeFolderHost folders;
    folders.temp = scratch.folder("temp");
    folders.special = scratch.folder("settings");
    testing::FakeMessageHost messages;
    // With a draw of 0.0 the folder to be made is tvx0, which is checked below as removed.
    ScriptedRandom random({0.0});
    RunFolders run;
    EXPECT_FALSE(prepare_run_folders(run, folders, random, messages, 1.5f, "/start"));
    // After the refusal the freshly made working folder is gone, and no settings list has been
    // written.
    EXPECT_FALSE(fs::exists(folders.temp + "tvx0"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, std::string(kNonStandardFontMessage));
    EXPECT_FALSE(fs::exists(*folders.special + "tavo.in2"));
}

TEST(PrepareRunFolders, EndsWithAMessageWhenNoWorkingFolderCanBeMade)
{
    Scratch scratch;
    testing::FakeFolderHost folders;
    // This temp folder does not exist, so no working folder can be created under it.
    folders.temp = (scratch.path() / "missing").string() + "/";
    folders.special = scratch.folder("settings");
    testing::FakeMessageHost messages;
    ScriptedRandom random({0.1});
    RunFolders run;
    EXPECT_FALSE(prepare_run_folders(run, folders, random, messages, 1.0f, "/start"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, std::string(kWorkingFolderFailureText));
    EXPECT_EQ(messages.shown[0].title, "TAVO Error!");
}

// ---- New ------------------------------------------------------------------------------------

TEST(NewCommand, WritesTheDefaultProjectAndNamesItFreely)
{
    struct Row {
        std::vector<std::string> present;
        std::string expected;
    };
    // Names are tried as bridge1, Bridge2, Bridge3 and so on; the first one without a .tvx file in
    // the projects folder wins, so bridge1 is reused even when bridge2 exists.
    const Row rows[] = {
        {{}, "bridge1"},
        {{"bridge1.tvx"}, "Bridge2"},
        {{"bridge1.tvx", "Bridge2.tvx"}, "Bridge3"},
        {{"bridge2.tvx"}, "bridge1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        Fixture f;
        for (const std::string& name : row.present) write_file(fs::path(f.user) / name, "x");
        std::string working_copy_at_build;
        // Captures the working copy at build time, proving the default project text is written
        // before mode -1 runs.
        f.driver.on_build = [&] { working_copy_at_build = read_file(f.working + "temp.tvx"); };
        // Set away from 1.0 so that the reset to load case 1 is visible.
        f.session.current_load_case = 3.0;

        f.commands.Newfile_Click();

        EXPECT_EQ(working_copy_at_build, std::string(new_project_template()));
        EXPECT_EQ(f.session.saved_project_location.saved_project_name, row.expected);
        EXPECT_EQ(f.session.saved_project_location.saved_project_folder, f.user);
        EXPECT_EQ(f.shell.caption, "TAVO 1.5 - " + row.expected);
        EXPECT_EQ(f.session.model_file_location.model_file_folder, f.working);
        EXPECT_EQ(f.session.model_file_location.model_file_stem, "temp");
        EXPECT_EQ(f.session.current_load_case, 1.0);
        // New only names the project; nothing is written to the projects folder.
        EXPECT_FALSE(fs::exists(fs::path(f.user) / (row.expected + ".tvx")));
        EXPECT_EQ(f.driver.modes, std::vector<std::int16_t>{-1});
        // clear_picture comes twice: before set_default_pointers and again before VisProps.
        const std::vector<std::string> expected_calls = {
            "clear_picture", "set_default_pointers",  "clear_picture",
            "VisProps",      "clear_block_overrides", "start_new_bridge_wizard"};
        EXPECT_EQ(f.shell.calls, expected_calls);
    }
}

TEST(NewCommand, RefusesWhileBusyAndHonoursTheSavePrompt)
{
    {
        Fixture f;
        // While the hourglass shows, New does nothing at all: no window calls and no working copy.
        f.shell.hourglass = true;
        f.commands.Newfile_Click();
        EXPECT_TRUE(f.shell.calls.empty());
        EXPECT_FALSE(fs::exists(f.working + "temp.tvx"));
    }
    {
        Fixture f;
        f.shell.dirty = 1;
        // Answer 1 stops New right after the prompt, leaving the dirty flag and the model as they
        // were.
        f.shell.prompt_answer = 1;
        f.commands.Newfile_Click();
        EXPECT_EQ(f.shell.calls, std::vector<std::string>{"prompt_to_save"});
        EXPECT_EQ(f.shell.dirty, 1);
        EXPECT_TRUE(f.driver.modes.empty());
    }
    {
        Fixture f;
        f.shell.dirty = 1;
        // Answer 3 lets New go on: the flag is cleared and the model is built.
        f.shell.prompt_answer = 3;
        f.commands.Newfile_Click();
        EXPECT_EQ(f.shell.dirty, 0);
        EXPECT_EQ(f.driver.modes, std::vector<std::int16_t>{-1});
    }
    {
        // The prompt is asked only while Save is enabled.
        Fixture f;
        // With Save disabled no prompt is made although the flag is set, so the first recorded
        // call is already clear_picture.
        f.shell.dirty = 1;
        f.shell.save_on = false;
        f.commands.Newfile_Click();
        EXPECT_EQ(f.shell.calls.front(), "clear_picture");
    }
}

TEST(NewCommand, KeepsTheOpenProjectWhenTheWorkingCopyCannotBeWritten)
{
    Fixture f;
    // A working folder that does not exist makes writing the default project fail.
    f.session.run_folders.working_folder = (f.scratch.path() / "gone").string() + "/";
    f.session.model_file_location.model_file_folder = "/old/";
    f.session.model_file_location.model_file_stem = "old";
    f.commands.Newfile_Click();
    // The failure is reported, the previous model location survives, and nothing is built.
    EXPECT_EQ(f.session.model_file_location.model_file_stem, "old");
    EXPECT_EQ(f.session.model_file_location.model_file_folder, "/old/");
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "No such file, or path incorrect");
    EXPECT_TRUE(f.driver.modes.empty());
}

// ---- Open -----------------------------------------------------------------------------------

TEST(SplitProjectPath, TakesTheNameApartAtItsRealSuffix)
{
    struct Row {
        const char* path;
        const char* folder;
        const char* stem;
        const char* extension;
    };
    // A fault guarded: the last four characters were taken for the suffix ("myproj" gave "my").
    const Row rows[] = {
        {"/home/u/notes.txt", "/home/u/", "notes", "txt"},
        {"old.dat", "", "old", "dat"},
        {"/home/u/myproj", "/home/u/", "myproj", ""},
        {"/home/u/a.json", "/home/u/", "a", "json"},
        {"/home/u/ab", "/home/u/", "ab", ""},
        {"/home/u.d/arch.v2.tvx", "/home/u.d/", "arch.v2", "tvx"},
    };
    // The extension is what follows the last dot of the file name, not of the whole path, so
    // "/home/u.d/" stays folder; a name with no dot has an empty extension, and a path with no
    // folder gives "".
    for (const Row& row : rows) {
        const auto parts = split_project_path(row.path);
        ASSERT_TRUE(parts) << row.path;
        EXPECT_EQ(parts->folder, row.folder) << row.path;
        EXPECT_EQ(parts->stem, row.stem) << row.path;
        EXPECT_EQ(parts->extension, row.extension) << row.path;
    }
    // A path with no file name, or a name that is only an extension, gives no parts.
    EXPECT_FALSE(split_project_path("/home/u/"));
    EXPECT_FALSE(split_project_path("/home/u/.tvx"));
}

TEST(OpenCommand, RefusesANonProjectAndLeavesEverythingAsItWas)
{
    struct Row {
        const char* first_line;
        bool accepted;
    };
    // SYSTEMDATA passes in mixed case and with a trailing 2, while VARS passes alone but not as
    // vars2 or variables.
    const Row rows[] = {
        {"SYSTEMDATA", true},  {"VARS", true},       {"SystemData", true},
        {"SYSTEMDATA2", true}, {"variables", false}, {"vars2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first_line);
        Fixture f;
        const std::string text = std::string(row.first_line) + "\r\n0,0,0\r\nEND\r\n";
        const fs::path file = fs::path(f.user) / "notes.tvx";
        write_file(file, text);
        write_file(f.working + "temp.tvx", "previous working copy");

        // Open is handed notes.txt but reads notes.tvx, so it looks the project up by its stem
        // with the .tvx extension; the message below names notes.tvx.
        const OpenOutcome outcome = f.open(f.user + "notes.txt");

        // The chosen file is never modified, whether it is accepted or refused.
        EXPECT_EQ(read_file(file), text);
        if (row.accepted) {
            EXPECT_EQ(outcome, OpenOutcome::opened);
            continue;
        }
        EXPECT_EQ(outcome, OpenOutcome::invalid_data);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text,
                  "Error - invalid data file\r\n" + file.string() +
                      "\r\nIt is not a project file: its first line is no project header.");
        EXPECT_EQ(f.messages.shown[0].title, "TAVO - Error!");
        EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::exclamation);
        // A refused file leaves the working copy, the session, the driver and the window exactly
        // as they were.
        EXPECT_EQ(read_file(f.working + "temp.tvx"), "previous working copy");
        EXPECT_TRUE(f.session.model_file_location.model_file_stem.empty());
        EXPECT_TRUE(f.session.saved_project_location.saved_project_name.empty());
        EXPECT_TRUE(f.driver.modes.empty());
        EXPECT_TRUE(f.shell.calls.empty());
    }
}

// A project saved as UTF-16 is told for what it is, not as a file without a project header.
TEST(OpenCommand, AUtf16FileIsRefusedSayingSo)
{
    // Once with the little-endian byte-order mark and once without it; each character is followed
    // by a zero byte, which makes both versions UTF-16 text.
    for (const std::string mark : {std::string("\xFF\xFE"), std::string()}) {
        Fixture f;
        std::string text = mark;
        for (const char c : std::string("SYSTEMDATA\r\n0,0,0\r\nEND\r\n")) text += {c, '\0'};
        const fs::path file = fs::path(f.user) / "wide.tvx";
        write_file(file, text);

        EXPECT_EQ(f.open(file.string()), OpenOutcome::invalid_data);
        EXPECT_EQ(read_file(file), text);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text, "Error - invalid data file\r\n" + file.string() +
                                                "\r\n" + std::string(kUtf16Refusal));
        EXPECT_TRUE(f.session.model_file_location.model_file_stem.empty());
    }
}

TEST(OpenCommand, CopiesIntoTheWorkingFolderAndUnpacksTheSpanFiles)
{
    Fixture f;
    const std::string packed = fixture("packing/two_user_spans_packed.tvx");
    // The project shares the working copy's name; the check below that it is unchanged covers
    // copying a file onto its own name.
    const fs::path project = fs::path(f.user) / "temp.tvx";  // named like the working copy
    write_file(project, packed);
    // A span file left from an earlier project; it must be gone before the build, which shows as
    // "-" below.
    write_file(f.working + "temp.tv7", "stale span file of the last project");
    std::vector<std::string> at_build;
    f.driver.on_build = [&] {
        for (const char* ext : {".tvx", ".tv2", ".tv5", ".tv7"}) {
            at_build.push_back(fs::exists(f.working + "temp" + ext) ? ext : "-");
        }
        // Load cases counted during the build reach set_load_case_maximum, so the maximum is set
        // only after the model is built.
        f.session.analysis_load_cases.load_case_count = 4;
    };
    // Results of an earlier analysis, which the open is expected to reset to zero.
    f.session.analysis_result.load_factor = 2.5;
    f.session.crushing_iteration_settings.analysis_count = 3;

    std::int16_t have_path = 1;
    std::string path = project.string();
    EXPECT_EQ(f.commands.open_project_file(have_path, path), OpenOutcome::opened);
    EXPECT_EQ(have_path, 0);

    EXPECT_EQ(read_file(project), packed);
    // The packed span sections are unpacked into temp.tv2 and temp.tv5 and removed from the
    // working copy.
    EXPECT_EQ(read_file(f.working + "temp.tv2"), fixture("packing/two_user_spans.tv2"));
    EXPECT_EQ(read_file(f.working + "temp.tvx").find("USER_SPAN_DETAILS_"), std::string::npos);
    EXPECT_EQ(at_build, (std::vector<std::string>{".tvx", ".tv2", ".tv5", "-"}));
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "temp");
    EXPECT_EQ(f.session.saved_project_location.saved_project_folder, f.user);
    EXPECT_EQ(f.session.model_file_location.model_file_folder, f.working);
    EXPECT_EQ(f.shell.caption, "TAVO 1.5 - temp");
    EXPECT_EQ(f.shell.load_case_maximum, 4);
    EXPECT_EQ(f.session.analysis_result.load_factor, 0.0);
    EXPECT_EQ(f.session.crushing_iteration_settings.analysis_count, 0);
    const std::vector<std::string> expected_calls = {"clear_picture", "VisProps",
                                                     "set_default_pointers", "update_recent_files"};
    EXPECT_EQ(f.shell.calls, expected_calls);
    // The status line is left empty after a successful open.
    EXPECT_EQ(f.status.last(), "");
    EXPECT_TRUE(f.messages.shown.empty());
}

// Regression: an empty file, and a file whose user-defined arch shapes are broken, were
// reported as "No such file, or path incorrect", and no refusal named the file. Each names it
// and says what is wrong (with the section and line where it can), after the program's own
// words; the project that was open is kept.
TEST(OpenCommand, EachRefusalNamesTheFileAndWhatIsWrong)
{
    struct Row {
        const char* name;
        std::optional<std::string> text;  // nothing: no file
        OpenOutcome outcome;
        const char* words;
        const char* title;
        const char* what;
    };
    // Lines 1 to 4; the point count goes on line 5.
    const std::string head = "SYSTEMDATA\r\n0,0,0\r\nUSER_DEFINED_ARCH_SHAPE\r\n 1 \r\n";
    const char* invalid = "Error - invalid data file";
    const char* invalid_title = "TAVO - Error!";
    // Each message holds the program's words and the file path, plus the cause on a third line
    // when what is non-empty; a missing file gets no cause line.
    const Row rows[] = {
        {"missing", std::nullopt, OpenOutcome::not_found, "No such file, or path incorrect",
         "TAVO Error!", ""},
        {"empty", std::string(), OpenOutcome::invalid_data, invalid, invalid_title,
         "The file is empty."},
        {"shape past the end", head + "3\r\n0,0\r\n", OpenOutcome::invalid_data, invalid,
         invalid_title,
         "the file ends early, in section USER_DEFINED_ARCH_SHAPE: 3 points counted on line 5, "
         "1 found (line 6)"},
        {"count not a number", head + "three\r\n0,0\r\nEND_USER_DEFINED_ARCH_SHAPE\r\nEND\r\n",
         OpenOutcome::invalid_data, invalid, invalid_title,
         "USER_DEFINED_ARCH_SHAPE: the point count \"three\" is not a number of lines (line 5)"},
        {"no point count", head, OpenOutcome::invalid_data, invalid, invalid_title,
         "the file ends early, in section USER_DEFINED_ARCH_SHAPE: no point count after the "
         "span line (line 4)"},
        {"no end of shapes", head + "1\r\n0,0\r\n", OpenOutcome::invalid_data, invalid,
         invalid_title,
         "the file ends early, in section USER_DEFINED_ARCH_SHAPE: no "
         "END_USER_DEFINED_ARCH_SHAPE line (line 6)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        const fs::path file = fs::path(f.user) / "b.tvx";
        if (row.text) write_file(file, *row.text);
        write_file(f.working + "temp.tvx", "previous working copy");
        EXPECT_EQ(f.open(file.string()), row.outcome);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        std::string expected = std::string(row.words) + "\r\n" + file.string();
        if (*row.what != 0) expected += std::string("\r\n") + row.what;
        EXPECT_EQ(f.messages.shown[0].text, expected);
        EXPECT_EQ(f.messages.shown[0].title, row.title);
        EXPECT_TRUE(f.session.model_file_location.model_file_stem.empty());
        EXPECT_TRUE(f.driver.modes.empty());
        EXPECT_TRUE(f.shell.calls.empty());
        // Every refusal keeps the previous working copy.
        EXPECT_EQ(read_file(f.working + "temp.tvx"), "previous working copy");
        if (row.text) {
            EXPECT_EQ(read_file(file), *row.text);
        }
    }
    // A folder in the file's place cannot be read as a file.
    Fixture f;
    fs::create_directories(fs::path(f.user) / "d.tvx");
    EXPECT_EQ(f.open(f.user + "d.tvx"), OpenOutcome::not_found);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    // Unlike a missing file, this case carries a cause line.
    EXPECT_EQ(f.messages.shown[0].text,
              "No such file, or path incorrect\r\n" + f.user + "d.tvx\r\nThe file cannot be read.");
}

// Regression: a packed project cut inside its span sections was completed with "END" by the
// unpacking and opened with span 5 built from the points that were left.
TEST(OpenCommand, APackedProjectCutInsideItsSpanSectionsIsRefusedWithTheSectionAndLine)
{
    Fixture f;
    testing::FakeMainWindowHost window;
    f.hosts.main_window = &window;
    std::string packed = fixture("packing/two_user_spans_packed.tvx");
    // Cut after line 100, the ninth of span 5's 20 lines.
    std::size_t at = 0;
    // Each pass moves past one "\r\n", so after 100 passes the text keeps exactly its first 100
    // lines.
    for (int line = 0; line < 100; ++line) at = packed.find("\r\n", at) + 2;
    packed.resize(at);
    const fs::path project = fs::path(f.user) / "cut.tvx";
    write_file(project, packed);

    // A cut packed file gives unreadable, not invalid_data, and the message names the section and
    // the line where the text stops.
    EXPECT_EQ(f.open(project.string()), OpenOutcome::unreadable);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(
        f.messages.shown[0].text,
        "Input file has invalid format\r\n" + project.string() +
            "\r\nthe file ends early, in section USER_SPAN_DETAILS_5: no END line (line 100)");
    EXPECT_TRUE(f.driver.modes.empty());  // nothing built from it
    EXPECT_EQ(read_file(project), packed);
    // Nothing is unpacked into the working folder either.
    EXPECT_FALSE(fs::exists(f.working + "temp.tv2"));
    EXPECT_FALSE(fs::exists(f.working + "temp.tv5"));
}

TEST(OpenCommand, ASettingsFileThatCannotBeWrittenDoesNotUndoTheOpen)
{
    // A fault guarded: the failed rewrite of the recent-file list was reported as a missing
    // project although the project had been opened.
    Fixture f;
    write_file(fs::path(f.user) / "b.tvx", fixture("template.tvx"));
    f.shell.fail_recent_files = true;
    // The error from the recent-file list is absorbed: no message, the project stays open, and it
    // is built once.
    EXPECT_EQ(f.open(f.user + "b.tvx"), OpenOutcome::opened);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "b");
    EXPECT_EQ(f.driver.modes, std::vector<std::int16_t>{-1});
}

// Regression: a vehicle name a UTF-8 editor wrote in another script opened without a word and
// showed as other characters. Opening names it as written and as shown; the bytes stay.
TEST(OpenCommand, NamesInAnotherCodePageAreNamedOnOpening)
{
    Fixture f;
    const std::string name = "\xCE\x8C\xCF\x87\xCE\xB7\xCE\xBC\xCE\xB1 B";  // "Όχημα B" in UTF-8
    std::string text = fixture("two_span.tvx");
    // Replaces every occurrence, since the name can appear more than once in the fixture.
    for (std::size_t at; (at = text.find("Tandem")) != std::string::npos;) {
        text.replace(at, 6, name);
    }
    write_file(fs::path(f.user) / "b.tvx", text);
    EXPECT_EQ(f.open(f.user + "b.tvx"), OpenOutcome::opened);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text,
              "This project holds names written in another code page. The program shows them in "
              "its own (Windows-1252), so they appear as other characters:\r\n"
              "\"\xCE\x8C\xCF\x87\xCE\xB7\xCE\xBC\xCE\xB1 B\" shows as "
              "\"\xC3\x8E\xC5\x92\xC3\x8F\xE2\x80\xA1\xC3\x8E\xC2\xB7\xC3\x8E\xC2\xBC\xC3\x8E\xC2"
              "\xB1 B\"\r\n"
              "Their bytes are kept when the project is saved.");
    EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::information);
    EXPECT_EQ(read_file(f.working + "temp.tvx"), text);

    // A name in the program's own code page ("Brücke", 0xFC) and ASCII ones say nothing.
    Fixture plain;
    std::string own = fixture("two_span.tvx");
    // The literal is split after \xFC because a hex escape would otherwise take the following c as
    // one of its digits.
    own.replace(own.find("Tandem"), 6,
                "Br\xFC"
                "cke");
    // The fixture holds at least two of these names, and each is replaced once here.
    own.replace(own.find("Tandem"), 6,
                "Br\xFC"
                "cke");
    write_file(fs::path(plain.user) / "c.tvx", own);
    EXPECT_EQ(plain.open(plain.user + "c.tvx"), OpenOutcome::opened);
    // Names in the program's own code page and ASCII names raise no message.
    EXPECT_TRUE(plain.messages.shown.empty());
}

// Every file of a folder by name, with its text.
std::map<std::string, std::string> folder_files(const std::string& folder)
{
    // Keyed by file name only, so two snapshots of one folder compare with ==.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        files[e.path().filename().string()] = read_file(e.path());
    }
    return files;
}

// Regression: a failure while the file was taken over or its model built was reported as a
// missing file with a sentence about user-defined arch shapes, and the session stayed on the
// refused file. The project that was open comes back and the message gives the real cause.
TEST(OpenCommand, AFailedTakeOverOrBuildBringsThePreviousProjectBack)
{
    struct Row {
        const char* name;
        bool project_open;
        std::function<void()> raise;
        std::string what;
    };
    const std::string profile = "/nowhere/temp.adl";
    // Each row's raise runs only in the first build, which is the build of the refused file; what
    // is the cause the message must carry on its third line.
    const Row rows[] = {
        {"read error in the build", true,
         [&] { raise_error(ErrorKind::file, "File not found: " + profile); },
         "File not found: " + profile},
        {"file-system failure", true,
         [&] {
             // Both paths of a filesystem_error and its error message appear in the expected cause
             // line.
             throw fs::filesystem_error("copy", fs::path("/from/b.tvx"), fs::path("/to/temp.tvx"),
                                        std::make_error_code(std::errc::no_space_on_device));
         },
         "The file could not be copied or read: /from/b.tvx to /to/temp.tvx (" +
             std::make_error_code(std::errc::no_space_on_device).message() + ")"},
        {"overflow with no project open", false,
         [] { raise_error(ErrorKind::overflow, "16-bit overflow"); }, "16-bit overflow"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        const std::string previous_text = fixture("template.tvx");
        write_file(fs::path(f.user) / "a.tvx", previous_text);
        if (row.project_open) {
            ASSERT_EQ(f.open(f.user + "a.tvx"), OpenOutcome::opened);
            // Unsaved edits in the working copy, which must be back after the failed open.
            write_file(f.working + "temp.tvx", previous_text + "edited\r\n");  // unsaved edits
        }
        const auto working_before = folder_files(f.working);
        // The added line makes the refused file differ from a.tvx, so a mix-up between them would
        // show.
        const std::string refused_text = previous_text + "\r\n";
        const fs::path refused = fs::path(f.user) / "b.tvx";
        write_file(refused, refused_text);
        // The first build, of the refused file, raises; a second build rebuilds the restored
        // project.
        int builds = 0;
        f.driver.on_build = [&] {
            if (++builds == 1) row.raise();
        };
        // Cleared so that restoring the project must set the caption again.
        f.shell.caption.clear();

        // Each of these failures is reported as not_found, with the real cause on the third line.
        EXPECT_EQ(f.open(refused.string()), OpenOutcome::not_found);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text,
                  "No such file, or path incorrect\r\n" + refused.string() + "\r\n" + row.what);
        EXPECT_EQ(f.messages.shown[0].title, "TAVO Error!");
        EXPECT_EQ(read_file(refused), refused_text);
        EXPECT_EQ(read_file(fs::path(f.user) / "a.tvx"), previous_text);
        if (row.project_open) {
            EXPECT_EQ(folder_files(f.working), working_before);
            EXPECT_EQ(f.session.saved_project_location.saved_project_name, "a");
            EXPECT_EQ(f.session.saved_project_location.saved_project_folder, f.user);
            EXPECT_EQ(f.session.model_file_location.model_file_folder, f.working);
            EXPECT_EQ(f.session.model_file_location.model_file_stem, "temp");
            EXPECT_EQ(f.shell.caption, "TAVO 1.5 - a");
            EXPECT_EQ(builds, 2);  // the previous project's model is built again
        } else {
            EXPECT_TRUE(f.session.saved_project_location.saved_project_name.empty());
            EXPECT_TRUE(f.session.model_file_location.model_file_stem.empty());
            // With no project to return to, the model is marked invalid and the plain main-window
            // caption is shown.
            EXPECT_TRUE(f.session.model_invalid);
            EXPECT_EQ(f.shell.caption, main_window_caption());
        }
    }
}

TEST(OpenCommand, DialogChoiceMovesTheFolderNewUses)
{
    Fixture f;
    const std::string other = f.scratch.folder("other");
    write_file(fs::path(other) / "b.tvx", fixture("template.tvx"));

    // With no dialog answer the dialog counts as cancelled; it opened at the start-up directory,
    // and clear_block_overrides still runs.
    EXPECT_EQ(f.commands.openfileoption_Click(), OpenOutcome::cancelled);
    EXPECT_EQ(f.shell.dialog_folders.back(), f.session.run_folders.start_up_directory);
    EXPECT_EQ(f.shell.calls, std::vector<std::string>{"clear_block_overrides"});

    f.shell.dialog_answer = other + "b.tvx";
    EXPECT_EQ(f.commands.openfileoption_Click(), OpenOutcome::opened);
    // current_directory has no trailing "/", unlike the folder strings used here.
    EXPECT_EQ(f.commands.current_directory() + "/", other);
    f.commands.Newfile_Click();
    // New then names its project in the folder last chosen in the dialog.
    EXPECT_EQ(f.session.saved_project_location.saved_project_folder, other);
}

TEST(OpenCommand, TakesTheCommandLineProjectOnce)
{
    Fixture f;
    write_file(fs::path(f.user) / "my bridge.tvx", fixture("template.tvx"));
    // With startup_state 2 the next Open takes the command-line file instead of showing a dialog;
    // afterwards the state is 1, so the file is taken only once.
    f.commands.startup().startup_state = 2;
    f.commands.startup().command_line_file =
        command_line_file_from_arguments({f.user + "my", "bridge.tvx"});

    EXPECT_EQ(f.commands.openfileoption_Click(), OpenOutcome::opened);
    EXPECT_EQ(f.commands.startup().startup_state, 1);
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "my bridge");
    EXPECT_EQ(f.shell.calls.back(), "clear_block_overrides");
    EXPECT_TRUE(f.shell.dialog_folders.empty());
}

TEST(OpenCommand, RefusesWhileBusyAndStopsOnCancelledSavePrompt)
{
    Fixture f;
    write_file(fs::path(f.user) / "b.tvx", fixture("template.tvx"));
    f.shell.hourglass = true;
    // refused_busy while the hourglass shows, before any prompt.
    EXPECT_EQ(f.open(f.user + "b.tvx"), OpenOutcome::refused_busy);
    f.shell.hourglass = false;
    f.shell.dirty = 1;
    f.shell.prompt_answer = 1;
    // Answer 1 to the save prompt cancels: the dirty flag is kept and nothing is built.
    EXPECT_EQ(f.open(f.user + "b.tvx"), OpenOutcome::cancelled);
    EXPECT_EQ(f.shell.dirty, 1);
    EXPECT_TRUE(f.driver.modes.empty());
}

// ---- old ".dat" projects --------------------------------------------------------------------

struct OldProject {
    // An old project: the .dat holds the header and the data, and the .da1 holds the points of the
    // first user span.
    std::string dat = "vars\r\n1,2,3\r\nEND\r\n";
    std::string da1 = "0,0\r\n5000,0\r\n";
};

TEST(OldProjectConversion, WritesTheTvxAndLeavesTheOldFilesAlone)
{
    Fixture f;
    const OldProject old;
    const fs::path base = fs::path(f.user) / "old";
    write_file(base.string() + ".dat", old.dat);
    write_file(base.string() + ".da1", old.da1);

    EXPECT_EQ(f.open(base.string() + ".dat"), OpenOutcome::opened);

    EXPECT_EQ(read_file(base.string() + ".dat"), old.dat);
    EXPECT_EQ(read_file(base.string() + ".da1"), old.da1);
    // The .da1 points go in as section USER_SPAN_DETAILS_1, just before the .dat's END line.
    EXPECT_EQ(read_file(base.string() + ".tvx"),
              "vars\r\n1,2,3\r\nUSER_SPAN_DETAILS_1\r\n0,0\r\n5000,0\r\nEND\r\n");
    // No backup copies are made of the old files.
    EXPECT_FALSE(fs::exists(base.string() + ".dat.old"));
    EXPECT_FALSE(fs::exists(base.string() + ".da0"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(f.user)) left.push_back(e.path().filename());
    // old.dat, old.da1 and the new old.tvx, and nothing else.
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(f.working), fs::directory_iterator()),
              2);  // temp.tvx and temp.tv1: no scratch folder left behind
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "Old TAVO data file has been updated.");
    EXPECT_EQ(f.messages.shown[0].icon, MessageIcon::information);
    EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::ok);
    EXPECT_EQ(f.messages.shown[0].title, "TAVO");
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "old");
}

TEST(OldProjectConversion, AsksBeforeReplacingAnExistingTvx)
{
    for (MessageAnswer answer : {MessageAnswer::no, MessageAnswer::yes}) {
        Fixture f;
        const OldProject old;
        const fs::path base = fs::path(f.user) / "old";
        write_file(base.string() + ".dat", old.dat);
        const std::string existing = fixture("template.tvx");
        write_file(base.string() + ".tvx", existing);
        // The queued answer goes to the question about replacing the existing .tvx.
        f.messages.answers.push_back(answer);

        const OpenOutcome outcome = f.open(base.string() + ".dat");

        ASSERT_GE(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text, overwrite_converted_project_text("old"));
        EXPECT_EQ(f.messages.shown[0].buttons, MessageButtons::yes_no);
        if (answer == MessageAnswer::no) {
            EXPECT_EQ(outcome, OpenOutcome::conversion_declined);
            EXPECT_EQ(read_file(base.string() + ".tvx"), existing);
            EXPECT_EQ(f.messages.shown.size(), 1u);
            EXPECT_TRUE(f.driver.modes.empty());
        } else {
            EXPECT_EQ(outcome, OpenOutcome::opened);
            // With no .da1 present, the new .tvx is the .dat text unchanged.
            EXPECT_EQ(read_file(base.string() + ".tvx"), old.dat);
        }
        EXPECT_EQ(read_file(base.string() + ".dat"), old.dat);
    }
}

TEST(OldProjectConversion, FailsSilentlyWithoutTheOldFile)
{
    Fixture f;
    // With no .dat the result is conversion_failed, with no message and no .tvx written.
    EXPECT_EQ(f.open(f.user + "none.dat"), OpenOutcome::conversion_failed);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_FALSE(fs::exists(f.user + "none.tvx"));
}

// ---- re-initialisation ----------------------------------------------------------------------

TEST(InitialiseParameters, OnTheWorkingCopyOnlyResetsAndRebuilds)
{
    Fixture f;
    write_file(f.working + "temp.tvx", "edited working copy");
    f.session.model_file_location.model_file_folder = f.working;
    f.session.model_file_location.model_file_stem = "temp";
    f.session.saved_project_location.saved_project_name = "mine";
    f.session.gross_displacement_state.gross_displacement_option = 1.0;
    f.session.crushing_iteration_settings.finite_strength_on = 1.0;
    f.session.analysis_result.previous_load_factor = 3.0;
    f.session.bridge_data.lhs_abutment_present = 1.0;
    f.session.block_model.glued_joints_present = 1.0;
    // Three dimensions, each with bounds 0 to 1, holding a value the reset must clear.
    f.session.crushing_depths.crushing_depth.redim({{0, 1}, {0, 1}, {0, 1}});
    f.session.crushing_depths.crushing_depth(1, 1, 1) = 7.0;

    // With 0, the checks below show that the working copy, the project name and the caption are
    // kept, while the session values are reset and the model is rebuilt.
    f.commands.initialise_parameters(0);

    EXPECT_EQ(read_file(f.working + "temp.tvx"), "edited working copy");
    EXPECT_EQ(f.session.saved_project_location.saved_project_name, "mine");
    EXPECT_TRUE(f.shell.caption.empty());
    EXPECT_EQ(f.session.gross_displacement_state.gross_displacement_option, 0.0);
    EXPECT_EQ(f.session.crushing_iteration_settings.finite_strength_on, 0.0);
    EXPECT_EQ(f.session.analysis_result.previous_load_factor, 0.0);
    EXPECT_EQ(f.session.bridge_data.lhs_abutment_present, 0.0);
    EXPECT_EQ(f.session.block_model.glued_joints_present, 0.0);
    // Cleared, and wide enough for the largest model.
    EXPECT_EQ(f.session.crushing_depths.crushing_depth(1, 1, 1), 0.0);
    EXPECT_EQ(f.session.crushing_depths.crushing_depth.ubound(0), 8);
    // One build, of the kept working copy.
    EXPECT_EQ(f.driver.modes, std::vector<std::int16_t>{-1});
}

}  // namespace
}  // namespace tavo
