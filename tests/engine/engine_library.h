// Loads libtavo_1_5.so by name, as the program does, and drives it only through its C
// functions; plus small model builders for the engine tests.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/block_centroid.h"
#include "engine/tavo_engine.h"

namespace tavo::testing {

inline constexpr double kNone = 999999999.0;

struct EngineLibrary {
    void* handle = nullptr;
#define TAVO_FN(name) decltype(&::name) name = nullptr;
    TAVO_FN(TAVO_close_bridge)
    TAVO_FN(TAVO_open_bridge)
    TAVO_FN(TAVO_add_block)
    TAVO_FN(TAVO_add_load)
    TAVO_FN(TAVO_add_bar_element)
    TAVO_FN(TAVO_add_bar_element_by_block_nos)
    TAVO_FN(TAVO_add_contact_by_block_no)
    TAVO_FN(TAVO_add_constraint_by_block_no)
    TAVO_FN(TAVO_search_for_contacts)
    TAVO_FN(TAVO_solve)
    TAVO_FN(TAVO_get_status)
    TAVO_FN(TAVO_kill_analysis)
    TAVO_FN(TAVO_get_load_factor)
    TAVO_FN(TAVO_get_case_state)
    TAVO_FN(TAVO_get_analysis_details)
    TAVO_FN(TAVO_get_max_block_displacement)
    TAVO_FN(TAVO_get_displaced_block)
    TAVO_FN(TAVO_get_contact_details_by_contact_no)
    TAVO_FN(TAVO_get_displaced_load)
    TAVO_FN(TAVO_get_bar_element_status)
#undef TAVO_FN

    // A fresh handle of the library (by default the shipped one); throws when it or one of its
    // functions is missing.
    static EngineLibrary open_fresh(const char* path = TAVO_BINARY_DIR "/bin/libtavo_1_5.so")
    {
        EngineLibrary e;
        e.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (e.handle == nullptr) throw std::runtime_error(dlerror());
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(e.handle, name));
            if (fn == nullptr) throw std::runtime_error(std::string("missing ") + name);
        };
#define TAVO_BIND(name) bind(e.name, #name);
        TAVO_BIND(TAVO_close_bridge)
        TAVO_BIND(TAVO_open_bridge)
        TAVO_BIND(TAVO_add_block)
        TAVO_BIND(TAVO_add_load)
        TAVO_BIND(TAVO_add_bar_element)
        TAVO_BIND(TAVO_add_bar_element_by_block_nos)
        TAVO_BIND(TAVO_add_contact_by_block_no)
        TAVO_BIND(TAVO_add_constraint_by_block_no)
        TAVO_BIND(TAVO_search_for_contacts)
        TAVO_BIND(TAVO_solve)
        TAVO_BIND(TAVO_get_status)
        TAVO_BIND(TAVO_kill_analysis)
        TAVO_BIND(TAVO_get_load_factor)
        TAVO_BIND(TAVO_get_case_state)
        TAVO_BIND(TAVO_get_analysis_details)
        TAVO_BIND(TAVO_get_max_block_displacement)
        TAVO_BIND(TAVO_get_displaced_block)
        TAVO_BIND(TAVO_get_contact_details_by_contact_no)
        TAVO_BIND(TAVO_get_displaced_load)
        TAVO_BIND(TAVO_get_bar_element_status)
#undef TAVO_BIND
        return e;
    }

    // The process-wide handle the ordinary tests share (never closed).
    static EngineLibrary& shared()
    {
        static EngineLibrary e = open_fresh();
        return e;
    }

    // Closes the bridge, waiting for a running solve to stop. False when it never does
    // (a hang guard of a minute, not a timing check).
    bool close_and_wait() const
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (TAVO_close_bridge() == 1) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Polls until the solve has ended; returns the finished case (0: still running at the guard).
    int32_t wait_finished() const
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int32_t finished = 0, current = 0, iterations = 0;
        for (;;) {
            TAVO_get_status(&finished, &current, &iterations);
            if (finished != 0 || std::chrono::steady_clock::now() > give_up) return finished;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void open_rigid(int32_t cases) const
    {
        TAVO_open_bridge(cases, 10.0, 2, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0);
    }

    int32_t add_rect(double x0, double y0, double x1, double y1, int32_t kind, int32_t number) const
    {
        return TAVO_add_block(x0, y0, 1, x1, y0, 1, x1, y1, 2, x0, y1, 2, 1, kind, number);
    }

    struct ContactOut {
        int32_t code = -1;
        double unused = -1, length = 0, force = 0, position = 0;
        int32_t state = -1;
        double a1x = 0, a1y = 0, a2x = 0, a2y = 0, b1x = 0, b1y = 0, b2x = 0, b2y = 0;
    };
    ContactOut contact(int32_t load_case, int32_t number, double scale) const
    {
        ContactOut c;
        c.code = TAVO_get_contact_details_by_contact_no(
            load_case, number, scale, &c.unused, &c.length, &c.force, &c.position, &c.state, &c.a1x,
            &c.a1y, &c.a2x, &c.a2y, &c.b1x, &c.b1y, &c.b2x, &c.b2y);
        return c;
    }

    struct BlockOut {
        int32_t code = -1;
        double x[4] = {0, 0, 0, 0};
        double y[4] = {0, 0, 0, 0};
    };
    BlockOut block(int32_t load_case, int32_t number, double scale) const
    {
        BlockOut b;
        b.code = TAVO_get_displaced_block(load_case, number, scale, &b.x[0], &b.y[0], &b.x[1],
                                          &b.y[1], &b.x[2], &b.y[2], &b.x[3], &b.y[3]);
        return b;
    }
};

// A rectangular block of width B, height H and weight W (kN) standing on a fixed base block,
// joined by one contact from its left corner E1 = (0, 0) to its right corner E2 = (B, 0), with a
// horizontal live load P towards +x at the middle of its top. Blocks: 1 base, 2 the block.
struct BlockOnBase {
    double B = 1.0, H = 2.0, W = 10.0, P = 1.0, mu = 0.6;
    double contact_end = -1.0;  // x of E2 when the contact covers less than the base (overhang)
    int32_t constraint = 0;
    double bar_pull = 0.0, bar_push = 0.0;  // a bar along the base to the left: capacities 1, 2
    enum class BarEnd { ground, point_in_base, block_numbers } bar_end = BarEnd::ground;
    bool reversed = false;  // send the contact as (base, block): its normal then points down

    void send(const EngineLibrary& e, int32_t cases = 1) const
    {
        e.add_rect(-1.0, -1.0, B + 1.0, 0.0, 2, 1);
        e.add_rect(0.0, 0.0, B, H, 1, 2);
        for (int32_t c = 1; c <= cases; ++c) {
            e.TAVO_add_load(c, 0.0, 0.0, 90.0, W, 1);
            e.TAVO_add_load(c, 0.0, H / 2.0, 180.0, P, 2);
        }
        if (bar_pull > 0.0 || bar_push > 0.0) {
            // Horizontal, along the base: end 2 lies on the base's top face, outside the block.
            const double x1 = B / 2.0, y1 = 0.0;
            switch (bar_end) {
                case BarEnd::ground:
                    e.TAVO_add_bar_element(x1, y1, 1, x1 - 1.0, y1, 0, bar_pull, bar_push);
                    break;
                case BarEnd::point_in_base:  // end 2 found as the (fixed) block holding it
                    e.TAVO_add_bar_element(x1, y1, 1, -0.5, y1, 1, bar_pull, bar_push);
                    break;
                case BarEnd::block_numbers:
                    e.TAVO_add_bar_element_by_block_nos(x1, y1, 2, -0.5, y1, 1, bar_pull, bar_push);
                    break;
            }
        }
        const double x2 = contact_end < 0.0 ? B : contact_end;
        e.TAVO_add_contact_by_block_no(reversed ? 1 : 2, reversed ? 2 : 1, 0.0, 0.0, x2, 0.0, mu);
        if (constraint != 0) e.TAVO_add_constraint_by_block_no(2, 1, constraint);
    }

    // Opens a rigid bridge, sends the block, solves and returns case 1's load factor.
    double solve(const EngineLibrary& e) const
    {
        e.close_and_wait();
        e.open_rigid(1);
        send(e);
        e.TAVO_solve();
        e.wait_finished();
        return e.TAVO_get_load_factor(1);
    }
};

// A semicircular arch of `voussoirs` blocks (intrados radius R, thickness t, unit weight gamma
// kN/m3 over a 1 m width) between two fixed springing blocks. Case c carries the self weight
// and a downward point load P on the extrados of voussoir live_block(c). Blocks: 1 the left
// springing, 2 .. voussoirs + 1 the arch, voussoirs + 2 the right springing.
struct Arch {
    int voussoirs = 12;
    double R = 5.0, t = 1.0, gamma = 20.0, P = 10.0, mu = 0.6;
    int cases = 1;
    int only_case = 0;  // when set, the model has one case: this case of the sweep

    int model_cases() const { return only_case != 0 ? 1 : cases; }

    int live_block(int c) const
    {
        // Load positions spread from the quarter to the crown: nearer the springing a point load
        // passes straight down inside the ring, and the arch is locked.
        const int first = std::max(1, voussoirs / 4);
        const int last = std::max(first, voussoirs / 2);
        const int pos = cases > 1 ? first + (last - first) * (c - 1) / (cases - 1) : voussoirs / 4;
        return std::max(1, pos);
    }

    void send(const EngineLibrary& e) const
    {
        const double ro = R + t;
        auto at = [](double r, double a) { return std::pair{r * std::cos(a), r * std::sin(a)}; };
        e.TAVO_add_block(-ro, -1.0, 1, -R, -1.0, 1, -R, 0.0, 2, -ro, 0.0, 2, 1, 2, 1);
        int32_t number = 1;
        for (int i = 0; i < voussoirs; ++i) {
            const double a0 = std::numbers::pi * (1.0 - double(i) / voussoirs);
            const double a1 = std::numbers::pi * (1.0 - double(i + 1) / voussoirs);
            const auto [p1x, p1y] = at(R, a0);   // intrados, start
            const auto [p4x, p4y] = at(R, a1);   // intrados, end
            const auto [p3x, p3y] = at(ro, a1);  // extrados, end
            const auto [p2x, p2y] = at(ro, a0);  // extrados, start
            ++number;
            e.TAVO_add_block(p1x, p1y, 1, p4x, p4y, 1, p3x, p3y, 2, p2x, p2y, 2, 1, 1, number);
            const double weight = gamma * (ro * ro - R * R) / 2.0 * (a0 - a1);
            // The live load sits on the middle of the extrados chord, placed from the engine's
            // own centroid rule.
            const engine::Centroid g =
                engine::quadrilateral_centroid(p1x, p1y, p4x, p4y, p3x, p3y, p2x, p2y);
            const double lx = (p2x + p3x) / 2.0 - g.x, ly = (p2y + p3y) / 2.0 - g.y;
            for (int c = 1; c <= model_cases(); ++c) {
                e.TAVO_add_load(c, 0.0, 0.0, 90.0, weight, 1);
                if (live_block(only_case != 0 ? only_case : c) == i + 1)
                    e.TAVO_add_load(c, lx, ly, 90.0, P, 2);
            }
            e.TAVO_add_contact_by_block_no(number, number - 1, p2x, p2y, p1x, p1y, mu);
        }
        ++number;
        e.TAVO_add_block(R, 0.0, 1, ro, 0.0, 1, ro, -1.0, 2, R, -1.0, 2, 1, 2, number);
        e.TAVO_add_contact_by_block_no(number, number - 1, ro, 0.0, R, 0.0, mu);
    }

    void open_and_send(const EngineLibrary& e) const
    {
        e.close_and_wait();
        e.open_rigid(model_cases());
        send(e);
    }
};

}  // namespace tavo::testing
