// Number rules of the numeric field (see quilp_number.h).
#include "controls/numeric_field/quilp_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace quilp {
namespace {

// Only space and tab count here; parse_value skips these before the sign, while is_numeric_text
// trims with QString::trimmed instead.
bool is_ascii_digit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool is_blank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Converts an unsigned ASCII number ("12", "1.5", "5.", ".5", "1e-3") independently of the C
// locale. Returns false when the magnitude is too large for a double; a magnitude too small
// becomes 0.
bool ascii_to_double(const std::string& s, double& out)
{
    double v = 0.0;
    // from_chars reads the magnitude without any locale; on an error it leaves v untouched and the
    // fallback below decides the result.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc()) {
        out = v;
        return true;
    }
    // Out of range: overflow or underflow, told apart by the decimal order of the first
    // non-zero digit. Exponents far beyond any double saturate instead of wrapping.
    long order = 0;
    // order ends as the decimal exponent of the first non-zero digit before the written exponent:
    // "123.4" gives 2, "0.05" gives -2.
    bool seen_point = false;
    bool seen_nonzero = false;
    std::size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            seen_point = true;
        } else if (!seen_nonzero) {
            if (s[i] != '0') {
                seen_nonzero = true;
                if (seen_point) --order;  // 0.0x: the order counts down from the point
            } else if (seen_point) {
                --order;
            }
        } else if (!seen_point) {
            ++order;
        }
    }
    if (!seen_nonzero) {
        out = 0.0;
        return true;
    }
    long exponent = 0;
    if (i < s.size()) {
        bool negative = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        for (; i < s.size(); ++i) {
            // The exponent stops growing at 100000, so a long digit run cannot overflow long; that
            // is already far past both ends of a double.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // "1e400" totals 400 and returns false; "1e-400" totals -400 and reads as 0.
    if (order + exponent > 0) return false;
    out = 0.0;
    return true;
}

}  // namespace

QChar get_decimal_separator(const QLocale& locale)
{
    const QString formatted = locale.toString(88.8);
    // In a comma locale 88.8 formats as "88,8", giving ','.
    return formatted.size() >= 3 ? formatted.at(2) : QChar(u'.');
}

double parse_value(const QString& text, const QLocale& locale, int* separator_position)
{
    const QChar separator = get_decimal_separator(locale);
    const qsizetype at = text.indexOf(separator);
    // Example: "12,5" with ',' found at index 2 stores 3.
    if (separator_position != nullptr) *separator_position = at < 0 ? 0 : int(at + 1);
    QString t = text;
    // Only the first separator becomes '.'; a '.' already in the text is still read as the point
    // below.
    if (separator != u'.' && at >= 0) t[at] = u'.';

    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && is_blank(t[i])) ++i;
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
    std::string number;
    int digits = 0;
    for (; i < n && is_ascii_digit(t[i]); ++i, ++digits) number += char(t[i].unicode());
    if (i < n && t[i] == u'.') {
        number += '.';
        for (++i; i < n && is_ascii_digit(t[i]); ++i, ++digits) number += char(t[i].unicode());
    }
    // No digit before any exponent: "-", "." or "abc" give 0, without the sign.
    if (digits == 0) return 0.0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        std::string exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-')) exponent += char(t[j++].unicode());
        // An "e" with no digit after it, as in "2e+", is dropped and the text reads as 2.
        if (j < n && is_ascii_digit(t[j])) {
            for (; j < n && is_ascii_digit(t[j]); ++j) exponent += char(t[j].unicode());
            number += exponent;
        }
    }
    double v = 0.0;
    if (!ascii_to_double(number, v)) v = std::numeric_limits<double>::infinity();
    return negative ? -v : v;
}

bool is_partial_entry(const QString& text, QChar separator)
{
    // A lone "+" is not among them, so check_text reports it as not numeric.
    return text.isEmpty() || text == QStringLiteral("-") || text == QString(separator) ||
           text == QStringLiteral("-") + separator;
}

bool is_numeric_text(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    const QChar separator = get_decimal_separator(locale);
    const QString group = locale.groupSeparator();
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;

    std::string number;
    int digits = 0;
    bool in_fraction = false;
    bool previous_digit = false;
    while (i < n) {
        if (is_ascii_digit(t[i])) {
            number += char(t[i].unicode());
            ++digits;
            ++i;
            previous_digit = true;
        } else if (!in_fraction && t[i] == separator) {
            // No digit is needed before the separator, so ".5" passes; a second separator ends the
            // scan.
            number += '.';
            in_fraction = true;
            ++i;
            previous_digit = false;
        } else if (!in_fraction && previous_digit && !group.isEmpty() &&
                   QStringView(t).mid(i).startsWith(group) && i + group.size() < n &&
                   is_ascii_digit(t[i + group.size()])) {
            // A group separator is skipped only between two digits of the whole part, with no
            // check of group sizes: with ',' as group separator "12,34" passes, while "1,,2" and
            // "1,.5" stop here and fail the end test.
            i += group.size();
            previous_digit = false;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) number += char(t[i++].unicode());
        int exponent_digits = 0;
        for (; i < n && is_ascii_digit(t[i]); ++i, ++exponent_digits) {
            number += char(t[i].unicode());
        }
        // Unlike parse_value, which reads "1e" as 1, this makes "1e" not numeric.
        if (exponent_digits == 0) return false;
    }
    if (i != n) return false;
    double v = 0.0;
    // The value must fit a double: "1e400" fails, "1e-400" passes as 0.
    return ascii_to_double(number, v);
}

QString number_text_form(double value, const QLocale& locale)
{
    // Rounded to 15 digits, magnitudes above this one would read back as infinity.
    constexpr double kLargestShown = 1.79769313486231e308;
    // -0.0 compares equal to 0.0, so negative zero is replaced by positive zero.
    if (value == 0.0) value = 0.0;  // no "-0"
    value = std::clamp(value, -kLargestShown, kLargestShown);
    // QString::number writes '.' whatever the locale, so it is swapped afterwards: 1234.5 gives
    // "1234,5" in a comma locale.
    QString s = QString::number(value, 'g', 15);
    const QChar separator = get_decimal_separator(locale);
    if (separator != u'.') s.replace(u'.', separator);
    return s;
}

qint16 filter_key(qint16 key_ascii, const QString& text, int caret, QChar separator)
{
    if (key_ascii == kBackspaceCode || key_ascii == kEnterCode) return key_ascii;
    const auto c = static_cast<char16_t>(key_ascii);
    if (c >= u'0' && c <= u'9') return key_ascii;
    const bool minus_seen = text.contains(u'-');
    const bool separator_seen = text.contains(separator);
    // Text "12" with caret 0 passes "-"; caret 1, or text "-12", refuses it.
    if (c == u'-') return caret != 0 || minus_seen ? 0 : key_ascii;
    if (c == separator.unicode()) return separator_seen ? 0 : key_ascii;
    // Refused keys include "+", "e", spaces and control codes such as Escape (27) or Ctrl with a
    // letter.
    return 0;
}

QString refused_key_text(QChar separator)
{
    return QStringLiteral("Only a number can be typed here: digits, one \"%1\" and a leading \"-\".")
        .arg(separator);
}

CheckVerdict check_text(const QString& text, double minimum, double maximum, const QLocale& locale)
{
    if (!is_numeric_text(text, locale)) {
        // Partial entries report nothing and keep their text, so typing can go on.
        if (is_partial_entry(text, get_decimal_separator(locale))) return {};
        return {NotNumeric, Rewrite::last_value};
    }
    const double v = parse_value(text, locale);
    // Example: limits 1 to 99, "0.5" gives OutOfRange and keeps its text, while "abc" gives
    // NotNumeric and returns to the last value.
    if (v < minimum || v > maximum) return {OutOfRange, Rewrite::none};
    return {};
}

}  // namespace quilp
