// Operations of the editor's load-case table: storing a page, deleting a case, incremented
// copies of a case, and keeping the cases in step when a library vehicle is deleted or renamed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "project/editor_tables.h"

namespace tavo {

// Returned by store_load_case_rows when a vehicle name or position was empty.
inline constexpr int kLoadCaseDataMissing = 999;

// Stores a page's vehicle rows (name, position text) as `load_case`; every row is stored even
// after an empty one. Returns 0, or kLoadCaseDataMissing when a name or position was empty.
int store_load_case_rows(LoadCaseTable& table, int load_case,
                         const std::vector<std::pair<std::string, std::string>>& rows);

// The first of the table's cases with an entry whose vehicle name or position is empty (its
// vehicle deleted from the library, say); 0 when every case is whole.
int first_case_with_missing_data(const LoadCaseTable& table);

// Removes `load_case`, the later cases moving down one; the case count drops by one. Only the
// counts are authoritative: slots beyond a case's count keep old entries.
void delete_load_case(LoadCaseTable& table, int load_case);

// Appends `copies` copies of `source_case` after the `case_count` cases there are, copy j moved
// by j times `increment` (mm); never beyond 20 cases. Returns the number of cases afterwards.
int create_incremented_load_cases(LoadCaseTable& table, int case_count, int source_case,
                                  int copies, double increment);

// Every vehicle entry named `name` in the cases becomes empty (the vehicle was deleted), or
// `new_name` (it was renamed).
void clear_vehicle_in_load_cases(LoadCaseTable& table, const std::string& name);
void rename_vehicle_in_load_cases(LoadCaseTable& table, const std::string& old_name,
                                  const std::string& new_name);

}  // namespace tavo
