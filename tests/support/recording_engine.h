// A recording fake of the engine library for headless tests: it logs every call with its
// arguments, keeps the model it is sent so the geometry queries answer the input geometry
// (no displacement at any scale), and answers the solve queries from a script. With `missing`
// set it behaves as a library that cannot be bound: every call raises TavoError(file) and
// nothing is logged.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/block_centroid.h"
#include "platform/errors.h"
#include "solvers/engine_library.h"

namespace tavo::testing {

// One call: the function's full name and its in-arguments (integers as doubles).
struct EngineCall {
    // The full function name as the engine exports it. This is what names() and count() compare
    // against.
    std::string name;
    // Every in-argument in declaration order, with integer parameters widened to double.
    // Out-pointers are never stored here.
    std::vector<double> args;

    // "TAVO_add_load(1, 0, 0, 90, 12.5, 1)", numbers with up to 15 significant digits.
    std::string text() const
    {
        // The text is built as the name, then the arguments separated by ", ", then a closing
        // parenthesis. A call with no arguments gives "TAVO_solve()".
        std::string s = name + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            char buf[32];
            // %.15g drops trailing zeros, so 90.0 prints as "90" and 12.5 as "12.5". A value like
            // 1.0/3 is cut to "0.333333333333333".
            std::snprintf(buf, sizeof buf, "%.15g", args[i]);
            if (i > 0) s += ", ";
            s += buf;
        }
        return s + ")";
    }
};

// Each override first passes through log(), then updates or reads the stored model. Queries index
// the model by 1-based position in send order, never by Block::number.
class RecordingEngine final : public EngineLibrary {
public:
    // --- script -------------------------------------------------------------------------
    bool missing = false;                     // a library that cannot be bound
    std::deque<std::int32_t> close_answers;   // TAVO_close_bridge answers in turn; then 0
    // What TAVO_solve returns, unchanged, on every call.
    std::int32_t solve_answer = 0;
    std::map<std::int32_t, double> load_factors;       // per case; TAVO_NO_SOLUTION when absent
    std::map<std::int32_t, std::int32_t> case_states;  // per case; TAVO_CASE_FAILED when absent
    std::map<std::int32_t, double> max_displacements;  // per case; 0 when absent
    // These three values are copied into TAVO_get_status's out-pointers on every call, and each
    // null pointer is skipped.
    std::int32_t finished_case = 0;           // TAVO_get_status outputs
    std::int32_t current_case = 1;
    std::int32_t iterations = 0;
    // One entry that TAVO_get_analysis_details hands back for a given iteration number.
    struct Iteration {
        std::int32_t load_case = 1;
        double load_factor = TAVO_NO_SOLUTION;
        std::int32_t status = 0;              // 1 = the case's final, converged iteration
    };
    std::vector<Iteration> iteration_log;     // TAVO_get_analysis_details, iteration 1 first
    std::map<std::pair<std::int32_t, std::int32_t>, double> contact_forces;  // (case, contact) kN
    std::set<std::pair<std::int32_t, std::int32_t>> mobilised_bars;        // (case, element)

    // --- record -------------------------------------------------------------------------
    std::vector<EngineCall> calls;
    int refused_calls = 0;                    // calls raised while `missing`

    // Names of the calls in order.
    std::vector<std::string> names() const
    {
        // The order matches the calls vector, and repeated calls appear once each.
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }
    std::size_t count(std::string_view name) const
    {
        // Counts exact, whole-name matches only. "TAVO_add_bar_element" does not count
        // "TAVO_add_bar_element_by_block_nos".
        std::size_t n = 0;
        for (const auto& c : calls) n += c.name == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> texts() const
    {
        // Each call is formatted by EngineCall::text(), in call order.
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.text());
        return out;
    }

    // --- model as sent (since the last open or successful close) --------------------------
    struct Block {
        // The corners are stored as sent. The interface arguments of TAVO_add_block are not kept
        // here.
        std::array<double, 8> xy{};  // x1, y1, .. x4, y4 (m)
        std::int32_t ring = 0, kind = 0, number = 0;
    };
    struct Load {
        std::int32_t block = 0;      // 0 when sent before any block
        double x = 0.0, y = 0.0;     // absolute point (m)
        double angle = 0.0, magnitude = 0.0;
        std::int32_t kind = 0;
    };
    struct Contact {
        std::int32_t a = 0, b = 0;
        double xa = 0.0, ya = 0.0, xb = 0.0, yb = 0.0, friction = 0.0;
    };
    struct Bar {
        std::int32_t block = 0;      // end-1 block
    };
    std::vector<Block> blocks;
    std::map<std::int32_t, std::vector<Load>> loads;  // per case
    std::vector<Contact> contacts;
    std::vector<Bar> bars;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> constraints;  // (lo, hi) code
    // Set by TAVO_open_bridge. known_case() accepts only cases 1..open_case_count, so every case
    // query fails until a bridge is open.
    std::int32_t open_case_count = 0;

    // --- EngineLibrary ------------------------------------------------------------------
    bool available() override { return !missing; }

    // Answers are taken from close_answers in turn. With close_answers {7}, the first close
    // returns 7 and keeps the model, and the next returns 0 and clears it.
    std::int32_t TAVO_close_bridge() override
    {
        log("TAVO_close_bridge", {});
        std::int32_t answer = 0;
        if (!close_answers.empty()) {
            answer = close_answers.front();
            close_answers.pop_front();
        }
        // A nonzero answer leaves the model in place, so a test can inspect what was sent before a
        // refused close.
        if (answer == 0) clear_model();
        return answer;
    }
    std::int32_t TAVO_open_bridge(std::int32_t load_case_count, double crushing_strength,
                                  std::int32_t analysis_type, double tolerance,
                                  std::int32_t max_iterations, double relaxation,
                                  std::int32_t option_7, std::int32_t option_8,
                                  double radial_friction, double tangential_friction,
                                  double width) override
    {
        log("TAVO_open_bridge",
            {double(load_case_count), crushing_strength, double(analysis_type), tolerance,
             double(max_iterations), relaxation, double(option_7), double(option_8),
             radial_friction, tangential_friction, width});
        // The model is cleared before the case count is recorded, so nothing from an earlier
        // bridge is visible to later queries.
        clear_model();
        open_case_count = load_case_count;
        return 0;
    }
    std::int32_t TAVO_add_block(double x1, double y1, double interface1, double x2, double y2,
                                double interface2, double x3, double y3, double interface3,
                                double x4, double y4, double interface4, std::int32_t ring,
                                std::int32_t kind, std::int32_t number) override
    {
        log("TAVO_add_block", {x1, y1, interface1, x2, y2, interface2, x3, y3, interface3, x4, y4,
                               interface4, double(ring), double(kind), double(number)});
        // The block gets number blocks.size() after this push, and that is the number the queries
        // accept.
        blocks.push_back({{x1, y1, x2, y2, x3, y3, x4, y4}, ring, kind, number});
        return 0;
    }
    std::int32_t TAVO_add_load(std::int32_t load_case, double x, double y, double angle,
                               double magnitude, std::int32_t kind) override
    {
        log("TAVO_add_load", {double(load_case), x, y, angle, magnitude, double(kind)});
        // The load is tied to the block most recently sent, by its 1-based position. It stays 0
        // when no block has been sent yet.
        Load l{static_cast<std::int32_t>(blocks.size()), x, y, angle, magnitude, kind};
        if (!blocks.empty()) {
            const auto& v = blocks.back().xy;
            // The sent x and y are offsets from the point quadrilateral_centroid gives for the
            // last block's corners. Adding that point stores an absolute position, which
            // TAVO_get_displaced_load returns later.
            const auto g = engine::quadrilateral_centroid(v[0], v[1], v[2], v[3], v[4], v[5],
                                                          v[6], v[7]);
            l.x += g.x;
            l.y += g.y;
        }
        loads[load_case].push_back(l);
        return 0;
    }
    std::int32_t TAVO_add_bar_element(double x1, double y1, std::int32_t end1, double x2,
                                      double y2, std::int32_t end2, double capacity1,
                                      double capacity2) override
    {
        log("TAVO_add_bar_element",
            {x1, y1, double(end1), x2, y2, double(end2), capacity1, capacity2});
        // A nonzero end1 ties the bar to the last block sent, by position. A zero end1 is stored
        // as 0.
        bars.push_back({end1 != 0 ? static_cast<std::int32_t>(blocks.size()) : 0});
        return 0;
    }
    std::int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, std::int32_t block1,
                                                   double x2, double y2, std::int32_t block2,
                                                   double capacity1, double capacity2) override
    {
        log("TAVO_add_bar_element_by_block_nos",
            {x1, y1, double(block1), x2, y2, double(block2), capacity1, capacity2});
        // Unlike TAVO_add_bar_element, the block number is stored exactly as given.
        bars.push_back({block1});
        return 0;
    }
    std::int32_t TAVO_add_contact_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                              double xa, double ya, double xb, double yb,
                                              double friction) override
    {
        log("TAVO_add_contact_by_block_no",
            {double(block_a), double(block_b), xa, ya, xb, yb, friction});
        contacts.push_back({block_a, block_b, xa, ya, xb, yb, friction});
        return 0;
    }
    std::int32_t TAVO_add_constraint_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                                 std::int32_t code) override
    {
        log("TAVO_add_constraint_by_block_no", {double(block_a), double(block_b), double(code)});
        // Codes for the same pair are summed whatever the argument order. Sending (2, 5, 1) and
        // then (5, 2, 2) leaves constraints[{2, 5}] at 3.
        constraints[pair_key(block_a, block_b)] += code;
        return 0;
    }
    std::int32_t TAVO_search_for_contacts() override
    {
        log("TAVO_search_for_contacts", {});
        // Always 1. The stored contact list is not changed; only contacts sent by number are kept.
        return 1;
    }
    std::int32_t TAVO_solve() override
    {
        log("TAVO_solve", {});
        return solve_answer;
    }
    std::int32_t TAVO_get_status(std::int32_t* finished, std::int32_t* current,
                                 std::int32_t* iteration_count) override
    {
        log("TAVO_get_status", {});
        if (finished != nullptr) *finished = finished_case;
        if (current != nullptr) *current = current_case;
        if (iteration_count != nullptr) *iteration_count = iterations;
        return 0;
    }
    std::int32_t TAVO_kill_analysis() override
    {
        log("TAVO_kill_analysis", {});
        return 0;
    }
    // Not logged: a query that changes nothing.
    std::int32_t TAVO_get_case_state(std::int32_t load_case) override
    {
        // An unscripted case reads as TAVO_CASE_FAILED, so a test scripts every case it expects to
        // succeed.
        auto it = case_states.find(load_case);
        return it != case_states.end() ? it->second : TAVO_CASE_FAILED;
    }
    double TAVO_get_load_factor(std::int32_t load_case) override
    {
        log("TAVO_get_load_factor", {double(load_case)});
        // Only the script is read here; the stored model plays no part in the answer.
        auto it = load_factors.find(load_case);
        return it != load_factors.end() ? it->second : TAVO_NO_SOLUTION;
    }
    std::int32_t TAVO_get_analysis_details(std::int32_t* iteration, std::int32_t* load_case,
                                           double* load_factor, std::int32_t* status) override
    {
        // The requested iteration number is logged, or 0 when the pointer is null.
        log("TAVO_get_analysis_details", {iteration != nullptr ? double(*iteration) : 0.0});
        // Iteration numbers are 1-based into iteration_log. A null pointer or an out-of-range
        // number returns 1 and leaves every output untouched.
        if (iteration == nullptr || *iteration < 1 ||
            *iteration > static_cast<std::int32_t>(iteration_log.size()))
            return 1;
        const Iteration& it = iteration_log[static_cast<std::size_t>(*iteration - 1)];
        if (load_case != nullptr) *load_case = it.load_case;
        if (load_factor != nullptr) *load_factor = it.load_factor;
        if (status != nullptr) *status = it.status;
        return 0;
    }
    double TAVO_get_max_block_displacement(std::int32_t load_case) override
    {
        log("TAVO_get_max_block_displacement", {double(load_case)});
        auto it = max_displacements.find(load_case);
        return it != max_displacements.end() ? it->second : 0.0;
    }
    std::int32_t TAVO_get_displaced_block(std::int32_t load_case, std::int32_t block,
                                          double scale, double* x1, double* y1, double* x2,
                                          double* y2, double* x3, double* y3, double* x4,
                                          double* y4) override
    {
        log("TAVO_get_displaced_block", {double(load_case), double(block), scale});
        // The case must lie in 1..open_case_count and the block in 1..blocks.size(). Otherwise 1
        // is returned and nothing is written.
        if (!known_case(load_case) || block < 1 || block > static_cast<std::int32_t>(blocks.size()))
            return 1;
        // The corners are returned as they were sent. scale and load_case do not move them, so the
        // drawing code sees zero displacement.
        const auto& v = blocks[static_cast<std::size_t>(block - 1)].xy;
        double* out[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
        for (std::size_t i = 0; i < 8; ++i) *out[i] = v[i];
        return 0;
    }
    std::int32_t TAVO_get_contact_details_by_contact_no(
        std::int32_t load_case, std::int32_t contact, double scale, double* unused,
        double* face_length, double* normal_force, double* resultant_position,
        std::int32_t* state, double* a1x, double* a1y, double* a2x, double* a2y, double* b1x,
        double* b1y, double* b2x, double* b2y) override
    {
        log("TAVO_get_contact_details_by_contact_no",
            {double(load_case), double(contact), scale});
        // Contacts are numbered by send order, starting at 1.
        if (!known_case(load_case) || contact < 1 ||
            contact > static_cast<std::int32_t>(contacts.size()))
            return 1;
        // The stored contact is read here. The scripted force is looked up by (case, contact), and
        // the state code by the ordered block pair, the same key TAVO_add_constraint_by_block_no
        // writes.
        const Contact& c = contacts[static_cast<std::size_t>(contact - 1)];
        auto force = contact_forces.find({load_case, contact});
        auto code = constraints.find(pair_key(c.a, c.b));
        *unused = 0.0;
        *face_length = std::hypot(c.xb - c.xa, c.yb - c.ya);
        *normal_force = force != contact_forces.end() ? force->second : 0.0;
        *resultant_position = 0.5;
        *state = code != constraints.end() ? code->second : 0;
        *a1x = *b1x = c.xa;
        *a1y = *b1y = c.ya;
        *a2x = *b2x = c.xb;
        *a2y = *b2y = c.yb;
        // Both faces share the sent endpoints. The face length is the distance between them, so
        // ends at (0, 0) and (3, 4) give 5. The resultant sits at mid-face (0.5). A missing force
        // or constraint reads as 0.
        return 0;
    }
    std::int32_t TAVO_get_displaced_load(std::int32_t load_case, std::int32_t load, double scale,
                                         std::int32_t* block, double* x, double* y) override
    {
        log("TAVO_get_displaced_load", {double(load_case), double(load), scale});
        // The case is not checked against open_case_count. Any case that received a load is
        // accepted.
        auto it = loads.find(load_case);
        // The load number is 1-based within that case's own list, in send order.
        if (it == loads.end() || load < 1 || load > static_cast<std::int32_t>(it->second.size()))
            return 1;
        const Load& l = it->second[static_cast<std::size_t>(load - 1)];
        *block = l.block;
        *x = l.x;
        *y = l.y;
        return 0;
    }
    std::int32_t TAVO_get_bar_element_status(std::int32_t load_case, std::int32_t element,
                                             std::int32_t* status, std::int32_t* block) override
    {
        log("TAVO_get_bar_element_status", {double(load_case), double(element)});
        // The state is 1 only for (case, element) pairs listed in mobilised_bars. The block is
        // whichever one was stored when the bar was sent.
        if (!known_case(load_case) || element < 1 ||
            element > static_cast<std::int32_t>(bars.size()))
            return 1;
        *status = mobilised_bars.count({load_case, element}) != 0 ? 1 : 0;
        *block = bars[static_cast<std::size_t>(element - 1)].block;
        return 0;
    }

private:
    // Every override except available() and TAVO_get_case_state goes through here first.
    void log(const char* name, std::vector<double> args)
    {
        if (missing) {
            // The refusal is counted before raise_error, so the count holds even though the call
            // never reaches calls.
            ++refused_calls;
            raise_error(ErrorKind::file, "engine library libtavo_1_5.so not found (fake)");
        }
        calls.push_back({name, std::move(args)});
    }
    bool known_case(std::int32_t load_case) const
    {
        // Case numbers are 1-based. Zero, negative numbers and anything above the opened count are
        // all rejected.
        return load_case >= 1 && load_case <= open_case_count;
    }
    static std::pair<std::int32_t, std::int32_t> pair_key(std::int32_t a, std::int32_t b)
    {
        // The smaller block number comes first, so (a, b) and (b, a) share one key.
        return a < b ? std::pair{a, b} : std::pair{b, a};
    }
    // Called by every open and every close answered 0. This resets the whole model and the case
    // count, but not the script or the call log.
    void clear_model()
    {
        blocks.clear();
        loads.clear();
        contacts.clear();
        bars.clear();
        constraints.clear();
        open_case_count = 0;
    }
};

}  // namespace tavo::testing
