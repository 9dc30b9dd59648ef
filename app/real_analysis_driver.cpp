/*
 * Builds the real analysis driver from the window's borrowed targets. Targets are checked before
 * any member is built, so later members can dereference them. The engine and table roads each get
 * their own set of neighbours. Each analysis step picks its road from the session's solver code,
 * while start, solve and post-processing go through the run control. The scroll bar adapter stores
 * the vertical bar negated, so plotter values round-trip through Qt.
 */
#include "app/real_analysis_driver.h"

#include <QScrollBar>
#include <QSpinBox>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/run_analysis_step.h"
#include "platform/errors.h"
#include "solvers/engine_driver.h"

namespace tavo {

namespace {

const RealDriverTargets& checked(const RealDriverTargets& t)
{
    // progress, load_case_spinner and the two callbacks are optional and are not checked.
    if (t.session == nullptr || t.hosts == nullptr || t.window == nullptr ||
        t.exit_host == nullptr || t.timer == nullptr || t.surface == nullptr ||
        t.hscroll == nullptr || t.vscroll == nullptr || t.run_window == nullptr) {
        throw std::invalid_argument("RealAnalysisDriver: every target must be set");
    }
    return t;
}

std::int16_t clamp16(int value)
{
    // 40000 becomes 32767 and -40000 becomes -32768.
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<std::int16_t>(value);
}

// Qt's number for a value of the bar and back.
int qt_side(ScrollBarId bar, std::int16_t value)
{
    // Only the vertical bar is negated: a plotter value of 100 is stored in Qt as -100.
    return bar == ScrollBarId::vertical ? -static_cast<int>(value) : value;
}

std::int16_t bar_side(ScrollBarId bar, int qt_value)
{
    // Clamping covers values that negate past 16 bits: a Qt value of -32768 on the vertical bar
    // gives 32768, which is held at 32767.
    return clamp16(bar == ScrollBarId::vertical ? -qt_value : qt_value);
}

}  // namespace

std::int16_t QtScrollBars::scroll_min(ScrollBarId bar) const
{
    return bar_side(bar, get(bar).minimum());
}

std::int16_t QtScrollBars::scroll_max(ScrollBarId bar) const
{
    return bar_side(bar, get(bar).maximum());
}

// A range whose ends arrive one at a time in any order: Qt moves the other end along while
// they cross, and the second call leaves both where they belong.
void QtScrollBars::set_scroll_min(ScrollBarId bar, std::int16_t value)
{
    get(bar).setMinimum(qt_side(bar, value));
}

void QtScrollBars::set_scroll_max(ScrollBarId bar, std::int16_t value)
{
    get(bar).setMaximum(qt_side(bar, value));
}

void QtScrollBars::set_scroll_value(ScrollBarId bar, std::int16_t value)
{
    get(bar).setValue(qt_side(bar, value));
}

std::int16_t QtScrollBars::scroll_value(ScrollBarId bar) const
{
    return bar_side(bar, get(bar).value());
}

void QtLoadCaseSpinner::set_load_case_maximum(std::int16_t maximum)
{
    // A maximum below 1 is raised to 1, so the spinner always allows case 1.
    if (spinner_ != nullptr) spinner_->setMaximum(std::max<int>(1, maximum));
}

void QtLoadCaseSpinner::set_load_case_value(std::int16_t value)
{
    // QSpinBox keeps the value inside its current range, so the maximum should be set first.
    if (spinner_ != nullptr) spinner_->setValue(value);
}

void RealAnalysisDriver::NoFormulation::formulate_lp(AnalysisSession&, const HostServices&)
{
    // Always raises ErrorKind::invalid_argument.
    raise_error(ErrorKind::invalid_argument, "formulate_lp is not available on this road");
}

// Members are built in declaration order, and each initialiser here takes the address of members
// declared before it: plotter_ uses scroll_bars_ and engine_, and table_neighbours_ uses
// table_formulation_. The declarations in the header must keep that order.
RealAnalysisDriver::RealAnalysisDriver(const RealDriverTargets& targets, std::string program_folder)
    : targets_(checked(targets)),
      engine_(program_folder),
      solvers_(engine_, *targets_.exit_host, *targets_.timer, targets_.progress),
      scroll_bars_(*targets_.hscroll, *targets_.vscroll),
      ring_steps_(targets_.iteration_report_shown),
      plotter_(PlotTargets{targets_.surface, &scroll_bars_, &engine_, nullptr, &ring_steps_}),
      neighbours_{&model_, &formulation_, &solvers_, &plotter_, targets_.window},
      spinner_(targets_.load_case_spinner),
      external_solvers_(table_solvers_, external_solvers_beside(program_folder), scripts_,
                        &spinner_),
      table_neighbours_{&model_, &table_formulation_, &external_solvers_, &plotter_,
                        targets_.window},
      run_control_(*targets_.session, *targets_.hosts, table_neighbours_, *targets_.run_window,
                   table_solvers_.case_store(), &external_solvers_)
{
    // run_control_ is built on the table road's neighbours and is then also given the engine
    // road's neighbours.
    run_control_.use_engine_road(neighbours_);
}

RealAnalysisDriver::~RealAnalysisDriver() = default;

void RealAnalysisDriver::run_analysis_step(std::int16_t& mode)
{
    // Solver codes at or above kSolverEngine take the engine road; lower codes take the table
    // road.
    AnalysisNeighbours& road =
        targets_.session->solver_code >= kSolverEngine ? neighbours_ : table_neighbours_;
    tavo::run_analysis_step(*targets_.session, *targets_.hosts, road, mode);
}

void RealAnalysisDriver::start_analysis()
{
    run_control_.start_analysis();
}

void RealAnalysisDriver::run_lp_solver()
{
    run_control_.run_lp_solver();
}

void RealAnalysisDriver::post_process_solution()
{
    run_control_.post_process_solution();
}

std::int32_t RealAnalysisDriver::close_engine_bridge(EngineExitHost& exit_host)
{
    // Uses the exit host passed in, not the one held in the targets.
    return tavo::close_engine_bridge(*targets_.session, *targets_.hosts, engine_, exit_host);
}

std::string executable_folder()
{
    std::error_code ec;
    // Reads the Linux /proc link: "/opt/tavo/bin/tavo" gives "/opt/tavo/bin/", and any error gives
    // an empty string.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string() + "/";
}

}  // namespace tavo
