/*
 * Checks the new-project template as text and as a reader sees it: 23 lines each ended by CR LF,
 * with the fixed numeric sections, job details, rich-text comments and END in order. The same
 * fixed part is also read from a spread-out LF layout with short number forms. The file also tests
 * packing crushing iterations and a convergence beta into one file number, and the building and
 * case-blind comparison of section keywords.
 */
#include "project/project_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/item_reader.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

std::vector<std::string> split_crlf_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on each CR LF, starting the next search two characters past it; a bare LF stays
    // inside its line.
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string_view::npos; start = p + 2) {
        lines.emplace_back(text.substr(start, p - start));
    }
    // Text left after the last CR LF means the final line had no CR LF ending, and this
    // expectation fails.
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

TEST(NewProjectTemplate, TwentyThreeCrLfLines)
{
    const std::string_view t = new_project_template();
    // The first LF must follow a CR, so the first line already ends in CR LF rather than a bare
    // LF.
    EXPECT_EQ(t.find('\n'), t.find("\r\n") + 1);
    const auto lines = split_crlf_lines(t);
    ASSERT_EQ(lines.size(), 23u);
    // A CR left inside a line would be a stray one not paired with an LF.
    for (const auto& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    EXPECT_EQ(lines[0], "SYSTEMDATA");
    EXPECT_EQ(lines[9], "5000,1250,1,998,998,1,1,40,215,999,999");
    EXPECT_EQ(lines[12], "1, 1, 0.524, 1");
    // Nine commas with nothing between them: the reader gives these back as ten empty job-detail
    // fields.
    EXPECT_EQ(lines[15], ",,,,,,,,,");
    EXPECT_EQ(lines[18],
              R"({\rtf1\ansi\ansicpg1252\deff0\deflang2057{\fonttbl{\f0\fswiss MS Sans Serif;}})");
    EXPECT_EQ(lines[19], R"(\viewkind4\uc1\pard\f0\fs20 )");  // ends with a blank
    EXPECT_EQ(lines[20], R"(\par })");
    EXPECT_EQ(lines[22], "END");
}

// The fixed part of a project as a reader sees it: each keyword and the count of its numbers.
struct Section {
    std::string_view keyword;
    int numbers;
};

std::vector<double> read_fixed_part(ItemReader& r)
{
    // Numbers per keyword add up to 38, which matches the entries of kTemplateNumbers; a section
    // with 0 is a bare keyword line.
    const std::vector<Section> shape = {
        {keyword::system_data, 3},
        {keyword::materials, 8},
        {keyword::load_data, 6},
        {keyword::bridge_data, 6},
        {"SPANDATA_1", 11},
        {keyword::optional_parameters, 0},
        {keyword::backfill_options, 4},
        {keyword::end_backfill_options, 0},
    };
    std::vector<double> numbers;
    for (const auto& s : shape) {
        // The keyword must come next whatever line the numbers before it ended on, so layout
        // across lines does not matter.
        EXPECT_EQ(r.read_item(), s.keyword) << "at line " << r.line_number();
        for (int i = 0; i < s.numbers; ++i) numbers.push_back(r.read_number());
    }
    return numbers;
}

// The values read_fixed_part should yield, in file order, for both the template and the spread
// layout below.
const std::vector<double> kTemplateNumbers = {
    0,    0,    0,                                               // header
    20,   20,   18,    20,  0.6,   0.5, 0.6, 0,                  // materials
    1,    1,    1250,  300, 0.524, 1,                            // legacy vehicle
    1,    2000, 1000,  0,   1000,  0,                            // bridge
    5000, 1250, 1,     998, 998,   1,   1,   40, 215, 999, 999,  // span 1
    1,    1,    0.524, 1,                                        // backfill options
};

TEST(NewProjectTemplate, ReadsItemByItemAsTheFormatImplies)
{
    ItemReader r{std::string(new_project_template())};
    EXPECT_EQ(read_fixed_part(r), kTemplateNumbers);
    EXPECT_EQ(r.read_item(), keyword::job_details);
    // The ten empty fields come from the nine-comma job-details line.
    for (int field = 0; field < 10; ++field) EXPECT_EQ(r.read_item(), "") << field;
    EXPECT_EQ(r.read_item(), keyword::end_job_details);
    EXPECT_EQ(r.read_item(), keyword::job_comments);
    EXPECT_EQ(r.read_item(),
              R"({\rtf1\ansi\ansicpg1252\deff0\deflang2057{\fonttbl{\f0\fswiss MS Sans Serif;}})");
    EXPECT_EQ(r.read_item(), R"(\viewkind4\uc1\pard\f0\fs20 )");
    EXPECT_EQ(r.read_item(), R"(\par })");
    EXPECT_EQ(r.read_item(), keyword::end_job_comments);
    EXPECT_EQ(r.read_item(), keyword::end);
    EXPECT_TRUE(r.at_end());
    // Once at_end holds, a further read raises TavoError instead of returning an empty item.
    EXPECT_THROW(r.read_item(), TavoError);
}

TEST(NewProjectTemplate, CommentsReadByLinesGiveTheRichTextBack)
{
    ItemReader r{std::string(new_project_template())};
    // Skips item by item up to the comments keyword, so the lines after it are read whole.
    while (r.read_item() != keyword::job_comments) {
    }
    std::string rtf;
    for (std::string line; (line = r.read_line()) != keyword::end_job_comments;) {
        // Rejoins the lines with CR LF between them but not after the last, which must rebuild the
        // three template lines exactly.
        rtf += rtf.empty() ? line : "\r\n" + line;
    }
    EXPECT_EQ(rtf,
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans "
              "Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n\\par }");
}

TEST(NewProjectTemplate, SameNumbersSpreadOverLinesWithLfAndShortForms)
{
    // The writer's layout: values spread over several lines, no leading zeros, LF line ends.
    const std::string spread =
        "SYSTEMDATA\n0,0,0\nMATERIALS\n20,20,18,20\n.6,.5,.6\n0\n"
        "LOADDATA\n1\n1,1250,300,.524,1\n"
        "BRIDGEDATA\n1\n2000\n1000,0,1000,0\n"
        "SPANDATA_1\n5000,1250,1,998,998,1,1,40,215,999\n999\n"
        "OPTIONAL PARAMETERS\nBACKFILL_OPTIONS\n1\n1\n.524\n1\nEND_BACKFILL_OPTIONS\nEND\n";
    // This layout has no job details or comments, so END follows the fixed part at once.
    ItemReader r(spread);
    EXPECT_EQ(read_fixed_part(r), kTemplateNumbers);
    EXPECT_EQ(r.read_item(), keyword::end);
    EXPECT_TRUE(r.at_end());
}

TEST(PackedIterations, DecodeTable)
{
    struct Case {
        double value;
        int iterations;
        double beta;
    };
    // Each packed value and the iteration count and beta it splits into; the rows 0.8 and 1 both
    // come out as 10 iterations with the value as beta, while 21 gives 20 iterations and beta 1.
    const std::vector<Case> cases = {
        {21, 20, 1},     {20.5, 20, 0.5}, {0.8, 10, 0.8}, {1, 10, 1},
        {20.1, 20, 0.1}, {2, 1, 1},       {1.5, 1, 0.5},  {99.25, 99, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const PackedIterations p = decode_packed_iterations(c.value);
        EXPECT_EQ(p.iterations, c.iterations);
        EXPECT_EQ(p.beta, c.beta);  // exact: six-decimal rounding removes the binary error
    }
}

TEST(PackedIterations, EncodeWritesTheFileTextAndRoundTrips)
{
    // Iterations 20 with beta 1 are written as "21" and with beta 0.5 as "20.5", matching the
    // decode table.
    EXPECT_EQ(file_number_text(encode_packed_iterations(20, 1)), "21");
    EXPECT_EQ(file_number_text(encode_packed_iterations(20, 0.5)), "20.5");
    EXPECT_EQ(file_number_text(
                  encode_packed_iterations(kDefaultCrushingIterations, kDefaultConvergenceBeta)),
              "21");
    // Sixteen pairs are written as file text, read back with leading_number and decoded; each must
    // return its own iteration count and beta exactly.
    for (int it : {1, 20, 99, 100}) {
        for (double beta : {0.1, 0.35, 0.5, 1.0}) {
            SCOPED_TRACE(::testing::Message() << it << " " << beta);
            const std::string text = file_number_text(encode_packed_iterations(it, beta));
            const PackedIterations p = decode_packed_iterations(leading_number(text));
            EXPECT_EQ(p.iterations, it);
            EXPECT_EQ(p.beta, beta);
        }
    }
    // Pairs that would not unpack to themselves are refused.
    for (auto [it, beta] :
         std::vector<std::pair<int, double>>{{0, 0.5}, {101, 0.5}, {20, 0}, {20, 1.5}}) {
        // Counts 0 and 101 and betas 0 and 1.5 fall outside what encoding accepts and raise
        // TavoError.
        EXPECT_THROW(encode_packed_iterations(it, beta), TavoError) << it << " " << beta;
    }
}

TEST(ProjectKeywords, NumberedHeadersAndCaseBlindComparison)
{
    EXPECT_EQ(numbered_keyword(keyword::span_data_prefix, 1), "SPANDATA_1");
    // Zero is a valid suffix; the number is appended in plain decimal after the prefix, as the 12
    // case shows.
    EXPECT_EQ(numbered_keyword(keyword::pier_data_prefix, 0), "PIERDATA_0");
    EXPECT_EQ(numbered_keyword(keyword::load_case_prefix, 12), "LOADCASE_12");
    EXPECT_EQ(numbered_keyword(keyword::user_span_details_prefix, 3), "USER_SPAN_DETAILS_3");
    EXPECT_EQ(upper_case_ascii("SystemData_1"), "SYSTEMDATA_1");
    EXPECT_TRUE(equals_ignoring_case("systemdata", keyword::system_data));
    // The comparison ignores case but not blanks, so a trailing space is enough to fail.
    EXPECT_FALSE(equals_ignoring_case("SYSTEMDATA ", keyword::system_data));
}

}  // namespace
}  // namespace tavo
