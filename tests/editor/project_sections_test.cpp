// Section texts of the project file and the editor's tables, without any control.
#include <gtest/gtest.h>

#include <sstream>

#include "project/editor_tables.h"
#include "project/project_sections.h"

namespace tavo {
namespace {

TEST(FileTextItem, CommasLineBreaksAndLeadingQuotesBecomeBlanks)
{
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"  Single axle ", "Single axle"},
                {"A, B", "A  B"},
                {"two\r\nlines", "two  lines"},
                {"\"quoted\"", "quoted\""},
                {" \"\"x", "x"},
                {",", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        // Each row is an input and the item expected: outer blanks are trimmed, each comma, CR and
        // LF becomes one blank (so "A, B" keeps two blanks), and leading quotes are dropped while
        // a closing quote stays.
        EXPECT_EQ(file_text_item(row.in), row.out);
    }
}

TEST(EditorFillProfile, CountRunsToTheFirstPointAtZeroAndStopsAtTwenty)
{
    EditorFillProfile p;
    // Points are indexed from 1; as traced, one point gives 1, adding points at x 7500 and 15000
    // gives 3, and setting every point up to 20 gives 20.
    p.points[1] = {0, 0, 2000};
    EXPECT_EQ(p.written_point_count(), 1);
    p.points[2] = {0, 7500, 2600};
    p.points[3] = {0, 15000, 2200};
    EXPECT_EQ(p.written_point_count(), 3);
    for (int k = 2; k <= 20; ++k) p.points[k] = {0, 100.0f * k, 1};
    EXPECT_EQ(p.written_point_count(), 20);
    // Regression: a profile starting left of the springing has a point at x = 0; the writer
    // stopped before it and the file lost its whole profile.
    EditorFillProfile left;
    left.points[1] = {0, -1000, 2600};
    left.points[2] = {0, 0, 2700};
    left.points[3] = {0, 7500, 2950};
    // Here the point at x = 0 is the second of three, and all three are counted.
    EXPECT_EQ(left.written_point_count(), 3);
}

// Three spans, each with a left support and one ring, a right support, one change record with two
// values unset, and one load case with one vehicle.
ProjectFileSections three_spans_both_abutments()
{
    ProjectFileSections s;
    for (int i = 0; i < 3; ++i) {
        SpanSection span;
        span.left_support = SupportSection{};
        span.rings = {RingSection{40, 215, {7}}};  // ring 1 never lists fixed blocks
        s.spans.push_back(span);
    }
    // Only span 3 gets a second ring, which lists fixed blocks 1 and 5.
    s.spans[2].rings.push_back(RingSection{40, 215, {1, 5}});
    s.right_support = SupportSection{};
    s.fill_height = 2000;
    s.changes.push_back({FileBlock{2, 1, 15}, {5.5, std::nullopt, std::nullopt}});
    s.load_cases.push_back({{"Axle", 2500}});
    return s;
}

TEST(ProjectSections, SupportsAndSpansInTheWritersOrderAndLayout)
{
    std::ostringstream out;
    write_project_sections(out, three_spans_both_abutments());
    const std::string text = out.str();
    // Each header is searched from where the previous one was found, so the sections must appear
    // in this order.
    std::size_t at = 0;
    for (const char* header : {"PIERDATA_0\r\n1000,1000,1000,10\r\n", "SPANDATA_1\r\n", "PIERDATA_1",
                               "SPANDATA_2", "PIERDATA_2", "SPANDATA_3", "PIERDATA_3",
                               "OPTIONAL PARAMETERS"}) {
        const std::size_t next = text.find(header, at);
        ASSERT_NE(next, std::string::npos) << header;
        at = next;
    }
    // Ring 1 is written without its fixed block 7, ring 2 lists 1 and 5, and each list ends with
    // 999.
    EXPECT_NE(text.find("SPANDATA_3\r\n5000,1250,2,998,998,1,1,40,215,999\r\n40,215,1,5,999\r\n999\r\n"),
              std::string::npos);
    // The two unset change values are written as "n".
    EXPECT_NE(text.find("CHANGES_IN_ADV_CHARS\r\n2,1,15,5.5,n,n\r\nEND_CHANGES_IN_ADV_CHARS"),
              std::string::npos);
    EXPECT_NE(text.find("GLUE_BLOCK_DETAILS\r\nEND_OF_GLUE_BLOCK_DETAILS\r\n"), std::string::npos);
    EXPECT_EQ(text.find("JOB_COMMENTS"), std::string::npos);  // an empty comment writes nothing
    EXPECT_EQ(text.find("BACKING"), std::string::npos);
    EXPECT_NE(text.find("LOADCASE_1\r\n1\r\nAxle,2500\r\nEND_LOADCASE_DATA\r\nEND\r\n"),
              std::string::npos);
}

TEST(ProjectSections, NumbersThatNoFileMayHoldAreRefused)
{
    ProjectFileSections s = three_spans_both_abutments();
    // An infinite bridge width makes the writer throw.
    s.bridge_width = std::numeric_limits<double>::infinity();
    std::ostringstream out;
    EXPECT_ANY_THROW(write_project_sections(out, s));
}

}  // namespace
}  // namespace tavo
