#include "solvers/crushing_bound.h"

#include <ClpFactorization.hpp>
#include <ClpSimplex.hpp>
#include <CoinPackedMatrix.hpp>
#include <ClpSolve.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "platform/vb_math.h"

namespace tavo {

namespace {

// Glue codes (sums of 1, 4 and 10) that hold a joint's turning about its first (1) or its
// second (4) contact point.
constexpr long kHeldFirstTurn = 1;
constexpr long kHeldSecondTurn = 4;

// A line of the bound at a joint end: the rotation point's fraction t of the depth from the end
// and its extra work (kN m).
struct BoundLine {
    bool face = false;
    long joint = 0;  // index into the joints, or into the faces
    int end = 1;     // 1 or 2
    double t = 0.0;
    double work = 0.0;
};

std::vector<CrushingJoint> crushing_joints(const AnalysisSession& s, long column_count)
{
    const Table3<double>& map = s.lp_row_buffers.joint_column_map;
    const Table3<double>& radius = s.joint_geometry.joint_radius;
    const Table3<double>& glued = s.block_model.glued_joint_flags;
    std::vector<CrushingJoint> joints;
    std::set<long> seen;
    if (map.empty()) return joints;
    // A ring joint held shut inside a cluster of bonded blocks (its four columns summed to 0 in
    // one row) carries a pull and has no hinge to crush; a bound line would turn it about its
    // middle, which that row does not hold.
    std::set<long> shut;
    for (const RingJoint& j : s.ring_interface_match.shut_ring_joints) {
        if (map.contains(j.span, j.ring, j.joint))
            shut.insert(static_cast<long>(map(j.span, j.ring, j.joint)));
    }
    // Every joint that owns columns is in the map with its own radius (the columns after a
    // ring's last joint belong to the next ring or support, or to no joint at all).
    for (long k = map.lbound(0); k <= map.ubound(0); ++k) {
        for (long r = map.lbound(1); r <= map.ubound(1); ++r) {
            for (long j = map.lbound(2); j <= map.ubound(2); ++j) {
                const long column = static_cast<long>(map(k, r, j));
                if (column < 1 || column + 2 > column_count || !radius.contains(k, r, j)) continue;
                // A joint held against turning about either end carries a pull there and has
                // no hinge to crush; one held only against sliding still turns and crushes.
                const long code =
                    glued.contains(k, r, j) ? static_cast<long>(std::lround(glued(k, r, j))) : 0;
                if ((code & (kHeldFirstTurn | kHeldSecondTurn)) != 0 || shut.count(column) != 0)
                    continue;
                const double rho = radius(k, r, j);
                if (!(rho > 0) || !seen.insert(column).second) continue;
                joints.push_back({column, 2 * rho});
            }
        }
    }
    return joints;
}

// The faces between rings that crush, from the contact rows the formulation recorded: a face
// with both its ends' rows and a length.
std::vector<CrushingFace> crushing_faces(const AnalysisSession& s, long row_count)
{
    std::map<std::array<long, 4>, CrushingFace> faces;
    for (const LpRowBuffers::RingFaceEnd& e : s.lp_row_buffers.ring_face_ends) {
        CrushingFace& f = faces[{e.span, e.upper_ring, e.lower_block, e.upper_block}];
        for (long i = 0; i < e.row_count; ++i) {
            if (e.row + i >= 1 && e.row + i <= row_count)
                f.rows[e.start ? 0 : 1].push_back(e.row + i);
        }
        // Both ends see the same face; the shorter reading keeps the bound on the safe side.
        f.length = f.length > 0 ? std::min(f.length, e.length) : e.length;
    }
    std::vector<CrushingFace> out;
    for (auto& [key, f] : faces) {
        if (!f.rows[0].empty() && !f.rows[1].empty() && f.length > 0) out.push_back(std::move(f));
    }
    return out;
}

// The gap between the objective of the point `model` holds and that of its duals, over one plus
// the first, on the programme as loaded. The duals of an optimum price its point; a presolved
// solve has come back optimal with a point far above the optimum and duals far below it.
double objective_gap(const ClpSimplex& model)
{
    const double* x = model.primalColumnSolution();
    const double* y = model.dualRowSolution();
    const double* cost = model.objective();
    const double* row_low = model.rowLower();
    const double* row_high = model.rowUpper();
    double primal = 0.0;
    for (int j = 0; j < model.numberColumns(); ++j) primal += cost[j] * x[j];
    double dual = 0.0;
    for (int i = 0; i < model.numberRows(); ++i) {
        if (row_low[i] > -COIN_DBL_MAX)
            dual += y[i] * row_low[i];
        else if (row_high[i] < COIN_DBL_MAX)
            dual += y[i] * row_high[i];
    }
    return std::fabs(primal - dual) / (1.0 + std::fabs(primal));
}

// Far above the round-off of the sound optima (at most 2e-7 on the examples and fixtures).
constexpr double kObjectiveGap = 1e-5;

// An entry of a row scaled to a largest of 1 below this is round-off: a rotation column's
// 1e-16 in a row it takes no part in (the geometry's sines and cosines), or a line's sum of
// two such. CLP scaled the line programmes of a three-ring span over 25 orders with them and
// stalled until its time limit, so the bound had no answer and a factor above it stood.
constexpr double kRoundOffEntry = 1e-12;

// What CLP made of one bound programme: its status and, when optimal, the objective, the
// reduced costs of p's columns and the duals of its rows.
struct BoundSolution {
    int status = -1;  // CLP's: 0 optimal, 1 infeasible, 2 unbounded; 4 undecided
    double objective = 0.0;
    std::vector<double> reduced;  // 1..m
    std::vector<double> duals;    // 1..n, of the rows as given
};

// The columns of a case programme, each row scaled to a largest coefficient of 1 (as the MPS
// file is written: the rows' own scales differ by many orders) and the entries at round-off
// left out (kept, they spread CLP's scaling over 25 orders).
struct ScaledColumns {
    std::vector<std::vector<std::pair<int, double>>> columns;  // 1..m: (row from 0, entry)
    std::vector<double> row_scale;                             // per row from 0
};

ScaledColumns scaled_columns(const CaseProgramme& p)
{
    const long n = p.row_count();
    const long m = p.column_count();
    ScaledColumns out;
    out.columns.resize(static_cast<std::size_t>(m + 1));
    for (long i = 1; i <= n; ++i) {
        for (const auto& [j, a] : p.rows[static_cast<std::size_t>(i)]) {
            if (j >= 1 && j <= m && a != 0.0)
                out.columns[static_cast<std::size_t>(j)].emplace_back(static_cast<int>(i - 1), a);
        }
    }
    out.row_scale.assign(static_cast<std::size_t>(n), 1.0);
    for (long i = 1; i <= n; ++i) {
        double largest = 0.0;
        for (const auto& [j, a] : p.rows[static_cast<std::size_t>(i)])
            largest = std::max(largest, std::fabs(a));
        if (largest > 0) out.row_scale[static_cast<std::size_t>(i - 1)] = 1.0 / largest;
    }
    for (auto& column : out.columns) {
        for (auto& [i, a] : column) a *= out.row_scale[static_cast<std::size_t>(i)];
        std::erase_if(column, [](const auto& e) { return std::fabs(e.second) < kRoundOffEntry; });
    }
    return out;
}

// A bound programme in CLP's column form: p's columns, then one per line.
struct ClpColumns {
    std::vector<CoinBigIndex> start{0};
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> cost;

    void close_column(double column_cost)
    {
        start.push_back(static_cast<CoinBigIndex>(index.size()));
        cost.push_back(column_cost);
    }
};

// Turns the face by 2 rad about the point t along it: -2 L t on its own end's rows, 2 L (1 - t)
// on the other end's.
void add_face_line(const CaseProgramme& p, const ScaledColumns& scaled, const CrushingFace& face,
                   const BoundLine& line, ClpColumns& out)
{
    const int own = line.end == 1 ? 0 : 1;
    for (const int side : {own, 1 - own}) {
        const double a = side == own ? -2 * face.length * line.t : 2 * face.length * (1 - line.t);
        for (const long row : face.rows[side]) {
            if (p.rows[static_cast<std::size_t>(row)].empty()) continue;
            out.index.push_back(static_cast<int>(row - 1));
            out.value.push_back(a * scaled.row_scale[static_cast<std::size_t>(row - 1)]);
        }
    }
    out.close_column(line.work);
}

// Turns the joint about the point t along it from its end: (1 - t) A_own - t A_other, with cost
// (1 - t) c_own - t c_other + K. `dense`: a work row of n entries.
void add_joint_line(const CaseProgramme& p, const ScaledColumns& scaled, const CrushingJoint& joint,
                    const BoundLine& line, std::vector<double>& dense, ClpColumns& out)
{
    const long own = line.end == 1 ? joint.column : joint.column + 2;
    const long other = line.end == 1 ? joint.column + 2 : joint.column;
    std::fill(dense.begin(), dense.end(), 0.0);
    for (const auto& [i, a] : scaled.columns[static_cast<std::size_t>(own)])
        dense[static_cast<std::size_t>(i)] += (1 - line.t) * a;
    for (const auto& [i, a] : scaled.columns[static_cast<std::size_t>(other)])
        dense[static_cast<std::size_t>(i)] -= line.t * a;
    for (std::size_t i = 0; i < dense.size(); ++i) {
        if (std::fabs(dense[i]) < kRoundOffEntry) continue;
        out.index.push_back(static_cast<int>(i));
        out.value.push_back(dense[i]);
    }
    out.close_column((1 - line.t) * p.cost[static_cast<std::size_t>(own)] -
                     line.t * p.cost[static_cast<std::size_t>(other)] + line.work);
}

ClpColumns bound_programme_columns(const CaseProgramme& p, const ScaledColumns& scaled,
                                   const std::vector<CrushingJoint>& joints,
                                   const std::vector<CrushingFace>& faces,
                                   const std::vector<BoundLine>& lines)
{
    const long m = p.column_count();
    // Sized once: grown element by element they were copied again and again.
    std::size_t elements = 0;
    for (const auto& column : scaled.columns) elements += column.size();
    for (const BoundLine& line : lines) {
        if (line.face) {
            const CrushingFace& face = faces[static_cast<std::size_t>(line.joint)];
            elements += face.rows[0].size() + face.rows[1].size();
            continue;
        }
        const long first = joints[static_cast<std::size_t>(line.joint)].column;
        elements += scaled.columns[static_cast<std::size_t>(first)].size() +
                    scaled.columns[static_cast<std::size_t>(first + 2)].size();
    }
    ClpColumns out;
    out.start.reserve(static_cast<std::size_t>(m) + lines.size() + 1);
    out.index.reserve(elements);
    out.value.reserve(elements);
    out.cost.reserve(static_cast<std::size_t>(m) + lines.size());
    for (long j = 1; j <= m; ++j) {
        for (const auto& [i, a] : scaled.columns[static_cast<std::size_t>(j)]) {
            out.index.push_back(i);
            out.value.push_back(a);
        }
        out.close_column(p.cost[static_cast<std::size_t>(j)]);
    }
    std::vector<double> dense(static_cast<std::size_t>(p.row_count()), 0.0);
    for (const BoundLine& line : lines) {
        if (line.face)
            add_face_line(p, scaled, faces[static_cast<std::size_t>(line.joint)], line, out);
        else
            add_joint_line(p, scaled, joints[static_cast<std::size_t>(line.joint)], line, dense,
                           out);
    }
    return out;
}

// Loads the programme into `model`: columns >= 0, rows 1..le_rows "<=" and the others
// equalities (an empty row free), right-hand sides scaled with their rows.
void load_bound_programme(const CaseProgramme& p, const ScaledColumns& scaled,
                          const ClpColumns& columns, ClpSimplex& model)
{
    const long n = p.row_count();
    const int columns_total = static_cast<int>(columns.cost.size());
    const double inf = COIN_DBL_MAX;
    std::vector<double> low(static_cast<std::size_t>(columns_total), 0.0);
    std::vector<double> high(static_cast<std::size_t>(columns_total), inf);
    std::vector<double> row_low(static_cast<std::size_t>(n)), row_high(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i) {
        const double rhs =
            p.rhs[static_cast<std::size_t>(i)] * scaled.row_scale[static_cast<std::size_t>(i - 1)];
        const bool empty = p.rows[static_cast<std::size_t>(i)].empty();
        row_low[static_cast<std::size_t>(i - 1)] = i <= p.le_rows || empty ? -inf : rhs;
        row_high[static_cast<std::size_t>(i - 1)] = empty ? inf : rhs;
    }
    model.loadProblem(columns_total, static_cast<int>(n), columns.start.data(),
                      columns.index.data(), columns.value.data(), low.data(), high.data(),
                      columns.cost.data(), row_low.data(), row_high.data());
}

// Tolerances of the check of a mechanism CLP calls unbounded: a row's movement against its sense
// over the sum of its terms' sizes, and the least share of the mechanism's work by which its
// cost must fall below 0.
constexpr double kRayRowTolerance = 1e-9;
constexpr double kRayCostShare = 1e-7;

// True when the loaded programme has a mechanism of unbounded descent: a direction d >= 0 that
// moves no "=" row, opens no "<=" row and costs less than nothing (the live work's row held, the
// dead load's work outruns every dissipation). Found as the optimum of the programme over the
// box 0 <= d <= 1 with every right-hand side 0, solved on a copy, and checked row by row: CLP's
// own verdict was seen false (the dual simplex called a line programme of a three-ring span
// unbounded whose minimum, by glpsol and by CLP's other methods, is 1.109), and the bridge was
// then said to fall under its own weight.
bool unbounded_descent_proven(const ClpSimplex& model)
{
    ClpSimplex box(model);
    box.setLogLevel(0);
    const int rows = box.numberRows();
    const int columns = box.numberColumns();
    for (int i = 0; i < rows; ++i) {
        if (box.rowLower()[i] > -COIN_DBL_MAX) box.setRowLower(i, 0.0);
        if (box.rowUpper()[i] < COIN_DBL_MAX) box.setRowUpper(i, 0.0);
    }
    for (int j = 0; j < columns; ++j) box.setColumnBounds(j, 0.0, 1.0);
    // The dual, then the primal simplex without presolve: CLP's presolved choice went round for
    // 100 s on the box of a 394-row programme the dual simplex solves in a second.
    for (const ClpSolve::SolveType method : {ClpSolve::useDual, ClpSolve::usePrimal}) {
        ClpSolve options;
        options.setSolveType(method);
        options.setPresolveType(ClpSolve::presolveOff);
        box.setPerturbation(50);
        box.allSlackBasis(true);
        box.setMaximumIterations(20 * (rows + columns));
        box.initialSolve(options);
        if (box.isProvenOptimal()) break;
    }
    if (!box.isProvenOptimal()) return false;
    // Taken to a largest movement of 1: a descent of round-off size (the box's optimum once lay
    // at movements of 1e-7 with a cost of -9e-10) then breaks its rows by far more than the
    // tolerance.
    std::vector<double> d(box.primalColumnSolution(), box.primalColumnSolution() + columns);
    double largest = 0.0;
    for (double& v : d) {
        v = std::clamp(v, 0.0, 1.0);
        largest = std::max(largest, v);
    }
    if (!(largest > 0.0)) return false;
    for (double& v : d) v /= largest;
    const CoinPackedMatrix& a = *model.matrix();
    if (!a.isColOrdered()) return false;
    std::vector<double> movement(static_cast<std::size_t>(rows), 0.0);
    std::vector<double> size(static_cast<std::size_t>(rows), 0.0);
    double cost = 0.0;
    double work = 0.0;
    for (int j = 0; j < columns; ++j) {
        const double dj = d[static_cast<std::size_t>(j)];
        if (dj == 0.0) continue;
        cost += model.objective()[j] * dj;
        work += std::fabs(model.objective()[j]) * dj;
        const CoinBigIndex start = a.getVectorStarts()[j];
        for (CoinBigIndex k = start; k < start + a.getVectorLengths()[j]; ++k) {
            const auto i = static_cast<std::size_t>(a.getIndices()[k]);
            movement[i] += a.getElements()[k] * dj;
            size[i] += std::fabs(a.getElements()[k] * dj);
        }
    }
    if (!(cost < -kRayCostShare * work)) return false;
    for (int i = 0; i < rows; ++i) {
        const auto r = static_cast<std::size_t>(i);
        const double allowed = kRayRowTolerance * (1.0 + size[r]);
        if (model.rowUpper()[i] < COIN_DBL_MAX && movement[r] > allowed) return false;
        if (model.rowLower()[i] > -COIN_DBL_MAX && movement[r] < -allowed) return false;
    }
    return true;
}

// Solves the loaded programme; true when CLP's answer decides it. Tight tolerances and CLP's
// own choice after presolve: the plain simplex stops on these programmes up to 1e-3 of the
// factor from their optimum. Where that does not decide, or calls a programme without a
// mechanism whose rigid part has one (a column more never takes a mechanism away), or gives an
// optimum its duals do not price, or an unbounded descent the check above does not find, the
// dual and then the primal simplex without presolve, with CLP's perturbation on, as the solver
// stand-ins do.
bool solve_bound_programme(ClpSimplex& model, bool has_mechanism,
                           const std::function<void(ClpSimplex&)>& after_first_solve)
{
    model.setPrimalTolerance(1e-10);
    model.setDualTolerance(1e-10);
    // Bounded by a count of iterations alone, never by time, so that a bridge gives the same
    // outcome on every machine. The presolved solve gets a tenth of the others' count: on a
    // three-ring span it went round 95,560 iterations (81 s) where the dual simplex without
    // presolve then took 1,366.
    const int iterations = 20 * (model.numberRows() + model.numberColumns());
    model.setMaximumIterations(iterations / 10);
    auto decided = [&] {
        if (model.isProvenOptimal()) return objective_gap(model) <= kObjectiveGap;
        if (model.isProvenDualInfeasible()) return unbounded_descent_proven(model);
        return model.isProvenPrimalInfeasible() && !has_mechanism;
    };
    model.initialSolve();
    if (after_first_solve) after_first_solve(model);
    bool held = decided();
    for (const ClpSolve::SolveType method : {ClpSolve::useDual, ClpSolve::usePrimal}) {
        if (held) break;
        ClpSolve options;
        options.setSolveType(method);
        options.setPresolveType(ClpSolve::presolveOff);
        model.setPerturbation(50);
        model.allSlackBasis(true);
        model.setMaximumIterations(iterations);
        model.initialSolve(options);
        held = decided();
    }
    return held;
}

// Solves `p` with the extra bound-line columns. Undecided: status 4.
BoundSolution solve_with_lines(const CaseProgramme& p, const std::vector<CrushingJoint>& joints,
                               const std::vector<CrushingFace>& faces,
                               const std::vector<BoundLine>& lines, bool has_mechanism,
                               const std::function<void(ClpSimplex&)>& after_first_solve)
{
    const long n = p.row_count();
    const long m = p.column_count();
    const ScaledColumns scaled = scaled_columns(p);
    ClpSimplex model;
    model.setLogLevel(0);
    // The factorization's work areas kept from one refactorization to the next, not freed and
    // allocated again each time (the same arithmetic).
    model.factorization()->setPersistenceFlag(1);
    load_bound_programme(p, scaled, bound_programme_columns(p, scaled, joints, faces, lines),
                         model);
    BoundSolution out;
    if (!solve_bound_programme(model, has_mechanism, after_first_solve)) {
        out.status = 4;
        return out;
    }
    out.status = model.status();
    if (out.status != 0) return out;
    out.objective = model.objectiveValue();
    const double* reduced = model.dualColumnSolution();
    out.reduced.assign(static_cast<std::size_t>(m + 1), 0.0);
    for (long j = 1; j <= m; ++j) out.reduced[static_cast<std::size_t>(j)] = reduced[j - 1];
    const double* duals = model.dualRowSolution();
    out.duals.assign(static_cast<std::size_t>(n + 1), 0.0);
    for (long i = 1; i <= n; ++i) {
        out.duals[static_cast<std::size_t>(i)] =
            duals[i - 1] * scaled.row_scale[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

constexpr double kLiveWork = 1000.0;  // the runner's normalisation of the live-load work
constexpr double kStandsSlack = 1e-7;

// What the programme with these lines says of case c: its largest factor and whether the dead
// load alone stands (the smallest factor, from the live work normalised to -1000, at most 0).
CrushingBound case_bound(const CrushingBoundProgramme& bp, long c,
                         const std::vector<BoundLine>& lines, const CrushingBound* rigid,
                         bool dead_load_check, BoundSolution* upper_out = nullptr)
{
    const KeptProgramme& kept = bp.kept;
    CrushingBound a;
    const bool mechanism = rigid != nullptr && rigid->kind != CrushingBound::Kind::locked &&
                           rigid->kind != CrushingBound::Kind::failed;
    const BoundSolution upper = solve_with_lines(case_programme(kept, c, kLiveWork), bp.joints,
                                                 bp.faces, lines, mechanism, bp.after_first_solve);
    if (upper_out != nullptr) *upper_out = upper;
    // Primal infeasible: no mechanism does live work (locked); unbounded: the dead load has no
    // equilibrium.
    if (upper.status == 1) {
        a.kind = CrushingBound::Kind::locked;
    } else if (upper.status == 2) {
        a.kind = CrushingBound::Kind::unstable;
        return a;
    } else if (upper.status != 0) {
        return a;
    } else {
        a.kind = CrushingBound::Kind::factor;
        a.factor = upper.objective;
    }
    // The factors with an equilibrium form one interval; wholly below 0 it leaves the dead
    // load alone without one.
    if (a.kind == CrushingBound::Kind::factor && a.factor < -kStandsSlack) {
        a.kind = CrushingBound::Kind::unstable;
        return a;
    }
    if (!dead_load_check) {
        a.stands = true;
        a.lower_mechanism = true;
        return a;
    }
    const BoundSolution lower =
        solve_with_lines(case_programme(kept, c, -kLiveWork), bp.joints, bp.faces, lines,
                         rigid != nullptr && rigid->lower_mechanism, bp.after_first_solve);
    // The smallest factor is -lower.objective; with no mechanism against the live load
    // (infeasible) any factor down to minus infinity stands.
    a.lower_mechanism = lower.status != 1 && lower.status != 4;
    a.stands = lower.status == 1 || (lower.status == 0 && -lower.objective <= kStandsSlack);
    if (lower.status == 4) a.kind = CrushingBound::Kind::failed;
    if (lower.status == 2) a.stands = false;
    if (!a.stands && a.kind == CrushingBound::Kind::factor) a.kind = CrushingBound::Kind::unstable;
    return a;
}

// The joint force (kN) of a solution at a joint: (r1 + r2) / (0.002 D).
double joint_force(const BoundSolution& s, const CrushingJoint& joint)
{
    const double r1 = s.reduced[static_cast<std::size_t>(joint.column)];
    const double r2 = s.reduced[static_cast<std::size_t>(joint.column + 2)];
    return (r1 + r2) / (0.002 * joint.depth);
}

// The normal force (kN) of a solution on a face between rings.
double face_force(const BoundSolution& s, const CrushingFace& face)
{
    double y = 0.0;
    for (const auto& rows : face.rows) {
        for (const long row : rows) y += s.duals[static_cast<std::size_t>(row)];
    }
    return -1000.0 * y;
}

// Breakpoints per joint of the first programmes, evenly spaced over the depth; each later round
// adds the zones of the previous round's forces.
constexpr int kEvenBreakpoints = 12;
constexpr int kRounds = 3;

}  // namespace

CrushingBoundProgramme crushing_bound_programme(const AnalysisSession& session, KeptProgramme kept)
{
    CrushingBoundProgramme p;
    p.joints = crushing_joints(session, static_cast<long>(kept.cost.size()) - 1);
    p.faces = crushing_faces(session, static_cast<long>(kept.rows.size()) - 1);
    p.kept = std::move(kept);
    p.strength = session.crushing_iteration_settings.crushing_strength;
    p.width = session.bridge_data.bridge_width;
    return p;
}

bool rigid_crushing_depths(const AnalysisSession& session)
{
    const CrushingDepths& d = session.crushing_depths;
    for (const Table3<double>* t : {&d.crushing_depth, &d.crushing_depth_previous}) {
        if (t->empty()) continue;
        for (long i = t->lbound(0); i <= t->ubound(0); ++i)
            for (long j = t->lbound(1); j <= t->ubound(1); ++j)
                for (long k = t->lbound(2); k <= t->ubound(2); ++k)
                    if ((*t)(i, j, k) != 0.0) return false;
    }
    return true;
}

CrushingBracket crushing_bracket(const CrushingBoundProgramme& p, long c, bool want_inner,
                                 bool want_outer, bool dead_load_check)
{
    const std::vector<CrushingJoint>& joints = p.joints;
    const std::vector<CrushingFace>& faces = p.faces;
    const double strength = p.strength;
    const double width = p.width;
    CrushingBracket bracket;
    if (!(strength > 0) || !(width > 0)) return bracket;
    // Work of a line through the zones a and b (mm) of the bound: sigma b a b, kN m.
    auto line_work = [&](double a, double b) { return strength * width * a * b * 1e-6; };
    // The zone of a force, within the joint or face.
    auto zone = [&](double force, double depth) {
        return std::clamp(force * 1000.0 / (strength * width), 0.0, depth);
    };
    bracket.rigid = case_bound(p, c, {}, nullptr, dead_load_check);
    // Per joint, then per face, the breakpoints (zones, mm) of both programmes.
    const std::size_t count = joints.size() + faces.size();
    auto depth_of = [&](std::size_t i) {
        return i < joints.size() ? joints[i].depth : faces[i - joints.size()].length;
    };
    std::vector<std::set<double>> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (int b = 0; b <= kEvenBreakpoints; ++b)
            points[i].insert(depth_of(i) * b / kEvenBreakpoints);
    }
    std::vector<std::set<double>> tangents = points;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<BoundLine> inner;
        std::vector<BoundLine> outer;
        for (std::size_t i = 0; i < count; ++i) {
            const double depth = depth_of(i);
            const bool face = i >= joints.size();
            const long index = static_cast<long>(face ? i - joints.size() : i);
            for (int end : {1, 2}) {
                for (auto b = std::next(points[i].begin()); b != points[i].end(); ++b) {
                    const double lo = *std::prev(b);
                    inner.push_back({face, index, end, (lo + *b) / (2 * depth), line_work(lo, *b)});
                }
                for (const double z : tangents[i]) {
                    if (z <= 0) continue;
                    outer.push_back({face, index, end, z / depth, line_work(z, z)});
                }
            }
        }
        BoundSolution inner_solution;
        BoundSolution outer_solution;
        // Only the last round's answers are kept, and the refinement needs no dead-load check.
        const bool check = dead_load_check && round + 1 == kRounds;
        if (want_inner)
            bracket.inner = case_bound(p, c, inner, &bracket.rigid, check, &inner_solution);
        if (want_outer)
            bracket.outer = case_bound(p, c, outer, &bracket.rigid, check, &outer_solution);
        if (round + 1 == kRounds) break;
        // Refine where each programme's forces lie.
        for (std::size_t i = 0; i < count; ++i) {
            const double depth = depth_of(i);
            auto force = [&](const BoundSolution& s) {
                return i < joints.size() ? joint_force(s, joints[i])
                                         : face_force(s, faces[i - joints.size()]);
            };
            if (inner_solution.status == 0) points[i].insert(zone(force(inner_solution), depth));
            if (outer_solution.status == 0) tangents[i].insert(zone(force(outer_solution), depth));
        }
    }
    return bracket;
}

}  // namespace tavo
