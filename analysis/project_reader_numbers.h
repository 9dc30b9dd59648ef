// Number items of the analysis reader of the project file. An item read as a number must be a
// number in file notation: "4O" or "abc" where a number stands makes the file invalid, rather
// than reading as 4 or 0 and building a different bridge without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/item_reader.h"
#include "platform/number_text.h"  // is_number_item_text

namespace tavo {

// The next number item as a Double. An empty item reads as 0. Raises ErrorKind::file at the
// end of the text or for an item that is not a number, ErrorKind::overflow beyond the double
// range.
double read_number_strict(ItemReader& in);

// A value of a CHANGES_IN_ADV_CHARS record, delimited as a number item: the word "n" (that
// characteristic not changed) gives nothing, anything else must be a number item as above.
std::optional<double> read_changed_value(ItemReader& in);
// The same as the item's text (checked), for a reader that shows the value as written.
std::optional<std::string> read_changed_value_text(ItemReader& in);

// The same stored into a 16-bit integer (rounded half to even; overflow outside the range).
std::int16_t read_int16_strict(ItemReader& in);
std::int16_t to_int16_item(double value);

// The same stored into a Single; overflow beyond the single-precision range.
float read_single_strict(ItemReader& in);

// value as a Single; raises ErrorKind::overflow when it lies beyond the single-precision range.
float to_single(double value);

}  // namespace tavo
