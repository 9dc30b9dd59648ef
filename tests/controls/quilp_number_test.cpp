/*
 * Checks the locale-aware number helpers the field is built on. parse_value reads the leading
 * number of a text and tells where its decimal separator ended. is_numeric_text judges a whole
 * text, and is_partial_entry recognises the starts of a number. number_text_form writes values
 * back as text, filter_key passes or refuses typed characters, and check_text combines these into
 * a verdict of what to report and whether to rewrite. The last test checks the conversions between
 * Qt keys, modifiers and numeric key codes in both directions. No fixture is needed because every
 * call takes its locale explicitly.
 */
#include "controls/numeric_field/quilp_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "controls/numeric_field/quilp_keys.h"

namespace quilp {
namespace {

// Fixed locales keep results independent of the process default. The Row structs hold references
// to these globals, which outlive every table.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(QuilpNumber, DecimalSeparatorFollowsTheLocale)
{
    EXPECT_EQ(get_decimal_separator(kEnglish), QChar(u'.'));
    EXPECT_EQ(get_decimal_separator(kGerman), QChar(u','));
    // The C locale also uses ".".
    EXPECT_EQ(get_decimal_separator(QLocale::c()), QChar(u'.'));
}

// separator_position is the index just after the decimal separator that was read, for example 2
// for German "2,5" and 5 for "0012.50". It is 0 when no separator was read, as with "2.5" under
// German, where "." ends the number.
TEST(QuilpNumber, ParseReadsTheLeadingNumber)
{
    struct Row {
        const char* text;
        const QLocale& locale;
        double expected;
        int separator_position;
    };
    // Reading stops at the first character that cannot continue a number: "12ab" gives 12, and
    // "1e" and "1e+x" give 1 because an exponent needs digits. Leading spaces and "+" are
    // accepted. Overflow gives plus or minus infinity, and underflow gives 0.
    const std::vector<Row> rows{
        {"2,5", kGerman, 2.5, 2},
        {"2.5", kGerman, 2.5, 0},
        {"2,5,7", kGerman, 2.5, 2},
        {",", kGerman, 0.0, 1},
        {"2,5", kEnglish, 2.0, 0},
        {"1,000", kEnglish, 1.0, 0},
        {"", kEnglish, 0.0, 0},
        {"-", kEnglish, 0.0, 0},
        {"-.", kEnglish, 0.0, 2},
        {"abc", kEnglish, 0.0, 0},
        {"12ab", kEnglish, 12.0, 0},
        {"-.5", kEnglish, -0.5, 2},
        {"  7", kEnglish, 7.0, 0},
        {"+3", kEnglish, 3.0, 0},
        {"1e3", kEnglish, 1000.0, 0},
        {"1e", kEnglish, 1.0, 0},
        {"1e+x", kEnglish, 1.0, 0},
        {"1.5e-2x", kEnglish, 0.015, 2},
        {"0012.50", kEnglish, 12.5, 5},
        {"1e999", kEnglish, kInf, 0},
        {"-1e999", kEnglish, -kInf, 0},
        {"1e-999", kEnglish, 0.0, 0},
        {"0.0001e-400", kEnglish, 0.0, 2},
        {"123456789e301", kEnglish, kInf, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Starting at -1 makes a call that never writes the position fail the comparison.
        int position = -1;
        EXPECT_EQ(parse_value(QString::fromLatin1(row.text), row.locale, &position), row.expected);
        EXPECT_EQ(position, row.separator_position);
    }
}

// Unlike parse_value, the whole text must be a number. Group separators are accepted only in
// well-formed groups ("1,000" passes, "1,,000" and "1," do not). An overflow to infinity ("1e999")
// is refused, while an underflow to 0 ("1e-999") passes.
TEST(QuilpNumber, NumericTestTakesTheWholeTextUnderTheLocale)
{
    struct Row {
        const char* text;
        const QLocale& locale;
        bool numeric;
    };
    const std::vector<Row> rows{
        {"5", kEnglish, true},
        {"-5", kEnglish, true},
        {"+5", kEnglish, true},
        {"5.", kEnglish, true},
        {".5", kEnglish, true},
        {"-.5", kEnglish, true},
        {"1,000", kEnglish, true},
        {"1,000.5", kEnglish, true},
        {"2,5", kEnglish, true},
        {"1e5", kEnglish, true},
        {"1E-5", kEnglish, true},
        {" 12 ", kEnglish, true},
        {"1e-999", kEnglish, true},
        {"2,5", kGerman, true},
        {"1.000,5", kGerman, true},
        {",5", kGerman, true},
        {"1e3", kGerman, true},
        // refused
        {"", kEnglish, false},
        {"-", kEnglish, false},
        {".", kEnglish, false},
        {"-.", kEnglish, false},
        {"--5", kEnglish, false},
        {"5-", kEnglish, false},
        {"1.2.3", kEnglish, false},
        {"1,,000", kEnglish, false},
        {",5", kEnglish, false},
        {"1,", kEnglish, false},
        {"1.5,0", kEnglish, false},
        {"1e", kEnglish, false},
        {"1e+", kEnglish, false},
        {"12ab", kEnglish, false},
        {"inf", kEnglish, false},
        {"nan", kEnglish, false},
        {"1e999", kEnglish, false},
        {"2,5,5", kGerman, false},
        {",", kGerman, false},
        {"1 2", kEnglish, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.text << " " << row.locale.name().toStdString());
        EXPECT_EQ(is_numeric_text(QString::fromLatin1(row.text), row.locale), row.numeric);
    }
}

// Only four texts are partial entries: empty, a minus, the separator, and a minus followed by the
// separator. The separator is an argument, so "-," counts only when "," is the separator.
TEST(QuilpNumber, PartialEntriesAreTheFourStartsOfANumber)
{
    for (const char* text : {"", "-", ".", "-."}) {
        EXPECT_TRUE(is_partial_entry(QString::fromLatin1(text), u'.')) << text;
    }
    for (const char* text : {",", "-,", "--", "5", "-5", ".-", "-.5"}) {
        EXPECT_FALSE(is_partial_entry(QString::fromLatin1(text), u'.')) << text;
    }
    EXPECT_TRUE(is_partial_entry(QStringLiteral("-,"), u','));
    EXPECT_FALSE(is_partial_entry(QStringLiteral("-."), u','));
}

// Uses 15 significant digits with no group separators. An exponent form gets at least two exponent
// digits ("1e-05"). Negative zero prints as "0", and 0.1 + 0.2 prints as "0.3" because the 15
// digits round the binary error away.
TEST(QuilpNumber, TextFormHasFifteenDigitsAndNoGrouping)
{
    struct Row {
        double value;
        const QLocale& locale;
        const char* expected;
    };
    const std::vector<Row> rows{
        {2.5, kEnglish, "2.5"},
        {2.5, kGerman, "2,5"},
        {1234567.0, kGerman, "1234567"},
        {1234567.0, kEnglish, "1234567"},
        {-1.57, kGerman, "-1,57"},
        {1.0 / 3.0, kEnglish, "0.333333333333333"},
        {0.1 + 0.2, kEnglish, "0.3"},
        {1e20, kEnglish, "1e+20"},
        {1e-5, kGerman, "1e-05"},
        {-0.0, kEnglish, "0"},
        {123456789012345678.0, kGerman, "1,23456789012346e+17"},
        {-std::numeric_limits<double>::max(), kEnglish, "-1.79769313486231e+308"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(number_text_form(row.value, row.locale), QString::fromLatin1(row.expected));
    }
}

// The change check writes text forms back into the field: each must pass the numeric test and
// parse to the value within the 15 digits shown, or a corrective write would be refused again.
TEST(QuilpNumber, TextFormIsNumericAndParsesBack)
{
    // The values include the largest double. Its 15-digit form 1.79769313486231e+308 lies below
    // the maximum, so it parses back to a finite number.
    const std::vector<double> values{0.0,
                                     -0.0,
                                     1.0,
                                     -1.57,
                                     1000.0,
                                     1234567.0,
                                     0.1 + 0.2,
                                     1e-5,
                                     -2e-300,
                                     1e300,
                                     1.0 / 3.0,
                                     123456789012345678.0,
                                     std::numeric_limits<double>::max()};
    for (const QLocale* locale : {&kEnglish, &kGerman}) {
        for (double v : values) {
            const QString text = number_text_form(v, *locale);
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(is_numeric_text(text, *locale));
            // The tolerance is relative to v, so 0 and -0 must parse back to exactly 0. Fifteen
            // digits leave a relative error below 1e-14.
            EXPECT_NEAR(parse_value(text, *locale), v, std::abs(v) * 1e-14);
        }
    }
}

// filter_key returns the code unchanged when the character may be inserted at the caret, and 0
// when it is refused. A minus passes only at caret 0 and only if the text has no minus yet. A
// separator passes only if it is the locale's separator and none is present yet. Backspace (8) and
// 13 pass. Other control codes, letters, "+", space and non-ASCII digits are refused.
TEST(QuilpNumber, KeyFilterPassesDigitsOneSignAtTheStartAndOneSeparator)
{
    struct Row {
        char16_t key;
        const char* text;
        int caret;
        char16_t separator;
        bool passes;
    };
    const std::vector<Row> rows{
        {u'7', "", 0, u'.', true},    {u'0', "12.5", 2, u'.', true}, {8, "12", 2, u'.', true},
        {13, "12", 2, u'.', true},    {u'-', "5", 0, u'.', true},    {u'-', "", 0, u'.', true},
        {u'-', "5", 1, u'.', false},  {u'-', "-5", 0, u'.', false},  {u'.', "2", 1, u'.', true},
        {u'.', "2.", 2, u'.', false}, {u',', "2", 1, u',', true},    {u',', "2,5", 3, u',', false},
        {u'.', "2", 1, u',', false},  {u',', "2", 1, u'.', false},   {u'a', "", 0, u'.', false},
        {u' ', "", 0, u'.', false},   {u'+', "", 0, u'.', false},    {u'e', "1", 1, u'.', false},
        {27, "", 0, u'.', false},     {3, "1", 1, u'.', false},      {22, "1", 1, u'.', false},
        {24, "1", 1, u'.', false},    {127, "1", 1, u'.', false},    {0x00e9, "", 0, u'.', false},
        {0x0665, "", 0, u'.', false},  // a non-ASCII digit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << int(row.key) << " into " << row.text);
        // Every key in the table is below 0x8000, so the cast to qint16 keeps it positive.
        const auto code = static_cast<qint16>(row.key);
        EXPECT_EQ(filter_key(code, QString::fromLatin1(row.text), row.caret, QChar(row.separator)),
                  row.passes ? code : 0);
    }
}

TEST(QuilpNumber, ChangeCheckVerdicts)
{
    struct Row {
        const char* text;
        const QLocale& locale;
        qint16 bad;
        Rewrite rewrite;
    };
    const std::vector<Row> rows{
        {"500", kEnglish, 0, Rewrite::none},
        {"1500", kEnglish, OutOfRange, Rewrite::none},
        {"-1", kEnglish, OutOfRange, Rewrite::none},
        {"1000", kEnglish, 0, Rewrite::none},
        {"0", kEnglish, 0, Rewrite::none},
        {"12ab", kEnglish, NotNumeric, Rewrite::last_value},
        {"1,000", kEnglish, 0, Rewrite::none},  // numeric, parses as 1
        {"2000,5", kGerman, OutOfRange, Rewrite::none},
        {"-", kEnglish, 0, Rewrite::none},  // partial entries are left alone
        {"", kEnglish, 0, Rewrite::none},
        {"-,", kGerman, 0, Rewrite::none},
        {"-.", kGerman, NotNumeric, Rewrite::last_value},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The bounds 0 and 1000 are inclusive: "0" and "1000" pass. An out-of-range number is
        // reported but not rewritten, and a text that is not numeric asks for a rewrite to the
        // last value. Partial entries are left alone, but German "-." is not partial because "."
        // is not the separator there.
        const CheckVerdict v = check_text(QString::fromLatin1(row.text), 0.0, 1000.0, row.locale);
        EXPECT_EQ(v.bad, row.bad);
        EXPECT_EQ(v.rewrite, row.rewrite);
    }
}

// key_code_of maps a Qt key and its modifiers to a numeric code. The keypad modifier gives digits,
// minus and comma a different code (5 gives 53, or 101 on the keypad), and an unknown key gives 0.
TEST(QuilpKeys, CodesAreTheOnesTheHostsTest)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        qint16 code;
    };
    const std::vector<Row> rows{
        {Qt::Key_Down, {}, 40},     {Qt::Key_Up, {}, 38},
        {Qt::Key_Home, {}, 36},     {Qt::Key_Return, {}, 13},
        {Qt::Key_A, {}, 65},        {Qt::Key_C, Qt::ControlModifier, 67},
        {Qt::Key_5, {}, 53},        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Minus, {}, 189},   {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Comma, {}, 188},   {Qt::Key_Comma, Qt::KeypadModifier, 110},
        {Qt::Key_Asterisk, {}, 56}, {Qt::Key_F1, {}, 112},
        {Qt::Key_Control, {}, 17},  {Qt::Key_unknown, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(key_code_of(row.key, row.modifiers), row.code);
    }
    // qt_key_of followed by key_code_of gives back each listed code. Codes 96 to 105 come back
    // only when the keypad modifier is passed.
    for (qint16 code : {8, 13, 27, 36, 38, 40, 46, 48, 65, 90, 96, 112, 189}) {
        EXPECT_EQ(key_code_of(qt_key_of(code),
                              code >= 96 && code < 106 ? Qt::KeypadModifier : Qt::NoModifier),
                  code);
    }
    // modifiers_of and shift_state_of undo each other for all eight states 0 to 7.
    for (qint16 state = 0; state < 8; ++state)
        EXPECT_EQ(shift_state_of(modifiers_of(state)), state);

    struct Char {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        std::optional<qint16> code;
    };
    // char_code_of takes Ctrl with a letter as that letter's control code, whatever the text says:
    // Ctrl+C gives 3 even with the text "c", and Ctrl+Shift+X with an empty text gives 24. Enter
    // and Escape get their codes from the key alone. Delete, Tab, Home, Alt or Ctrl with a digit,
    // and a plain letter with an empty text all give nullopt.
    const std::vector<Char> chars{
        {Qt::Key_Backspace, {}, "\b", 8},
        {Qt::Key_Return, {}, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "", 13},
        {Qt::Key_Escape, {}, "", 27},
        {Qt::Key_C, Qt::ControlModifier, "c", 3},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, "", 24},
        {Qt::Key_A, {}, "a", 97},
        {Qt::Key_Minus, {}, "-", 45},
        {Qt::Key_Delete, {}, "\x7f", std::nullopt},
        {Qt::Key_Home, {}, "", std::nullopt},
        {Qt::Key_Tab, {}, "\t", std::nullopt},
        {Qt::Key_5, Qt::AltModifier, "5", std::nullopt},
        {Qt::Key_5, Qt::ControlModifier, "5", std::nullopt},
        {Qt::Key_A, {}, "", std::nullopt},
    };
    for (const Char& row : chars) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(char_code_of(row.key, row.modifiers, QString::fromLatin1(row.text)), row.code);
    }
}

}  // namespace
}  // namespace quilp
