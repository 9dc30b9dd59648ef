// The main window's way into the analysis: the central procedure on the window's session, the
// run control's three steps of a table-road pass, the report and the engine library's close at
// exit. The window holds a driver it does not own; the program wires the real one, tests a
// recording fake.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "solvers/engine_library.h"

namespace tavo {

class AnalysisDriver {
public:
    virtual ~AnalysisDriver() = default;

    // Runs the central procedure in `mode` (in/out: a step may change it) on the session the
    // window owns. Reports its own failures through the session's hosts.
    virtual void run_analysis_step(std::int16_t& mode) = 0;

    // Discards the engine library's model at the program's exit. Returns the library's answer
    // (1 while a solve still runs), ignored by the exit path. When the library cannot be called
    // at all the driver leads the program out through exit_host itself.
    virtual std::int32_t close_engine_bridge(EngineExitHost& exit_host) = 0;

    // One pass of the table road (solver codes 0 to 3), in this order: assemble the programme,
    // solve it, read and draw the solution. Each reports its own failures and sets
    // abort_requested when the user stopped it. A driver without a table road does nothing.
    virtual void start_analysis() {}
    virtual void run_lp_solver() {}
    virtual void post_process_solution() {}

    // The project report after the last pass of either road; a driver without one does nothing.
    virtual void write_rtf_report() {}

    // The engine library the window polls while a solve runs; null when the driver has none.
    virtual EngineLibrary* engine() { return nullptr; }

    // True when the engine road can be taken: a library that binds.
    bool engine_available()
    {
        EngineLibrary* library = engine();
        return library != nullptr && library->available();
    }
};

// Stands in until a real driver is wired: builds nothing, draws nothing, has no engine.
class NullAnalysisDriver final : public AnalysisDriver {
public:
    void run_analysis_step(std::int16_t&) override {}
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
};

}  // namespace tavo
