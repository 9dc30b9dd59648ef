/*
 * Edits the load-case table in place. Cases and each case's vehicle slots are both counted from 1,
 * so index 0 is never used. Each case's vehicle_count and the table's editor_load_case_count are
 * clamped before they are used. Only slots within those counts are read, cleared or renamed, so
 * old entries left beyond a count take no part.
 */
#include "editor/rules/load_case_table.h"

#include <algorithm>

#include "platform/number_text.h"
#include "project/number_parsing.h"

namespace tavo {

namespace {

bool valid_case(int load_case)
{
    return load_case >= 1 && load_case <= kEditorMaxLoadCases;
}

int slots_of(const LoadCaseTable::Case& c)
{
    return std::clamp<int>(c.vehicle_count, 0, kEditorMaxVehiclesPerLoadCase);
}

template <typename Change>
void for_each_entry(LoadCaseTable& table, Change change)
{
    const int cases = std::clamp<int>(table.editor_load_case_count, 0, kEditorMaxLoadCases);
    for (int k = 1; k <= cases; ++k) {
        // Only slots up to each case's clamped count are visited.
        LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(k)];
        for (int s = 1; s <= slots_of(c); ++s) change(c.entries[static_cast<std::size_t>(s)]);
    }
}

}  // namespace

int first_case_with_missing_data(const LoadCaseTable& table)
{
    const int cases = std::clamp<int>(table.editor_load_case_count, 0, kEditorMaxLoadCases);
    for (int k = 1; k <= cases; ++k) {
        const LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(k)];
        for (int s = 1; s <= slots_of(c); ++s) {
            const LoadCaseVehicle& v = c.entries[static_cast<std::size_t>(s)];
            if (v.name.empty() || v.position.empty()) return k;
        }
    }
    return 0;
}

int store_load_case_rows(LoadCaseTable& table, int load_case,
                         const std::vector<std::pair<std::string, std::string>>& rows)
{
    // An out-of-range case stores nothing but still reports missing data.
    if (!valid_case(load_case)) return kLoadCaseDataMissing;
    LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(load_case)];
    // Rows past the per-case maximum are dropped; the count covers only the rows stored.
    const int count = std::min<int>(static_cast<int>(rows.size()), kEditorMaxVehiclesPerLoadCase);
    c.vehicle_count = static_cast<std::int16_t>(count);
    int result = 0;
    for (int s = 1; s <= count; ++s) {
        const auto& [name, position] = rows[static_cast<std::size_t>(s - 1)];
        c.entries[static_cast<std::size_t>(s)] = {name, position};
        if (name.empty() || position.empty()) result = kLoadCaseDataMissing;
    }
    return result;
}

void delete_load_case(LoadCaseTable& table, int load_case)
{
    const int count = std::clamp<int>(table.editor_load_case_count, 0, kEditorMaxLoadCases);
    if (!valid_case(load_case) || load_case > count) return;
    // Example: with 3 cases, deleting case 2 copies case 3 into case 2, sets case 3's count to 0
    // and leaves 2 cases.
    for (int k = load_case; k <= count; ++k) {
        LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(k)];
        if (k < count) {
            const LoadCaseTable::Case& next = table.cases[static_cast<std::size_t>(k + 1)];
            c.vehicle_count = next.vehicle_count;
            for (int s = 1; s <= slots_of(c); ++s) {
                c.entries[static_cast<std::size_t>(s)] = next.entries[static_cast<std::size_t>(s)];
            }
        } else {
            c.vehicle_count = 0;
        }
    }
    table.editor_load_case_count = static_cast<std::int16_t>(count - 1);
}

int create_incremented_load_cases(LoadCaseTable& table, int case_count, int source_case,
                                  int copies, double increment)
{
    if (!valid_case(source_case)) return case_count;
    // Copied by value before any writes, because a copy could land on the source's own slot when
    // source_case is above case_count.
    const LoadCaseTable::Case source = table.cases[static_cast<std::size_t>(source_case)];
    int count = case_count;
    // Example: with 4 cases, 3 copies of case 2 and increment 500, cases 5, 6 and 7 get case 2's
    // positions moved by 500, 1000 and 1500 mm.
    for (int j = case_count + 1; j <= case_count + copies && j <= kEditorMaxLoadCases; ++j) {
        LoadCaseTable::Case& c = table.cases[static_cast<std::size_t>(j)];
        c.vehicle_count = source.vehicle_count;
        for (int s = 1; s <= slots_of(c); ++s) {
            const LoadCaseVehicle& from = source.entries[static_cast<std::size_t>(s)];
            const double moved = parse_number_text(from.position) + increment * (j - case_count);
            c.entries[static_cast<std::size_t>(s)] = {from.name, file_number_text(moved)};
        }
        count = j;
        // The table's count rises once for each copy made, apart from case_count, which only sets
        // where the copies start.
        ++table.editor_load_case_count;
    }
    return count;
}

void clear_vehicle_in_load_cases(LoadCaseTable& table, const std::string& name)
{
    for_each_entry(table, [&](LoadCaseVehicle& v) {
        if (v.name == name) v.name.clear();
    });
}

void rename_vehicle_in_load_cases(LoadCaseTable& table, const std::string& old_name,
                                  const std::string& new_name)
{
    for_each_entry(table, [&](LoadCaseVehicle& v) {
        if (v.name == old_name) v.name = new_name;
    });
}

}  // namespace tavo
