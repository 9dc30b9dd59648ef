// The engine's one model, its solve and its results, behind the C interface. Every member takes
// the session's lock. A large model solves on a worker thread that reads its own copy of the
// model; a small one inside the solve call. Either hands each finished case in under the lock,
// so queries during a solve see completed cases only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"

namespace tavo::engine {

struct OpenArguments {
    int32_t load_case_count = 0;
    double crushing_strength = 0.0;
    int32_t analysis_type = 0;
    double tolerance = 0.0;
    int32_t max_iterations = 0;
    double relaxation = 0.0;
    double radial_friction = 0.0;
    double tangential_friction = 0.0;
    double width = 0.0;
};

struct ContactDetails {
    double face_length = 0.0;
    double normal_force = 0.0;
    double resultant_position = 0.5;
    int32_t state = 0;
    Point a1, a2, b1, b2;
};

class Session {
public:
    Session() = default;
    // Stops a running solve and joins its thread: unloading the library or leaving the process
    // never leaves the worker running on freed memory.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // 1 while a solve runs (asking it to stop), else discards everything and returns 0.
    int32_t close();
    int32_t open(const OpenArguments& args);

    // Applies `edit` to the model when one is open and no solve runs; its bool result becomes
    // 0 (accepted) or 1. Returns 1 without calling it otherwise.
    template <class Edit>
    int32_t edit(Edit&& edit)
    {
        std::lock_guard lock(mutex_);
        if (!model_ || running_) return 1;
        return edit(*model_) ? 0 : 1;
    }

    int32_t solve();
    void status(int32_t& finished_case, int32_t& current_case, int32_t& iterations) const;
    void kill();

    double load_factor(int32_t load_case) const;
    int32_t case_state(int32_t load_case) const;  // a CaseState value
    bool iteration(int32_t number, IterationRecord& out) const;
    double max_displacement(int32_t load_case) const;
    bool displaced_block(int32_t load_case, int32_t block, double scale, Point (&out)[4]) const;
    bool contact_details(int32_t load_case, int32_t contact, double scale,
                         ContactDetails& out) const;
    bool displaced_load(int32_t load_case, int32_t load, double scale, int32_t& block,
                        Point& out) const;
    bool bar_status(int32_t load_case, int32_t element, int32_t& status, int32_t& block) const;

private:
    class Recorder;
    void work(const Model& snapshot);
    bool known_case(int32_t load_case) const;             // caller holds the lock
    const CaseResult* result(int32_t load_case) const;    // caller holds the lock
    int32_t critical_case() const;                        // caller holds the lock
    Motion motion(const CaseResult* r, int block) const;  // caller holds the lock

    mutable std::mutex mutex_;
    std::optional<Model> model_;
    bool running_ = false;
    std::atomic<bool> stop_{false};
    std::thread worker_;
    int32_t finished_case_ = 0;
    int32_t current_case_ = 0;
    std::vector<std::optional<CaseResult>> results_;  // per case, once finished
    std::vector<IterationRecord> log_;
};

}  // namespace tavo::engine
