// Number texts of the system's own files: writing the file and print forms, reading file notation.
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/errors.h"

namespace tavo {
namespace {

// A finite, non-zero value rounded to `digits` significant digits: its sign, its digits without
// trailing zeros (at least one), and the decimal exponent of the first digit.
struct RoundedDecimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

template <typename T>
RoundedDecimal round_to_significant(T value, int digits)
{
    // Scientific form with digits - 1 places after the point: "-d.ddde+XX". to_chars rounds
    // correctly and carries into the exponent (9.99...e14 becomes 1.00...e15).
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    // to_chars writes no terminator; its end pointer gives the text's length. For a finite value
    // and a precision below the digit counts used here, the result fits in 64 characters.
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    RoundedDecimal r;
    std::size_t i = 0;
    if (text[i] == '-') {
        r.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.') r.digits.push_back(text[i]);
    }
    ++i;  // past 'e'
    int exp_sign = 1;
    if (text[i] == '-') exp_sign = -1;
    // Scientific form from to_chars always writes a sign before the exponent, so this skips it
    // unconditionally. The loop then reads the exponent digits as a decimal number.
    ++i;  // past the exponent's sign, always written
    int e = 0;
    for (; i < text.size(); ++i) e = e * 10 + (text[i] - '0');
    r.exponent = exp_sign * e;
    while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
    return r;
}

// Builds the file form from the rounded digits. With 15 digits, 5000 gives digits "5" and exponent
// 3, hence "5000". 0.6 gives "6" and exponent -1, hence ".6". 1e15 gives exponent 15, not below
// the digit count, hence "1E+15".
template <typename T>
std::string number_text(T value, int significant_digits)
{
    if (!std::isfinite(value)) {
        raise_error(ErrorKind::invalid_argument, "non-finite number cannot be written");
    }
    // -0 compares equal to 0, so it never reaches the rounding, which requires a non-zero value.
    if (value == 0) return "0";  // also -0
    const RoundedDecimal r = round_to_significant(value, significant_digits);
    const int n = static_cast<int>(r.digits.size());
    std::string out;
    if (r.negative) out.push_back('-');
    // Exponent form is used when the rounded value's first digit lies below the fourth decimal
    // place or at or beyond the digit count. The rounded exponent is used, so 9.999...e14 that
    // rounds up to 1e15 switches form.
    if (r.exponent < -4 || r.exponent >= significant_digits) {
        out.push_back(r.digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(r.digits, 1);
        }
        out.push_back('E');
        out.push_back(r.exponent < 0 ? '-' : '+');
        const int mag = std::abs(r.exponent);
        // The exponent has at least two digits: exponent 5 gives "E+05", exponent 123 gives
        // "E+123".
        if (mag < 10) out.push_back('0');
        out += std::to_string(mag);
    } else if (r.exponent >= 0) {
        const int whole = r.exponent + 1;  // digits before the point
        if (n <= whole) {
            out += r.digits;
            out.append(static_cast<std::size_t>(whole - n), '0');
        } else {
            // A point falls inside the digits. 12.5 has digits "125" and exponent 1, so whole is
            // 2, giving "12.5".
            out.append(r.digits, 0, static_cast<std::size_t>(whole));
            out.push_back('.');
            out.append(r.digits, static_cast<std::size_t>(whole));
        }
    } else {
        out.push_back('.');
        // Below 1 there is no leading zero: 0.00123 has exponent -3, so two zeros follow the
        // point, giving ".00123".
        out.append(static_cast<std::size_t>(-r.exponent - 1), '0');
        out += r.digits;
    }
    return out;
}

// Negative texts are returned unchanged; any other text, empty included, gets one leading blank.
std::string with_sign_blank(std::string text)
{
    if (!text.empty() && text[0] == '-') return text;
    return " " + text;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no hex digit or whose value is not below radix, such as '8'
// or 'A' in radix 8.
int digit_value(char c, int radix)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < radix ? d : -1;
}

double checked_result(double value)
{
    if (!std::isfinite(value)) raise_error(ErrorKind::overflow, "number too large");
    // -0.0 compares equal to 0.0, so a negative zero comes back as positive zero.
    return value == 0.0 ? 0.0 : value;  // no negative zero
}

// &H / &O whole numbers; s starts after the '&'.
double radix_number(std::string_view s)
{
    // An empty rest, or a letter other than H or O, reads as 0. Digits are taken until the first
    // one invalid for the radix: "HFFZ" is 255, and "H" alone is 0.
    if (s.empty()) return 0.0;
    int radix = 0;
    if (s[0] == 'H' || s[0] == 'h')
        radix = 16;
    else if (s[0] == 'O' || s[0] == 'o')
        radix = 8;
    else
        return 0.0;
    double value = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const int d = digit_value(s[i], radix);
        if (d < 0) break;
        value = value * radix + d;
    }
    // Enough hex digits drive the double to infinity, which becomes an overflow error here.
    return checked_result(value);
}

}  // namespace

std::string file_number_text(double value)
{
    return number_text(value, kDoubleSignificantDigits);
}

std::string file_number_text_single(float value)
{
    return number_text(value, kSingleSignificantDigits);
}

std::string signed_number_text(double value)
{
    return with_sign_blank(file_number_text(value));
}

std::string signed_number_text_single(float value)
{
    return with_sign_blank(file_number_text_single(value));
}

namespace {

std::string with_leading_zero(std::string text)
{
    // rfind with position 0 is a starts-with test: ".6" becomes "0.6", and "-.25" becomes "-0.25".
    // Exponent and whole forms pass unchanged.
    if (text.rfind('.', 0) == 0) return "0" + text;
    if (text.rfind("-.", 0) == 0) return "-0" + text.substr(1);
    return text;
}

}  // namespace

std::string plain_number_text(double value)
{
    return with_leading_zero(file_number_text(value));
}

std::string plain_number_text_single(float value)
{
    return with_leading_zero(file_number_text_single(value));
}

std::string rounded_number_text(double value, int places)
{
    const double scale = std::pow(10.0, places);
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value * scale) / scale;
    return plain_number_text(rounded == 0.0 ? 0.0 : rounded);
}

PrintLine& PrintLine::print(double value)
{
    // A number is followed by one blank; print_text appends no blank.
    line_ += signed_number_text(value);
    line_.push_back(' ');
    return *this;
}

PrintLine& PrintLine::print_single(float value)
{
    line_ += signed_number_text_single(value);
    line_.push_back(' ');
    return *this;
}

PrintLine& PrintLine::print_text(std::string_view text)
{
    line_ += text;
    return *this;
}

PrintLine& PrintLine::next_zone()
{
    // Rounds up to the next multiple of the zone width, always strictly past the current length.
    // Length 0 goes to 14, length 5 to 14, and length 14 to 28.
    const std::size_t next = (line_.size() / kPrintZoneWidth + 1) * kPrintZoneWidth;
    line_.resize(next, ' ');
    return *this;
}

std::string integer_print_line(long value)
{
    // Uses the integer's own digits, not the file number form: 2 gives " 2 " and -1 gives "-1 ".
    return with_sign_blank(std::to_string(value)) + " ";
}

double leading_number(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        // Blanks are dropped everywhere, not only at the ends, so "1 000" is read as "1000" and "-
        // 5" as "-5".
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    }
    if (!s.empty() && s[0] == '&') return radix_number(std::string_view(s).substr(1));

    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Mantissa: digits, optionally "." and digits; its text goes to from_chars unchanged.
    const std::size_t mantissa_start = i;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    // No mantissa digit means no number: ".", "-", "E5" and "abc" all read as 0.
    if (mantissa_digits == 0) return 0.0;
    // The sign is not part of this text; it is applied to the parsed magnitude at the end.
    std::string number = s.substr(mantissa_start, i - mantissa_start);

    // Exponent: only when at least one digit follows the letter and its sign. Its size is
    // capped far beyond the double range so a long run of digits cannot overflow an int.
    long exponent = 0;
    // A letter with no digits after it is ignored, and the exponent stays 0. "1E" and "1E+" read
    // as 1.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        bool exp_negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            exp_negative = s[j] == '-';
            ++j;
        }
        long e = 0;
        bool any = false;
        while (j < s.size() && is_digit(s[j])) {
            // Once e reaches 1000000 further digits are skipped, so a huge exponent stays a large
            // long instead of overflowing.
            if (e < 1000000) e = e * 10 + (s[j] - '0');
            any = true;
            ++j;
        }
        if (any) exponent = exp_negative ? -e : e;
    }
    // An exponent is always appended, so from_chars sees forms such as "1.5e0" or "12e-3".
    number += 'e';
    number += std::to_string(exponent);

    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    // from_chars leaves value unusable here, so the magnitude is rebuilt. For "0.0012" with
    // exponent -400, two fraction zeros put the first non-zero digit at -3, and -403 is underflow,
    // giving 0. For "123" with exponent 400, three integer digits give 2, and 402 is overflow.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow or overflow: the decimal exponent of the first non-zero digit tells which.
        long first = 0;
        bool found = false;
        long int_digits = 0;
        bool in_fraction = false;
        long fraction_zeros = 0;
        for (char c : number) {
            if (c == 'e') break;
            if (c == '.') {
                in_fraction = true;
                continue;
            }
            if (!found && c == '0') {
                if (in_fraction) ++fraction_zeros;
                continue;
            }
            if (!found) {
                found = true;
                if (in_fraction) first = -(fraction_zeros + 1);
            }
            if (!in_fraction) ++int_digits;
        }
        if (!found) return 0.0;
        // int_digits counts only integer digits from the first non-zero one, so "00123" still
        // gives position 2.
        if (int_digits > 0) first = int_digits - 1;
        if (first + exponent < 0) return 0.0;
        raise_error(ErrorKind::overflow, "number too large");
    }
    // A negative zero such as "-0" comes back as 0; a result that somehow became infinite raises
    // overflow.
    return checked_result(negative ? -value : value);
}

namespace {

bool is_radix_digit(char c, int radix)
{
    // Any radix other than 8 is treated as 16; only 8 and 16 are passed here.
    if (radix == 8) return c >= '0' && c <= '7';
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_number_item_text(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        // Unlike leading_number, line feeds are kept, so a text holding one is not a number item.
        if (c != ' ' && c != '\t') s.push_back(c);
    }
    if (s.empty()) return true;

    std::size_t i = 0;
    if (s[0] == '&') {
        // "&" or "&H" with no digit is rejected.
        if (s.size() < 3) return false;
        int radix = 0;
        if (s[1] == 'H' || s[1] == 'h')
            radix = 16;
        else if (s[1] == 'O' || s[1] == 'o')
            radix = 8;
        else
            return false;
        for (i = 2; i < s.size(); ++i) {
            if (!is_radix_digit(s[i], radix)) return false;
        }
        return true;
    }

    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        // Stricter than leading_number: "1E" is rejected here, though leading_number reads it as
        // 1.
        if (exponent_digits == 0) return false;
    }
    // Any leftover character rejects the whole text: "12 mm" becomes "12mm", which fails, while
    // leading_number reads 12.
    return i == s.size();
}

}  // namespace tavo
