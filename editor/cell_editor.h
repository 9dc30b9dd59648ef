// Moves of the in-grid cell editor as a pure rule: from the current cell and a key, whether
// the editor's value is stored and which cell becomes current.
#pragma once

#include <cstdint>

namespace tavo {

enum class CellKey { down_arrow, up_arrow, enter, other };

struct CellMove {
    bool store = false;  // the editor's value goes into the cell left
    int row = 0;         // the current cell afterwards
    int col = 0;
};

// rows and cols are the grid's counts, row 0 its heading. Down: next row, nothing on the last.
// Up: previous row, nothing on row 1. Enter: next row; on the last row the top of the next
// column, nothing on the last cell. Other keys: nothing.
CellMove cell_editor_move(int row, int col, int rows, int cols, CellKey key);

// Virtual-key and character codes of the keys.
inline constexpr std::int16_t kKeyDown = 40;
inline constexpr std::int16_t kKeyUp = 38;
inline constexpr std::int16_t kCharEnter = 13;

}  // namespace tavo
