// The program's analysis driver: the central procedure on the window's session with the real
// model steps, the engine road over the engine library found beside the executable, the table
// road (internal simplex) through the run control, and the plotter drawing into the window's
// picture and scroll bars.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/analysis_neighbours.h"
#include "analysis/session.h"
#include "formulation/formulate_lp.h"
#include "output/plot_bridge.h"
#include "output/plot_ring_steps.h"
#include "platform/drawing_surface.h"
#include "platform/host.h"
#include "platform/script_host.h"
#include "solvers/analysis_driver.h"
#include "solvers/engine_library.h"
#include "solvers/engine_road.h"
#include "solvers/external_road.h"
#include "solvers/run_control.h"
#include "solvers/table_road.h"

class QScrollBar;
class QSpinBox;

namespace tavo {

// The plotter's scroll-bar ranges on the window's two QScrollBars (16-bit values). The vertical
// bar's Min is its top and the larger y; a QScrollBar's minimum is its top and the smaller
// number, so the vertical bar holds every value negated.
class QtScrollBars final : public ScrollBarsHost {
public:
    QtScrollBars(QScrollBar& horizontal, QScrollBar& vertical)
        : horizontal_(horizontal), vertical_(vertical)
    {
    }
    std::int16_t scroll_min(ScrollBarId bar) const override;
    std::int16_t scroll_max(ScrollBarId bar) const override;
    void set_scroll_min(ScrollBarId bar, std::int16_t value) override;
    void set_scroll_max(ScrollBarId bar, std::int16_t value) override;
    void set_scroll_value(ScrollBarId bar, std::int16_t value) override;
    // The bar's value in 50 mm units, as the plotter set it or the user moved it.
    std::int16_t scroll_value(ScrollBarId bar) const;

private:
    QScrollBar& get(ScrollBarId bar) const
    {
        return bar == ScrollBarId::horizontal ? horizontal_ : vertical_;
    }
    QScrollBar& horizontal_;
    QScrollBar& vertical_;
};

// The window's load-case spinner as the PCx reader sets it; does nothing without one.
class QtLoadCaseSpinner final : public LoadCaseSpinnerHost {
public:
    explicit QtLoadCaseSpinner(QSpinBox* spinner) : spinner_(spinner) {}
    void set_load_case_maximum(std::int16_t maximum) override;
    void set_load_case_value(std::int16_t value) override;

private:
    QSpinBox* spinner_;
};

// Everything the driver borrows from the window; none of it is owned.
struct RealDriverTargets {
    AnalysisSession* session = nullptr;
    HostServices* hosts = nullptr;
    MainWindowServices* window = nullptr;
    EngineExitHost* exit_host = nullptr;
    EngineTimerHost* timer = nullptr;
    DrawingSurface* surface = nullptr;
    QScrollBar* hscroll = nullptr;
    QScrollBar* vscroll = nullptr;
    RunControlWindow* run_window = nullptr;  // the run control's view of the window
    // Whether the iteration history shows its final report (its button reads "OK"); may be
    // empty: the history then counts as not loaded.
    std::function<bool()> iteration_report_shown;
    QSpinBox* load_case_spinner = nullptr;   // optional: UpDown1, set by the PCx reader
    // The window's report of the analysis just ended; nothing is written when empty.
    std::function<void()> write_report;
    ProgressWindowHost* progress = nullptr;  // the "Abort analysis" wait window; may be null
};

class RealAnalysisDriver final : public AnalysisDriver {
public:
    // program_folder: where the engine library is looked for first (the executable's folder), and
// where the external solvers' stand-ins are found.
    // Every target must be set (std::invalid_argument otherwise).
    RealAnalysisDriver(const RealDriverTargets& targets, std::string program_folder);
    ~RealAnalysisDriver() override;
    RealAnalysisDriver(const RealAnalysisDriver&) = delete;
    RealAnalysisDriver& operator=(const RealAnalysisDriver&) = delete;

    // On the session's solver code: the engine road's neighbours from code 10 on, the table
    // road's below.
    void run_analysis_step(std::int16_t& mode) override;
    void start_analysis() override;
    void run_lp_solver() override;
    void post_process_solution() override;
    // The window's report (targets' write_report).
    void write_rtf_report() override
    {
        if (targets_.write_report) targets_.write_report();
    }
    std::int32_t close_engine_bridge(EngineExitHost& exit_host) override;
    EngineLibrary* engine() override { return &engine_; }

private:
    // The engine road formulates no programme; a call is a fault of the wiring.
    class NoFormulation final : public FormulationServices {
    public:
        void formulate_lp(AnalysisSession& session, const HostServices& hosts) override;
    };

    RealDriverTargets targets_;
    DynamicEngineLibrary engine_;
    DefaultModelSteps model_;
    NoFormulation formulation_;
    EngineRoadSolvers solvers_;
    QtScrollBars scroll_bars_;
    TableRoadRingSteps ring_steps_;
    Plotter plotter_;
    AnalysisNeighbours neighbours_;
    TableRoadSolvers table_solvers_;
    PosixScriptHost scripts_;
    QtLoadCaseSpinner spinner_;
    ExternalRoadSolvers external_solvers_;
    LpFormulation table_formulation_;
    AnalysisNeighbours table_neighbours_;
    RunControl run_control_;
};

// The folder of the running executable with a trailing "/"; empty when it cannot be found.
std::string executable_folder();

}  // namespace tavo
