// Warnings before a change that may invalidate the advanced block properties (constraint marks
// and overridden block weights and fill pressures). Pure: the dialog passes the grids' state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace tavo {

// One data row of the block grids: the constraint marks of columns "1", "2", "3" and "R" ("Y"),
// and the override flags of the block weight, vertical and horizontal fill pressure.
struct AdvancedBlockRow {
    std::array<bool, 4> constraint_marked{};
    std::array<bool, 3> overridden{};  // w, pv, ph
};

// Outcome of the check: go ahead, No to the global-change warning, or Cancel to another.
enum class AdvancedCheckOutcome : std::int16_t { go_ahead = 1, refused = 2, cancelled = 3 };

// Reasons: 1 a global change, 2 a block count changed, 3 all block values, or a sum of the bits
// 4 (block weights), 8 (vertical fill pressure) and 16 (horizontal fill pressure).
// Shows at most one warning, through `messages`, and says how to go on.
AdvancedCheckOutcome check_advanced_properties_change(int reason,
                                                      const std::vector<AdvancedBlockRow>& rows,
                                                      MessageHost& messages);

// The warning of reason 1 to 5, its lines joined by a lone CR.
std::string advanced_warning_text(int reason);

// The reason OK checks with for the edits since the dialog was filled: 2 for a block count
// change (kind 1), 3 for a geometry change, the kind bits otherwise; 0 when nothing to check.
int advanced_check_reason(std::int16_t pending_change_kind);

}  // namespace tavo
