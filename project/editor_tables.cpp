// The editor's tables: fill-profile count, override flags, text items.
#include "project/editor_tables.h"

namespace tavo {

// Point 1 is never examined. Example: points 3 and 4 set and point 5 at 0, 0 give 4. With no
// origin among points 3..20 the count stops at 20.
int EditorFillProfile::written_point_count() const
{
    auto is_origin = [this](int p) {
        return points[static_cast<std::size_t>(p)][1] == 0.0f &&
               points[static_cast<std::size_t>(p)][2] == 0.0f;
    };
    if (is_origin(2)) return 1;
    int m = 2;
    while (m + 1 <= kEditorMaxFillProfilePoints && !is_origin(m + 1)) ++m;
    return m;
}

std::int16_t BlockOverrideFlags::at(std::size_t row, int column) const
{
    // Rows beyond the table and columns outside 0..5 read as 0, so any and all are false for rows
    // never set.
    if (row >= rows.size() || column < 0 || column > 5) return 0;
    return rows[row][static_cast<std::size_t>(column)];
}

void BlockOverrideFlags::set(std::size_t row, int column, std::int16_t value)
{
    if (column < 0 || column > 5) return;
    // New rows start with all six flags 0. A column outside 0..5 is ignored without growing the
    // table.
    if (row >= rows.size()) rows.resize(row + 1, std::array<std::int16_t, 6>{});
    rows[row][static_cast<std::size_t>(column)] = value;
}

bool BlockOverrideFlags::any(std::size_t row) const
{
    return at(row, 3) == 1 || at(row, 4) == 1 || at(row, 5) == 1;
}

bool BlockOverrideFlags::all(std::size_t row) const
{
    return at(row, 3) == 1 && at(row, 4) == 1 && at(row, 5) == 1;
}

std::string trim_blanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Empty text, or text of blanks and tabs only, gives an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string file_text_item(std::string_view text)
{
    std::string s(text);
    for (char& c : s) {
        if (c == ',' || c == '\r' || c == '\n') c = ' ';
    }
    s = trim_blanks(s);
    // Repeated because trimming can bring another quote to the front: "" x becomes x. A quote at
    // the end is kept.
    while (!s.empty() && s.front() == '"') {
        s.front() = ' ';
        s = trim_blanks(s);
    }
    return s;
}

}  // namespace tavo
