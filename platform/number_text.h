// Number texts of the system's own files, both ways: the file number form (".6", "5000",
// "1E-05"), the signed print form with 14-character print zones, and leading_number, the
// file-notation reader that every project reader applies to its numeric items.
// None of these look at the user's locale: the decimal point is always ".".
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Significant digits of the file number form: 15 for doubles, 7 for single-precision values.
inline constexpr int kDoubleSignificantDigits = 15;
inline constexpr int kSingleSignificantDigits = 7;

// Width of one print zone (a comma between the items of a print statement).
inline constexpr int kPrintZoneWidth = 14;

// The file number form of a double: rounded to 15 significant digits, trailing zeros dropped,
// "." as decimal point, no leading zero below magnitude 1 (".6", "-.25"), whole numbers without
// a point ("5000"), 0 and -0 as "0".
// Exponent form ("1E-05", "-2.5E+20", "1E+15"; signed exponent of at least two digits) when the
// decimal exponent e of the rounded value (value = d.ddd x 10^e) is below -4 or not below the
// digit count: so .0001 stays fixed and .00001 is "1E-05"; 100000000000000 (1E14) stays fixed
// and 1E15 is "1E+15". For singles the upper switch is 1E7.
// Raises ErrorKind::invalid_argument for NaN and infinity, which no file may hold.
std::string file_number_text(double value);
std::string file_number_text_single(float value);

// The same text with a leading blank when the value is not negative (" .5", "-.25", " 5000").
std::string signed_number_text(double value);
std::string signed_number_text_single(float value);

// The report's plain text of a number: the file number form with a zero before the point of a
// magnitude below 1 ("0.6", "-0.25", "5000", "1E-05"). Always "." whatever the locale.
std::string plain_number_text(double value);
std::string plain_number_text_single(float value);

// value rounded to `places` decimals (halves to even, on the scaled binary value), then its
// plain text: 1.125 to 2 places is "1.12", 2.5 to 0 places "2".
std::string rounded_number_text(double value, int places);

// One line of a print statement. print() appends the signed number text and one blank;
// next_zone() pads with blanks to the start of the next 14-character zone, always moving at
// least one column (a leading comma skips the first zone). The writer adds the CR LF.
class PrintLine {
public:
    PrintLine& print(double value);
    PrintLine& print_single(float value);
    PrintLine& print_text(std::string_view text);
    PrintLine& next_zone();
    const std::string& str() const { return line_; }

private:
    std::string line_;
};

// An integer print line: the signed text of the integer and one blank (" 2 ", "-1 ").
std::string integer_print_line(long value);

// The number at the start of text in file notation; 0 when there is none.
// Blanks, tabs and line feeds are removed first wherever they stand ("1 000" is 1000). Then an
// optional sign, digits, optionally "." and digits, optionally an exponent ("E" or "D" in either
// case, optional sign, digits); or "&H" / "&O" (either case) and a hexadecimal / octal whole
// number. Reading stops at the first character that cannot continue the number: "1,5" is 1,
// "12 mm" is 12, "SYSTEMDATA" is 0. Underflow gives 0; a magnitude beyond the double range
// raises ErrorKind::overflow (an infinity never reaches a table).
double leading_number(std::string_view text);

// True when text (blanks and tabs ignored, as leading_number ignores them) is empty or is one
// whole number in file notation: optional sign, digits with an optional "." and fraction (at
// least one digit in all), optional exponent "E" or "D" (either case) with optional sign and at
// least one digit; or "&H" / "&O" (either case) and at least one hexadecimal / octal digit.
bool is_number_item_text(std::string_view text);

}  // namespace tavo
