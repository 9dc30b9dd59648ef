// The runner's engine: the engine's C interface linked into the runner itself, with CLP from its
// static archives, rather than libtavo_1_5.so loaded at run time as the window loads it. The
// same code and the same CLP build; a runner process then starts without loading the shared
// CLP, CoinUtils, LAPACK, BLAS and Fortran libraries, which cost most of a small analysis.
#pragma once

#include <cstdint>

#include "engine/tavo_engine.h"
#include "solvers/engine_library.h"

namespace tavo {

// Implements EngineLibrary by handing each member on to the engine's C function of the same name,
// which is linked into this binary. Every member passes its arguments in the same order and
// returns the engine's result unchanged, so code written against EngineLibrary behaves the same
// whichever implementation it is given.
class LinkedEngineLibrary final : public EngineLibrary {
public:
    // Always true, because the engine functions are resolved when the binary is linked and there
    // is no module to find or load that could be missing.
    bool available() override { return true; }

    // The leading :: is required in every member here. Inside the class, the unqualified name
    // would find this member first, and the call would recurse into itself instead of reaching the
    // engine.
    std::int32_t TAVO_close_bridge() override { return ::TAVO_close_bridge(); }
    // The eleven bridge-wide settings are handed on by position, so their order must match the
    // engine's declaration exactly. Swapping two parameters of the same type, such as two of the
    // doubles or option_7 and option_8, would still compile.
    std::int32_t TAVO_open_bridge(std::int32_t load_case_count, double crushing_strength,
                                  std::int32_t analysis_type, double tolerance,
                                  std::int32_t max_iterations, double relaxation,
                                  std::int32_t option_7, std::int32_t option_8,
                                  double radial_friction, double tangential_friction,
                                  double width) override
    {
        return ::TAVO_open_bridge(load_case_count, crushing_strength, analysis_type, tolerance,
                                  max_iterations, relaxation, option_7, option_8, radial_friction,
                                  tangential_friction, width);
    }
    // Each of the four corners goes as an x, a y and an interface value, in corner order, followed
    // by ring, kind and number.
    std::int32_t TAVO_add_block(double x1, double y1, double interface1, double x2, double y2,
                                double interface2, double x3, double y3, double interface3,
                                double x4, double y4, double interface4, std::int32_t ring,
                                std::int32_t kind, std::int32_t number) override
    {
        return ::TAVO_add_block(x1, y1, interface1, x2, y2, interface2, x3, y3, interface3, x4, y4,
                                interface4, ring, kind, number);
    }
    std::int32_t TAVO_add_load(std::int32_t load_case, double x, double y, double angle,
                               double magnitude, std::int32_t kind) override
    {
        return ::TAVO_add_load(load_case, x, y, angle, magnitude, kind);
    }
    std::int32_t TAVO_add_bar_element(double x1, double y1, std::int32_t end1, double x2, double y2,
                                      std::int32_t end2, double capacity1,
                                      double capacity2) override
    {
        return ::TAVO_add_bar_element(x1, y1, end1, x2, y2, end2, capacity1, capacity2);
    }
    // Same shape as TAVO_add_bar_element, with block1 and block2 in the places of end1 and end2;
    // both forward to separate engine functions.
    std::int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, std::int32_t block1,
                                                   double x2, double y2, std::int32_t block2,
                                                   double capacity1, double capacity2) override
    {
        return ::TAVO_add_bar_element_by_block_nos(x1, y1, block1, x2, y2, block2, capacity1,
                                                   capacity2);
    }
    std::int32_t TAVO_add_contact_by_block_no(std::int32_t block_a, std::int32_t block_b, double xa,
                                              double ya, double xb, double yb,
                                              double friction) override
    {
        return ::TAVO_add_contact_by_block_no(block_a, block_b, xa, ya, xb, yb, friction);
    }
    std::int32_t TAVO_add_constraint_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                                 std::int32_t code) override
    {
        return ::TAVO_add_constraint_by_block_no(block_a, block_b, code);
    }
    std::int32_t TAVO_search_for_contacts() override { return ::TAVO_search_for_contacts(); }
    std::int32_t TAVO_solve() override { return ::TAVO_solve(); }
    // The three pointers are output arguments passed straight to the engine, which writes through
    // them; nothing here checks them for null.
    std::int32_t TAVO_get_status(std::int32_t* finished_case, std::int32_t* current_case,
                                 std::int32_t* iterations) override
    {
        return ::TAVO_get_status(finished_case, current_case, iterations);
    }
    std::int32_t TAVO_kill_analysis() override { return ::TAVO_kill_analysis(); }
    // Unlike most members, this returns the engine's double value itself rather than a 32-bit
    // code.
    double TAVO_get_load_factor(std::int32_t load_case) override
    {
        return ::TAVO_get_load_factor(load_case);
    }
    std::int32_t TAVO_get_case_state(std::int32_t load_case) override
    {
        return ::TAVO_get_case_state(load_case);
    }
    std::int32_t TAVO_get_analysis_details(std::int32_t* iteration, std::int32_t* load_case,
                                           double* load_factor, std::int32_t* status) override
    {
        return ::TAVO_get_analysis_details(iteration, load_case, load_factor, status);
    }
    double TAVO_get_max_block_displacement(std::int32_t load_case) override
    {
        return ::TAVO_get_max_block_displacement(load_case);
    }
    // The four displaced corners come back through the eight pointers. The scale is passed to the
    // engine and is not applied here.
    std::int32_t TAVO_get_displaced_block(std::int32_t load_case, std::int32_t block, double scale,
                                          double* x1, double* y1, double* x2, double* y2,
                                          double* x3, double* y3, double* x4, double* y4) override
    {
        return ::TAVO_get_displaced_block(load_case, block, scale, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    // All thirteen output pointers are forwarded as they are, including the one named unused,
    // because the engine's signature needs an argument in that position.
    std::int32_t TAVO_get_contact_details_by_contact_no(
        std::int32_t load_case, std::int32_t contact, double scale, double* unused,
        double* face_length, double* normal_force, double* resultant_position, std::int32_t* state,
        double* a1x, double* a1y, double* a2x, double* a2y, double* b1x, double* b1y, double* b2x,
        double* b2y) override
    {
        return ::TAVO_get_contact_details_by_contact_no(
            load_case, contact, scale, unused, face_length, normal_force, resultant_position, state,
            a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y);
    }
    // Through its pointers, the engine reports the displaced load position and a block number;
    // load_case and load select which load.
    std::int32_t TAVO_get_displaced_load(std::int32_t load_case, std::int32_t load, double scale,
                                         std::int32_t* block, double* x, double* y) override
    {
        return ::TAVO_get_displaced_load(load_case, load, scale, block, x, y);
    }
    // The status and block outputs are written by the engine; the returned code comes back
    // separately and untouched.
    std::int32_t TAVO_get_bar_element_status(std::int32_t load_case, std::int32_t element,
                                             std::int32_t* status, std::int32_t* block) override
    {
        return ::TAVO_get_bar_element_status(load_case, element, status, block);
    }
};

}  // namespace tavo
