// The Properties dialog's cell editors: the GridEditor of a grid, and the key codes the pages'
// editor events carry.
#pragma once

#include <cstdint>

namespace tavo {

class FlexGrid;
class GridEditor;

// The GridEditor that edits `grid`'s cells; null for a grid edited otherwise.
GridEditor* grid_editor_of(const FlexGrid* grid);

// Virtual-key and character codes of the keys.
inline constexpr std::int16_t kKeyDown = 40;
inline constexpr std::int16_t kKeyUp = 38;
inline constexpr std::int16_t kCharEnter = 13;

}  // namespace tavo
