// Rules of the Materials pages that need no widget: which horizontal-pressure controls each
// option enables and zeroes, and the passive-zone cell toggle.
#pragma once

#include <optional>
#include <string>

namespace tavo {

enum class PressureOption { none, uniform, classical };

// What choosing a horizontal-pressure option does to the frame's controls. Zeroing a field goes
// through its Value, so its change handler marks the horizontal-pressure kind.
struct PressureControls {
    bool soil_pressure_enabled = false;  // magnitude (kN/m2) and its label
    bool zero_soil_pressure = false;
    bool soil_kp_enabled = false;  // earth pressure coefficient and its label
    bool zero_soil_kp = false;
    bool automatic_zones_enabled = false;  // the "passive pressure zones" check box
    // The supports grid: enabled or disabled, or left as it is (empty).
    std::optional<bool> supports_grid_enabled;
};

// The same result however often it runs, so the reader may run a handler twice.
PressureControls pressure_option_controls(PressureOption option, bool automatic_zones_ticked);

// A "Present?" cell clicked: "No" becomes "Yes", anything else "No".
std::string toggled_support_cell(const std::string& text);

}  // namespace tavo
