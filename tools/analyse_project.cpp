// analyse_project [--solver CODE] [--digits N] [--picture FILE.png] [--input-picture FILE.png]
//                 [--gross-passes N] [--keep-programme FILE]
//                 [--report FILE.rtf [--report-date D/M/Y] [--report-version A.B.C]] PROJECT.tvx
//   (CODE 10, the engine; 0, the internal simplex; 3, PCx, or 1, XPRESS, both through the
//   stand-ins built beside this runner; --gross-passes N 1 to 100, default 1: how many passes a
//   gross-displacement project runs at most on solver 0, answering Yes to the question whether
//   to go on until then; --keep-programme copies the MPS file of solvers 3 and 1 to FILE after
//   the run, for checking it with another LP solver)
// Runs one analysis of a project without a window: the project (with its geometry and
// abutment-profile files) is copied into a scratch working folder, the model is built and
// handed to the solver road, the solve is awaited, and one line per load case is printed:
//   case <n> <load factor>      (6 significant digits, N with --digits; -99999 for no solution)
//   critical <n>
//   passes <n>                  (solvers 0 and 3, when the analysis ran more than one pass)
//   total_ms <milliseconds>
// With solver 0 the passes run as the window runs them (the crushing iterations of a
// finite-strength project, the automatic gross-displacement passes; on solver 3 the crushing
// iterations, solver 1 refuses a finite strength), each drawn, offscreen when
// no picture is asked for, since the drawing finds the next pass's crushing depths; the
// iteration history goes to stderr as "history: LINE", and the case lines give the last pass.
// --input-picture saves the drawing of the model as read (the input drawing), --picture the drawing
// after the analysis (the critical case's mechanism on the engine road), each at kPictureWidth x
// kPictureHeight pixels; the format follows the extension (".png" or ".bmp").
// --report writes the report of the analysis (the critical case, on every road) with the picture
// of its mechanism beside it, named after the report with ".bmp", as the report's picture field
// expects; the date of assessment is today's and the version the program's unless
// --report-date and --report-version set them (for tests).
// Only these options load the drawing code (the module libanalyse_project_pictures.so beside the
// runner) and start the (offscreen when no display is set) graphics; without them no display and
// no graphics library is needed.
// On road 1 every case is solved by its own XPRESS run on the one ".MAT" file, the command
// script naming the case's right-hand-side set, and the critical case is the lowest factor.
// Road 10's engine is linked into the runner (tools/linked_engine.h), where the window loads the
// same code as libtavo_1_5.so.
// Exit status: 0 analysed, 1 the project could not be read, built or solved, 2 bad usage or a
// solver road that is not available yet. Messages go to stderr as "TITLE: TEXT".
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "analysis/model_live_loads.h"
#include "analysis/run_analysis_step.h"
#include "analysis/session.h"
#include "analysis/shared_routines.h"
#include "formulation/formulate_lp.h"
#include "output/plot_bridge.h"
#include "output/plot_ring_steps.h"
#include "output/rtf_report.h"
#include "platform/allocator.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/script_host.h"
#include "platform/vb_math.h"
#include "platform/version.h"
#include "project/working_copy.h"
#include "solvers/analysis_passes.h"
#include "solvers/engine_driver.h"
#include "solvers/engine_library.h"
#include "solvers/engine_road.h"
#include "solvers/external_readers.h"
#include "solvers/external_road.h"
#include "solvers/mps_writer.h"
#include "solvers/run_control.h"
#include "solvers/table_road.h"
#include "solvers/undecided_case.h"
#include "tools/analyse_project_pictures.h"
#include "tools/linked_engine.h"
#include "tools/tool_support.h"

namespace fs = std::filesystem;
using namespace tavo;
using tools::ScratchFolder;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// XPRESS solves the one right-hand side its command script names, so the runner, which names
// each case in turn, cannot run the crushing passes of the case taken as critical.
constexpr const char* kXpressCrushingRefusal =
    "the crushing iterations of a finite masonry strength run on solvers 10, 0 and 3; "
    "solver 1 refuses such a project";

// Picture size: the drawing area of the main window at its opening size (900 x 600 less the
// menu, tool, status and scroll bars).
constexpr int kPictureWidth = 880;
constexpr int kPictureHeight = 500;

// How often the library is asked whether the solve has ended, and for how long at most. It is
// asked at once (a small programme is solved within the call that starts it), then after waits
// that double from the first to the longest: a solve of a few milliseconds is not held for a
// whole interval, and a long one costs a wake-up every 10 ms.
constexpr auto kFirstPollWait = std::chrono::microseconds(500);
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kSolveCap = std::chrono::minutes(10);

// Files beside a project that belong to it: the geometry files and the abutment profiles.
// Message boxes on stderr; every question is answered with its cautious choice, except that
// the question whether a gross-displacement analysis goes on is answered Yes while
// `gross_repeats` lasts.
class StderrMessages final : public MessageHost {
public:
    int gross_repeats = 0;

    MessageAnswer show_message(const std::string& text, MessageIcon, MessageButtons buttons,
                               const std::string& title) override
    {
        // A message's CR LF line breaks as plain line ends on the terminal.
        std::string lines = text;
        for (std::size_t at = lines.find("\r\n"); at != std::string::npos;
             at = lines.find("\r\n", at)) {
            lines.erase(at, 1);
        }
        std::cerr << title << ": " << lines << '\n';
        if (title == kGrossContinueTitle && text == kGrossContinueQuestion && gross_repeats > 0) {
            --gross_repeats;
            return MessageAnswer::yes;
        }
        switch (buttons) {
            case MessageButtons::ok:
            case MessageButtons::ok_cancel:
                return MessageAnswer::ok;
            case MessageButtons::yes_no:
            case MessageButtons::yes_no_cancel:
                return MessageAnswer::no;
            case MessageButtons::abort_retry_ignore:
                return MessageAnswer::abort;
            case MessageButtons::retry_cancel:
                return MessageAnswer::cancel;
        }
        return MessageAnswer::ok;
    }
};

// The main window without a window: the status text is kept; the picture, when one is drawn,
// is cleared as the window clears its drawing area.
class HeadlessWindow final : public MainWindowServices {
public:
    std::string status;
    bool end_requested = false;
    DrawingSurface* picture = nullptr;

    void VisProps2() override {}
    void set_status_text(const std::string& text) override { status = text; }
    void clear_picture() override
    {
        if (picture != nullptr) picture->clear();
    }
    bool save_picture(const std::string&) override { return false; }
    void beep() override {}
    void end_program() override { end_requested = true; }
};

class NoPlotter final : public PlotterServices {
public:
    void plot_bridge(AnalysisSession&, const HostServices&, std::int16_t&, double&) override {}
};

// The View menu as the main window opens: dead- and live-load pressures, constraints and hinges
// shown; contacts, thrust line, centreline and ring constraints hidden.
class OpeningViewMenu final : public ViewMenuHost {
public:
    bool is_checked(ViewMenuItem item) const override
    {
        switch (item) {
            case ViewMenuItem::shextforce:
            case ViewMenuItem::shliveloads:
            case ViewMenuItem::shconstraints:
            case ViewMenuItem::sh_hinges:
                return true;
            case ViewMenuItem::Revealringsep:
            case ViewMenuItem::Revealcent:
            case ViewMenuItem::shcontacts:
            case ViewMenuItem::shthrust:
                return false;
        }
        return false;
    }
};

// The picture files asked for; an empty name is not saved.
struct PictureFiles {
    std::string input;   // the drawing of the model as read (mode -1)
    std::string result;  // the drawing after the analysis (mode 1)
    std::string report;  // the report; its picture is saved beside it
    bool wanted() const { return !input.empty() || !result.empty() || !report.empty(); }
    // The report's picture: the report's name with ".bmp".
    std::string report_picture() const
    {
        return fs::path(report).replace_extension(".bmp").string();
    }
};

// Date and version the report is stamped with.
struct ReportStamp {
    ReportDate date;
    ReportVersion version{kVersionMajor, kVersionMinor, kVersionRevision};
};

ReportDate today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return ReportDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// "D/M/Y" or "A.B.C": three whole numbers separated by `separator`; nothing when malformed.
std::optional<std::array<int, 3>> three_numbers(const std::string& text, char separator)
{
    std::array<int, 3> values{};
    std::size_t start = 0;
    for (std::size_t n = 0; n < 3; ++n) {
        const std::size_t end = n < 2 ? text.find(separator, start) : text.size();
        if (end == std::string::npos || end == start || end - start > 6) return std::nullopt;
        for (std::size_t i = start; i < end; ++i)
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
        values[n] = std::stoi(text.substr(start, end - start));
        start = end + 1;
    }
    return values;
}

// The drawing area of a runner that saves pictures: the plotter draws on it and the headless
// window clears it, as the main window does with its own.
class PictureArea {
public:
    PictureArea(const PictureFiles& files, DrawingSurface& surface)
        : files_(files), surface_(surface)
    {
    }

    DrawingSurface& surface() { return surface_; }

    // The plotter on this area; the engine is drawn from when given.
    std::unique_ptr<PlotterServices> plotter(EngineLibrary* engine)
    {
        return std::make_unique<Plotter>(PlotTargets{&surface_, nullptr, engine, nullptr, nullptr});
    }

    // False, with a message, when the file was asked for and could not be written.
    bool save_input() { return save(files_.input); }
    bool save_result()
    {
        const bool result = save(files_.result);
        const bool report = files_.report.empty() || save(files_.report_picture());
        return result && report;
    }

private:
    bool save(const std::string& path)
    {
        if (path.empty() || surface_.save_picture(path)) return true;
        std::cerr << "analyse_project: cannot write the picture " << path << '\n';
        return false;
    }

    PictureFiles files_;
    DrawingSurface& surface_;
};

// The engine road formulates nothing; a call here is a fault of the road's wiring.
class NoFormulation final : public FormulationServices {
public:
    void formulate_lp(AnalysisSession&, const HostServices&) override
    {
        raise_error(ErrorKind::invalid_argument, "formulate_lp is not available on this road");
    }
};

class HeadlessEngineHosts final : public EngineExitHost, public EngineTimerHost {
public:
    bool end_requested = false;
    std::int32_t poll_interval = 0;  // ms; the polling timer runs while it is positive

    bool project_dirty() const override { return false; }
    std::int16_t prompt_to_save() override { return kSavePromptNo; }
    void change_directory(const std::string&) override {}
    void note_down_temp_dir() override {}
    void end_program() override { end_requested = true; }
    void set_mouse_pointers(std::int16_t) override {}
    void set_poll_interval(std::int32_t milliseconds) override { poll_interval = milliseconds; }
};

// The run control's window without a window: never busy, no menus to check.
class HeadlessRunWindow final : public RunControlWindow {
public:
    bool hourglass_shown() const override { return false; }
    void show_hourglass() override {}
    void show_idle_pointers() override {}
    bool xpress_dos_checked() const override { return false; }
    bool xpress_windows_checked() const override { return false; }
    bool pcx_checked() const override { return false; }
    void initialise_parameters() override {}
    void set_summary_enabled(bool) override {}
    void set_analyse_enabled(bool) override {}
    void set_solver_menu_enabled(bool) override {}
};

// The folder of this executable, where the picture module and the solver stand-ins are built.
std::string program_folder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string() + "/";
}

// The working copy as the window's Open makes it: packed span sections written out, the
// project's own geometry files beside it brought along. `refusal` (out) says why unpacking
// refused the project, naming its line; empty otherwise.
bool copy_project(const fs::path& project, const std::string& folder, std::string& refusal)
{
    fs::path base = project;
    base.replace_extension();
    return make_working_copy(base, fs::path(folder) / "temp", &refusal);
}

// A factor as printed: never "-0".
double printed(double factor)
{
    return factor + 0.0;
}

// A project without load cases has nothing to analyse; it says so.
bool has_load_cases(const AnalysisSession& session)
{
    if (session.analysis_load_cases.load_case_count >= 1) return true;
    std::cerr << "analyse_project: the project has no load cases\n";
    return false;
}

void print_elapsed(std::chrono::steady_clock::time_point started)
{
    const auto elapsed = std::chrono::steady_clock::now() - started;
    std::cout << "total_ms "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << '\n';
}

// Writes the report asked for, naming its picture after the report; false with a message when
// it cannot be written. `history`: the iteration history's lines, as the window's report reads
// them (an unconverged crushing run is reported so).
bool write_report(AnalysisSession& session, const PictureFiles& files, const ReportStamp& stamp,
                  const std::vector<std::string>& history = {})
{
    if (files.report.empty()) return true;
    session.saved_project_location.saved_project_name = fs::path(files.report).stem().string();
    session.saved_project_location.saved_project_folder =
        fs::path(files.report).parent_path().string() + "/";
    ReportContext context;
    context.date = stamp.date;
    context.version = stamp.version;
    context.picture_path = files.report_picture();
    context.history_lines = history;
    const std::string failure = write_rtf_report_file(files.report, session, context);
    if (failure.empty()) return true;
    std::cerr << "analyse_project: cannot write the report " << files.report << ": " << failure
              << '\n';
    return false;
}

// The drawing area when no picture is asked for: without area, so the plotter draws nothing,
// yet its steps run (the table road's thrust and crushing depths come from the drawing).
class NoPictureSurface final : public DrawingSurface {
public:
    int width() const override { return 0; }
    int height() const override { return 0; }

protected:
    void do_scale(double, double, double, double) override {}
    void do_set_fill_style(FillStyle) override {}
    void do_set_draw_width(int) override {}
    void do_line(double, double, double, double, OptionalColour) override {}
    void do_box(double, double, double, double, OptionalColour, bool) override {}
    void do_circle(double, double, double, OptionalColour) override {}
    void do_point(double, double, OptionalColour) override {}
    void do_text(double, double, const std::string&) override {}
    void do_clear() override {}
    bool do_save_picture(const std::string&) override { return false; }
};

// The main window as the analysis passes see it: no menus or pointers; the iteration history
// goes to stderr as "history: LINE", and into `history` when given. On the engine road the
// polling tick stops the timer the solve started, reads the status, and hands the finished solve
// to `read_solution` and its report to `report`; the table road's passes reach neither.
class HeadlessPassWindow final : public EnginePollingWindow {
public:
    explicit HeadlessPassWindow(AnalysisSession& session, HostServices& hosts,
                                AnalysisNeighbours& neighbours)
        : session_(session), hosts_(hosts), neighbours_(neighbours)
    {
    }
    HeadlessEngineHosts* timer = nullptr;
    const std::string* status = nullptr;
    std::function<void()> read_solution;
    std::function<void()> report;
    std::vector<std::string>* history = nullptr;

    void stop_poll_timer() override
    {
        if (timer != nullptr) timer->set_poll_interval(0);
    }
    void set_default_pointers() override {}
    void initialise_parameters() override {}
    void apply_menu_state(MenuState) override {}
    void set_control_enabled(MainFrmControl, bool) override {}
    void clear_picture() override {}
    void show_load_case(std::int16_t, std::int16_t) override {}
    void run_analysis_step(std::int16_t& mode) override
    {
        tavo::run_analysis_step(session_, hosts_, neighbours_, mode);
    }
    std::string status_text() const override { return status != nullptr ? *status : ""; }
    void add_history_line(const std::string& line) override
    {
        std::cerr << "history: " << line << '\n';
        if (history != nullptr) history->push_back(line);
    }
    void show_history() override {}
    void complete_history() override {}
    void write_rtf_report() override
    {
        if (report) report();
    }
    void post_process_solution() override
    {
        if (read_solution) read_solution();
    }

private:
    AnalysisSession& session_;
    HostServices& hosts_;
    AnalysisNeighbours& neighbours_;
};

// The run control's three steps as the window's driver offers them.
class RunControlDriver final : public AnalysisDriver {
public:
    explicit RunControlDriver(RunControl& control) : control_(control) {}
    void run_analysis_step(std::int16_t&) override {}
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
    void start_analysis() override { control_.start_analysis(); }
    void run_lp_solver() override { control_.run_lp_solver(); }
    void post_process_solution() override { control_.post_process_solution(); }

private:
    RunControl& control_;
};

// True when the crushing passes of a finite-strength project ended without the converged
// solution the history's summary asks for: the case they iterated then has no load factor.
bool crushing_unconverged(const AnalysisSession& session, int passes)
{
    if (session.crushing_iteration_settings.finite_strength_on != 1.0) return false;
    std::string status;
    static_cast<void>(crushing_summary_lines(session, passes, &status));
    return !status.empty();
}

// The reason the crushing passes left a case without a factor, empty for none: its own passes
// ended without deciding it (the note says so), or the passes ended at a case without a factor
// before they reached it.
std::string pass_left_without_factor(const AnalysisSession& session, std::int16_t c)
{
    const LoadCaseResults& results = session.load_case_results;
    if (!results.solver_messages_by_case.contains(c)) return {};
    const std::string& message = results.solver_messages_by_case(c);
    return factor_undecided(message) || message == kNotCrushedLine ||
                   message == kAboveCrushingLimitLine || message == kUncheckedCrushingLine ||
                   message == kCrushingRunawayLine
               ? message
               : std::string();
}

// The window's passes on a table road; their number, or none (said on stderr) when the programme
// could not be assembled or the run was aborted. The iteration history's lines are added to
// `history`.
std::optional<int> run_table_road_passes(AnalysisSession& session, HostServices& hosts,
                                         AnalysisNeighbours& neighbours, RunControl& control,
                                         std::vector<std::string>& history)
{
    RunControlDriver driver(control);
    HeadlessPassWindow pass_window(session, hosts, neighbours);
    pass_window.history = &history;
    const TableRoadRun run = run_table_road_analysis(session, hosts, driver, pass_window);
    if (session.model_invalid) {
        std::cerr << "analyse_project: the programme could not be assembled\n";
        return std::nullopt;
    }
    if (run.aborted) {
        std::cerr << "analyse_project: the analysis was aborted\n";
        return std::nullopt;
    }
    return run.passes;
}

// Solver code 0: the passes of the window's table road (crushing iterations of a finite-strength
// project, repeated gross-displacement passes), each drawn (offscreen without --picture), then
// every load case's factor of the last pass.
int run_internal_simplex(AnalysisSession& session, HostServices& hosts, HeadlessWindow& window,
                         PictureArea* pictures, const PictureFiles& files, const ReportStamp& stamp,
                         std::chrono::steady_clock::time_point started)
{
    TableRoadSolvers solvers;
    DefaultModelSteps model;
    LpFormulation formulation;
    TableRoadRingSteps ring_steps;
    NoPictureSurface no_picture;
    DrawingSurface& surface = pictures != nullptr ? pictures->surface() : no_picture;
    Plotter plotter(PlotTargets{&surface, nullptr, nullptr, nullptr, &ring_steps});
    AnalysisNeighbours neighbours{&model, &formulation, &solvers, &plotter, &window};

    std::int16_t mode = kModeLoadModel;
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.model_invalid) {
        std::cerr << "analyse_project: the model could not be built\n";
        return kExitFailed;
    }
    if (!has_load_cases(session)) return kExitFailed;
    if (pictures != nullptr && !pictures->save_input()) return kExitFailed;
    HeadlessRunWindow run_window;
    RunControl control(session, hosts, neighbours, run_window, solvers.case_store());
    std::vector<std::string> history;
    const std::optional<int> passes =
        run_table_road_passes(session, hosts, neighbours, control, history);
    if (!passes) return kExitFailed;

    const std::int16_t case_count = session.analysis_load_cases.load_case_count;
    const SimplexCaseStore& store = solvers.case_store();
    const bool unconverged = crushing_unconverged(session, *passes);
    for (std::int16_t c = 1; c <= case_count; ++c) {
        const SimplexCaseSolution* kept = store.find(c);
        double factor = kept != nullptr ? kept->load_factor : kNoSolutionLoadFactor;
        // The passes' word on the case stands: a factor above the crushing limit taken down to
        // what it allows, a pass settled on zones too shallow for its forces taken to the
        // optimum within every joint's limit.
        const LoadCaseResults& results = session.load_case_results;
        if (results.load_factors_by_case.contains(c)) factor = results.load_factors_by_case(c);
        // The passes' end found the bridge falling under its own weight: whatever the last
        // pass said, that is the reason.
        const bool falls = results.solver_messages_by_case.contains(c) &&
                           results.solver_messages_by_case(c) == kUnstableMessage;
        if (falls) {
            std::cerr << "case " << c << ": " << kUnstableMessage << '\n';
            factor = kNoSolutionLoadFactor;
        } else if (kept != nullptr && kept->status != SimplexTableau::kSimplexSolved) {
            std::cerr << "case " << c << ": " << kept->message << '\n';
        } else if (const std::string reason = pass_left_without_factor(session, c);
                   !reason.empty()) {
            std::cerr << "case " << c << ": " << reason << '\n';
            factor = kNoSolutionLoadFactor;
        } else if (unconverged && c == session.current_load_case) {
            std::cerr << "case " << c << ": " << kNoConvergedSolutionLine << '\n';
            factor = kNoSolutionLoadFactor;
        }
        std::cout << "case " << c << ' ' << printed(factor) << '\n';
    }
    std::cout << "critical " << session.current_load_case << '\n';
    if (*passes > 1) std::cout << "passes " << *passes << '\n';
    print_elapsed(started);
    if (pictures != nullptr && !pictures->save_result()) return kExitFailed;
    if (!write_report(session, files, stamp, history)) return kExitFailed;
    return kExitOk;
}

// Solver codes 3 and 1: the run control's three steps through the run scripts and the
// stand-ins, the results read back from their files. The picture and the report are those of
// the critical case, drawn as the window draws them (its ring steps derive the thrust).
// keep_programme: where the programme file (MPS) is copied after the run; empty for nowhere.
int run_external_solver(AnalysisSession& session, HostServices& hosts, HeadlessWindow& window,
                        PictureArea* pictures, const PictureFiles& files, const ReportStamp& stamp,
                        std::chrono::steady_clock::time_point started, const std::string& scratch,
                        const std::string& keep_programme)
{
    TableRoadSolvers table;
    PosixScriptHost scripts;
    ExternalSolverSettings settings = external_solvers_beside(program_folder());
    // A folder of this run's own for the XPRESS scripts, so that runs side by side never share
    // one; the optimiser is the one built beside the runner.
    const bool xpress = session.solver_code == kSolverXpressBatch;
    if (xpress) {
        const std::string folder = scratch + kXpressFolderName;
        fs::create_directories(folder);
        fs::create_symlink(settings.xpress_folder + kXpressProgramName,
                           folder + kXpressProgramName);
        settings.xpress_folder = folder;
    }
    ExternalRoadSolvers solvers(table, settings, scripts);
    DefaultModelSteps model;
    LpFormulation formulation;
    NoPlotter no_plotter;
    // The crushing passes take their depths from the drawing's thrust step, and the picture and
    // the report their thrust.
    TableRoadRingSteps ring_steps;
    NoPictureSurface no_picture;
    DrawingSurface& surface = pictures != nullptr ? pictures->surface() : no_picture;
    Plotter pass_plotter(PlotTargets{&surface, nullptr, nullptr, nullptr, &ring_steps});
    PlotterServices* plotter =
        pictures != nullptr ? static_cast<PlotterServices*>(&pass_plotter) : &no_plotter;
    AnalysisNeighbours neighbours{&model, &formulation, &solvers, plotter, &window};

    std::int16_t mode = kModeLoadModel;
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.model_invalid) {
        std::cerr << "analyse_project: the model could not be built\n";
        return kExitFailed;
    }
    if (!has_load_cases(session)) return kExitFailed;
    if (pictures != nullptr && !pictures->save_input()) return kExitFailed;
    const bool crushing = session.crushing_iteration_settings.finite_strength_on == 1.0;
    if (crushing && xpress) {
        std::cerr << "analyse_project: " << kXpressCrushingRefusal << '\n';
        return kExitFailed;
    }
    if (crushing) neighbours.plotter = &pass_plotter;
    HeadlessRunWindow run_window;
    RunControl control(session, hosts, neighbours, run_window, table.case_store(), &solvers);
    int passes = 1;
    std::vector<std::string> history;
    if (crushing) {
        // The crushing passes as the window runs them on this road: every case in the first,
        // the case taken as critical in the later ones, then each other case in its own run.
        const std::optional<int> run =
            run_table_road_passes(session, hosts, neighbours, control, history);
        if (!run) return kExitFailed;
        passes = *run;
    } else {
        control.start_analysis();
        if (session.model_invalid || session.abort_requested != 0) {
            std::cerr << "analyse_project: the programme could not be assembled\n";
            return kExitFailed;
        }
    }

    const std::int16_t case_count = session.analysis_load_cases.load_case_count;
    std::vector<double> factors(static_cast<std::size_t>(case_count) + 1, kNoSolutionLoadFactor);
    long critical = 0;
    long unstable = 0;
    long unanswered = 0;  // the first case whose solve gave up
    if (xpress) {
        // Solves case c alone, as the window does with the command script naming it.
        const auto solve_case = [&](long c) {
            std::ofstream(settings.xpress_folder + kXpressCommandScriptName, std::ios::binary)
                << "rhsname " << rhs_set_name(c) << "\n";
            control.run_lp_solver();
            control.post_process_solution();
        };
        // Each case's reason for having no factor, for the report.
        std::vector<std::string> reasons(factors.size());
        for (std::int16_t c = 1; c <= case_count; ++c) {
            solve_case(c);
            if (session.abort_requested != 0) return kExitFailed;
            factors[static_cast<std::size_t>(c)] = session.analysis_result.load_factor;
            if (session.analysis_result.load_factor == kNoSolutionLoadFactor) {
                reasons[static_cast<std::size_t>(c)] = window.status;
                if (!window.status.empty())
                    std::cerr << "case " << c << ": " << window.status << '\n';
                // Unstable under its own weight: that case is the answer, whatever the others.
                if (window.status == kUnstableMessage && unstable == 0) unstable = c;
                // A solve that gave up: its factor may lie below every factor found.
                if (factor_undecided(window.status) && unanswered == 0) unanswered = c;
            } else if (critical == 0 || session.analysis_result.load_factor <
                                            factors[static_cast<std::size_t>(critical)]) {
                critical = c;
            }
        }
        // A bridge that does not stand under its own weight has no factor in any case.
        if (unstable != 0) {
            for (std::int16_t c = 1; c <= case_count; ++c) {
                double& factor = factors[static_cast<std::size_t>(c)];
                if (factor == kNoSolutionLoadFactor) continue;
                factor = kNoSolutionLoadFactor;
                reasons[static_cast<std::size_t>(c)] = kUnstableMessage;
                std::cerr << "case " << c << ": " << kUnstableMessage << '\n';
                unstable = std::min<long>(unstable, c);
            }
            critical = unstable;
        } else if (unanswered != 0) {
            critical = unanswered;
        }
        // No case with a factor (no live load, or locked): case 1, as on the other roads.
        if (critical == 0 && case_count > 0) critical = 1;
        // The picture and the report show the critical case: it is solved again (the session
        // holds the last case solved), and its reason kept where the report reads it.
        if (pictures != nullptr && critical != 0) {
            session.current_load_case = static_cast<double>(critical);
            solve_case(critical);
            if (session.abort_requested != 0) return kExitFailed;
            Table1<std::string>& messages = session.load_case_results.solver_messages_by_case;
            for (long c = 1; c <= case_count; ++c) {
                if (messages.contains(c)) messages(c) = reasons[static_cast<std::size_t>(c)];
            }
        }
    } else {
        if (!crushing) {
            control.run_lp_solver();
            control.post_process_solution();
            if (session.abort_requested != 0) return kExitFailed;
        }
        const LoadCaseResults& results = session.load_case_results;
        const bool unconverged = crushing && crushing_unconverged(session, passes);
        for (std::int16_t c = 1; c <= case_count; ++c) {
            // A case with a message has no load factor, whatever objective its report gave; its
            // reason stands before the passes' (as on the internal simplex: a last pass without
            // an equilibrium leaves the case unstable, not unconverged).
            if (!results.solver_messages_by_case(c).empty()) {
                std::cerr << "case " << c << ": " << results.solver_messages_by_case(c) << '\n';
            } else if (unconverged && c == session.current_load_case) {
                std::cerr << "case " << c << ": " << kNoConvergedSolutionLine << '\n';
            } else {
                factors[static_cast<std::size_t>(c)] = results.load_factors_by_case(c);
            }
        }
        critical = to_int32(session.current_load_case);
    }
    for (std::int16_t c = 1; c <= case_count; ++c) {
        std::cout << "case " << c << ' ' << printed(factors[static_cast<std::size_t>(c)]) << '\n';
    }
    std::cout << "critical " << critical << '\n';
    if (passes > 1) std::cout << "passes " << passes << '\n';
    print_elapsed(started);
    if (pictures != nullptr && !pictures->save_result()) return kExitFailed;
    if (!keep_programme.empty()) {
        std::error_code ec;
        fs::copy_file(programme_file_path(session), keep_programme,
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cerr << "analyse_project: the programme could not be kept: " << keep_programme
                      << '\n';
            return kExitFailed;
        }
    }
    if (!write_report(session, files, stamp, history)) return kExitFailed;
    return kExitOk;
}

// The picture module (Qt Gui) beside the runner, loaded only for pictures and reports; closing
// it ends its drawing area and the graphics.
class PictureModule {
public:
    PictureModule() = default;
    PictureModule(const PictureModule&) = delete;
    PictureModule& operator=(const PictureModule&) = delete;
    ~PictureModule()
    {
        if (close_ != nullptr) close_();
    }

    // The module's drawing area of the picture size; none, with a message, when the module or its
    // entry points cannot be loaded.
    DrawingSurface* open(char* program)
    {
        const std::string path = program_folder() + kPictureModuleName;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        TavoOpenPictures open_pictures = nullptr;
        if (module != nullptr) {
            open_pictures = reinterpret_cast<TavoOpenPictures>(::dlsym(module, kOpenPicturesName));
            close_ = reinterpret_cast<TavoClosePictures>(::dlsym(module, kClosePicturesName));
        }
        if (open_pictures == nullptr || close_ == nullptr) {
            const char* reason = ::dlerror();
            std::cerr << "analyse_project: the picture module could not be loaded: "
                      << (reason != nullptr ? reason : path) << '\n';
            close_ = nullptr;
            return nullptr;
        }
        return open_pictures(program, kPictureWidth, kPictureHeight);
    }

private:
    TavoClosePictures close_ = nullptr;
};

int usage()
{
    std::cerr << "usage: analyse_project [--solver CODE] [--digits N] [--picture FILE.png] "
                 "[--input-picture FILE.png] [--gross-passes N] [--keep-programme FILE] "
                 "[--report FILE.rtf "
                 "[--report-date D/M/Y] [--report-version A.B.C]] PROJECT.tvx\n";
    return kExitUsage;
}

// Polls the engine's solve as the window's timer does until it ends, reading the critical case
// (and saving its picture and report) when it has; the solve is stopped past kSolveCap. The
// poll's last answer.
EnginePollResult poll_engine_solve(AnalysisSession& session, HostServices& hosts,
                                   AnalysisNeighbours& neighbours, LinkedEngineLibrary& engine,
                                   HeadlessEngineHosts& engine_hosts, HeadlessWindow& window,
                                   const std::function<void()>& read_solution,
                                   const std::function<void()>& report)
{
    // The window's polling tick while the solve's timer runs: every 100 ms in the window, finer
    // in a runner that is also timed. A solve past the cap is stopped as Esc stops it.
    HeadlessPassWindow poll_window(session, hosts, neighbours);
    poll_window.timer = &engine_hosts;
    poll_window.status = &window.status;
    poll_window.read_solution = read_solution;
    poll_window.report = report;
    EngineHistoryListing listing;
    EnginePollResult polled = EnginePollResult::running;
    const auto solve_started = std::chrono::steady_clock::now();
    std::chrono::microseconds wait{0};
    while (engine_hosts.poll_interval > 0) {
        if (std::chrono::steady_clock::now() - solve_started > kSolveCap) {
            session.abort_requested = 1;
        } else if (wait.count() > 0) {
            std::this_thread::sleep_for(wait);
        }
        wait = wait.count() == 0 ? kFirstPollWait
                                 : std::min<std::chrono::microseconds>(2 * wait, kPollInterval);
        polled = engine_poll_tick(session, hosts, engine, poll_window, listing);
    }
    return polled;
}

// Prints every case's factor (the finished case's as the solve left it, the others asked of
// the engine, a case without one with its reason on stderr) and the critical case.
void print_engine_cases(AnalysisSession& session, const HostServices& hosts,
                        LinkedEngineLibrary& engine, EngineRoadSolvers& solvers)
{
    const std::int32_t finished_case = static_cast<std::int32_t>(session.current_load_case);
    const double critical_factor = session.analysis_result.load_factor;
    const std::int16_t case_count = session.analysis_load_cases.load_case_count;
    for (std::int16_t c = 1; c <= case_count; ++c) {
        session.current_load_case = c;
        if (c == finished_case) {
            session.analysis_result.load_factor = critical_factor;
        } else {
            solvers.show_engine_load_factor(session, hosts, session.current_load_case);
        }
        if (session.analysis_result.load_factor == kNoSolutionLoadFactor) {
            std::cerr << "case " << c << ": "
                      << engine_no_solution_text(session, engine, c, engine.TAVO_get_load_factor(c))
                      << '\n';
        }
        std::cout << "case " << c << ' ' << printed(session.analysis_result.load_factor) << '\n';
    }
    std::cout << "critical " << finished_case << '\n';
}

// Solver code 10: the model built and sent to the linked engine, its solve polled to the end,
// then every case's factor printed.
int run_engine(AnalysisSession& session, HostServices& hosts, HeadlessWindow& window,
               PictureArea* pictures, const PictureFiles& files, const ReportStamp& stamp,
               std::chrono::steady_clock::time_point started)
{
    LinkedEngineLibrary engine;
    HeadlessEngineHosts engine_hosts;
    EngineRoadSolvers solvers(engine, engine_hosts, engine_hosts);
    DefaultModelSteps model;
    NoFormulation formulation;
    NoPlotter no_plotter;
    std::unique_ptr<PlotterServices> drawing =
        pictures != nullptr ? pictures->plotter(&engine) : nullptr;
    PlotterServices* plotter = drawing ? drawing.get() : &no_plotter;
    AnalysisNeighbours neighbours{&model, &formulation, &solvers, plotter, &window};

    std::int16_t mode = kModeLoadModel;
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.engine_transfer_state.engine_unavailable) return kExitFailed;
    if (session.model_invalid) {
        std::cerr << "analyse_project: the model could not be built\n";
        return kExitFailed;
    }
    if (!has_load_cases(session)) return kExitFailed;
    if (pictures != nullptr && !pictures->save_input()) return kExitFailed;

    mode = kModeAssemble;
    run_analysis_step(session, hosts, neighbours, mode);
    if (session.engine_transfer_state.engine_unavailable || session.model_invalid) {
        std::cerr << "analyse_project: the analysis could not be started\n";
        return kExitFailed;
    }

    bool result_saved = true;
    bool report_written = true;
    const auto read_solution = [&] {
        // The critical case is read as the window reads it after a solve, and saved at once:
        // the drawing and the contact forces are those of the critical case.
        std::int16_t read = kModeReadSolution;
        run_analysis_step(session, hosts, neighbours, read);
        if (pictures != nullptr) result_saved = pictures->save_result();
    };
    const auto report = [&] { report_written = write_report(session, files, stamp); };
    const EnginePollResult polled = poll_engine_solve(session, hosts, neighbours, engine,
                                                      engine_hosts, window, read_solution, report);
    if (polled == EnginePollResult::aborted) {
        std::cerr << "analyse_project: the solve did not end within 10 minutes\n";
        return kExitFailed;
    }
    if (polled != EnginePollResult::finished) {
        std::cerr << "analyse_project: the engine could not be asked for its solve\n";
        return kExitFailed;
    }

    print_engine_cases(session, hosts, engine, solvers);
    print_elapsed(started);
    engine.TAVO_close_bridge();
    return result_saved && report_written ? kExitOk : kExitFailed;
}

// The session of one run: the scratch folder's copy of the project as its model file, the
// project's own name and folder for refusals, and the solver road.
void set_up_session(AnalysisSession& session, const fs::path& project, const std::string& scratch,
                    std::int16_t solver_code)
{
    session.run_folders.working_folder = scratch;
    session.run_folders.working_stem = "temp";
    session.model_file_location.model_file_folder = scratch;
    session.model_file_location.model_file_stem = "temp";
    // Refusals name the project and its files where the user keeps them, not the scratch copy.
    session.saved_project_location.saved_project_name = project.stem().string();
    session.saved_project_location.saved_project_folder =
        project.has_parent_path() ? (project.parent_path() / "").string() : std::string();
    session.solver_code = solver_code;
}

int run(const fs::path& project, std::int16_t solver_code, PictureArea* pictures, int gross_passes,
        const PictureFiles& files, const ReportStamp& stamp, const std::string& keep_programme)
{
    const auto started = std::chrono::steady_clock::now();
    std::error_code exists_ec;
    if (!fs::is_regular_file(project, exists_ec)) {
        std::cerr << "analyse_project: no such project file: " << project.string() << '\n';
        return kExitFailed;
    }

    ScratchFolder scratch("analyse_project");
    std::string refusal;
    if (!copy_project(project, scratch.folder(), refusal)) {
        std::cerr << "analyse_project: the project could not be copied: " << project.string()
                  << '\n';
        return kExitFailed;
    }

    AnalysisSession session;
    set_up_session(session, project, scratch.folder(), solver_code);
    StderrMessages messages;
    messages.gross_repeats = gross_passes - 1;
    HeadlessWindow window;
    NullEventPump events;
    HostServices hosts;
    hosts.messages = &messages;
    hosts.status = &window;
    hosts.events = &events;
    hosts.main_window = &window;
    OpeningViewMenu view_menu;
    if (pictures != nullptr) {
        window.picture = &pictures->surface();
        hosts.view_menu = &view_menu;
    }
    if (!refusal.empty()) {
        // Refused as the window's Open refuses it: nothing is built from it.
        show_invalid_format_error(messages, window, refusal, project.string());
        return kExitFailed;
    }

    if (solver_code == kSolverInternalSimplex) {
        return run_internal_simplex(session, hosts, window, pictures, files, stamp, started);
    }
    if (solver_code == kSolverPcx || solver_code == kSolverXpressBatch) {
        return run_external_solver(session, hosts, window, pictures, files, stamp, started,
                                   scratch.folder(), keep_programme);
    }
    return run_engine(session, hosts, window, pictures, files, stamp, started);
}

}  // namespace

int main(int argc, char** argv)
{
    tavo::tune_allocator_for_analyses();  // as the window does
    std::int16_t solver_code = kSolverEngine;
    int gross_passes = 1;
    std::string project;
    PictureFiles picture_files;
    int digits = 6;
    ReportStamp stamp;
    bool date_given = false;
    std::string keep_programme;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--report") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            picture_files.report = fs::absolute(argv[++i]).string();
            continue;
        }
        if (arg == "--report-date" || arg == "--report-version") {
            if (i + 1 >= argc) return usage();
            const bool date = arg == "--report-date";
            const auto values = three_numbers(argv[++i], date ? '/' : '.');
            if (!values) return usage();
            if (date) {
                stamp.date = ReportDate{(*values)[0], (*values)[1], (*values)[2]};
                date_given = true;
            } else {
                stamp.version = ReportVersion{(*values)[0], (*values)[1], (*values)[2]};
            }
            continue;
        }
        if (arg == "--keep-programme") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            keep_programme = fs::absolute(argv[++i]).string();
            continue;
        }
        if (arg == "--picture" || arg == "--input-picture") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return usage();
            const std::string file = fs::absolute(argv[++i]).string();
            (arg == "--picture" ? picture_files.result : picture_files.input) = file;
        } else if (arg == "--gross-passes") {
            if (i + 1 >= argc) return usage();
            const std::string count = argv[++i];
            try {
                std::size_t used = 0;
                gross_passes = std::stoi(count, &used);
                if (used != count.size() || gross_passes < 1 || gross_passes > 100) return usage();
            } catch (const std::exception&) {
                return usage();
            }
        } else if (arg == "--solver") {
            if (i + 1 >= argc) return usage();
            const std::string code = argv[++i];
            try {
                std::size_t used = 0;
                const int value = std::stoi(code, &used);
                if (used != code.size() || value < -32768 || value > 32767) return usage();
                solver_code = static_cast<std::int16_t>(value);
            } catch (const std::exception&) {
                return usage();
            }
        } else if (arg == "--digits") {
            if (i + 1 >= argc) return usage();
            digits = std::atoi(argv[++i]);
            if (digits < 1 || digits > 17) return usage();
        } else if (!project.empty() || arg.empty() || arg[0] == '-') {
            return usage();
        } else {
            project = arg;
        }
    }
    if (project.empty()) return usage();
    // Today's date (the time zone read) only for a report that is not given its date.
    if (!picture_files.report.empty() && !date_given) stamp.date = today();
    std::cout << std::setprecision(digits);
    if (solver_code != kSolverEngine && solver_code != kSolverInternalSimplex &&
        solver_code != kSolverPcx && solver_code != kSolverXpressBatch) {
        std::cerr << "solver road " << solver_code << " is not available yet\n";
        return kExitUsage;
    }
    // The graphics start only for pictures, on the offscreen platform unless one is named.
    PictureModule module;
    std::optional<PictureArea> pictures;
    if (picture_files.wanted()) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        DrawingSurface* surface = module.open(argv[0]);
        if (surface == nullptr) return kExitFailed;
        pictures.emplace(picture_files, *surface);
    }
    try {
        return run(fs::absolute(project), solver_code, pictures ? &*pictures : nullptr,
                   gross_passes, picture_files, stamp, keep_programme);
    } catch (const std::exception& e) {
        std::cerr << "analyse_project: " << e.what() << '\n';
        return kExitFailed;
    }
}
