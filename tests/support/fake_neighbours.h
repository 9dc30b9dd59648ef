// Recording fakes of the neighbours of run_analysis_step. Every fake writes its calls into one
// shared log, in call order; a test can give a call an effect on the session and make it fail.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_neighbours.h"
#include "platform/errors.h"

namespace tavo::testing {

// The calls of all fakes as texts ("build_block_model", "plot_bridge -1 0", "status Solving...").
// An effect runs when its call's name (the text up to the first blank) is logged; a call whose
// name is in `failing` then raises a file error, as a missing file would.
class NeighbourLog {
public:
    std::vector<std::string> calls;
    std::set<std::string> failing;
    std::map<std::string, std::function<void(AnalysisSession&)>> effects;

    void record(const std::string& call, AnalysisSession* session = nullptr)
    {
        calls.push_back(call);
        const std::string name = call.substr(0, call.find(' '));
        auto effect = effects.find(name);
        if (effect != effects.end() && session != nullptr) effect->second(*session);
        if (failing.count(name) != 0) raise_error(ErrorKind::file, name + " failed");
    }

    // The calls whose name is `name`, in order.
    std::vector<std::string> named(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            if (c.substr(0, c.find(' ')) == name) out.push_back(c);
        }
        return out;
    }
};

inline const char* read_text(SolutionRead read)
{
    return read == SolutionRead::analysis ? "analysis" : "redraw";
}

inline std::string number_text(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

class RecordingModelSteps final : public ModelSteps {
public:
    explicit RecordingModelSteps(NeighbourLog& log) : log_(log) {}
    void build_block_model(AnalysisSession& s, const HostServices&) override
    {
        log_.record("build_block_model", &s);
    }
    void match_ring_interfaces(AnalysisSession& s) override
    {
        log_.record("match_ring_interfaces", &s);
    }
    void prepare_spandrel_geometry(AnalysisSession& s, double&, double&, double&, double&) override
    {
        log_.record("prepare_spandrel_geometry", &s);
    }
    void apply_adv_char_changes(AnalysisSession& s, Table2<double>&) override
    {
        log_.record("apply_adv_char_changes", &s);
    }

private:
    NeighbourLog& log_;
};

class RecordingFormulation final : public FormulationServices {
public:
    explicit RecordingFormulation(NeighbourLog& log) : log_(log) {}
    void formulate_lp(AnalysisSession& s, const HostServices&) override
    {
        log_.record("formulate_lp", &s);
    }

private:
    NeighbourLog& log_;
};

class RecordingSolvers final : public SolverServices {
public:
    explicit RecordingSolvers(NeighbourLog& log) : log_(log) {}
    void send_model_to_engine(AnalysisSession& s, const HostServices&) override
    {
        log_.record("send_model_to_engine", &s);
    }
    void start_engine_solve(AnalysisSession& s, const HostServices&) override
    {
        log_.record("start_engine_solve", &s);
    }
    void show_engine_load_factor(AnalysisSession& s, const HostServices&,
                                 double& load_case) override
    {
        log_.record("show_engine_load_factor " + number_text(load_case), &s);
    }
    void read_simplex_solution(AnalysisSession& s, const HostServices&, double& flag,
                               SolutionRead read) override
    {
        log_.record("read_simplex_solution " + number_text(flag) + " " + read_text(read), &s);
    }
    void write_mps_file(AnalysisSession& s, const HostServices&) override
    {
        log_.record("write_mps_file", &s);
    }
    void read_external_solution_xpress(AnalysisSession& s, const HostServices&,
                                       SolutionRead read) override
    {
        log_.record(std::string("read_external_solution_xpress ") + read_text(read), &s);
    }
    void read_external_solution_pcx(AnalysisSession& s, const HostServices&,
                                    SolutionRead read) override
    {
        log_.record(std::string("read_external_solution_pcx ") + read_text(read), &s);
    }

private:
    NeighbourLog& log_;
};

class RecordingPlotter final : public PlotterServices {
public:
    explicit RecordingPlotter(NeighbourLog& log) : log_(log) {}
    void plot_bridge(AnalysisSession& s, const HostServices&, std::int16_t& mode,
                     double& zoom_factor) override
    {
        log_.record("plot_bridge " + std::to_string(mode) + " " + number_text(zoom_factor), &s);
    }

private:
    NeighbourLog& log_;
};

// The main window's part: "clear_picture", "save_picture <path>", "status <text>", "VisProps2",
// "beep", "end_program". save_picture answers `picture_saved`.
class RecordingMainWindow final : public MainWindowServices {
public:
    explicit RecordingMainWindow(NeighbourLog& log) : log_(log) {}
    bool picture_saved = true;

    void VisProps2() override { log_.record("VisProps2"); }
    void set_status_text(const std::string& text) override { log_.record("status " + text); }
    void clear_picture() override { log_.record("clear_picture"); }
    bool save_picture(const std::string& path) override
    {
        log_.record("save_picture " + path);
        return picture_saved;
    }
    void beep() override { log_.record("beep"); }
    void end_program() override { log_.record("end_program"); }

private:
    NeighbourLog& log_;
};

// One recording fake of each neighbour over one log, and the bundle that points at them.
struct FakeNeighbours {
    NeighbourLog log;
    RecordingModelSteps model{log};
    RecordingFormulation formulation{log};
    RecordingSolvers solvers{log};
    RecordingPlotter plotter{log};
    RecordingMainWindow main_window{log};

    AnalysisNeighbours bundle()
    {
        return AnalysisNeighbours{&model, &formulation, &solvers, &plotter, &main_window};
    }
};

}  // namespace tavo::testing
