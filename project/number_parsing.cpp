// Locale-aware reading of typed numbers over the file-notation reader.
#include "project/number_parsing.h"

#include <locale>
#include <mutex>
#include <stdexcept>

namespace tavo {
namespace {

// Guards the source below, which set_decimal_separator_source and the scoped separator can change
// from any thread.
std::mutex source_mutex;

DecimalSeparatorSource& current_source()
{
    static DecimalSeparatorSource source;
    return source;
}

}  // namespace

std::string user_locale_decimal_separator()
{
    // Worked out once per process on first use, so a locale change after that is not seen. A
    // reported decimal point of '\0' falls back to '.'.
    static const std::string separator = [] {
        try {
            const std::locale user("");
            const char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
            return c == '\0' ? std::string(".") : std::string(1, c);
        } catch (const std::runtime_error&) {
            return std::string(".");  // LANG names a locale that is not installed
        }
    }();
    return separator;
}

void set_decimal_separator_source(DecimalSeparatorSource source)
{
    const std::lock_guard lock(source_mutex);
    current_source() = std::move(source);
}

std::string get_locale_decimal_separator()
{
    // The source is copied under the lock and called after it is released, so a source that itself
    // sets the source does not deadlock.
    DecimalSeparatorSource source;
    {
        const std::lock_guard lock(source_mutex);
        source = current_source();
    }
    return source ? source() : user_locale_decimal_separator();
}

ScopedDecimalSeparator::ScopedDecimalSeparator(std::string separator)
{
    const std::lock_guard lock(source_mutex);
    // Nested scopes restore the right source only when they are destroyed in reverse order of
    // construction.
    previous_ = current_source();
    current_source() = [s = std::move(separator)] { return s; };
}

ScopedDecimalSeparator::~ScopedDecimalSeparator()
{
    const std::lock_guard lock(source_mutex);
    current_source() = std::move(previous_);
}

double parse_number_text(std::string_view text, std::string_view separator)
{
    // Any '.' makes the text file notation whatever the locale, and an empty separator likewise
    // leaves the text unchanged.
    if (separator.empty() || text.find('.') != std::string_view::npos) return leading_number(text);
    const std::size_t p = text.find(separator);
    if (p == std::string_view::npos) return leading_number(text);
    std::string replaced(text);
    // Only the first occurrence is replaced, and leading_number then stops reading at any later
    // one.
    replaced.replace(p, separator.size(), ".");
    return leading_number(replaced);
}

double parse_number_text(std::string_view text)
{
    return parse_number_text(text, get_locale_decimal_separator());
}

}  // namespace tavo
