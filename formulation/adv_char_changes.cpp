// The user's per-block weights and fill pressures written over the computed ones.
#include "formulation/adv_char_changes.h"

#include <algorithm>

#include "analysis/table_bounds.h"
#include "platform/vb_math.h"

namespace tavo {
namespace {

constexpr int kSpanField = 1;
constexpr int kRingField = 2;
constexpr int kBlockField = 3;
constexpr int kTypeField = 4;
constexpr int kValueField = 5;

}  // namespace

void apply_adv_char_changes(AnalysisSession& session, Table2<double>& changes)
{
    BlockLoadTables& loads = session.block_load_tables;
    const BlockModel& model = session.block_model;
    const long last = std::min(bounds::kChangeRecord, changes.ubound(0));
    for (long i = 1; i <= last; ++i) {
        const std::int16_t k = to_int16(changes(i, kSpanField));
        if (k == 0) break;
        const std::int16_t r = to_int16(changes(i, kRingField));
        const std::int16_t b = to_int16(changes(i, kBlockField));
        const double type = changes(i, kTypeField);
        const double value = changes(i, kValueField);
        // The top support block's fill acts on the span's top ring, whatever ring was named.
        const auto load_ring = [&] {
            return b == model.span_joint_offset(k) ? model.span_ring_count(k) : r;
        };
        if (type == 1.0) {
            loads.block_weights(k, r, b) = value;
        } else if (type == 2.0) {
            loads.vertical_fill_loads(k, load_ring(), b) =
                value * loads.vertical_pressure_areas(k, b);
        } else if (type == 3.0) {
            loads.horizontal_fill_forces(k, load_ring(), b) =
                -value * loads.horizontal_pressure_areas(k, b);
        }
    }
}

}  // namespace tavo
