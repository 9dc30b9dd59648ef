// A hand-made block model for the pre-processing tests: spans of one or two rings whose block
// corner table, fill loads and pressure areas a test fills in. Lengths mm, loads kN, areas m2.
#pragma once

#include "analysis/block_geometry.h"
#include "analysis/session.h"

namespace tavo::testing {

class HandModel {
public:
    // `spans` spans of `rings` rings, each ring of `blocks` blocks after `offset` support
    // blocks; every passive zone on.
    explicit HandModel(long blocks, long offset = 0, long rings = 1, long spans = 1)
    {
        BridgeData& bridge = s.bridge_data;
        BlockModel& model = s.block_model;
        bridge.span_count = static_cast<std::int16_t>(spans);
        bridge.pier_top_thickness.redim({{0, 9}});
        model.span_ring_count.redim({{0, 8}});
        model.ring_block_count.redim({{0, 8}, {0, 7}});
        model.span_joint_offset.redim({{0, 9}});
        for (long k = 1; k <= spans; ++k) {
            model.span_ring_count(k) = static_cast<std::int16_t>(rings);
            model.span_joint_offset(k) = static_cast<std::int16_t>(offset);
            for (long r = 1; r <= rings; ++r)
                model.ring_block_count(k, r) = static_cast<std::int16_t>(blocks);
        }
        model.block_corner_x.redim({{0, 8}, {0, 7}, {0, 161}, {0, 4}});
        model.block_corner_y.redim({{0, 8}, {0, 7}, {0, 161}, {0, 4}});
        const Bounds span_range{0, spans + 1};
        const Bounds ring_range{0, rings};
        const Bounds joint_range{0, offset + blocks + 5};
        BlockLoadTables& loads = s.block_load_tables;
        for (Table3<double>* t :
             {&loads.block_weights, &loads.vertical_fill_loads, &loads.horizontal_fill_forces,
              &s.joint_geometry.joint_fourth_radius, &s.joint_geometry.joint_fourth_angle}) {
            t->redim({span_range, ring_range, joint_range});
        }
        loads.vertical_pressure_areas.redim({{0, 8}, {0, 160}});
        loads.horizontal_pressure_areas.redim({{0, 8}, {0, 160}});
        loads.passive_zone_flags.redim({{0, 9}, {0, 1}});
        loads.passive_zone_flags.fill(1.0);
        loads.adv_char_changes.redim({{0, 1000}, {0, 5}});
    }

    // Block b's upper side from corner 2 to corner 3; corners 1 and 4 lie 300 mm below them.
    void set_upper_side(long k, long r, long b, ModelPoint c2, ModelPoint c3)
    {
        const ModelPoint c1{c2.x, c2.y - 300.0};
        const ModelPoint c4{c3.x, c3.y - 300.0};
        const ModelPoint corners[5] = {{}, c1, c2, c3, c4};
        for (int c = 1; c <= 4; ++c) {
            s.block_model.block_corner_x(k, r, b, c) = corners[c].x;
            s.block_model.block_corner_y(k, r, b, c) = corners[c].y;
        }
    }

    AnalysisSession s;
};

}  // namespace tavo::testing
