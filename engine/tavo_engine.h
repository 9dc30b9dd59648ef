/* C interface of the analysis engine library libtavo_1_5.so: rigid-block limit analysis of a
 * masonry bridge model. Units: metres, kN, kN/m2, degrees. Numbers (blocks, contacts, bar
 * elements, each load case's loads, load cases) count from 1 in the order added.
 * Every function is safe to call at any time: bad input is refused with a non-zero code and no
 * call ever raises past this interface. One model per process. */
#ifndef TAVO_ENGINE_H
#define TAVO_ENGINE_H

#include <stdint.h>

#if defined(TAVO_ENGINE_BUILD) && defined(__GNUC__)
#define TAVO_API __attribute__((visibility("default")))
#else
#define TAVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Load factor reported when a case has none: no equilibrium (unstable under its own dead load),
 * no collapse (geometrically locked, or no live load), or no result yet. */
#define TAVO_NO_SOLUTION 999999999.0

/* Discards the model and every result. Returns 1 while a solve runs (and asks it to stop; call
 * again until it returns 0), 0 once the model is discarded. */
TAVO_API int32_t TAVO_close_bridge(void);

/* Starts an empty model. analysis_type 1: iterative crushing with crushing_strength (kN/m2),
 * tolerance (fraction of the load factor; the iterations settle to 1e-7 of it when that is
 * tighter), max_iterations (the rigid first iteration counts; at least one crushing iteration
 * runs) and relaxation (0..1, checked and kept; the crushing zones are solved exactly, so it
 * moves nothing); 2: rigid, crushing_strength ignored.
 * option_7, option_8 are accepted and ignored; radial_friction, tangential_friction are kept for
 * reference (each contact carries its own); width: out-of-plane width (m).
 * Returns 0; 1 when a solve runs (nothing changes) or a value is unusable: a case count outside
 * 1..100, an unknown analysis type, or a crushing analysis without a positive strength and width
 * open a model whose cases all report no solution; a negative tolerance, max_iterations below 1
 * or a relaxation outside (0, 1] are mended to 0, 1 and 1. */
TAVO_API int32_t TAVO_open_bridge(int32_t load_case_count, double crushing_strength,
                                  int32_t analysis_type, double tolerance, int32_t max_iterations,
                                  double relaxation, int32_t option_7, int32_t option_8,
                                  double radial_friction, double tangential_friction, double width);

/* Adds block number (count + 1) with vertices 1..4 (m); the interface values and `number` are
 * kept for reference. kind 1 free, 2 fixed ground. Returns 0; 1 when refused (no model, solve
 * running) or flagged (odd kind, non-finite value: every case then reports no solution). */
TAVO_API int32_t TAVO_add_block(double x1, double y1, double interface1, double x2, double y2,
                                double interface2, double x3, double y3, double interface3,
                                double x4, double y4, double interface4, int32_t ring, int32_t kind,
                                int32_t number);

/* Adds a load of load_case on the last block added, at (x, y) (m) from its centroid; force
 * -magnitude (cos angle, sin angle) kN, angle in degrees. kind 1 dead, 2 live (times the load
 * factor). Returns 0; 1 when refused: an unknown case (ignored), or no block yet, an unknown kind
 * or a non-finite value (the load keeps its number, and every case reports no solution). */
TAVO_API int32_t TAVO_add_load(int32_t load_case, double x, double y, double angle,
                               double magnitude, int32_t kind);

/* Adds a bar element from (x1, y1) to (x2, y2) (m). end1 = 1: end 1 on the last block added;
 * end2 = 1: end 2 on the block holding (x2, y2) other than end 1's block (the ground when no
 * block is near); a flag 0 puts that end on the fixed ground. capacity1 (kN) is the largest
 * force pushing the end-1 block towards +x, capacity2 towards -x. Returns 0; 1 when refused (the
 * element keeps its number and carries nothing). */
TAVO_API int32_t TAVO_add_bar_element(double x1, double y1, int32_t end1, double x2, double y2,
                                      int32_t end2, double capacity1, double capacity2);

/* As TAVO_add_bar_element with both ends on the named blocks. A block number 0, beyond the
 * count, or the same block twice refuses the element (1). */
TAVO_API int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, int32_t block1, double x2,
                                                   double y2, int32_t block2, double capacity1,
                                                   double capacity2);

/* Adds a contact between block_a and block_b over the face (xa, ya)-(xb, yb) (m) with friction
 * coefficient `friction`; its normal points into block_a, on the side the blocks' outlines
 * show just off the face, or, where both outlines lie on one side of it, to the left of
 * (xa, ya) -> (xb, yb). A block number 0, beyond the count, or the same block twice refuses the
 * contact (1): it keeps its number and joins nothing. */
TAVO_API int32_t TAVO_add_contact_by_block_no(int32_t block_a, int32_t block_b, double xa,
                                              double ya, double xb, double yb, double friction);

/* Constrains every contact between two blocks: code is a sum of 1 (no rotation about the
 * contact's first point), 4 (none about its second point) and 10 (no sliding); codes on one
 * pair combine. Returns 0; 1 when refused (bad block numbers or code). */
TAVO_API int32_t TAVO_add_constraint_by_block_no(int32_t block_a, int32_t block_b, int32_t code);

/* Not supported: contacts are handed over explicitly. Returns 1. */
TAVO_API int32_t TAVO_search_for_contacts(void);

/* Solves every load case: a large model in the background (returning at once), a small one
 * before it returns. Returns 0; 1 when a solve already runs, or there is no model (the solve
 * then counts as ended at once). */
TAVO_API int32_t TAVO_solve(void);

/* Out: finished_case 0 while a solve runs, afterwards the critical case: the first case
 * unstable under its own dead load, else the first whose solve gave up (TAVO_CASE_FAILED: its
 * factor is not known), else the lowest load factor; case 1 when no case has any of these, as
 * after an early kill;
 * current_case the case in progress (the last one once ended); iterations the number of
 * iterations logged so far over all cases. Null pointers are skipped. Returns 0. */
TAVO_API int32_t TAVO_get_status(int32_t* finished_case, int32_t* current_case,
                                 int32_t* iterations);

/* Asks a running solve to stop (within a fraction of a second) and returns 0 at once. Cases
 * finished before the stop keep their results. */
TAVO_API int32_t TAVO_kill_analysis(void);

/* Load factor of a finished case; TAVO_NO_SOLUTION when it has none or is unknown. */
TAVO_API double TAVO_get_load_factor(int32_t load_case);

/* Why a finished case has, or lacks, a load factor. */
#define TAVO_CASE_SOLVED 0       /* a load factor */
#define TAVO_CASE_NO_LIVE_LOAD 1 /* no live load in the case: nothing to scale */
#define TAVO_CASE_LOCKED 2       /* no collapse under any factor: geometrically locked */
#define TAVO_CASE_UNSTABLE 3     /* no equilibrium: unstable under its own dead load */
#define TAVO_CASE_FAILED 4       /* no sound solution found, or no result (yet) */

/* State of a finished case (TAVO_CASE_...); TAVO_CASE_FAILED for an unknown or unfinished one. */
TAVO_API int32_t TAVO_get_case_state(int32_t load_case);

/* In: *iteration, the overall iteration number from 1. Out: that iteration's number, its load
 * case, its load factor (TAVO_NO_SOLUTION when none) and status 1 when it is its case's final,
 * converged iteration, else 0. Returns 0; 1 (outputs untouched) for an iteration not logged. */
TAVO_API int32_t TAVO_get_analysis_details(int32_t* iteration, int32_t* load_case,
                                           double* load_factor, int32_t* status);

/* Largest vertex displacement (mm) of the case's collapse mechanism, normalised to unit work of
 * the live loads; 0 with no mechanism or result. A point moves by scale x that displacement. */
TAVO_API double TAVO_get_max_block_displacement(int32_t load_case);

/* Out: the block's vertices (m) in the order sent, displaced by `scale` times the case's
 * mechanism (scale 0, or no result yet: the input geometry). Returns 0; 1 (outputs untouched)
 * for an unknown case or block. */
TAVO_API int32_t TAVO_get_displaced_block(int32_t load_case, int32_t block, double scale,
                                          double* x1, double* y1, double* x2, double* y2,
                                          double* x3, double* y3, double* x4, double* y4);

/* Out: unused (0), face_length (m), normal_force N (kN, compression positive), the resultant's
 * position as the fraction of the face from its second point towards its first (0.5 when N is
 * about 0), state = the pair's combined constraint code, and the face's end points moved with
 * block A (a1 first point, a2 second) and with block B (b1, b2). Before a result N is 0.
 * Returns 0 when valid; 1 (outputs untouched) for an unknown case or contact, or a refused one. */
TAVO_API int32_t TAVO_get_contact_details_by_contact_no(
    int32_t load_case, int32_t contact, double scale, double* unused, double* face_length,
    double* normal_force, double* resultant_position, int32_t* state, double* a1x, double* a1y,
    double* a2x, double* a2y, double* b1x, double* b1y, double* b2x, double* b2y);

/* Out: the engine number of the load's block and its point of application (m), displaced as
 * that block. Returns 0; 1 (outputs untouched) for an unknown case or load. */
TAVO_API int32_t TAVO_get_displaced_load(int32_t load_case, int32_t load, double scale,
                                         int32_t* block, double* x, double* y);

/* Out: status 1 when the bar element is mobilised (its ends move apart or together) in the
 * case's mechanism, else 0; block the engine number of its end-1 block (0: the ground).
 * Returns 0; 1 (outputs untouched) for an unknown case or element. */
TAVO_API int32_t TAVO_get_bar_element_status(int32_t load_case, int32_t element, int32_t* status,
                                             int32_t* block);

#ifdef __cplusplus
}
#endif

#endif /* TAVO_ENGINE_H */
