// Strict number items of the analysis reader of the project file.
#include "analysis/project_reader_numbers.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "platform/vb_math.h"
#include "project/project_format.h"

namespace tavo {
namespace {

[[noreturn]] void refuse_not_a_number(const ItemReader& in, const std::string& text,
                                      std::string_view hint = {})
{
    raise_error(ErrorKind::file, "not a number: \"" + text.substr(0, 40) + "\"" +
                                     std::string(hint) + " (line " +
                                     std::to_string(in.item_line()) + ")");
}

double number_of_item(const std::string& text)
{
    try {
        return leading_number(text);
    } catch (const TavoError& e) {
        if (e.kind() != ErrorKind::overflow) throw;
        // For an all-blank item, find_first_not_of gives npos and the quoted text starts at 0.
        const std::size_t first = text.find_first_not_of(" \t");
        raise_error(ErrorKind::overflow,
                    "number too large: \"" +
                        text.substr(first == std::string::npos ? 0 : first, 40) + "\"");
    }
}

}  // namespace

double read_number_strict(ItemReader& in)
{
    const std::string text = in.read_number_text();
    // The text is checked before conversion, so an item such as "4O" is refused rather than read
    // as 4.
    if (!is_number_item_text(text)) refuse_not_a_number(in, text);
    return number_of_item(text);
}

std::optional<std::string> read_changed_value_text(ItemReader& in)
{
    std::string text = in.read_number_text();
    // The keyword is tested before the number check, so "n" is never refused as a non-number.
    if (text == keyword::not_changed) return std::nullopt;
    if (!is_number_item_text(text)) {
        refuse_not_a_number(in, text, ", nor n for a value not changed");
    }
    // The result is discarded; converting here makes a value beyond the double range raise
    // overflow while the record is read, even for callers that keep only the text.
    number_of_item(text);
    return text;
}

std::optional<double> read_changed_value(ItemReader& in)
{
    const std::optional<std::string> text = read_changed_value_text(in);
    if (!text) return std::nullopt;
    return number_of_item(*text);
}

std::int16_t read_int16_strict(ItemReader& in)
{
    return to_int16_item(read_number_strict(in));
}

std::int16_t to_int16_item(double value)
{
    // Half to even: 2.5 gives 2, 3.5 gives 4, and 32767.5 gives 32768, which is then refused.
    const double rounded = round_half_even(value);
    // The range is checked on the rounded value, so -32768.4 rounds to -32768 and is accepted.
    if (rounded < -32768.0 || rounded > 32767.0) {
        raise_error(ErrorKind::overflow, file_number_text(value) +
                                             " is too large for a whole-number item "
                                             "(from -32768 to 32767)");
    }
    return static_cast<std::int16_t>(rounded);
}

float to_single(double value)
{
    // isfinite is needed because a NaN fails every comparison and would otherwise pass the fabs
    // test.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        raise_error(ErrorKind::overflow, "single-precision overflow");
    }
    return static_cast<float>(value);
}

float read_single_strict(ItemReader& in)
{
    return to_single(read_number_strict(in));
}

}  // namespace tavo
