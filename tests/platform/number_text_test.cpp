/*
 * Checks how numbers are written to and read from data files. file_number_text writes 15
 * significant digits, rounded, drops the leading zero before the point, and uses exponent form
 * outside the fixed range. The single form writes seven digits, and the signed forms put a blank
 * where a minus would go. PrintLine builds printed lines: each number is followed by a blank, and
 * next_zone moves output to the next 14-column zone. leading_number reads the longest number at
 * the start of a text, with blanks inside the digits, D exponents, and &H and &O prefixes, reads 0
 * when there is no number, and raises an overflow beyond the double range.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

struct TextCase {
    double value;
    const char* text;
};

TEST(FileNumberText, DoubleForms)
{
    // Values down to .0001 stay in fixed form, and 1E-05 is the first exponent form below 1. Up to
    // 15 digits stay fixed, so 1e14 is written out. 9.999999999999999e14 rounds to 10.0000… at 15
    // digits, which carries into the exponent and gives "1E+15". 1234567890123456789 keeps its
    // first 15 significant digits, with the last one rounded.
    const std::vector<TextCase> cases = {
        {0.6, ".6"},
        {-0.25, "-.25"},
        {5000, "5000"},
        {0, "0"},
        {-0.0, "0"},
        {1.0 / 3.0, ".333333333333333"},
        {2.0 / 3.0, ".666666666666667"},  // rounded, not cut
        {-1234.5, "-1234.5"},
        {0.524, ".524"},
        {20.5, "20.5"},
        {20.0 + 0.1, "20.1"},  // binary error below the 15th digit
        {0.1 + 0.2, ".3"},
        {0.0001, ".0001"},  // last fixed form below 1
        {0.00012345, ".00012345"},
        {0.00001, "1E-05"},  // first exponent form below 1
        {-0.000015, "-1.5E-05"},
        {1.5e-100, "1.5E-100"},
        {1e14, "100000000000000"},  // 15 digits still fixed
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},                  // beyond 15 digits: exponent form
        {9.999999999999999e14, "1E+15"},  // rounding carries into the exponent
        {-2.5e20, "-2.5E+20"},
        {1234567890123456789.0, "1.23456789012346E+18"},
        {999999999.0, "999999999"},
        {-99999, "-99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(file_number_text(c.value), c.text);
    }
}

TEST(FileNumberText, SingleFormsUseSevenDigits)
{
    // 1234567 has seven digits and stays fixed. 1e7 needs eight digits, so it switches to exponent
    // form.
    const std::vector<std::pair<float, const char*>> cases = {
        {0.1f, ".1"},    {2000.5f, "2000.5"}, {1.0f / 3.0f, ".3333333"}, {1234567.0f, "1234567"},
        {1e7f, "1E+07"}, {0.00001f, "1E-05"}, {-0.75f, "-.75"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(file_number_text_single(value), text);
    }
}

TEST(FileNumberText, NonFiniteValuesAreRefused)
{
    for (double v :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        // Non-finite values are refused with invalid_argument, which is a more specific check than
        // the plain TavoError check used for script numbers.
        try {
            file_number_text(v);
            FAIL() << "no error for " << v;
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::invalid_argument);
        }
    }
    EXPECT_THROW(signed_number_text_single(std::nanf("")), TavoError);
}

TEST(FileNumberText, EveryFormReadsBackToTheSameValue)
{
    // Writing, reading back and writing again must give the same text, for values that include the
    // double range limits 1e300 and 4.9e-324.
    for (double v : {0.6, -0.25, 1.0 / 3.0, 1e-5, -2.5e20, 123.456, 1e300, 4.9e-324}) {
        const std::string text = file_number_text(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(file_number_text(leading_number(text)), text);
        // The value read back is within a relative 1e-14 of the original.
        EXPECT_NEAR(leading_number(text), v, std::abs(v) * 1e-14);
    }
}

TEST(SignedNumberText, LeadingBlankWhenNotNegative)
{
    // A value that is not negative gets a blank where the minus would stand, and negative zero
    // counts as not negative.
    EXPECT_EQ(signed_number_text(0.5), " .5");
    EXPECT_EQ(signed_number_text(-0.25), "-.25");
    EXPECT_EQ(signed_number_text(5000), " 5000");
    EXPECT_EQ(signed_number_text(0), " 0");
    EXPECT_EQ(signed_number_text(-0.0), " 0");
    EXPECT_EQ(signed_number_text(1e-5), " 1E-05");
    EXPECT_EQ(signed_number_text_single(0.1f), " .1");
    EXPECT_EQ(signed_number_text_single(-0.1f), "-.1");
}

TEST(PrintLine, NumbersTextsAndZones)
{
    // A signed number followed by one blank: " 2 " has a blank for the sign, then the digits, then
    // a trailing blank.
    EXPECT_EQ(integer_print_line(2), " 2 ");
    EXPECT_EQ(integer_print_line(-1), "-1 ");
    EXPECT_EQ(integer_print_line(0), " 0 ");

    EXPECT_EQ(PrintLine().print(1).print(-2.5).str(), " 1 -2.5 ");
    // Text is written as it stands, without a sign blank or a trailing blank, so "Span" is
    // followed directly by " 3 ".
    EXPECT_EQ(PrintLine().print_text("Span").print(3).str(), "Span 3 ");
    EXPECT_EQ(PrintLine().print_single(0.1f).str(), " .1 ");

    // " 1 " then a comma: the second item starts at column 14 (0-based), the third at 28.
    const std::string zoned = PrintLine().print(1).next_zone().print(2).next_zone().print(3).str();
    // " 1 " takes 3 columns, and 11 blanks fill the zone to column 14, where " 2 " begins.
    EXPECT_EQ(zoned, " 1 " + std::string(11, ' ') + " 2 " + std::string(11, ' ') + " 3 ");
    // A leading comma skips the first zone; a full zone moves on to the next.
    EXPECT_EQ(PrintLine().next_zone().print_text("x").str(), std::string(14, ' ') + "x");
    // 14 characters fill the first zone exactly, and next_zone then pads to the start of the next
    // zone, column 28.
    EXPECT_EQ(PrintLine().print_text(std::string(14, 'a')).next_zone().str().size(), 28u);
    // An item longer than a zone pushes the next item into the following one.
    EXPECT_EQ(PrintLine().print_text(std::string(15, 'a')).next_zone().str().size(), 28u);
}

struct LeadingCase {
    const char* text;
    double value;
};

TEST(LeadingNumber, FileNotation)
{
    // The number read is the longest valid prefix of the text. D or d works as an exponent letter,
    // and &H and &O read hex and octal digits. Blanks, tabs and line breaks between digits are
    // skipped ("1 000" gives 1000), and so is a blank after the sign ("- 3" gives -3). A comma, a
    // second point or a second sign ends the number. A text with no digits reads as 0.
    const std::vector<LeadingCase> cases = {
        {"12 mm", 12},    {"1e3", 1000},   {"1E3", 1000},     {"1D3", 1000},
        {"1d-2", 0.01},   {"2.5E+2", 250}, {"1e", 1},  // exponent letter without digits: the value
                                                       // read so far
        {"1e+", 1},       {"&H10", 16},    {"&hff", 255},     {"&O17", 15},
        {"&o8", 0},  // 8 is no octal digit
        {"&", 0},         {"&X10", 0},     {"1,5", 1},        {"1 000", 1000},
        {"1\t0\n0", 100}, {".5", 0.5},     {"5.", 5},         {"-.25", -0.25},
        {"+7", 7},        {"- 3", -3},     {"-,5", 0},        {"-", 0},
        {".", 0},         {"", 0},         {"SYSTEMDATA", 0}, {"E5", 0},
        {"1.2.3", 1.2},   {"--5", 0},      {"0.524", 0.524},  {"999", 999},
        {"1e-400", 0},  // underflow reads as 0
        {"0.000e999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.value);
    }
    // Negative zero reads as positive zero.
    EXPECT_FALSE(std::signbit(leading_number("-0")));
}

TEST(LeadingNumber, MagnitudeBeyondDoubleRangeIsAnOverflow)
{
    // Each text has a magnitude beyond the double range: an exponent that is too large, or
    // 123456789e308, which is about 1.2e316.
    for (const char* text : {"1e400", "-1e99999999999999", "123456789e308"}) {
        SCOPED_TRACE(text);
        try {
            leading_number(text);
            FAIL() << "no error";
        } catch (const TavoError& e) {
            // Too large is an overflow error, whereas 1e-400 in the table above underflows quietly
            // to 0.
            EXPECT_EQ(e.kind(), ErrorKind::overflow);
        }
    }
}

}  // namespace
}  // namespace tavo
