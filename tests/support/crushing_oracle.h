// The crushing model of a finite masonry strength solved for the tests in its static form,
// apart from the table roads' passes and their cap: the forces of an equilibrium of the project's
// rigid programme (as the formulation stores it) with the load factor as large as they allow,
// each joint end's moment at least N^2 / (2 sigma b) (the resultant at least half the crushed
// zone N / (sigma b) inside the end) and each face between rings carrying its force with half
// its zone inside at both ends. The stress-block bound is convex: chords between breakpoints
// (inside it: every equilibrium found is admissible) and tangents (outside it: every admissible
// equilibrium is one of theirs) bracket the optimum, each solved by CLP as its own programme.
// A road's factor above the tangents' optimum is one no bridge of that strength carries.
//
// Static form: the rigid programme is min c.x, x >= 0, with rows "<=" then "="; its equilibria
// are the y with A'y <= c (y <= 0 on the "<=" rows) and the load factor is b.y. A joint's end
// moment is its rotation column's slack r = c - A'y (kN mm, 0.002 M), its normal force
// (r1 + r2) / (0.002 D); the bound's line through the point z = t D along the joint is
// (1 - t) r1 - t r2 + K >= 0. A face's force is -1000 times the sum of its ends' y (kN), its line
// at t along it -2 L t y(own end) + 2 L (1 - t) y(other end) <= K.
// Header only; needs the analysis and formulation libraries and CLP, nothing of solvers/.
#pragma once

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/size_linear_programme.h"
#include "formulation/formulate_lp.h"
#include "support/built_project.h"
#include "support/fake_neighbours.h"

namespace tavo::testing {

// What one programme says of a load case.
struct OracleAnswer {
    enum class Kind { factor, locked, unstable, failed } kind = Kind::failed;
    double factor = 0.0;  // the largest load factor with an equilibrium (kind factor)
    bool stands = false;  // the dead load alone has an equilibrium (smallest factor <= 0)
    // A mechanism works against the live load negated (the later programmes keep it).
    bool lower_mechanism = false;

    bool has_factor() const { return kind == Kind::factor && stands; }
};

struct OracleCase {
    OracleAnswer rigid;  // no crushing
    OracleAnswer inner;  // chords: at or below the crushing model's optimum
    OracleAnswer outer;  // tangents: at or above it
};

namespace oracle_detail {

// The rigid programme of the project as stored: rows 0..n-1 ("<=" first), columns 0..m-1.
struct Programme {
    int le_rows = 0;
    int first_case_row = 0;  // the load-case rows, one per case
    int case_count = 0;
    std::vector<double> cost;                               // per column
    std::vector<std::vector<std::pair<int, double>>> rows;  // per row: (column, entry)
    std::vector<std::vector<double>> rhs;                   // per row, per case
};

// A joint that turns and crushes: its rotation columns about end 1 (c) and end 2 (c + 2), its
// depth (mm).
struct Joint {
    int column = 0;
    double depth = 0.0;
};

// A face between rings that crushes: its ends' rows and its length (mm).
struct Face {
    std::vector<int> rows[2];
    double length = 0.0;
};

// Where the equilibrium's forces are read and the lines drawn: joints first, then faces.
struct Crushing {
    std::vector<Joint> joints;
    std::vector<Face> faces;
    double strength = 0.0;  // N/mm2
    double width = 0.0;     // mm
    std::size_t size() const { return joints.size() + faces.size(); }
    double depth(std::size_t i) const
    {
        return i < joints.size() ? joints[i].depth : faces[i - joints.size()].length;
    }
};

// One line of the bound at element `element` (joint or face), end 1 or 2, through t of its
// depth, with extra work K (kN m).
struct Line {
    std::size_t element = 0;
    int end = 1;
    double t = 0.0;
    double work = 0.0;
};

inline Programme stored_programme(const AnalysisSession& s)
{
    const LpDimensions& d = s.lp_dimensions;
    const Table2<double>& table = s.lp_row_buffers.external_tableau;
    Programme p;
    const int n = static_cast<int>(d.row_count);
    const int m = d.column_count;
    p.le_rows = d.le_row_count + static_cast<int>(d.boundary_row_count);
    p.first_case_row = static_cast<int>(d.first_load_case_row()) - 1;
    p.case_count = s.analysis_load_cases.load_case_count;
    p.cost.resize(static_cast<std::size_t>(m));
    p.rows.resize(static_cast<std::size_t>(n));
    p.rhs.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < m; ++j) p.cost[static_cast<std::size_t>(j)] = table(n + 1, j + 1);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            if (table(i + 1, j + 1) != 0.0)
                p.rows[static_cast<std::size_t>(i)].emplace_back(j, table(i + 1, j + 1));
        }
        for (int c = 0; c < p.case_count; ++c)
            p.rhs[static_cast<std::size_t>(i)].push_back(table(i + 1, m + 1 + c));
    }
    return p;
}

inline Crushing crushing_elements(const AnalysisSession& s, const Programme& p)
{
    Crushing out;
    out.strength = s.crushing_iteration_settings.crushing_strength;
    out.width = s.bridge_data.bridge_width;
    const int m = static_cast<int>(p.cost.size());
    const Table3<double>& map = s.lp_row_buffers.joint_column_map;
    const Table3<double>& radius = s.joint_geometry.joint_radius;
    const Table3<double>& glued = s.block_model.glued_joint_flags;
    // Ring joints held shut under a bonded block, and joints glued against turning about
    // either end (codes 1 and 4 of the sums 1, 4, 10), carry a pull and have no hinge.
    std::set<std::array<long, 3>> shut;
    for (const RingJoint& j : s.ring_interface_match.shut_ring_joints)
        shut.insert({j.span, j.ring, j.joint});
    std::set<int> seen;
    if (!map.empty()) {
        for (long k = map.lbound(0); k <= map.ubound(0); ++k) {
            for (long r = map.lbound(1); r <= map.ubound(1); ++r) {
                for (long j = map.lbound(2); j <= map.ubound(2); ++j) {
                    const int column = static_cast<int>(map(k, r, j)) - 1;
                    if (column < 0 || column + 2 >= m || !radius.contains(k, r, j)) continue;
                    const long code = glued.contains(k, r, j) ? std::lround(glued(k, r, j)) : 0;
                    if ((code & 5) != 0 || shut.count({k, r, j}) != 0) continue;
                    if (!(radius(k, r, j) > 0) || !seen.insert(column).second) continue;
                    out.joints.push_back({column, 2 * radius(k, r, j)});
                }
            }
        }
    }
    const int n = static_cast<int>(p.rows.size());
    std::map<std::array<long, 4>, Face> faces;
    for (const LpRowBuffers::RingFaceEnd& e : s.lp_row_buffers.ring_face_ends) {
        Face& f = faces[{e.span, e.upper_ring, e.lower_block, e.upper_block}];
        for (long i = 0; i < e.row_count; ++i) {
            const int row = static_cast<int>(e.row + i) - 1;
            if (row >= 0 && row < n) f.rows[e.start ? 0 : 1].push_back(row);
        }
        f.length = f.length > 0 ? std::min(f.length, e.length) : e.length;
    }
    for (auto& [key, f] : faces) {
        if (!f.rows[0].empty() && !f.rows[1].empty() && f.length > 0)
            out.faces.push_back(std::move(f));
    }
    return out;
}

// An equilibrium of one programme: CLP's status (0 optimum, 1 no equilibrium, 2 unbounded
// factor, 4 undecided) and, at an optimum, the factor and the row potentials y.
struct Equilibrium {
    int status = 4;
    double factor = 0.0;
    std::vector<double> y;      // per row of the stored programme
    std::vector<double> slack;  // per stored column: c - A'y (kN mm)
};

// The largest b.y over the equilibria of case `c` (rows of other cases left out) with the live
// work normalised to `live`, within `lines`. `open`: the rigid programme has a mechanism (a
// line more never closes one, so "no mechanism" then is a solve gone wrong).
inline Equilibrium solve_static(const Programme& p, const Crushing& cr, int c, double live,
                                const std::vector<Line>& lines, bool open)
{
    const int n = static_cast<int>(p.rows.size());
    const int m = static_cast<int>(p.cost.size());
    // Each stored row scaled to a largest entry of 1 (its potential scaled the other way), its
    // entries at round-off (1e-12 of that) left out: the rotation columns carry 1e-16 where they
    // take no part.
    std::vector<double> scale(static_cast<std::size_t>(n), 1.0);
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const int cs = i - p.first_case_row;
        if (cs >= 0 && cs < p.case_count && cs != c - 1) continue;
        double big = 0.0;
        for (const auto& [j, a] : p.rows[static_cast<std::size_t>(i)])
            big = std::max(big, std::fabs(a));
        if (big > 0) {
            scale[static_cast<std::size_t>(i)] = 1.0 / big;
            used[static_cast<std::size_t>(i)] = true;
        }
    }
    // The constraint rows of the static programme: one per stored column, one per line.
    std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(m));
    for (int i = 0; i < n; ++i) {
        if (!used[static_cast<std::size_t>(i)]) continue;
        for (const auto& [j, a] : p.rows[static_cast<std::size_t>(i)]) {
            const double v = a * scale[static_cast<std::size_t>(i)];
            if (std::fabs(v) >= 1e-12) rows[static_cast<std::size_t>(j)].emplace_back(i, v);
        }
    }
    std::vector<double> row_high(p.cost);
    for (const Line& line : lines) {
        std::map<int, double> entries;
        double high = line.work;
        if (line.element < cr.joints.size()) {
            const Joint& joint = cr.joints[line.element];
            const int own = line.end == 1 ? joint.column : joint.column + 2;
            const int other = line.end == 1 ? joint.column + 2 : joint.column;
            // (1 - t) r_own - t r_other + K >= 0, r = c - A'y.
            for (const auto& [i, v] : rows[static_cast<std::size_t>(own)])
                entries[i] += (1 - line.t) * v;
            for (const auto& [i, v] : rows[static_cast<std::size_t>(other)])
                entries[i] -= line.t * v;
            high += (1 - line.t) * p.cost[static_cast<std::size_t>(own)] -
                    line.t * p.cost[static_cast<std::size_t>(other)];
        } else {
            const Face& face = cr.faces[line.element - cr.joints.size()];
            const int own = line.end == 1 ? 0 : 1;
            for (const int side : {own, 1 - own}) {
                const double a =
                    side == own ? -2 * face.length * line.t : 2 * face.length * (1 - line.t);
                for (const int i : face.rows[side]) {
                    if (used[static_cast<std::size_t>(i)])
                        entries[i] += a * scale[static_cast<std::size_t>(i)];
                }
            }
        }
        std::vector<std::pair<int, double>> row;
        for (const auto& [i, v] : entries) {
            if (std::fabs(v) >= 1e-12) row.emplace_back(i, v);
        }
        rows.push_back(std::move(row));
        row_high.push_back(high);
    }
    // Columns of CLP: the scaled potentials.
    std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(n));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [i, v] : rows[r])
            columns[static_cast<std::size_t>(i)].emplace_back(static_cast<int>(r), v);
    }
    std::vector<CoinBigIndex> start{0};
    std::vector<int> index;
    std::vector<double> value;
    std::vector<double> low(static_cast<std::size_t>(n)), high(static_cast<std::size_t>(n)),
        objective(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        for (const auto& [r, v] : columns[static_cast<std::size_t>(i)]) {
            index.push_back(r);
            value.push_back(v);
        }
        start.push_back(static_cast<CoinBigIndex>(index.size()));
        const bool inequality = i < p.le_rows;
        low[static_cast<std::size_t>(i)] = used[static_cast<std::size_t>(i)] ? -COIN_DBL_MAX : 0.0;
        high[static_cast<std::size_t>(i)] =
            used[static_cast<std::size_t>(i)] && !inequality ? COIN_DBL_MAX : 0.0;
        if (!used[static_cast<std::size_t>(i)]) continue;
        const int cs = i - p.first_case_row;
        const std::vector<double>& b = p.rhs[static_cast<std::size_t>(i)];
        double rhs = b.empty()
                         ? 0.0
                         : b[std::min<std::size_t>(static_cast<std::size_t>(c - 1), b.size() - 1)];
        if (cs == c - 1) rhs = live;
        objective[static_cast<std::size_t>(i)] = rhs * scale[static_cast<std::size_t>(i)];
    }
    const std::vector<double> row_low(rows.size(), -COIN_DBL_MAX);
    ClpSimplex model;
    model.setLogLevel(0);
    model.loadProblem(n, static_cast<int>(rows.size()), start.data(), index.data(), value.data(),
                      low.data(), high.data(), objective.data(), row_low.data(), row_high.data());
    model.setOptimizationDirection(-1.0);  // the largest factor
    model.setPrimalTolerance(1e-10);
    model.setDualTolerance(1e-10);
    model.setMaximumIterations(20 * (n + static_cast<int>(rows.size())));
    model.setMaximumSeconds(30.0);
    // Decided: an optimum whose mechanism (CLP's duals) prices it within 1e-5, a proof that
    // no equilibrium exists, or, where the rigid programme has a mechanism, none. CLP's
    // presolved solve is taken at an optimum only: it once called the tangents' programme of
    // a three-span bridge without an equilibrium where the chords inside it had one.
    auto priced = [&] {
        const double* x = model.dualRowSolution();
        double work = 0.0;
        for (std::size_t r = 0; r < rows.size(); ++r) work += x[r] * row_high[r];
        const double f = model.objectiveValue();
        return std::fabs(std::fabs(work) - std::fabs(f)) <= 1e-5 * (1 + std::fabs(f));
    };
    auto decided = [&] {
        if (model.isProvenOptimal()) return priced();
        return model.isProvenPrimalInfeasible() || (model.isProvenDualInfeasible() && !open);
    };
    model.initialSolve();
    bool first = true;
    for (const ClpSolve::SolveType method : {ClpSolve::useDual, ClpSolve::usePrimal}) {
        if (decided() && (!first || model.isProvenOptimal())) break;
        first = false;
        ClpSolve options;
        options.setSolveType(method);
        options.setPresolveType(ClpSolve::presolveOff);
        model.setPerturbation(50);
        model.allSlackBasis(true);
        model.initialSolve(options);
    }
    Equilibrium e;
    if (!decided()) return e;
    if (model.isProvenPrimalInfeasible()) {
        e.status = 1;
        return e;
    }
    if (model.isProvenDualInfeasible()) {
        e.status = 2;
        return e;
    }
    e.status = 0;
    e.factor = model.objectiveValue();
    const double* y = model.primalColumnSolution();
    e.y.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        e.y[static_cast<std::size_t>(i)] = y[i] * scale[static_cast<std::size_t>(i)];
    e.slack = p.cost;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        for (const auto& [j, v] : p.rows[i]) e.slack[static_cast<std::size_t>(j)] -= v * e.y[i];
    }
    return e;
}

// The normal force (kN) of element i in an equilibrium.
inline double element_force(const Crushing& cr, std::size_t i, const Equilibrium& e)
{
    if (i >= cr.joints.size()) {
        const Face& face = cr.faces[i - cr.joints.size()];
        double sum = 0.0;
        for (const auto& rows : face.rows) {
            for (const int r : rows) sum += e.y[static_cast<std::size_t>(r)];
        }
        return -1000.0 * sum;
    }
    // The moments of the joint's two rotation columns, r = c - A'y.
    const Joint& joint = cr.joints[i];
    const double r1 = e.slack[static_cast<std::size_t>(joint.column)];
    const double r2 = e.slack[static_cast<std::size_t>(joint.column + 2)];
    return (r1 + r2) / (0.002 * joint.depth);
}

constexpr double kLiveWork = 1000.0;   // the formulation's live-load work normalisation
constexpr double kStandsSlack = 1e-7;  // a smallest factor this far above 0 is round-off

// What the programme with `lines` says of case c; with `rigid` known, whether a mechanism was
// there to begin with. `top` (out, may be null): the equilibrium at the largest factor.
inline OracleAnswer answer(const Programme& p, const Crushing& cr, int c,
                           const std::vector<Line>& lines, const OracleAnswer* rigid,
                           Equilibrium* top = nullptr)
{
    OracleAnswer a;
    const bool open = rigid != nullptr && (rigid->kind == OracleAnswer::Kind::factor ||
                                           rigid->kind == OracleAnswer::Kind::unstable);
    const Equilibrium upper = solve_static(p, cr, c, kLiveWork, lines, open);
    if (top != nullptr) *top = upper;
    if (upper.status == 4) return a;
    // No equilibrium: the dead load falls; an unbounded factor: no mechanism of the vehicle.
    if (upper.status == 1) {
        a.kind = OracleAnswer::Kind::unstable;
        return a;
    }
    if (upper.status == 2) {
        a.kind = OracleAnswer::Kind::locked;
    } else {
        a.kind = upper.factor < -kStandsSlack ? OracleAnswer::Kind::unstable
                                              : OracleAnswer::Kind::factor;
        a.factor = upper.factor;
        if (a.kind == OracleAnswer::Kind::unstable) return a;
    }
    // The smallest factor with an equilibrium: minus the largest with the live work negated.
    const Equilibrium lower =
        solve_static(p, cr, c, -kLiveWork, lines, rigid != nullptr && rigid->lower_mechanism);
    if (lower.status == 4) {
        a.kind = OracleAnswer::Kind::failed;
        return a;
    }
    a.lower_mechanism = lower.status != 2;
    a.stands = lower.status == 2 || (lower.status == 0 && -lower.factor <= kStandsSlack);
    if (!a.stands && a.kind == OracleAnswer::Kind::factor) a.kind = OracleAnswer::Kind::unstable;
    return a;
}

}  // namespace oracle_detail

// Breakpoints per element of the first programmes, evenly spaced over its depth; each later
// round adds the zones of the previous round's forces.
inline constexpr int kOracleEvenBreakpoints = 12;
inline constexpr int kOracleRounds = 3;

// The bracket of every load case (index case - 1) of the project `folder``stem`.tvx, whose
// masonry strength is finite, as the table road's first pass formulates it. Fewer `rounds` give
// a wider bracket sooner.
inline std::vector<OracleCase> crushing_oracle(const std::string& folder, const std::string& stem,
                                               int rounds = kOracleRounds)
{
    using namespace oracle_detail;
    AnalysisSession s;
    s.solver_code = 3;
    read_and_build_project(s, folder, stem);
    FakeNeighbours fakes;
    size_linear_programme(s, fakes.main_window);
    formulate_lp(s, HostServices{});
    const Programme p = stored_programme(s);
    const Crushing cr = crushing_elements(s, p);
    // The line through the zones a and b (mm): work sigma b a b (kN m).
    auto work = [&](double a, double b) { return cr.strength * cr.width * a * b * 1e-6; };
    auto zone = [&](double force, double depth) {
        return std::clamp(force * 1000.0 / (cr.strength * cr.width), 0.0, depth);
    };
    std::vector<OracleCase> out;
    for (int c = 1; c <= p.case_count; ++c) {
        OracleCase oc;
        oc.rigid = answer(p, cr, c, {}, nullptr);
        if (!(cr.strength > 0) || !(cr.width > 0)) {
            out.push_back(oc);
            continue;
        }
        std::vector<std::set<double>> chords(cr.size());
        for (std::size_t i = 0; i < cr.size(); ++i) {
            for (int b = 0; b <= kOracleEvenBreakpoints; ++b)
                chords[i].insert(cr.depth(i) * b / kOracleEvenBreakpoints);
        }
        std::vector<std::set<double>> tangents = chords;
        for (int round = 0; round < rounds; ++round) {
            std::vector<Line> inner;
            std::vector<Line> outer;
            for (std::size_t i = 0; i < cr.size(); ++i) {
                const double depth = cr.depth(i);
                for (const int end : {1, 2}) {
                    double lo = -1.0;
                    for (const double z : chords[i]) {
                        if (lo >= 0) inner.push_back({i, end, (lo + z) / (2 * depth), work(lo, z)});
                        lo = z;
                    }
                    for (const double z : tangents[i]) {
                        if (z > 0) outer.push_back({i, end, z / depth, work(z, z)});
                    }
                }
            }
            Equilibrium at_inner;
            Equilibrium at_outer;
            oc.inner = answer(p, cr, c, inner, &oc.rigid, &at_inner);
            oc.outer = answer(p, cr, c, outer, &oc.rigid, &at_outer);
            if (round + 1 >= rounds) break;
            for (std::size_t i = 0; i < cr.size(); ++i) {
                if (at_inner.status == 0)
                    chords[i].insert(zone(element_force(cr, i, at_inner), cr.depth(i)));
                if (at_outer.status == 0)
                    tangents[i].insert(zone(element_force(cr, i, at_outer), cr.depth(i)));
            }
        }
        out.push_back(oc);
    }
    return out;
}

}  // namespace tavo::testing
