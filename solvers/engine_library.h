// The program's side of the analysis engine library: an interface with one call per TAVO_
// function (a fake stands in for it in tests) and the binding of libtavo_1_5.so by name at the
// first call. The program never links the library; it only borrows its header's types.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/tavo_engine.h"

namespace tavo {

// File name of the engine library, looked for in the program's folder, then on the search path.
inline constexpr char kEngineLibraryFileName[] = "libtavo_1_5.so";

// The engine's calls with the C interface's arguments (metres, kN, degrees; out arguments by
// pointer). A call on a library that cannot be bound raises TavoError(ErrorKind::file) and
// calls nothing.
class EngineLibrary {
public:
    virtual ~EngineLibrary() = default;

    // True when the calls reach a library. Binds it when that has not been tried yet; false for
    // good once binding has failed.
    virtual bool available() = 0;

    virtual std::int32_t TAVO_close_bridge() = 0;
    virtual std::int32_t TAVO_open_bridge(std::int32_t load_case_count, double crushing_strength,
                                          std::int32_t analysis_type, double tolerance,
                                          std::int32_t max_iterations, double relaxation,
                                          std::int32_t option_7, std::int32_t option_8,
                                          double radial_friction, double tangential_friction,
                                          double width) = 0;
    virtual std::int32_t TAVO_add_block(double x1, double y1, double interface1, double x2,
                                        double y2, double interface2, double x3, double y3,
                                        double interface3, double x4, double y4,
                                        double interface4, std::int32_t ring, std::int32_t kind,
                                        std::int32_t number) = 0;
    virtual std::int32_t TAVO_add_load(std::int32_t load_case, double x, double y, double angle,
                                       double magnitude, std::int32_t kind) = 0;
    virtual std::int32_t TAVO_add_bar_element(double x1, double y1, std::int32_t end1, double x2,
                                              double y2, std::int32_t end2, double capacity1,
                                              double capacity2) = 0;
    virtual std::int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1,
                                                           std::int32_t block1, double x2,
                                                           double y2, std::int32_t block2,
                                                           double capacity1, double capacity2) = 0;
    virtual std::int32_t TAVO_add_contact_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                                      double xa, double ya, double xb, double yb,
                                                      double friction) = 0;
    virtual std::int32_t TAVO_add_constraint_by_block_no(std::int32_t block_a,
                                                         std::int32_t block_b,
                                                         std::int32_t code) = 0;
    virtual std::int32_t TAVO_search_for_contacts() = 0;
    virtual std::int32_t TAVO_solve() = 0;
    virtual std::int32_t TAVO_get_status(std::int32_t* finished_case, std::int32_t* current_case,
                                         std::int32_t* iterations) = 0;
    virtual std::int32_t TAVO_kill_analysis() = 0;
    virtual double TAVO_get_load_factor(std::int32_t load_case) = 0;
    // Why a case has or lacks a factor (TAVO_CASE_...); unexplained unless a library says.
    virtual std::int32_t TAVO_get_case_state(std::int32_t /*load_case*/)
    {
        return TAVO_CASE_FAILED;
    }
    virtual std::int32_t TAVO_get_analysis_details(std::int32_t* iteration,
                                                   std::int32_t* load_case, double* load_factor,
                                                   std::int32_t* status) = 0;
    virtual double TAVO_get_max_block_displacement(std::int32_t load_case) = 0;
    virtual std::int32_t TAVO_get_displaced_block(std::int32_t load_case, std::int32_t block,
                                                  double scale, double* x1, double* y1,
                                                  double* x2, double* y2, double* x3, double* y3,
                                                  double* x4, double* y4) = 0;
    virtual std::int32_t TAVO_get_contact_details_by_contact_no(
        std::int32_t load_case, std::int32_t contact, double scale, double* unused,
        double* face_length, double* normal_force, double* resultant_position,
        std::int32_t* state, double* a1x, double* a1y, double* a2x, double* a2y, double* b1x,
        double* b1y, double* b2x, double* b2y) = 0;
    virtual std::int32_t TAVO_get_displaced_load(std::int32_t load_case, std::int32_t load,
                                                 double scale, std::int32_t* block, double* x,
                                                 double* y) = 0;
    virtual std::int32_t TAVO_get_bar_element_status(std::int32_t load_case,
                                                     std::int32_t element, std::int32_t* status,
                                                     std::int32_t* block) = 0;
};

// The engine library loaded with dlopen at the first call (or the first available()): first
// program_folder & file_name, then file_name on the library search path. All 19 functions must
// resolve (TAVO_get_case_state may be missing: every case is then unexplained). When the
// library or any of the 19 is missing the binding fails once and for all: every call then
// raises TavoError(ErrorKind::file) with the reason and calls nothing, and available() is
// false. Meant for the window thread; binding is guarded so that a second thread never binds
// twice. Unloading (the destructor) stops and joins a running solve.
class DynamicEngineLibrary final : public EngineLibrary {
public:
    // program_folder: the folder of the executable, with or without a trailing "/"; empty to
    // use the search path only. file_name: the library's file name (tests name others).
    explicit DynamicEngineLibrary(std::string program_folder,
                                  std::string file_name = kEngineLibraryFileName);
    ~DynamicEngineLibrary() override;
    DynamicEngineLibrary(const DynamicEngineLibrary&) = delete;
    DynamicEngineLibrary& operator=(const DynamicEngineLibrary&) = delete;

    bool available() override;
    // The file the library was loaded from (as given to dlopen); empty before binding or when
    // it failed.
    std::string bound_from();
    // Why binding failed; empty before binding or when it succeeded.
    std::string failure();

    std::int32_t TAVO_close_bridge() override;
    std::int32_t TAVO_open_bridge(std::int32_t load_case_count, double crushing_strength,
                                  std::int32_t analysis_type, double tolerance,
                                  std::int32_t max_iterations, double relaxation,
                                  std::int32_t option_7, std::int32_t option_8,
                                  double radial_friction, double tangential_friction,
                                  double width) override;
    std::int32_t TAVO_add_block(double x1, double y1, double interface1, double x2, double y2,
                                double interface2, double x3, double y3, double interface3,
                                double x4, double y4, double interface4, std::int32_t ring,
                                std::int32_t kind, std::int32_t number) override;
    std::int32_t TAVO_add_load(std::int32_t load_case, double x, double y, double angle,
                               double magnitude, std::int32_t kind) override;
    std::int32_t TAVO_add_bar_element(double x1, double y1, std::int32_t end1, double x2,
                                      double y2, std::int32_t end2, double capacity1,
                                      double capacity2) override;
    std::int32_t TAVO_add_bar_element_by_block_nos(double x1, double y1, std::int32_t block1,
                                                   double x2, double y2, std::int32_t block2,
                                                   double capacity1, double capacity2) override;
    std::int32_t TAVO_add_contact_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                              double xa, double ya, double xb, double yb,
                                              double friction) override;
    std::int32_t TAVO_add_constraint_by_block_no(std::int32_t block_a, std::int32_t block_b,
                                                 std::int32_t code) override;
    std::int32_t TAVO_search_for_contacts() override;
    std::int32_t TAVO_solve() override;
    std::int32_t TAVO_get_status(std::int32_t* finished_case, std::int32_t* current_case,
                                 std::int32_t* iterations) override;
    std::int32_t TAVO_kill_analysis() override;
    double TAVO_get_load_factor(std::int32_t load_case) override;
    std::int32_t TAVO_get_case_state(std::int32_t load_case) override;
    std::int32_t TAVO_get_analysis_details(std::int32_t* iteration, std::int32_t* load_case,
                                           double* load_factor, std::int32_t* status) override;
    double TAVO_get_max_block_displacement(std::int32_t load_case) override;
    std::int32_t TAVO_get_displaced_block(std::int32_t load_case, std::int32_t block,
                                          double scale, double* x1, double* y1, double* x2,
                                          double* y2, double* x3, double* y3, double* x4,
                                          double* y4) override;
    std::int32_t TAVO_get_contact_details_by_contact_no(
        std::int32_t load_case, std::int32_t contact, double scale, double* unused,
        double* face_length, double* normal_force, double* resultant_position,
        std::int32_t* state, double* a1x, double* a1y, double* a2x, double* a2y, double* b1x,
        double* b1y, double* b2x, double* b2y) override;
    std::int32_t TAVO_get_displaced_load(std::int32_t load_case, std::int32_t load, double scale,
                                         std::int32_t* block, double* x, double* y) override;
    std::int32_t TAVO_get_bar_element_status(std::int32_t load_case, std::int32_t element,
                                             std::int32_t* status, std::int32_t* block) override;

private:
    // The library's functions, all set once binding has succeeded.
    struct Functions {
        decltype(&::TAVO_close_bridge) close_bridge = nullptr;
        decltype(&::TAVO_open_bridge) open_bridge = nullptr;
        decltype(&::TAVO_add_block) add_block = nullptr;
        decltype(&::TAVO_add_load) add_load = nullptr;
        decltype(&::TAVO_add_bar_element) add_bar_element = nullptr;
        decltype(&::TAVO_add_bar_element_by_block_nos) add_bar_element_by_block_nos = nullptr;
        decltype(&::TAVO_add_contact_by_block_no) add_contact_by_block_no = nullptr;
        decltype(&::TAVO_add_constraint_by_block_no) add_constraint_by_block_no = nullptr;
        decltype(&::TAVO_search_for_contacts) search_for_contacts = nullptr;
        decltype(&::TAVO_solve) solve = nullptr;
        decltype(&::TAVO_get_status) get_status = nullptr;
        decltype(&::TAVO_kill_analysis) kill_analysis = nullptr;
        decltype(&::TAVO_get_load_factor) get_load_factor = nullptr;
        decltype(&::TAVO_get_analysis_details) get_analysis_details = nullptr;
        decltype(&::TAVO_get_max_block_displacement) get_max_block_displacement = nullptr;
        decltype(&::TAVO_get_displaced_block) get_displaced_block = nullptr;
        decltype(&::TAVO_get_contact_details_by_contact_no) get_contact_details_by_contact_no =
            nullptr;
        decltype(&::TAVO_get_displaced_load) get_displaced_load = nullptr;
        decltype(&::TAVO_get_bar_element_status) get_bar_element_status = nullptr;
        decltype(&::TAVO_get_case_state) get_case_state = nullptr;  // optional
    };

    enum class BindState { untried, bound, failed };

    // The bound functions; binds at the first use. Raises TavoError(ErrorKind::file) when the
    // binding has failed.
    const Functions& functions();
    void bind_locked();

    const std::string program_folder_;
    const std::string file_name_;
    std::mutex mutex_;  // held while binding
    std::atomic<BindState> state_{BindState::untried};
    void* handle_ = nullptr;
    Functions fn_;
    std::string bound_from_;
    std::string failure_;
};

}  // namespace tavo
