// Project files of generated multi-span bridges for the benchmarks, in the layout the editor
// writes: spans of 10 m by 2.5 m, every span the same rings, both abutments and the piers of the
// same block count, one legacy load on span 1.
#pragma once

#include <string>

#include "project/limits.h"

namespace tavo::bench {

struct BridgeShape {
    int spans = kEditorMaxSpans;
    int rings = kEditorMaxRingsPerSpan;
    int support_blocks = 20;
    // Blocks of every ring: by default as many as the editor allows beside the supports.
    int ring_blocks = kModelRingAndSupportBlockLimit - 20 - 1;
    int ring_thickness = 200;  // mm
    int fill_depth = 2000;     // mm
    double crushing_strength = 15.0;  // N/mm2; 0 for rigid masonry
    int axle_kn = 1;                  // the legacy axle on span 1
};

inline std::string bridge_project(const BridgeShape& b)
{
    auto support = [&](int n) {
        return "PIERDATA_" + std::to_string(n) + "\r\n3000,1500,2000," +
               std::to_string(b.support_blocks) + "\r\n";
    };
    std::string t = "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,.6,.5,.6,0\r\nLOADDATA\r\n"
                    "1,1,1250,300,.524," + std::to_string(b.axle_kn) + "\r\nBRIDGEDATA\r\n" +
                    std::to_string(b.spans) + "," + std::to_string(b.fill_depth) +
                    ",1000,0,1000,0\r\n";
    for (int k = 1; k <= b.spans; ++k) {
        t += support(k - 1);
        t += "SPANDATA_" + std::to_string(k) + "\r\n10000,2500," + std::to_string(b.rings) +
             ",998,998,1,1";
        for (int r = 1; r <= b.rings; ++r) {
            t += (r == 1 ? "," : "") + std::to_string(b.ring_blocks) + "," +
                 std::to_string(b.ring_thickness) + ",999\r\n";
        }
        t += "999\r\n";
    }
    t += support(b.spans);
    t += "OPTIONAL PARAMETERS\r\n";
    if (b.crushing_strength > 0.0) {
        t += "MASONRY_STRENGTH\r\n" + std::to_string(b.crushing_strength) +
             ",-1,20.5,1\r\nEND_MASONRY_STRENGTH\r\n";
    }
    t += "END\r\n";
    return t;
}

}  // namespace tavo::bench
