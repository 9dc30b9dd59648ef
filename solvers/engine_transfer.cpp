// The model transfer to the engine library. The calls are worked out in full first, into a
// list, and made only once the whole list stands: a model that fails anywhere (a table limit,
// a subscript, an overflow) leaves the library with no model rather than half of one.
#include "solvers/engine_transfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/match_ring_interfaces.h"
#include "analysis/table_bounds.h"
#include "engine/block_centroid.h"
#include "formulation/fill_element_table.h"
#include "platform/errors.h"
#include "platform/vb_math.h"
#include "solvers/engine_driver.h"

namespace tavo {
namespace {

constexpr double kMmPerMetre = 1000.0;

// Squared length (m2) of a ring-interface face below which there is no face: 1E-5 m, far
// below any real joint yet above the noise of corners converted from mm.
constexpr double kMinFaceLengthSquared = 1E-10;

// Load directions, degrees: the force is -magnitude (cos a, sin a), so 90 acts downwards and
// 0 towards -x.
constexpr double kDownwards = 90.0;
constexpr double kHorizontal = 0.0;

// Engine kinds of blocks and loads.
constexpr std::int32_t kFreeBlock = 1;
constexpr std::int32_t kFixedBlock = 2;
constexpr std::int32_t kDeadLoad = 1;
constexpr std::int32_t kLiveLoad = 2;
// Bar-element end flags: 1 on a block, 0 on the ground.
constexpr std::int32_t kBarOnBlock = 1;
constexpr std::int32_t kBarOnGround = 0;

// engine_block_free_flags and engine_load_kinds entries.
constexpr std::int16_t kOrdinaryBlockFlag = -1;
constexpr std::int16_t kEndBlockFlag = 0;
constexpr std::int16_t kSelfWeightKind = 0;
constexpr std::int16_t kHorizontalFillKind = 1;
constexpr std::int16_t kVerticalFillKind = 2;
constexpr std::int16_t kLivePointLoadKind = 3;

// engine_contact_markers entry of a springing contact; other markers are ring numbers.
constexpr std::int16_t kSpringingMarker = -999;
// Constraint code of a block bonded to the ring below, on each block of it the block rests on:
// no rotation about either end of their faces and no sliding, so the two move as one.
constexpr std::int32_t kBondConstraintCode = 1 + 4 + 10;

// The analysis settings handed to TAVO_open_bridge.
constexpr double kRigidCrushingStrength = 10.0;  // kN/m2, ignored by a rigid analysis
constexpr std::int32_t kIterativeCrushingAnalysis = 1;
constexpr std::int32_t kRigidAnalysis = 2;
constexpr double kCrushingRelaxation = 0.6;
constexpr std::int32_t kOpenOption7 = 2;
constexpr std::int32_t kOpenOption8 = 2;

// The wait window's bar wraps to 0 on reaching this value.
constexpr std::int16_t kProgressWrap = 100;

// Largest block index of a ring that the numbering tables hold with its finish end block.
constexpr long kLastRingBlock = bounds::kEngineBlock - 1;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
Point operator*(double f, Point a)
{
    return {f * a.x, f * a.y};
}
Point midpoint(Point a, Point b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}
double squared_distance(Point a, Point b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A model beyond the transfer tables, with the reason shown to the user.
class TransferRefused : public std::exception {
public:
    explicit TransferRefused(std::string reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

// The library calls of one transfer in order, with their arguments (integers held exactly as
// doubles), made all at once by send().
class CallList {
public:
    void open(std::int32_t cases, double strength, std::int32_t type, double tolerance,
              std::int32_t iterations, double relaxation, std::int32_t option_7,
              std::int32_t option_8, double radial, double tangential, double width)
    {
        push(Op::open, {double(cases), strength, double(type), tolerance, double(iterations),
                        relaxation, double(option_7), double(option_8), radial, tangential, width});
    }
    // Vertices with the ring interface each lies on.
    void block(Point v1, double f1, Point v2, double f2, Point v3, double f3, Point v4, double f4,
               std::int32_t ring, std::int32_t kind, std::int32_t number)
    {
        push(Op::block, {v1.x, v1.y, f1, v2.x, v2.y, f2, v3.x, v3.y, f3, v4.x, v4.y, f4,
                         double(ring), double(kind), double(number)});
    }
    void load(std::int32_t load_case, Point offset, double angle, double magnitude,
              std::int32_t kind)
    {
        push(Op::load, {double(load_case), offset.x, offset.y, angle, magnitude, double(kind)});
    }
    void bar(Point a, std::int32_t end1, Point b, std::int32_t end2, double capacity1,
             double capacity2)
    {
        push(Op::bar, {a.x, a.y, double(end1), b.x, b.y, double(end2), capacity1, capacity2});
    }
    // Returns where block2 is held, for name_block() once that block has its number.
    std::size_t bar_by_block_nos(Point a, std::int32_t block1, Point b, std::int32_t block2,
                                 double capacity1, double capacity2)
    {
        push(Op::bar_by_nos,
             {a.x, a.y, double(block1), b.x, b.y, double(block2), capacity1, capacity2});
        return args_.size() - 3;
    }
    void name_block(std::size_t at, std::int32_t block) { args_[at] = double(block); }
    void contact(std::int32_t a, std::int32_t b, Point pa, Point pb, double friction)
    {
        push(Op::contact, {double(a), double(b), pa.x, pa.y, pb.x, pb.y, friction});
    }
    void constraint(std::int32_t a, std::int32_t b, std::int32_t code)
    {
        push(Op::constraint, {double(a), double(b), double(code)});
    }

    void send(EngineLibrary& engine) const
    {
        std::size_t at = 0;
        auto d = [&]() { return args_[at++]; };
        auto n = [&]() { return static_cast<std::int32_t>(args_[at++]); };
        for (const Op op : ops_) {
            switch (op) {
                case Op::open: {
                    const std::int32_t cases = n();
                    const double strength = d();
                    const std::int32_t type = n();
                    const double tolerance = d();
                    const std::int32_t iterations = n();
                    const double relaxation = d();
                    const std::int32_t option_7 = n();
                    const std::int32_t option_8 = n();
                    const double radial = d();
                    const double tangential = d();
                    const double width = d();
                    engine.TAVO_open_bridge(cases, strength, type, tolerance, iterations,
                                            relaxation, option_7, option_8, radial, tangential,
                                            width);
                    break;
                }
                case Op::block: {
                    double v[12];
                    for (double& x : v) x = d();
                    const std::int32_t ring = n();
                    const std::int32_t kind = n();
                    const std::int32_t number = n();
                    engine.TAVO_add_block(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                          v[9], v[10], v[11], ring, kind, number);
                    break;
                }
                case Op::load: {
                    const std::int32_t load_case = n();
                    const double x = d();
                    const double y = d();
                    const double angle = d();
                    const double magnitude = d();
                    const std::int32_t kind = n();
                    engine.TAVO_add_load(load_case, x, y, angle, magnitude, kind);
                    break;
                }
                case Op::bar:
                case Op::bar_by_nos: {
                    const double x1 = d();
                    const double y1 = d();
                    const std::int32_t end1 = n();
                    const double x2 = d();
                    const double y2 = d();
                    const std::int32_t end2 = n();
                    const double capacity1 = d();
                    const double capacity2 = d();
                    if (op == Op::bar) {
                        engine.TAVO_add_bar_element(x1, y1, end1, x2, y2, end2, capacity1,
                                                    capacity2);
                    } else {
                        engine.TAVO_add_bar_element_by_block_nos(x1, y1, end1, x2, y2, end2,
                                                                 capacity1, capacity2);
                    }
                    break;
                }
                case Op::contact: {
                    const std::int32_t a = n();
                    const std::int32_t b = n();
                    const double xa = d();
                    const double ya = d();
                    const double xb = d();
                    const double yb = d();
                    const double friction = d();
                    engine.TAVO_add_contact_by_block_no(a, b, xa, ya, xb, yb, friction);
                    break;
                }
                case Op::constraint: {
                    const std::int32_t a = n();
                    const std::int32_t b = n();
                    const std::int32_t code = n();
                    engine.TAVO_add_constraint_by_block_no(a, b, code);
                    break;
                }
            }
        }
    }

private:
    enum class Op : std::uint8_t { open, block, load, bar, bar_by_nos, contact, constraint };

    void push(Op op, std::initializer_list<double> args)
    {
        ops_.push_back(op);
        args_.insert(args_.end(), args);
    }

    std::vector<Op> ops_;
    std::vector<double> args_;
};

// Span entries of the sweep: the spans, and the right abutment as one more entry.
long span_entry_count(const BridgeData& bridge)
{
    return to_int16(bridge.span_count + bridge.rhs_abutment_present);
}

bool right_abutment_entry(const BridgeData& bridge, long k)
{
    return k > bridge.span_count;
}

// Everything the transfer sends, worked out into `calls` and the numbering tables of `state`
// (cleared beforehand).
class TransferPlanner {
public:
    TransferPlanner(AnalysisSession& session, EngineTransferState& state, CallList& calls)
        : s_(session),
          bridge_(session.bridge_data),
          model_(session.block_model),
          st_(state),
          calls_(calls),
          cases_(session.analysis_load_cases.load_case_count)
    {
    }

    void plan()
    {
        open_bridge();
        const long entries = span_entry_count(bridge_);
        for (long k = 1; k <= entries; ++k) {
            if (right_abutment_entry(bridge_, k)) model_.span_ring_count(k) = 1;
            const long t = model_.span_ring_count(k);
            const long off = model_.span_joint_offset(k);
            for (long i = 1; i <= t; ++i) {
                const long last = off + model_.ring_block_count(k, i);
                for (long j = 1; j <= last; ++j) {
                    if (i == 1 || j > off) send_block(k, i, j);
                }
            }
        }
        // Struts onto a later span's block name it now that every block has its number.
        for (const PendingPartner& p : pending_) {
            calls_.name_block(p.at, number(p.span, p.ring, p.joint));
        }
        st_.engine_ring_contact_count = st_.engine_contact_count;
        send_ring_interface_contacts();
        send_constraints();
    }

private:
    // ---- Tables ----

    // Corner c of block (k, i, j), m.
    Point corner(long k, long i, double j, int c) const
    {
        return {model_.block_corner_x(k, i, j, c) / kMmPerMetre,
                model_.block_corner_y(k, i, j, c) / kMmPerMetre};
    }

    std::int16_t& number(long k, long i, double j) { return st_.engine_block_numbers(k, i, j); }

    // True when the rings of span k end on finish end blocks, fixed: on the last span without a
    // right abutment, and before a pier or right abutment of no blocks, which has no top block
    // for them to bear on (its entry sends no block).
    bool ends_on_ground(long k) const
    {
        if (right_abutment_entry(bridge_, k)) return false;
        if (k == bridge_.span_count && bridge_.rhs_abutment_present != 1.0) return true;
        return model_.span_joint_offset(k + 1) == 0;
    }

    // Point c of support k's top block table, m.
    Point support_top(long k, int c) const
    {
        return {model_.support_top_x(k, c) / kMmPerMetre, model_.support_top_y(k, c) / kMmPerMetre};
    }

    // A bond flag or glue code at a block or joint index beyond its table (the joint after a
    // ring's last block at the largest model) holds nothing.
    double bond_flag(long k, long i, double j) const
    {
        const Table3<double>& t = model_.ring_bond_flags;
        return t.contains(k, i, j) ? t(k, i, j) : 0.0;
    }
    double glue_code(long k, long i, long j) const
    {
        const Table3<double>& t = model_.glued_joint_flags;
        return t.contains(k, i, j) ? t(k, i, j) : 0.0;
    }

    // ---- Numbering ----

    // Room in the per-item tables for item `n`: they grow by doubling, up to the item limit.
    static long grown_upper(long upper, long n)
    {
        return std::min(std::max(n, 2 * upper), bounds::kEngineItemLimit);
    }

    std::int16_t next_block()
    {
        if (st_.engine_block_count >= bounds::kEngineItemLimit) {
            throw TransferRefused("it needs more than " + std::to_string(bounds::kEngineItemLimit) +
                                  " blocks.");
        }
        const long n = st_.engine_block_count + 1;
        Table1<std::int16_t>& flags = st_.engine_block_free_flags;
        if (n > flags.ubound()) flags.redim_preserve({{0, grown_upper(flags.ubound(), n)}});
        return ++st_.engine_block_count;
    }

    void add_load(long c, Point offset, double angle, double magnitude, std::int32_t engine_kind,
                  std::int16_t kind)
    {
        std::int16_t& count = st_.engine_load_counts(c);
        if (count >= bounds::kEngineItemLimit) {
            throw TransferRefused("load case " + std::to_string(c) + " needs more than " +
                                  std::to_string(bounds::kEngineItemLimit) + " loads.");
        }
        const long n = count + 1;
        if (n > st_.engine_load_kinds.ubound(1)) {
            const long upper = grown_upper(st_.engine_load_kinds.ubound(1), n);
            st_.engine_load_kinds.redim_preserve({{0, bounds::kLoadCase}, {0, upper}});
            st_.engine_live_load_widths.redim_preserve({{0, bounds::kLoadCase}, {0, upper}});
            st_.engine_live_load_magnitudes.redim_preserve({{0, bounds::kLoadCase}, {0, upper}});
        }
        ++count;
        st_.engine_load_kinds(c, count) = kind;
        calls_.load(to_int32(c), offset, angle, magnitude, engine_kind);
    }

    // Sends a contact; returns its number.
    std::int16_t add_contact(std::int32_t a, std::int32_t b, Point pa, Point pb, double friction,
                             std::int16_t marker)
    {
        if (st_.engine_contact_count >= bounds::kEngineItemLimit) {
            throw TransferRefused("it needs more than " + std::to_string(bounds::kEngineItemLimit) +
                                  " contacts.");
        }
        const long n = st_.engine_contact_count + 1;
        if (n > st_.engine_contact_markers.ubound()) {
            const long upper = grown_upper(st_.engine_contact_markers.ubound(), n);
            st_.engine_contact_markers.redim_preserve({{0, upper}});
            st_.engine_contact_forces.redim_preserve({{0, upper}});
            st_.engine_contact_positions.redim_preserve({{0, upper}});
        }
        const std::int16_t c = ++st_.engine_contact_count;
        st_.engine_contact_markers(c) = marker;
        calls_.contact(a, b, pa, pb, friction);
        return c;
    }

    // ---- Open ----

    void open_bridge()
    {
        const CrushingIterationSettings& crushing = s_.crushing_iteration_settings;
        const MaterialProperties& materials = s_.material_properties;
        const bool finite_strength = crushing.finite_strength_on == 1.0;
        calls_.open(cases_,
                    finite_strength ? crushing.crushing_strength * 1000.0  // N/mm2 to kN/m2
                                    : kRigidCrushingStrength,
                    finite_strength ? kIterativeCrushingAnalysis : kRigidAnalysis,
                    crushing.convergence_tolerance_percent / 100.0,
                    to_int32(crushing.max_crushing_iterations), kCrushingRelaxation, kOpenOption7,
                    kOpenOption8, materials.radial_friction, materials.tangential_friction,
                    bridge_.bridge_width / kMmPerMetre);
    }

    // ---- The block sweep ----

    void send_block(long k, long i, long j)
    {
        const long t = model_.span_ring_count(k);
        const long off = model_.span_joint_offset(k);
        const long last = off + model_.ring_block_count(k, i);
        const bool right_abutment = right_abutment_entry(bridge_, k);
        const double lower = double(i);
        const double upper = double(i + 1);
        Point p1 = corner(k, i, j, 1);
        Point p2 = corner(k, i, j, 2);
        Point p3 = corner(k, i, j, 3);
        Point p4 = corner(k, i, j, 4);

        std::int16_t n = next_block();
        if (i == 1 && j == 1) {
            // The start end block: the block's first face thickened backwards to twice its depth.
            calls_.block(p1 - 2.0 * (p4 - p1), lower, p1, lower, p2, upper, p2 - 2.0 * (p3 - p2),
                         upper, to_int32(i), kFixedBlock, n);
            st_.engine_block_free_flags(n) = kEndBlockFlag;
            number(k, 1, 0) = n;
            support_ = n;
            n = next_block();
        }

        if (i == t && j == last) {
            top_corner_ = p3;  // the next entry's pier reaches up to it
            if (right_abutment) p4.y = p3.y;
        } else if (j == off) {
            // The top support block reaches up to the outermost ring's springings.
            if (i == 1) support_ = n;
            if (k == 1 && bridge_.lhs_abutment_present == 1.0) {
                // The top's outer corner stands above the block below's top, or, for an
                // abutment of one block, whose first joint is its base, the top thickness
                // behind the springing.
                p4 = corner(k, t, j, 3);
                const double outer_x =
                    off == 1 ? corner(k, 1, j, 4).x - bridge_.pier_top_thickness(k) / kMmPerMetre
                             : corner(k, t, j, 2).x;
                p3 = {outer_x, p4.y};
            } else {
                p4 = corner(k, t, j + 1, 2);
                p3 = top_corner_;
            }
        }

        // A support's top block that is not the quadrilateral of its corners (under a springing
        // joint falling below the support's top, or a support of one block): outlined up to the
        // support's top corners or the rising rings' springings, loaded on its own top face and
        // weighing at its own centroid.
        const bool outlined = j == off && model_.support_top_outlined(k) == 1.0;
        if (outlined) {
            p3 = support_top(k, 1);
            p4 = support_top(k, 2);
        }

        calls_.block(p1, lower, p4, lower, p3, upper, p2, upper, to_int32(i), kFreeBlock, n);
        Point centroid;
        compute_quadrilateral_centroid(centroid.x, centroid.y, p1.x, p1.y, p4.x, p4.y, p3.x, p3.y,
                                       p2.x, p2.y);
        st_.engine_block_free_flags(n) = kOrdinaryBlockFlag;
        number(k, i, j) = n;
        if (j == off) number(k, t, j) = n;

        const double weight = s_.block_load_tables.block_weights(k, i, j);
        const Point weight_at = outlined ? support_top(k, 5) - centroid : Point{};
        for (long c = 1; c <= cases_; ++c) {
            add_load(c, weight_at, kDownwards, weight, kDeadLoad, kSelfWeightKind);
        }
        // The top face's ends, where a support's top block takes its loads.
        const Point face_outer = outlined ? support_top(k, 3) : p3;
        const Point face_inner = outlined ? support_top(k, 4) : p4;
        send_fill_loads(k, i, j, n, p1, p2, face_outer, face_inner, centroid);
        if ((j == off && i == 1) || i == t) {
            send_live_loads(k, j, p2, face_outer, face_inner, centroid);
        }

        if (j == last && ends_on_ground(k)) {
            // The finish end block: the block's last face thickened forwards.
            const std::int16_t e = next_block();
            calls_.block(p4, lower, p4 + 2.0 * (p4 - p1), lower, p3 + 2.0 * (p3 - p2), upper, p3,
                         upper, to_int32(i), kFixedBlock, e);
            st_.engine_block_free_flags(e) = kEndBlockFlag;
            number(k, i, j + 1) = e;
        }

        send_block_contacts(k, i, j, p1, p2, p3, p4);
    }

    void send_fill_loads(long k, long i, long j, std::int16_t n, Point p1, Point p2, Point p3,
                         Point p4, Point centroid)
    {
        const long t = model_.span_ring_count(k);
        const long off = model_.span_joint_offset(k);
        const long r = j <= off ? t : i;  // a support's fill acts on its top ring's entry
        const BlockLoadTables& loads = s_.block_load_tables;
        const double v = loads.vertical_fill_loads(k, r, j);
        const double h = loads.horizontal_fill_forces(k, r, j);
        Point q = (j == off ? midpoint(p3, p4) : midpoint(p2, p3)) - centroid;

        if (v != 0.0) {
            for (long c = 1; c <= cases_; ++c) {
                add_load(c, q, kDownwards, v, kDeadLoad, kVerticalFillKind);
            }
        }
        if (h == 0.0) return;
        if (j <= off || s_.lp_dimensions.fill_element_count == 0) {
            if (h > 0.0 && j < off) q = midpoint(p1, p4) - centroid;
            for (long c = 1; c <= cases_; ++c) {
                add_load(c, q, kHorizontal, h, kDeadLoad, kHorizontalFillKind);
            }
            return;
        }
        // A ring block with a fill element: the horizontal force goes by a bar element, and a
        // (possibly zero) vertical load marks the block's fill load point for the drawing.
        if (v == 0.0) {
            for (long c = 1; c <= cases_; ++c) {
                add_load(c, q, kDownwards, 0.0, kDeadLoad, kVerticalFillKind);
            }
        }
        send_bar_element(k, i, j, n, h, midpoint(p2, p3));
    }

    // The fill element of block (k, i, j), number n, from the middle of its top face `a`.
    void send_bar_element(long k, long i, long j, std::int16_t n, double h, Point a)
    {
        const Table4<double>& fill = s_.block_load_tables.fill_element_table;
        const double type = fill(k, i, j, 1);
        if (std::fabs(type) == 1.0) {
            const Point b{a.x + fill(k, i, j, 8) * type / kMmPerMetre, a.y};
            if (h < 0.0) {
                if (k == 1) {
                    calls_.bar_by_block_nos(a, n, b, support_, -h, 0.0);
                } else {
                    bar_to_partner(k, i, j, a, n, b, -h / 2.0, 0.0);
                }
            } else if (k < bridge_.span_count) {
                bar_to_partner(k, i, j, a, n, b, 0.0, h / 2.0);
            } else if (ends_on_ground(k)) {
                // A right abutment of no blocks: its top is the finish end blocks', fixed as the
                // ground is.
                calls_.bar(a, kBarOnBlock, b, kBarOnGround, 0.0, h);
            } else {
                // The right abutment's top block: after this span's rings, the abutment entry's
                // start end block and its support blocks.
                double ring_blocks = 0.0;
                for (long r = 1; r <= model_.span_ring_count(k); ++r) {
                    ring_blocks += model_.ring_block_count(k, r);
                }
                const std::int32_t m =
                    to_int32(support_ + ring_blocks + model_.span_joint_offset(k + 1) + 1.0);
                calls_.bar_by_block_nos(a, n, b, m, 0.0, h);
            }
        } else {
            const Point b{a.x + type, a.y};
            if (h < 0.0) {
                calls_.bar(a, kBarOnBlock, b, kBarOnGround, -h, 0.0);
            } else {
                calls_.bar(a, kBarOnBlock, b, kBarOnGround, 0.0, h);
            }
        }
        ++st_.engine_bar_element_count;
    }

    // A strut between two spans bears on the block the fill-element table names (the
    // neighbouring span's ring block or the pier top), which may not be numbered yet.
    void bar_to_partner(long k, long i, long j, Point a, std::int16_t n, Point b, double capacity1,
                        double capacity2)
    {
        const Table4<double>& fill = s_.block_load_tables.fill_element_table;
        const std::size_t at = calls_.bar_by_block_nos(a, n, b, 0, capacity1, capacity2);
        pending_.push_back({at, cint(fill(k, i, j, fill_element_field::partner_span)),
                            cint(fill(k, i, j, fill_element_field::partner_ring)),
                            cint(fill(k, i, j, fill_element_field::partner_joint))});
    }

    // The point loads of every case on each block, in load order: (case, span, joint) -> loads.
    // A load whose span or joint is not a whole number lies on no block.
    const std::map<std::array<long, 3>, std::vector<long>>& loads_by_block()
    {
        if (loads_by_block_) return *loads_by_block_;
        loads_by_block_.emplace();
        const PointLoadList& p = s_.point_load_list;
        for (long c = 1; c <= cases_; ++c) {
            const double count = p.point_load_count(c);
            for (long m = 1; m <= count; ++m) {
                const double joint = p.point_load_joint(c, m);
                const double span = p.point_load_span(c, m);
                if (!whole_subscript(joint) || !whole_subscript(span)) continue;
                (*loads_by_block_)[{c, static_cast<long>(span), static_cast<long>(joint)}]
                    .push_back(m);
            }
        }
        return *loads_by_block_;
    }

    static bool whole_subscript(double value)
    {
        return std::fabs(value) < 2.0e9 && value == std::trunc(value);
    }

    void send_live_loads(long k, long j, Point p2, Point p3, Point p4, Point centroid)
    {
        const long off = model_.span_joint_offset(k);
        const PointLoadList& p = s_.point_load_list;
        const auto& by_block = loads_by_block();
        for (long c = 1; c <= cases_; ++c) {
            const auto on_block = by_block.find({c, k, j});
            if (on_block == by_block.end()) continue;
            for (const long m : on_block->second) {
                const double magnitude = p.point_load_magnitude(c, m);
                if (!(magnitude > 0.0)) continue;
                double angle = p.point_load_offset_angle(c, m);
                const double length = p.point_load_offset_length(c, m) / kMmPerMetre;
                Point base = midpoint(p2, p3);
                if (j == off) {
                    angle = static_cast<float>(angle);
                    if (right_abutment_entry(bridge_, k)) angle = 0.0;
                    base = midpoint(p3, p4);
                }
                const Point at = base + length * Point{std::cos(angle), std::sin(angle)};
                add_load(c, at - centroid, kDownwards, magnitude, kLiveLoad, kLivePointLoadKind);
                const std::int16_t index = st_.engine_load_counts(c);
                st_.engine_live_load_widths(c, index) = p.point_load_width(c, m);
                st_.engine_live_load_magnitudes(c, index) = magnitude;
            }
        }
    }

    void send_block_contacts(long k, long i, long j, Point p1, Point p2, Point p3, Point p4)
    {
        const long off = model_.span_joint_offset(k);
        const long last = off + model_.ring_block_count(k, i);
        const double radial = s_.material_properties.radial_friction;
        const std::int16_t a = number(k, i, j);

        // The start face, against the block before (ring 1's last support block, or the start
        // end block, for a ring's first own block).
        const std::int16_t b = j == off + 1 ? number(k, 1, j - 1) : number(k, i, j - 1);
        std::int16_t marker = 0;
        if (j == 1 || j == off + 1) {
            marker = kSpringingMarker;
        } else if (!right_abutment_entry(bridge_, k) && j == last && !ends_on_ground(k)) {
            marker = to_int16(i);  // a support follows: the thrust line continues from here
        }
        st_.engine_contact_numbers(k, i, j) = add_contact(a, b, p2, p1, radial, marker);

        // A pier's (or the right abutment's) top support block against the previous span's
        // ring ends.
        if (k > 1 && j == off) {
            for (long r = 1; r <= model_.span_ring_count(k - 1); ++r) {
                const long end =
                    model_.span_joint_offset(k - 1) + model_.ring_block_count(k - 1, r);
                st_.engine_contact_numbers(k - 1, r, end + 1) =
                    add_contact(a, number(k - 1, r, end), corner(k - 1, r, end, 3),
                                corner(k - 1, r, end, 4), radial, to_int16(-r));
            }
        }

        if (j == last && ends_on_ground(k)) {
            st_.engine_contact_numbers(k, i, j + 1) =
                add_contact(number(k, i, j + 1), a, p3, p4, radial, 0);
        }
    }

    // ---- After the sweep ----

    // True when index m of ring r of entry k is one of the ring's own blocks, whose corners
    // are in the ring's tables. A matched index outside them (0 for the start end block, a
    // support index that the top ring shares with ring 1, or past the ring's end) has no corner
    // there: read anyway it gives (0, 0), a face end far off the bridge.
    static long whole_index(double m) { return static_cast<long>(round_half_even(m)); }

    bool own_ring_block(long k, long r, double m) const
    {
        const double off = model_.span_joint_offset(k);
        return m >= off + 1 && m <= off + model_.ring_block_count(k, r);
    }

    // A ring-interface contact; none where a block has no number in this model (a matched
    // index beyond the blocks that were sent).
    void add_interface_contact(std::int16_t a, std::int16_t b, Point pa, Point pb, double friction)
    {
        if (a == 0 || b == 0) return;
        add_contact(a, b, pa, pb, friction, 0);
    }

    void send_ring_interface_contacts()
    {
        const long entries = span_entry_count(bridge_);
        for (long k = 1; k <= entries; ++k) {
            const long t = model_.span_ring_count(k);
            const long off = model_.span_joint_offset(k);
            for (long i = 1; i <= t; ++i) {
                const long last = off + model_.ring_block_count(k, i);
                for (long j = off + 1; j <= last; ++j) {
                    if (i > 1) send_contact_below(k, i, j);
                    if (t > 1 && i < t) send_contact_above(k, i, j);
                }
            }
        }
    }

    // Block (k, i, j) on the ring below, from its lower face's start P1 to where the matched
    // block's upper face ends (or P4). Joints of the two rings that meet are one point, the
    // lower ring's joint end: the face starts there on the block that starts at the joint (the
    // block matched ends there and only touches it) and ends at such a point.
    void send_contact_below(long k, long i, long j)
    {
        Point start = corner(k, i, j, 1);
        const Point p4 = corner(k, i, j, 4);
        long first = whole_index(s_.ring_interface_match.ring_match_first_index(k, i, j));
        if (own_ring_block(k, i - 1, first + 1) &&
            ring_joints_meet(s_, k, i - 1, first + 1, i, j)) {
            ++first;
            start = corner(k, i - 1, first, 2);
        }
        for (long m = first; m <= first + 1; ++m) {
            if (!own_ring_block(k, i - 1, m)) continue;
            const std::int16_t b = number(k, i - 1, m);
            Point q = corner(k, i - 1, m, 3);
            if (!ring_joints_meet(s_, k, i - 1, m + 1, i, j + 1) && q.x > p4.x) q = p4;
            const double s = squared_distance(q, start);
            if (s >= kMinFaceLengthSquared) {
                if (s > kMinFaceLengthSquared) {
                    add_interface_contact(number(k, i, j), b, start, q,
                                          s_.material_properties.tangential_friction);
                }
                return;
            }
        }
    }

    // Block (k, i, j) against the ring above, from where the matched block's lower face ends
    // (or P3) back to its upper face's start P2; joints that meet as below.
    void send_contact_above(long k, long i, long j)
    {
        const Point p2 = corner(k, i, j, 2);
        const Point p3 = corner(k, i, j, 3);
        long second = whole_index(s_.ring_interface_match.ring_match_second_index(k, i + 1, j));
        if (own_ring_block(k, i + 1, second + 1) &&
            ring_joints_meet(s_, k, i, j, i + 1, second + 1)) {
            ++second;
        }
        for (long m = second; m <= second + 1; ++m) {
            if (!own_ring_block(k, i + 1, m)) continue;
            const std::int16_t b = number(k, i + 1, m);
            Point q = corner(k, i + 1, m, 4);
            if (ring_joints_meet(s_, k, i, j + 1, i + 1, m + 1) || q.x > p3.x) q = p3;
            const double s = squared_distance(q, p2);
            if (s >= kMinFaceLengthSquared) {
                add_interface_contact(number(k, i, j), b, q, p2,
                                      s_.material_properties.tangential_friction);
                return;
            }
        }
    }

    // A constraint; none where a block has no number in this model.
    void add_constraint(std::int16_t a, std::int16_t b, std::int32_t code)
    {
        if (a == 0 || b == 0) return;
        calls_.constraint(a, b, code);
    }

    void send_constraints()
    {
        const long entries = span_entry_count(bridge_);
        for (long k = 1; k <= entries; ++k) {
            const long t = model_.span_ring_count(k);
            const long off = model_.span_joint_offset(k);
            for (long i = 1; i <= t; ++i) {
                const long last = off + model_.ring_block_count(k, i);
                for (long j = 1; j <= last + 1; ++j) {
                    const double glue = glue_code(k, i, j);
                    if (glue != 0.0) {
                        const std::int16_t b =
                            j == off + 1 ? number(k, 1, j - 1) : number(k, i, j - 1);
                        // The joint after a ring's last block holds it to the next support
                        // (its finish end block where that has no blocks).
                        const std::int16_t a =
                            j == last + 1 && k < entries && !ends_on_ground(k)
                                ? number(k + 1, 1, model_.span_joint_offset(k + 1))
                                : number(k, i, j);
                        add_constraint(a, b, to_int32(glue));
                    }
                    if (i > 1 && j <= last && bond_flag(k, i, j) == 1.0) {
                        const BlocksBeneath beneath = blocks_beneath(s_, k, i, j);
                        for (long m = beneath.first; m <= beneath.last; ++m) {
                            if (!own_ring_block(k, i - 1, m)) continue;
                            add_constraint(number(k, i, j), number(k, i - 1, m),
                                           kBondConstraintCode);
                        }
                    }
                }
            }
        }
    }

    AnalysisSession& s_;
    const BridgeData& bridge_;
    BlockModel& model_;
    EngineTransferState& st_;
    CallList& calls_;
    const long cases_;
    struct PendingPartner {
        std::size_t at;  // where the bar's second block is held in the call list
        long span, ring, joint;
    };
    std::vector<PendingPartner> pending_;
    std::optional<std::map<std::array<long, 3>, std::vector<long>>> loads_by_block_;
    std::int16_t support_ = 0;  // S: the span's support block (or start end block)
    Point top_corner_;          // P3 of the top ring's last block of the entry before
};

// Every table and count that describes the model in the library, back to empty. The drawing's
// own tables, the progress values and the availability flag are kept.
void clear_transfer_tables(EngineTransferState& st)
{
    st.engine_block_count = 0;
    st.engine_contact_count = 0;
    st.engine_ring_contact_count = 0;
    st.engine_bar_element_count = 0;
    for (long c = 1; c <= bounds::kLoadCase; ++c) st.engine_load_counts(c) = 0;
    st.engine_block_numbers.clear();
    st.engine_contact_numbers.clear();
    st.engine_block_free_flags.clear();
    st.engine_contact_markers.clear();
    st.engine_load_kinds.clear();
    st.engine_live_load_widths.clear();
    st.engine_live_load_magnitudes.clear();
}

// Closes the library's model, waiting while it answers 1 (a solve still stopping).
void close_and_wait(AnalysisSession& session, const HostServices& hosts, EngineLibrary& engine,
                    EngineExitHost& exit_host, ProgressWindowHost* progress)
{
    std::int32_t answer = close_engine_bridge(session, hosts, engine, exit_host);
    bool shown = false;
    std::int16_t value = 0;
    while (answer == 1) {
        if (!shown && progress != nullptr) progress->show_progress_window();
        shown = true;
        value = static_cast<std::int16_t>(value + 1);
        if (value == kProgressWrap) value = 0;
        if (progress != nullptr) progress->set_progress_value(value);
        if (hosts.events != nullptr) hosts.events->do_events();
        answer = close_engine_bridge(session, hosts, engine, exit_host);
    }
    if (shown && progress != nullptr) {
        progress->set_progress_value(0);
        progress->hide_progress_window();
    }
}

void show_refusal(const HostServices& hosts, const std::string& reason)
{
    if (hosts.messages == nullptr) return;
    hosts.messages->show_message(std::string(kEngineTransferRefusedText) + "\r\n" + reason,
                                 MessageIcon::exclamation, MessageButtons::ok,
                                 kEngineTransferTitle);
}

}  // namespace

void compute_quadrilateral_centroid(double& cx, double& cy, double x1, double y1, double x4,
                                    double y4, double x3, double y3, double x2, double y2)
{
    // The engine places loads from the centroid of the vertices in the order sent, P1, P4, P3,
    // P2: its rule on that order is this one.
    const engine::Centroid g = engine::quadrilateral_centroid(x1, y1, x4, y4, x3, y3, x2, y2);
    cx = g.x;
    cy = g.y;
}

std::string engine_transfer_limit_reason(const AnalysisSession& session)
{
    const BridgeData& bridge = session.bridge_data;
    const BlockModel& model = session.block_model;
    const long cases = session.analysis_load_cases.load_case_count;
    if (cases > bounds::kLoadCase) {
        return "it has " + std::to_string(cases) + " load cases (at most " +
               std::to_string(bounds::kLoadCase) + ").";
    }
    const long entries = span_entry_count(bridge);
    if (entries > bounds::kEngineSpan) {
        return "it has " + std::to_string(bridge.span_count) + " spans" +
               (right_abutment_entry(bridge, entries) ? " and a right abutment" : "") +
               " (at most " + std::to_string(bounds::kEngineSpan) +
               ", a right abutment counting as one).";
    }
    for (long k = 1; k <= entries; ++k) {
        const bool abutment = right_abutment_entry(bridge, k);
        const std::string where = abutment ? "the right abutment" : "span " + std::to_string(k);
        const long t = abutment ? 1 : model.span_ring_count(k);
        if (t > bounds::kEngineRing) {
            return where + " has " + std::to_string(t) + " rings (at most " +
                   std::to_string(bounds::kEngineRing) + ").";
        }
        for (long i = 1; i <= t; ++i) {
            const long blocks = model.span_joint_offset(k) + model.ring_block_count(k, i);
            if (blocks > kLastRingBlock) {
                return "ring " + std::to_string(i) + " of " + where + " has " +
                       std::to_string(blocks) + " blocks with its support's (at most " +
                       std::to_string(kLastRingBlock) + ").";
            }
        }
    }
    return {};
}

bool send_model_to_engine(AnalysisSession& session, const HostServices& hosts,
                          EngineLibrary& engine, EngineExitHost& exit_host,
                          ProgressWindowHost* progress)
{
    EngineTransferState& state = session.engine_transfer_state;
    close_and_wait(session, hosts, engine, exit_host, progress);
    if (state.engine_unavailable) return false;

    // No number of an earlier model may reach the library: every table starts empty.
    clear_transfer_tables(state);
    CallList calls;
    try {
        const std::string reason = engine_transfer_limit_reason(session);
        if (!reason.empty()) throw TransferRefused(reason);
        TransferPlanner(session, state, calls).plan();
    } catch (const TransferRefused& refusal) {
        clear_transfer_tables(state);
        session.model_invalid = true;
        show_refusal(hosts, refusal.what());
        return false;
    } catch (...) {
        clear_transfer_tables(state);
        throw;
    }

    try {
        calls.send(engine);
    } catch (...) {
        // Do not leave half a model in the library.
        clear_transfer_tables(state);
        try {
            engine.TAVO_close_bridge();
        } catch (...) {
        }
        throw;
    }
    return true;
}

}  // namespace tavo
