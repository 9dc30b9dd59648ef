// Binding of the engine library by name with dlopen / dlsym, and the calls through it.
#include "solvers/engine_library.h"

#include <dlfcn.h>

#include <type_traits>
#include <utility>

#include "platform/errors.h"

namespace tavo {

namespace {

// The newest dlerror text, or a fallback when the loader gave none.
std::string loader_error(const char* fallback)
{
    // dlerror both reports and clears the loader's last error, so each call here consumes the
    // message. A second call with no loader failure in between gets the fallback instead.
    const char* e = dlerror();
    return e != nullptr ? std::string(e) : std::string(fallback);
}

}  // namespace

// Only stores the two names. Nothing is loaded until the first available() or the first TAVO_
// call, so constructing an instance never fails for a missing library.
DynamicEngineLibrary::DynamicEngineLibrary(std::string program_folder, std::string file_name)
    : program_folder_(std::move(program_folder)), file_name_(std::move(file_name))
{
}

// handle_ is set only after a complete binding. A failed binding has either never opened a handle
// or closed it in bind_locked, so nothing is closed twice.
DynamicEngineLibrary::~DynamicEngineLibrary()
{
    // Unloading stops and joins a solve that is still running inside the library.
    if (handle_ != nullptr) dlclose(handle_);
}

bool DynamicEngineLibrary::available()
{
    // The fast path reads the state without the mutex. Once binding has been tried, later calls
    // never lock here.
    if (state_.load(std::memory_order_acquire) == BindState::untried) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked again under the mutex, so a thread that waited while another bound does not bind
        // a second time. bind_locked always stores bound or failed before it returns, so it runs
        // at most once.
        if (state_.load(std::memory_order_relaxed) == BindState::untried) bind_locked();
    }
    // The acquire load pairs with the release stores in bind_locked. A caller that sees bound
    // therefore also sees fn_ and handle_ as they were written.
    return state_.load(std::memory_order_acquire) == BindState::bound;
}

std::string DynamicEngineLibrary::bound_from()
{
    // bound_from_ and failure_ are written by bind_locked under the same mutex, so they are copied
    // out under the lock rather than referenced.
    std::lock_guard<std::mutex> lock(mutex_);
    return bound_from_;
}

std::string DynamicEngineLibrary::failure()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

const DynamicEngineLibrary::Functions& DynamicEngineLibrary::functions()
{
    // available() binds on the first use. The lock is taken only to read failure_, and the
    // lock_guard releases it as the raised error unwinds.
    if (!available()) {
        std::lock_guard<std::mutex> lock(mutex_);
        raise_error(ErrorKind::file, failure_);
    }
    // fn_ is read without the mutex. It is written only before the release store of bound and
    // never changed afterwards.
    return fn_;
}

void DynamicEngineLibrary::bind_locked()
{
    // The program's own folder first, then the search path (a bare name makes dlopen search).
    std::string tried;
    void* handle = nullptr;
    // An empty folder skips straight to the search path, which also keeps path.back() from being
    // called on an empty string.
    if (!program_folder_.empty()) {
        std::string path = program_folder_;
        // A separator is added only when missing. For example, "/opt/tavo" and "/opt/tavo/" both
        // give "/opt/tavo/libtavo_1_5.so".
        if (path.back() != '/') path += '/';
        path += file_name_;
        // RTLD_NOW makes dlopen resolve the library's own undefined symbols at load time, so a
        // broken dependency fails here rather than at a later call. RTLD_LOCAL keeps its symbols
        // out of later lookups by other libraries.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            bound_from_ = path;
        } else {
            // The folder attempt's reason is kept and later placed before the search-path reason.
            // The failure text then reads "...not found: <folder reason>; <search reason>"; with
            // no folder, only the second reason appears.
            tried = loader_error("cannot be loaded") + "; ";
        }
    }
    if (handle == nullptr) {
        handle = dlopen(file_name_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            failure_ = "engine library " + file_name_ + " not found: " + tried +
                       loader_error("not on the library search path");
            state_.store(BindState::failed, std::memory_order_release);
            return;
        }
        // Records the bare name as given to dlopen, not the file the search resolved to.
        bound_from_ = file_name_;
    }

    // Every function must resolve; a library lacking any of them is not used at all.
    Functions fn;
    std::string missing;
    // Each lookup clears dlerror first, and the cast's target type comes from the slot's own
    // declared type, so every pointer gets the signature of its declaration. Absent names are
    // joined with ", ", for example "TAVO_solve, TAVO_get_status", so one failure message lists
    // all of them.
    auto bind = [&](auto& slot, const char* name) {
        dlerror();
        void* symbol = dlsym(handle, name);
        if (symbol == nullptr) {
            if (!missing.empty()) missing += ", ";
            missing += name;
            return;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
    };
    bind(fn.close_bridge, "TAVO_close_bridge");
    bind(fn.open_bridge, "TAVO_open_bridge");
    bind(fn.add_block, "TAVO_add_block");
    bind(fn.add_load, "TAVO_add_load");
    bind(fn.add_bar_element, "TAVO_add_bar_element");
    bind(fn.add_bar_element_by_block_nos, "TAVO_add_bar_element_by_block_nos");
    bind(fn.add_contact_by_block_no, "TAVO_add_contact_by_block_no");
    bind(fn.add_constraint_by_block_no, "TAVO_add_constraint_by_block_no");
    bind(fn.search_for_contacts, "TAVO_search_for_contacts");
    bind(fn.solve, "TAVO_solve");
    bind(fn.get_status, "TAVO_get_status");
    bind(fn.kill_analysis, "TAVO_kill_analysis");
    bind(fn.get_load_factor, "TAVO_get_load_factor");
    bind(fn.get_analysis_details, "TAVO_get_analysis_details");
    bind(fn.get_max_block_displacement, "TAVO_get_max_block_displacement");
    bind(fn.get_displaced_block, "TAVO_get_displaced_block");
    bind(fn.get_contact_details_by_contact_no, "TAVO_get_contact_details_by_contact_no");
    bind(fn.get_displaced_load, "TAVO_get_displaced_load");
    bind(fn.get_bar_element_status, "TAVO_get_bar_element_status");
    // The case state came later: a library without it answers every case as unexplained.
    dlerror();
    // Looked up outside bind, so its absence never reaches missing and never fails the binding. A
    // null pointer here is answered by TAVO_get_case_state with TAVO_CASE_FAILED.
    fn.get_case_state =
        reinterpret_cast<decltype(fn.get_case_state)>(dlsym(handle, "TAVO_get_case_state"));
    // The functions were bound into a local Functions, so on failure fn_ keeps all nulls.
    // bound_from_ is cleared so that bound_from() is empty after a failed binding, as declared.
    if (!missing.empty()) {
        failure_ = "engine library " + bound_from_ + " lacks " + missing;
        bound_from_.clear();
        dlclose(handle);
        state_.store(BindState::failed, std::memory_order_release);
        return;
    }
    // Both members are written before the release store of bound, which is what lets available()
    // and functions() read them without the mutex.
    fn_ = fn;
    handle_ = handle;
    state_.store(BindState::bound, std::memory_order_release);
}

std::int32_t DynamicEngineLibrary::TAVO_close_bridge()
{
    // Every forwarding call goes through functions(). That call binds on first use and raises
    // before any pointer is used, so a call only reaches the library once all 19 functions have
    // resolved.
    return functions().close_bridge();
}

std::int32_t DynamicEngineLibrary::TAVO_open_bridge(std::int32_t load_case_count,
                                                    double crushing_strength,
                                                    std::int32_t analysis_type, double tolerance,
                                                    std::int32_t max_iterations, double relaxation,
                                                    std::int32_t option_7, std::int32_t option_8,
                                                    double radial_friction,
                                                    double tangential_friction, double width)
{
    // The arguments pass through unchanged and in the C interface's order. The library's return
    // code is handed back as is.
    return functions().open_bridge(load_case_count, crushing_strength, analysis_type, tolerance,
                                   max_iterations, relaxation, option_7, option_8,
                                   radial_friction, tangential_friction, width);
}

std::int32_t DynamicEngineLibrary::TAVO_add_block(double x1, double y1, double interface1,
                                                  double x2, double y2, double interface2,
                                                  double x3, double y3, double interface3,
                                                  double x4, double y4, double interface4,
                                                  std::int32_t ring, std::int32_t kind,
                                                  std::int32_t number)
{
    return functions().add_block(x1, y1, interface1, x2, y2, interface2, x3, y3, interface3, x4,
                                 y4, interface4, ring, kind, number);
}

std::int32_t DynamicEngineLibrary::TAVO_add_load(std::int32_t load_case, double x, double y,
                                                 double angle, double magnitude,
                                                 std::int32_t kind)
{
    return functions().add_load(load_case, x, y, angle, magnitude, kind);
}

std::int32_t DynamicEngineLibrary::TAVO_add_bar_element(double x1, double y1, std::int32_t end1,
                                                        double x2, double y2, std::int32_t end2,
                                                        double capacity1, double capacity2)
{
    return functions().add_bar_element(x1, y1, end1, x2, y2, end2, capacity1, capacity2);
}

std::int32_t DynamicEngineLibrary::TAVO_add_bar_element_by_block_nos(
    double x1, double y1, std::int32_t block1, double x2, double y2, std::int32_t block2,
    double capacity1, double capacity2)
{
    return functions().add_bar_element_by_block_nos(x1, y1, block1, x2, y2, block2, capacity1,
                                                    capacity2);
}

std::int32_t DynamicEngineLibrary::TAVO_add_contact_by_block_no(std::int32_t block_a,
                                                                std::int32_t block_b, double xa,
                                                                double ya, double xb, double yb,
                                                                double friction)
{
    return functions().add_contact_by_block_no(block_a, block_b, xa, ya, xb, yb, friction);
}

std::int32_t DynamicEngineLibrary::TAVO_add_constraint_by_block_no(std::int32_t block_a,
                                                                   std::int32_t block_b,
                                                                   std::int32_t code)
{
    return functions().add_constraint_by_block_no(block_a, block_b, code);
}

std::int32_t DynamicEngineLibrary::TAVO_search_for_contacts()
{
    return functions().search_for_contacts();
}

std::int32_t DynamicEngineLibrary::TAVO_solve()
{
    // The return value is only the library's answer to the call. Progress is read afterwards
    // through TAVO_get_status.
    return functions().solve();
}

std::int32_t DynamicEngineLibrary::TAVO_get_status(std::int32_t* finished_case,
                                                   std::int32_t* current_case,
                                                   std::int32_t* iterations)
{
    // The out pointers go straight to the library, which writes through them. Callers supply
    // storage that outlives the call.
    return functions().get_status(finished_case, current_case, iterations);
}

std::int32_t DynamicEngineLibrary::TAVO_kill_analysis()
{
    return functions().kill_analysis();
}

double DynamicEngineLibrary::TAVO_get_load_factor(std::int32_t load_case)
{
    return functions().get_load_factor(load_case);
}

std::int32_t DynamicEngineLibrary::TAVO_get_case_state(std::int32_t load_case)
{
    const Functions& fn = functions();
    // Once binding has succeeded, fn is the stored set. The optional pointer is checked here, so a
    // library lacking the case-state function yields TAVO_CASE_FAILED for every case.
    return fn.get_case_state != nullptr ? fn.get_case_state(load_case) : TAVO_CASE_FAILED;
}

std::int32_t DynamicEngineLibrary::TAVO_get_analysis_details(std::int32_t* iteration,
                                                             std::int32_t* load_case,
                                                             double* load_factor,
                                                             std::int32_t* status)
{
    return functions().get_analysis_details(iteration, load_case, load_factor, status);
}

double DynamicEngineLibrary::TAVO_get_max_block_displacement(std::int32_t load_case)
{
    return functions().get_max_block_displacement(load_case);
}

std::int32_t DynamicEngineLibrary::TAVO_get_displaced_block(std::int32_t load_case,
                                                            std::int32_t block, double scale,
                                                            double* x1, double* y1, double* x2,
                                                            double* y2, double* x3, double* y3,
                                                            double* x4, double* y4)
{
    // The scale and the eight out coordinates pass straight through. The library fills the
    // displaced corners of the block for the given case.
    return functions().get_displaced_block(load_case, block, scale, x1, y1, x2, y2, x3, y3, x4,
                                           y4);
}

std::int32_t DynamicEngineLibrary::TAVO_get_contact_details_by_contact_no(
    std::int32_t load_case, std::int32_t contact, double scale, double* unused,
    double* face_length, double* normal_force, double* resultant_position, std::int32_t* state,
    double* a1x, double* a1y, double* a2x, double* a2y, double* b1x, double* b1y, double* b2x,
    double* b2y)
{
    // The out argument named unused is forwarded like the others, so callers still supply storage
    // for it.
    return functions().get_contact_details_by_contact_no(load_case, contact, scale, unused,
                                                         face_length, normal_force,
                                                         resultant_position, state, a1x, a1y,
                                                         a2x, a2y, b1x, b1y, b2x, b2y);
}

std::int32_t DynamicEngineLibrary::TAVO_get_displaced_load(std::int32_t load_case,
                                                           std::int32_t load, double scale,
                                                           std::int32_t* block, double* x,
                                                           double* y)
{
    return functions().get_displaced_load(load_case, load, scale, block, x, y);
}

std::int32_t DynamicEngineLibrary::TAVO_get_bar_element_status(std::int32_t load_case,
                                                               std::int32_t element,
                                                               std::int32_t* status,
                                                               std::int32_t* block)
{
    // Like every other wrapper, this raises TavoError(ErrorKind::file) without calling the library
    // when the binding has failed.
    return functions().get_bar_element_status(load_case, element, status, block);
}

}  // namespace tavo
