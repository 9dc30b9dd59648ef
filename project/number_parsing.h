// Numbers typed by the user: either "." or the decimal separator of the user's locale.
// Numbers in files are read with leading_number (platform/number_text.h), which accepts only ".".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/number_text.h"

namespace tavo {

// Where the locale's decimal separator comes from. The default asks the C++ locale of the user
// (std::locale("")) once and falls back to "." when the environment names no usable locale.
using DecimalSeparatorSource = std::function<std::string()>;

// Replaces the source for the whole process; an empty function restores the default.
void set_decimal_separator_source(DecimalSeparatorSource source);

// Sets a fixed separator for its lifetime and restores the previous source after (tests).
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(std::string separator);
    ~ScopedDecimalSeparator();
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

private:
    DecimalSeparatorSource previous_;
};

// The decimal separator of the user's locale as a one-character text ("." or ",").
std::string get_locale_decimal_separator();

// The user's locale separator as the C++ library reports it; "." when no locale can be made.
std::string user_locale_decimal_separator();

// A typed number: when the text holds no "." and does hold the separator, its first occurrence
// is read as the decimal point; otherwise the text is read unchanged. "2,5" is 2.5 under a ","
// locale and 2 under a "." locale; "1.234,5" is 1.234; "1,2,3" under "," is 1.2. Empty text is 0.
double parse_number_text(std::string_view text, std::string_view separator);
double parse_number_text(std::string_view text);

}  // namespace tavo
