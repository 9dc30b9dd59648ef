/*
 * Checks that script numbers are written in one fixed notation whatever the process locale, that
 * ScriptWriter writes each command as CR LF terminated lines, and that a failing command or stream
 * leaves the script unchanged or raises a file error. One table of values gives both the full text
 * and the short text (at most ten characters); expect_number_forms checks every row and is run
 * again under comma locales. Command cases are captureless lambdas that each write into a fresh
 * ostringstream. lines_of then splits the output and also checks that every line ends with CR LF.
 */
#include "output/script_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

// One value with its expected full text and its expected short text; expect_number_forms also
// requires the short text to be at most ten characters.
struct NumberCase {
    double value;
    const char* full;
    const char* short_form;
};

const std::vector<NumberCase>& number_cases()
{
    // Built once and shared by both number tests. A leading zero before the point is dropped (.5).
    // Full forms round to 15 significant digits, while short forms cut at ten characters: -2/3
    // gives full "-.666666666666667" but short "-.66666666", which is the sign, the point and
    // eight digits. A whole part too long for ten characters switches to exponent form:
    // 12345678901.5 becomes "1.2345E+10".
    static const std::vector<NumberCase> cases = {
        {0.5, ".5", ".5"},
        {-0.5, "-.5", "-.5"},
        {-0.25, "-.25", "-.25"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {12, "12", "12"},
        {-3000, "-3000", "-3000"},
        {1234.5678, "1234.5678", "1234.5678"},
        {1.0 / 3.0, ".333333333333333", ".333333333"},
        {-2.0 / 3.0, "-.666666666666667", "-.66666666"},  // cut, not rounded
        {12345.678901234, "12345.678901234", "12345.6789"},
        {123456789.5, "123456789.5", "123456789"},  // trailing point dropped
        {-123456789.5, "-123456789.5", "-123456789"},
        {1234567890.5, "1234567890.5", "1234567890"},
        {0.0001, ".0001", ".0001"},
        {0.000123456789, ".000123456789", ".000123456"},
        {0.00001, "1E-05", "1E-05"},
        {-1.5e-7, "-1.5E-07", "-1.5E-07"},
        // Exponent and over-long whole parts keep their magnitude when shortened.
        {1.23456789012e-5, "1.23456789012E-05", "1.2345E-05"},
        {-1.23456789012e-5, "-1.23456789012E-05", "-1.234E-05"},
        {1.5e-100, "1.5E-100", "1.5E-100"},
        {1.23456789e-100, "1.23456789E-100", "1.234E-100"},
        {1e15, "1E+15", "1E+15"},
        {-2.5e20, "-2.5E+20", "-2.5E+20"},
        {12345678901.5, "12345678901.5", "1.2345E+10"},
        {-1234567890, "-1234567890", "-1.234E+09"},
        {99999999999999.0, "99999999999999", "9.9999E+13"},
    };
    return cases;
}

void expect_number_forms()
{
    for (const auto& c : number_cases()) {
        // The full text names the failing row, because one loop checks every value.
        SCOPED_TRACE(c.full);
        EXPECT_EQ(script_number_text(c.value), c.full);
        EXPECT_EQ(short_script_number_text(c.value), c.short_form);
        // Checked separately from the expected text so that the ten-character bound holds even if
        // a row in the table is edited.
        EXPECT_LE(short_script_number_text(c.value).size(), 10u);
    }
}

TEST(ScriptNumber, FullAndShortForms)
{
    expect_number_forms();
}

// A decimal comma in the C++ global locale or the C locale must not reach the script.
struct CommaPoint : std::numpunct<char> {
    // With a comma as decimal point, any formatting that went through the global C++ locale would
    // write "0,5" instead of ".5" and fail the table.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three joined by '.' would show up in wide values such as 1234.5678 or -3000 if the
    // writer honoured grouping.
    std::string do_grouping() const override { return "\3"; }
};

// Restores both the C++ global locale and the C locale when the test ends, including when it
// returns early through GTEST_SKIP, so later tests run under the locale they started with.
class LocaleGuard {
public:
    // setlocale with a null name only queries the current C locale. The result is copied into a
    // string because a later setlocale call may overwrite the returned buffer.
    LocaleGuard() : saved_(std::locale()), c_saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard()
    {
        std::locale::global(saved_);
        std::setlocale(LC_ALL, c_saved_.c_str());
    }

private:
    std::locale saved_;
    std::string c_saved_;
};

TEST(ScriptNumber, FormsIgnoreACommaLocale)
{
    LocaleGuard guard;
    // A locale built from a facet has no name, so this changes only the C++ global locale and
    // leaves the C locale alone. The named locale below changes both.
    std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    {
        SCOPED_TRACE("comma numpunct facet");
        expect_number_forms();
    }
    try {
        // std::locale throws std::runtime_error for a name the system does not know. In that case
        // the test skips, and the guard still restores both locales.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed; covered by the facet above";
    }
    SCOPED_TRACE("de_DE.UTF-8");
    expect_number_forms();
}

// Both NaN and infinity must be refused by all three formatters, not written as text.
TEST(ScriptNumber, NonFiniteValuesAreRefused)
{
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(script_number_text(v), TavoError);
        EXPECT_THROW(short_script_number_text(v), TavoError);
        EXPECT_THROW(displaced_geometry_number_text(v), TavoError);
    }
}

TEST(DisplacedGeometry, NumberFormAndHeader)
{
    // A value that is not negative gets a leading blank in place of the sign, and every value gets
    // a trailing blank.
    EXPECT_EQ(displaced_geometry_number_text(0.5), " .5 ");
    EXPECT_EQ(displaced_geometry_number_text(-0.25), "-.25 ");
    EXPECT_EQ(displaced_geometry_number_text(1500), " 1500 ");
    // The header is two zeros, each in the displaced-geometry number form.
    EXPECT_EQ(displaced_geometry_header_line(), " 0  0 ");
    std::ostringstream out;
    write_displaced_geometry_header(out);
    // The stream form is the header line followed by CR LF.
    EXPECT_EQ(out.str(), " 0  0 \r\n");
}

// The lines of a script text; every line must end with CR LF.
std::vector<std::string> lines_of(const std::string& text)
{
    // Empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Each line must end in CR LF. A tail without one is reported, and the loop stops so that
        // the tail is not added as a line.
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated line: " << text.substr(start);
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        // A CR or LF left inside a line is a line end that is not part of a CR LF pair.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in " << line;
        lines.push_back(line);
        // Steps over both bytes of the CR LF.
        start = end + 2;
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(ScriptWriter, CommandForms)
{
    // Captureless lambdas convert to the plain function pointer held here. An empty string in
    // expected stands for an empty line.
    struct FormCase {
        const char* name;
        void (*write)(ScriptWriter&);
        Lines expected;
    };
    const std::vector<FormCase> cases = {
        {"header", [](ScriptWriter& s) { s.write_header(); }, {"linetype", "load", "dot", "", ""}},
        {"line type",
         [](ScriptWriter& s) { write_script_linetype(s, "continuous"); },
         {"linetype", "set", "continuous", ""}},
        {"constant width, two points",
         [](ScriptWriter& s) { write_script_pline(s, -0.25, 1500.5, 2000, -300); },
         {"pline", "-.25,1500.5", "w 24", "24", "2000,-300", ""}},
        {"given widths, several points",
         [](ScriptWriter& s) {
             // short_point writes its coordinates in short form, which matches the table rows for
             // 1/3 and -2/3.
             const ScriptPoint further[] = {{1, 2}, {3, 4}, short_point(1.0 / 3.0, -2.0 / 3.0)};
             // The start width 12 and end width 7 become "w 12" and "7", followed by one line per
             // further point.
             s.write_pline({0, 0}, 12, 7, further);
         },
         {"pline", "0,0", "w 12", "7", "1,2", "3,4", ".333333333,-.66666666", ""}},
        {"width given by a point",
         [](ScriptWriter& s) {
             s.write_pline_width_point({100, 6000}, {100, 1000});
         },
         {"pline", "100,6000", "width", "100,1000", ""}},
        {"zero start width",
         [](ScriptWriter& s) {
             s.write_pline_zero_start_width({100, 1000}, {100, 0.5});
         },
         {"pline", "100,1000", "width", "0", "100,.5", ""}},
        {"hinge mark",
         [](ScriptWriter& s) {
             s.write_donut(150, {2500.75, -12});
         },
         {"donut", "0", "150", "2500.75,-12", ""}},
        {"line-type scale",
         [](ScriptWriter& s) { s.write_ltscale(120); },
         {"ltscale", "120", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // The width used by write_script_pline in every case.
        ScriptWriter writer(out, 24);
        c.write(writer);
        EXPECT_EQ(lines_of(out.str()), c.expected);
    }
}

TEST(ScriptWriter, ZeroPlineWidthIsWritten)
{
    std::ostringstream out;
    ScriptWriter writer(out);  // a span count times first span below 500 mm gives width 0
    write_script_pline(writer, 0, 0, 1, 1);
    EXPECT_EQ(lines_of(out.str()), (Lines{"pline", "0,0", "w 0", "0", "1,1", ""}));
}

// A command that cannot be completed leaves the script as it was.
TEST(ScriptWriter, NoPartialRecords)
{
    // NaN fails the finiteness check that every number form makes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::ostringstream out;
    ScriptWriter writer(out, 10);
    writer.write_header();
    // The text after the header, which every failed command below must leave unchanged.
    const std::string before = out.str();

    const ScriptPoint bad_tail[] = {{1, 1}, {nan, 2}};
    // The bad point is second in the tail. The command must fail before writing the first point or
    // the pline line.
    EXPECT_THROW(writer.write_constant_width_pline({0, 0}, bad_tail), TavoError);
    EXPECT_THROW(writer.write_pline({0, 0}, 1, 1, {}), TavoError);  // no second point
    EXPECT_THROW(writer.write_donut(nan, {0, 0}), TavoError);
    EXPECT_THROW(write_script_pline(writer, 0, 0, 1, std::numeric_limits<double>::infinity()),
                 TavoError);
    // Four failed commands, and not one of them added a byte.
    EXPECT_EQ(out.str(), before);
}

TEST(ScriptWriter, FailedStreamRaisesFileError)
{
    std::ostringstream out;
    // The stream has failed before the writer touches it, so the first write must raise an error.
    out.setstate(std::ios::badbit);
    ScriptWriter writer(out);
    try {
        writer.write_header();
        // Reached only if write_header returned normally.
        FAIL() << "no error raised";
    } catch (const TavoError& e) {
        // A stream failure is reported as a file error, not as a general error.
        EXPECT_EQ(e.kind(), ErrorKind::file);
    }
}

}  // namespace
}  // namespace tavo
