// The analysis of every load case of a model: one static programme per solve, each case a
// rigid solve or, for a finite crushing strength, the iteration of its crushing zones. Progress
// goes to a sink as it happens.
#pragma once

#include <atomic>

#include "engine/model.h"
#include "engine/programme.h"

namespace tavo::engine {

struct IterationRecord {
    int iteration = 0;  // overall, from 1
    int load_case = 0;
    double load_factor = kNoSolution;
    int status = 0;  // 1: the case's final, converged iteration
};

class AnalysisSink {
public:
    virtual ~AnalysisSink() = default;
    virtual void case_started(int load_case) = 0;
    // An iteration that is not its case's last.
    virtual void iteration_done(const IterationRecord& record) = 0;
    // Once per case that ran to its end: its last iteration and its result, together, so that
    // a reader never sees one without the other.
    virtual void case_finished(const IterationRecord& last, CaseResult result) = 0;
    // Pivots of one programme solve (for measurements); ignored by default.
    virtual void solve_measured(int load_case, int pivots) {}
};

struct AnalysisOptions {
    bool warm_start = true;  // each solve after the first starts from the previous basis
    ProgrammeOptions programme;
};

// Runs every case of `model` in order. Returns false when `stop` ended it early (the case in
// progress then reports nothing). A model flagged invalid reports no solution for every case.
bool run_analysis(const Model& model, const std::atomic<bool>& stop, AnalysisSink& sink,
                  const AnalysisOptions& options = {});

}  // namespace tavo::engine
