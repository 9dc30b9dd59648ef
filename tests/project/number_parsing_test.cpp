/*
 * Checks parse_number_text on a table of texts, each read under a comma and under a point decimal
 * separator, both through a ScopedDecimalSeparator and by passing the separator directly. It also
 * checks that scoped separators nest and give back the user-locale default, and that an injected
 * separator source is used until an empty one clears it.
 */
#include "project/number_parsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {
namespace {

// One text and what it should parse to under each separator; for example "2,5" gives 2.5 with a
// comma but 2 with a point, where the comma ends the number.
struct ParseCase {
    const char* text;
    double comma_locale;
    double point_locale;
};

TEST(ParseNumberText, EitherSeparatorUnderEachLocale)
{
    const std::vector<ParseCase> cases = {
        {"2,5", 2.5, 2},
        {"2.5", 2.5, 2.5},
        {"1.234,5", 1.234, 1.234},  // a "." present wins
        {"-,5", -0.5, 0},
        {".5", 0.5, 0.5},
        {"", 0, 0},
        {"12 mm", 12, 12},
        {"1e3", 1000, 1000},
        {"&H10", 16, 16},
        {"1,2,3", 1.2, 1},  // only the first separator is replaced
        {"1 000,5", 1000.5, 1000},
        {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        {
            // The scope sets the separator that the one-argument parse_number_text reads, as the
            // next check confirms.
            const ScopedDecimalSeparator comma(",");
            EXPECT_EQ(get_locale_decimal_separator(), ",");
            EXPECT_DOUBLE_EQ(parse_number_text(c.text), c.comma_locale);
        }
        {
            const ScopedDecimalSeparator point(".");
            EXPECT_DOUBLE_EQ(parse_number_text(c.text), c.point_locale);
        }
        // Passing the separator directly must agree with the scoped result for every row, so both
        // ways of choosing it are held to one table.
        EXPECT_DOUBLE_EQ(parse_number_text(c.text, ","), c.comma_locale);
        EXPECT_DOUBLE_EQ(parse_number_text(c.text, "."), c.point_locale);
    }
}

TEST(ParseNumberText, ScopedSeparatorsNestAndRestoreTheDefault)
{
    const std::string user = get_locale_decimal_separator();
    EXPECT_EQ(user, user_locale_decimal_separator());
    {
        const ScopedDecimalSeparator outer(",");
        {
            const ScopedDecimalSeparator inner(".");
            EXPECT_EQ(get_locale_decimal_separator(), ".");
        }
        EXPECT_EQ(get_locale_decimal_separator(), ",");
    }
    EXPECT_EQ(get_locale_decimal_separator(), user);

    // The injected source overrides the locale, so "0,25" parses as 0.25; the empty function set
    // next drops it, and the default is the user-locale separator again.
    set_decimal_separator_source([] { return std::string(","); });
    EXPECT_DOUBLE_EQ(parse_number_text("0,25"), 0.25);
    set_decimal_separator_source({});
    EXPECT_EQ(get_locale_decimal_separator(), user);
}

TEST(ParseNumberText, UserLocaleGivesOneCharacter)
{
    EXPECT_EQ(user_locale_decimal_separator().size(), 1u);
}

}  // namespace
}  // namespace tavo
