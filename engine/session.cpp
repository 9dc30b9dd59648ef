// The engine session: model lifecycle, the background solve and the result queries.
#include "engine/session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/programme.h"

namespace tavo::engine {

namespace {

// The engine's own choices. Two builds for the benches and tests alone change them: the method
// choice (TAVO_ENGINE_METHOD_CHOICE), where kMethodVariable may force the method of cold solves
// ("dual" or "barrier") or the large bridges' route of crushing analyses ("interior": the rigid
// iteration apart, the first crushing programme by the barrier on the bounded form), and the
// plain reference (TAVO_ENGINE_PLAIN_REFERENCE), where every solve is the plain one, without the
// dead-load proof. The shipped library reads no environment and
// never skips the proof.
AnalysisOptions analysis_options()
{
    AnalysisOptions options;
#ifdef TAVO_ENGINE_METHOD_CHOICE
    const char* method = std::getenv(kMethodVariable);
    if (method != nullptr && std::strcmp(method, "dual") == 0)
        options.programme.method = ProgrammeOptions::Method::dual;
    else if (method != nullptr && std::strcmp(method, "barrier") == 0)
        options.programme.method = ProgrammeOptions::Method::barrier;
    else if (method != nullptr && std::strcmp(method, "interior") == 0)
        options.programme.rigid_apart_rows = 0;
#endif
#ifdef TAVO_ENGINE_PLAIN_REFERENCE
    options.programme.plain = true;
#endif
    return options;
}

}  // namespace

// Hands the worker's progress to the session under its lock.
class Session::Recorder : public AnalysisSink {
public:
    explicit Recorder(Session& s) : s_(s) {}
    void case_started(int load_case) override
    {
        std::lock_guard lock(s_.mutex_);
        s_.current_case_ = load_case;
    }
    void iteration_done(const IterationRecord& record) override
    {
        std::lock_guard lock(s_.mutex_);
        s_.log_.push_back(record);
    }
    void case_finished(const IterationRecord& last, CaseResult result) override
    {
        std::lock_guard lock(s_.mutex_);
        s_.log_.push_back(last);
        const int c = last.load_case;
        if (c >= 1 && c <= static_cast<int>(s_.results_.size()))
            s_.results_[static_cast<std::size_t>(c - 1)] = std::move(result);
    }

private:
    Session& s_;
};

Session::~Session()
{
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        worker = std::move(worker_);
    }
    if (worker.joinable()) worker.join();
}

int32_t Session::close()
{
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            stop_ = true;
            return 1;
        }
        finished = std::move(worker_);
        model_.reset();
        results_.clear();
        log_.clear();
        finished_case_ = 0;
        current_case_ = 0;
    }
    if (finished.joinable()) finished.join();  // already past its last use of the session
    return 0;
}

int32_t Session::open(const OpenArguments& a)
{
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (running_) return 1;
        finished = std::move(worker_);
    }
    if (finished.joinable()) finished.join();

    Model m;
    Settings& s = m.settings;
    bool accepted = true;
    auto finite = [](double v) { return std::isfinite(v); };
    s.load_case_count = std::clamp(a.load_case_count, 1, kMaxLoadCases);
    if (s.load_case_count != a.load_case_count) m.invalid = true;
    if (a.analysis_type != 1 && a.analysis_type != 2) m.invalid = true;
    s.crushing = a.analysis_type == 1;
    s.radial_friction = a.radial_friction;
    s.tangential_friction = a.tangential_friction;
    if (s.crushing) {
        // Without a positive strength and width there are no crushing depths to compute.
        if (!finite(a.crushing_strength) || !(a.crushing_strength > 0.0) || !finite(a.width) ||
            !(a.width > 0.0)) {
            m.invalid = true;
        }
        s.crushing_strength = a.crushing_strength;
        s.width = a.width;
        // Out-of-range iteration controls are mended to their nearest sound value.
        s.tolerance = finite(a.tolerance) ? std::max(a.tolerance, 0.0) : 0.0;
        s.max_iterations = std::max<int32_t>(a.max_iterations, 1);
        s.relaxation =
            finite(a.relaxation) && a.relaxation > 0.0 ? std::min(a.relaxation, 1.0) : 1.0;
        accepted = s.tolerance == a.tolerance && s.max_iterations == a.max_iterations &&
                   s.relaxation == a.relaxation;
    }
    m.loads.assign(static_cast<std::size_t>(s.load_case_count), {});

    std::lock_guard lock(mutex_);
    if (running_) return 1;  // another caller started a solve meanwhile
    model_ = std::move(m);
    results_.assign(static_cast<std::size_t>(model_->settings.load_case_count), std::nullopt);
    log_.clear();
    finished_case_ = 0;
    current_case_ = 0;
    return accepted && !model_->invalid ? 0 : 1;
}

int32_t Session::solve()
{
    std::unique_lock lock(mutex_);
    if (running_) return 1;
    if (worker_.joinable()) worker_.join();  // a finished solve: its thread has left the session
    log_.clear();
    current_case_ = 0;
    if (!model_) {
        finished_case_ = 1;  // nothing to solve: ended at once, so a poller stops
        return 1;
    }
    results_.assign(static_cast<std::size_t>(model_->settings.load_case_count), std::nullopt);
    finished_case_ = 0;
    stop_ = false;
    running_ = true;
    if (small_programme(*model_)) {
        // Solved in a millisecond or two: here, so that no thread start is paid and the first
        // status call finds it finished. The model stays as it is while running_ is set (edits,
        // open and close are refused), so the solve reads it in place; queries from other
        // threads meanwhile see finished cases only, as with a background solve.
        lock.unlock();
        work(*model_);
        return 0;
    }
    try {
        worker_ = std::thread([this, snapshot = *model_] { work(snapshot); });
    } catch (...) {
        running_ = false;
        finished_case_ = 1;
        return 1;
    }
    return 0;
}

void Session::work(const Model& snapshot)
{
    {
        Recorder recorder(*this);
        try {
            run_analysis(snapshot, stop_, recorder, analysis_options());
        } catch (...) {
            // Cases left without a result report none.
        }
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    // Never 0 once ended, stopped or not, so a poller always sees the end; case 1 stands in
    // when no case got a result.
    finished_case_ = std::max<int32_t>(critical_case(), 1);
}

int32_t Session::critical_case() const
{
    // A case without equilibrium under the dead load that every case carries: the bridge does
    // not stand, whatever the other cases' factors.
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (results_[i] && results_[i]->state == CaseState::unstable)
            return static_cast<int32_t>(i) + 1;
    }
    // A case whose solve gave up: its factor, not known, may lie below every other case's.
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (results_[i] && results_[i]->state == CaseState::failed)
            return static_cast<int32_t>(i) + 1;
    }
    int32_t best = 0;
    double lowest = 0.0;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        if (!results_[i] || results_[i]->state != CaseState::solved) continue;
        if (best == 0 || results_[i]->load_factor < lowest) {
            best = static_cast<int32_t>(i) + 1;
            lowest = results_[i]->load_factor;
        }
    }
    return best;
}

void Session::status(int32_t& finished_case, int32_t& current_case, int32_t& iterations) const
{
    std::lock_guard lock(mutex_);
    finished_case = running_ ? 0 : finished_case_;
    current_case = current_case_;
    iterations = static_cast<int32_t>(log_.size());
}

void Session::kill()
{
    std::lock_guard lock(mutex_);
    if (running_) stop_ = true;
}

bool Session::known_case(int32_t load_case) const
{
    return model_ && load_case >= 1 && load_case <= model_->settings.load_case_count;
}

const CaseResult* Session::result(int32_t load_case) const
{
    if (!known_case(load_case) || static_cast<std::size_t>(load_case) > results_.size())
        return nullptr;
    const auto& r = results_[static_cast<std::size_t>(load_case - 1)];
    return r ? &*r : nullptr;
}

Motion Session::motion(const CaseResult* r, int block) const
{
    if (r == nullptr || block < 1 || static_cast<std::size_t>(block) > r->motions.size()) return {};
    return r->motions[static_cast<std::size_t>(block - 1)];
}

double Session::load_factor(int32_t load_case) const
{
    std::lock_guard lock(mutex_);
    const CaseResult* r = result(load_case);
    return r ? r->load_factor : kNoSolution;
}

int32_t Session::case_state(int32_t load_case) const
{
    std::lock_guard lock(mutex_);
    const CaseResult* r = result(load_case);
    return static_cast<int32_t>(r ? r->state : CaseState::failed);
}

bool Session::iteration(int32_t number, IterationRecord& out) const
{
    std::lock_guard lock(mutex_);
    if (number < 1 || static_cast<std::size_t>(number) > log_.size()) return false;
    out = log_[static_cast<std::size_t>(number - 1)];
    return true;
}

double Session::max_displacement(int32_t load_case) const
{
    std::lock_guard lock(mutex_);
    const CaseResult* r = result(load_case);
    return r ? r->max_displacement_mm : 0.0;
}

bool Session::displaced_block(int32_t load_case, int32_t block, double scale, Point (&out)[4]) const
{
    std::lock_guard lock(mutex_);
    if (!known_case(load_case) || !model_->valid_block(block) || !std::isfinite(scale))
        return false;
    const Block& b = model_->block(block);
    const Motion mo = motion(result(load_case), block);
    for (int i = 0; i < 4; ++i) out[i] = displaced(b, mo, b.v[i], scale);
    return true;
}

bool Session::contact_details(int32_t load_case, int32_t contact, double scale,
                              ContactDetails& out) const
{
    std::lock_guard lock(mutex_);
    if (!known_case(load_case) || !std::isfinite(scale) || contact < 1 ||
        static_cast<std::size_t>(contact) > model_->contacts.size()) {
        return false;
    }
    const Contact& c = model_->contacts[static_cast<std::size_t>(contact - 1)];
    if (!c.active) return false;
    const CaseResult* r = result(load_case);
    const ConstraintCode code = model_->constraint_between(c.block_a, c.block_b);
    out.face_length = c.length;
    out.state = code.code();
    out.normal_force = 0.0;
    out.resultant_position = 0.5;
    if (r != nullptr && static_cast<std::size_t>(contact) <= r->contact_forces.size()) {
        const ContactForce& f = r->contact_forces[static_cast<std::size_t>(contact - 1)];
        const double n = f.n1 + f.n2;
        out.normal_force = n;
        if (n > r->force_noise) {
            out.resultant_position = f.n1 / n;
            // A joint that cannot pull holds its resultant on the face; clear round-off.
            if (!code.lock_first && !code.lock_second)
                out.resultant_position = std::clamp(out.resultant_position, 0.0, 1.0);
        }
    }
    const Block& a = model_->block(c.block_a);
    const Block& b = model_->block(c.block_b);
    const Motion ma = motion(r, c.block_a);
    const Motion mb = motion(r, c.block_b);
    out.a1 = displaced(a, ma, c.e1, scale);
    out.a2 = displaced(a, ma, c.e2, scale);
    out.b1 = displaced(b, mb, c.e1, scale);
    out.b2 = displaced(b, mb, c.e2, scale);
    return true;
}

bool Session::displaced_load(int32_t load_case, int32_t load, double scale, int32_t& block,
                             Point& out) const
{
    std::lock_guard lock(mutex_);
    if (!known_case(load_case) || !std::isfinite(scale)) return false;
    const auto& list = model_->loads[static_cast<std::size_t>(load_case - 1)];
    if (load < 1 || static_cast<std::size_t>(load) > list.size()) return false;
    const Load& l = list[static_cast<std::size_t>(load - 1)];
    if (l.block == 0) return false;
    block = l.block;
    out = displaced(model_->block(l.block), motion(result(load_case), l.block), l.point, scale);
    return true;
}

bool Session::bar_status(int32_t load_case, int32_t element, int32_t& status, int32_t& block) const
{
    std::lock_guard lock(mutex_);
    if (!known_case(load_case) || element < 1 ||
        static_cast<std::size_t>(element) > model_->bars.size()) {
        return false;
    }
    const std::size_t j = static_cast<std::size_t>(element - 1);
    const CaseResult* r = result(load_case);
    status = r != nullptr && j < r->bar_mobilised.size() && r->bar_mobilised[j] ? 1 : 0;
    // A bar whose far block never arrived takes no part and names no block.
    block = model_->bar_usable(model_->bars[j]) ? model_->bars[j].block1 : 0;
    return true;
}

}  // namespace tavo::engine
