// The exported TAVO_ functions: each forwards to the one engine session and turns anything that
// goes wrong into a return code, so no exception ever crosses the C interface.
#include "engine/limits.h"
#include "engine/session.h"
#include "engine/tavo_engine.h"

namespace {

using tavo::engine::Model;
using tavo::engine::Point;

// The interface has no handle, so the library holds one session. Its destructor runs when the
// library is unloaded or the process ends, and stops and joins a running solve.
tavo::engine::Session g_session;

// Runs f and returns its result; an exception of any type becomes 1. The getters below also return
// 1 for a null pointer or a missing result, so a caller sees one failure code either way. catch
// (...) lets nothing escape, which keeps the noexcept promise.
template <class F>
int32_t guarded(F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        return 1;
    }
}

// Double-valued form of guarded: a throw yields the fallback the caller passes in. kNoSolution
// means no load factor, and 0.0 means no displacement.
template <class F>
double guarded_double(F&& f, double fallback) noexcept
{
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

extern "C" {

// Written out by hand rather than through guarded, but with the same rule that a throw becomes 1.
int32_t TAVO_close_bridge(void)
{
    // Report busy if closing itself fails, so a caller waits rather than builds on a stale model.
    try {
        return g_session.close();
    } catch (...) {
        return 1;
    }
}

int32_t TAVO_open_bridge(int32_t load_case_count, double crushing_strength, int32_t analysis_type,
                         double tolerance, int32_t max_iterations, double relaxation,
                         int32_t option_7, int32_t option_8, double radial_friction,
                         double tangential_friction, double width)
{
    (void)option_7;
    (void)option_8;
    // Capturing by reference is enough, since guarded calls the lambda before this function
    // returns.
    return guarded([&] {
        tavo::engine::OpenArguments a;
        a.load_case_count = load_case_count;
        a.crushing_strength = crushing_strength;
        a.analysis_type = analysis_type;
        a.tolerance = tolerance;
        a.max_iterations = max_iterations;
        a.relaxation = relaxation;
        a.radial_friction = radial_friction;
        a.tangential_friction = tangential_friction;
        a.width = width;
        return g_session.open(a);
    });
}

int32_t TAVO_add_block(double x1, double y1, double interface1, double x2, double y2,
                       double interface2, double x3, double y3, double interface3, double x4,
                       double y4, double interface4, int32_t ring, int32_t kind, int32_t number)
{
    (void)interface1;
    (void)interface2;
    (void)interface3;
    (void)interface4;
    return guarded([&] {
        // The vertices keep the caller's order, and the model's outline tests walk the
        // quadrilateral in that order.
        const Point v[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
        return g_session.edit(
            [&](Model& m) { return tavo::engine::add_block(m, v, ring, kind, number); });
    });
}

int32_t TAVO_add_load(int32_t load_case, double x, double y, double angle, double magnitude,
                      int32_t kind)
{
    return guarded([&] {
        return g_session.edit([&](Model& m) {
            // The load attaches to the block added most recently, with (x, y) as an offset from
            // that block's centroid. Each load must therefore follow its block's TAVO_add_block.
            // With no block yet, or a kind other than 1 or 2, the model is marked invalid, but the
            // load still takes its number.
            return tavo::engine::add_load(m, load_case, {x, y}, angle, magnitude, kind);
        });
    });
}

int32_t TAVO_add_bar_element(double x1, double y1, int32_t end1, double x2, double y2, int32_t end2,
                             double capacity1, double capacity2)
{
    return guarded([&] {
        return g_session.edit([&](Model& m) {
            // When end1's flag is 1, end1 joins the last block added. When end2's flag is 1, end2
            // joins the nearest block within 1 % of the model's larger extent (a 40 m model
            // searches 0.4 m). An unflagged end, or one with no block in reach, reacts against the
            // ground.
            return tavo::engine::add_bar(m, {x1, y1}, end1, {x2, y2}, end2, capacity1, capacity2);
        });
    });
}

int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, int32_t block1, double x2,
                                          double y2, int32_t block2, double capacity1,
                                          double capacity2)
{
    return guarded([&] {
        return g_session.edit([&](Model& m) {
            // Either block number may name a block not yet added, since numbers are only
            // range-checked here. Two equal numbers leave the bar inactive, yet it still takes its
            // number.
            return tavo::engine::add_bar_between(m, {x1, y1}, block1, {x2, y2}, block2, capacity1,
                                                 capacity2);
        });
    });
}

int32_t TAVO_add_contact_by_block_no(int32_t block_a, int32_t block_b, double xa, double ya,
                                     double xb, double yb, double friction)
{
    return guarded([&] {
        return g_session.edit([&](Model& m) {
            // The contact's normal is turned to point into block_a. A face of 1e-9 m or less, or
            // block_a equal to block_b, gives an inactive contact that still takes its number, so
            // later contact numbers stay the caller's.
            return tavo::engine::add_contact(m, block_a, block_b, {xa, ya}, {xb, yb}, friction);
        });
    });
}

int32_t TAVO_add_constraint_by_block_no(int32_t block_a, int32_t block_b, int32_t code)
{
    return guarded([&] {
        // Valid codes are 0, 1, 4, 5, 10, 11, 14 and 15: a value of 10 or more forbids sliding, a
        // units digit of 1 or 5 locks the first block, and 4 or 5 locks the second. For example,
        // 14 means no sliding with the second block locked. Repeated calls on one pair, in either
        // order, OR their flags together.
        return g_session.edit(
            [&](Model& m) { return tavo::engine::add_constraint(m, block_a, block_b, code); });
    });
}

int32_t TAVO_search_for_contacts(void)
{
    return 1;
}

int32_t TAVO_solve(void)
{
    return guarded([] { return g_session.solve(); });
}

int32_t TAVO_get_status(int32_t* finished_case, int32_t* current_case, int32_t* iterations)
{
    return guarded([&] {
        int32_t f = 0, c = 0, i = 0;
        // The status is read in full before anything is written. A throw therefore leaves every
        // output as the caller set it, and any null pointer is simply skipped.
        g_session.status(f, c, i);
        if (finished_case) *finished_case = f;
        if (current_case) *current_case = c;
        if (iterations) *iterations = i;
        return 0;
    });
}

int32_t TAVO_kill_analysis(void)
{
    return guarded([] {
        g_session.kill();
        return 0;
    });
}

double TAVO_get_load_factor(int32_t load_case)
{
    return guarded_double([&] { return g_session.load_factor(load_case); },
                          tavo::engine::kNoSolution);
}

int32_t TAVO_get_case_state(int32_t load_case)
{
    try {
        // A throw reports the case as failed rather than returning 1, which could be read as a
        // case state.
        return g_session.case_state(load_case);
    } catch (...) {
        return TAVO_CASE_FAILED;
    }
}

int32_t TAVO_get_analysis_details(int32_t* iteration, int32_t* load_case, double* load_factor,
                                  int32_t* status)
{
    return guarded([&] {
        // Unlike TAVO_get_status, every pointer is required here.
        if (!iteration || !load_case || !load_factor || !status) return 1;
        tavo::engine::IterationRecord r;
        // *iteration is both input and output: it selects the record, and is then overwritten with
        // that record's own iteration number.
        if (!g_session.iteration(*iteration, r)) return 1;
        *iteration = r.iteration;
        *load_case = r.load_case;
        *load_factor = r.load_factor;
        *status = r.status;
        return 0;
    });
}

double TAVO_get_max_block_displacement(int32_t load_case)
{
    return guarded_double([&] { return g_session.max_displacement(load_case); }, 0.0);
}

int32_t TAVO_get_displaced_block(int32_t load_case, int32_t block, double scale, double* x1,
                                 double* y1, double* x2, double* y2, double* x3, double* y3,
                                 double* x4, double* y4)
{
    return guarded([&] {
        // Nothing is written unless displaced_block succeeds, so on failure the eight outputs keep
        // the caller's values.
        if (!x1 || !y1 || !x2 || !y2 || !x3 || !y3 || !x4 || !y4) return 1;
        Point v[4];
        if (!g_session.displaced_block(load_case, block, scale, v)) return 1;
        *x1 = v[0].x;
        *y1 = v[0].y;
        *x2 = v[1].x;
        *y2 = v[1].y;
        *x3 = v[2].x;
        *y3 = v[2].y;
        *x4 = v[3].x;
        *y4 = v[3].y;
        return 0;
    });
}

int32_t TAVO_get_contact_details_by_contact_no(int32_t load_case, int32_t contact, double scale,
                                               double* unused, double* face_length,
                                               double* normal_force, double* resultant_position,
                                               int32_t* state, double* a1x, double* a1y,
                                               double* a2x, double* a2y, double* b1x, double* b1y,
                                               double* b2x, double* b2y)
{
    return guarded([&] {
        if (!unused || !face_length || !normal_force || !resultant_position || !state || !a1x ||
            !a1y || !a2x || !a2y || !b1x || !b1y || !b2x || !b2y) {
            return 1;
        }
        tavo::engine::ContactDetails d;
        // Outputs are written only after contact_details succeeds, and *unused is then always set
        // to 0.0.
        if (!g_session.contact_details(load_case, contact, scale, d)) return 1;
        *unused = 0.0;
        *face_length = d.face_length;
        *normal_force = d.normal_force;
        *resultant_position = d.resultant_position;
        *state = d.state;
        *a1x = d.a1.x;
        *a1y = d.a1.y;
        *a2x = d.a2.x;
        *a2y = d.a2.y;
        *b1x = d.b1.x;
        *b1y = d.b1.y;
        *b2x = d.b2.x;
        *b2y = d.b2.y;
        return 0;
    });
}

int32_t TAVO_get_displaced_load(int32_t load_case, int32_t load, double scale, int32_t* block,
                                double* x, double* y)
{
    return guarded([&] {
        if (!block || !x || !y) return 1;
        int32_t b = 0;
        Point p;
        // The block the load acts on comes back through b together with the displaced point, and
        // neither is written on failure.
        if (!g_session.displaced_load(load_case, load, scale, b, p)) return 1;
        *block = b;
        *x = p.x;
        *y = p.y;
        return 0;
    });
}

int32_t TAVO_get_bar_element_status(int32_t load_case, int32_t element, int32_t* status,
                                    int32_t* block)
{
    return guarded([&] {
        if (!status || !block) return 1;
        int32_t s = 0, b = 0;
        // s and b are copied out only when bar_status succeeds.
        if (!g_session.bar_status(load_case, element, s, b)) return 1;
        *status = s;
        *block = b;
        return 0;
    });
}

}  // extern "C"
