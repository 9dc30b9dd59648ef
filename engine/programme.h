// The static limit-analysis programme of a model, held in one CLP model for a whole solve: the
// matrix is built once, each load case only changes its load-factor column, objective and
// dead-load right-hand sides, and each solve may start from the basis the previous one left.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/model.h"

class ClpSimplex;

namespace tavo::engine {

class Programme {
public:
    // The model must outlive the programme. `stop`, when set, ends a solve between pivots.
    Programme(const Model& model, const std::atomic<bool>* stop);
    ~Programme();
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    enum class Outcome { solved, no_solution, stopped };
    struct Solution {
        Outcome outcome = Outcome::no_solution;
        CaseResult result;  // load factor kNoSolution and no mechanism unless solved
        int pivots = 0;
    };

    // Solves load case `load_case` (from 1) under the current crushing factors. warm: start
    // from the basis the previous solve left (the first solve always starts cold).
    Solution solve(int load_case, bool warm);

    // Crushing factor k per contact (index contact - 1): the resultant keeps k N from either
    // face end, n1 >= k N and n2 >= k N; k <= 0 lifts the rows, k is capped at 0.5.
    void set_crushing(const std::vector<double>& k);
    // True when the contact has crushing rows (crushing analysis, joint free to hinge).
    bool crushable(int contact) const;

    int row_count() const;
    int column_count() const;

private:
    struct Layout;
    void prepare_case(int load_case);
    bool unscaled_feasible() const;
    CaseResult extract(int load_case) const;
    int run(bool primal);

    const Model& model_;
    const std::atomic<bool>* stop_;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<ClpSimplex> clp_;
    int basis_case_ = 0;  // case whose load-factor column the current basis holds; 0: none
};

}  // namespace tavo::engine
