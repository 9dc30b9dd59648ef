// Spandrel wall courses and their contacts with the arch, built through the real reader and
// builder from tests/fixtures/spandrel/two_span_walls.tvx and variants of it. Expected corners
// come from the circles of the two extradoses, worked out in the block corner table's frame
// (x from span 1's left springing, y from the springing level, which all spans share here):
//   span 1: 8000 x 2000, intrados radius 5000, one ring of 300: extrados radius 5300 about
//           (4000, -3000); OL(1, 1) = (-240, 180), OR(1, 1) = (8240, 180).
//   span 2: 6000 x 1500, intrados radius 3750, rings of 150 and 150: extrados radius 4050 about
//           (12000, -2250); OL(2, 2) = (8760, 180), OR(2, 2) = (15240, 180).
//   left abutment top 1500 (back face at x = -1500), 10 blocks; pier top 1000 (8000 .. 9000),
//   12 blocks; right abutment top 1500 (15000 .. 16500), 8 blocks.
//   Uniform horizontal fill pressure 5 kN/m2.
//   Spandrel block: H = 1500; 3 courses on the left abutment, 4 on the pier, 3 on the right
//   abutment. Walls 500 thick of 22 kN/m3; fill 2500 deep of 18 kN/m3, loaded width 3000.
#include "tests/support/test_files.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/block_model_builder.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "analysis/run_analysis_step.h"
#include "analysis/spandrel_contacts.h"
#include "analysis/spandrel_courses.h"
#include "platform/vb_math.h"
#include "support/fake_neighbours.h"
#include "support/fakes.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(TAVO_FIXTURES_DIR) + "/";
const std::string kWalls = kFixtures + "spandrel/two_span_walls.tvx";

using tavo::testing::file_text;

using tavo::testing::replaced;

// reset, read, build and search the contacts, as the central procedure runs them.
void build_and_search(AnalysisSession& s, const std::string& folder, const std::string& stem)
{
    s.model_file_location.model_file_folder = folder;
    s.model_file_location.model_file_stem = stem;
    reset_analysis_state(s);
    read_project_for_analysis(s);
    HostServices hosts;
    build_block_model(s, hosts);
    AnalysisWorkingContext& c = s.working_context;
    prepare_spandrel_geometry(s, c.spandrel_left_a, c.spandrel_left_b, c.spandrel_right_c,
                              c.spandrel_right_d);
}

void build_text(AnalysisSession& s, const std::string& text)
{
    const fs::path folder = fs::temp_directory_path() /
                            ("tavo_spandrel_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    std::ofstream(folder / "project.tvx", std::ios::binary) << text;
    build_and_search(s, folder.string() + "/", "project");
    fs::remove_all(folder);
}

// The spandrel block of the fixture, replaced whole by the variants.
const std::string kFixtureSpandrel = "SPANDREL\r\n1500\r\n3,0,0,0,0\r\n4\r\n3,0,0,0,0\r\n";

ModelPoint table_corner(const AnalysisSession& s, long k, long r, long j, long c)
{
    return {s.block_model.block_corner_x(k, r, j, c), s.block_model.block_corner_y(k, r, j, c)};
}

// ---------------------------------------------------------------------------------------------
// Expected walls.

struct Circle {
    ModelPoint centre;
    double radius;
};
const Circle kSpan1{{4000, -3000}, 5300};
const Circle kSpan2{{12000, -2250}, 4050};

// x of the extrados at level y on the circle's left (-1) or right (+1) side; the crown above it.
double on_extrados(const Circle& c, double y, double side)
{
    const double h = y - c.centre.y;
    if (h >= c.radius) return c.centre.x;
    return c.centre.x + side * std::sqrt(c.radius * c.radius - h * h);
}

// The spandrel block's values.
struct Walls {
    double height = 1500;
    long counts[4] = {0, 3, 4, 3};  // per support 1 .. 3
    bool left_abutment = true;
    bool right_abutment = true;
    double left[4] = {0, 0, 0, 0};  // a, b, c, d
    double right[4] = {0, 0, 0, 0};
};

// Bed joints of one support, from the lowest: inner (larger x) and outer ends.
struct Stack {
    long support = 0;
    long offset = 0;  // span_joint_offset of the support: course j is bed m = j - offset - 1
    std::vector<ModelPoint> inner;
    std::vector<ModelPoint> outer;
};

Stack expected_stack(const Walls& w, long k)
{
    Stack st;
    st.support = k;
    const long c = w.counts[k];
    ModelPoint inner;
    ModelPoint outer;
    if (k == 1) {
        st.offset = w.left_abutment ? 10 : 0;
        inner =
            w.left_abutment ? ModelPoint{-240, 180} : ModelPoint{-240 - w.left[0], 180 - w.left[1]};
        outer = w.left_abutment ? ModelPoint{-1500, 180}
                                : ModelPoint{-240 - w.left[2], 180 - w.left[3]};
    } else if (k == 2) {
        st.offset = 12;
        inner = {8760, 180};
        outer = {8240, 180};
    } else {
        st.offset = w.right_abutment ? 8 : 0;
        inner = w.right_abutment ? ModelPoint{16500, 180}
                                 : ModelPoint{15240 + w.right[2], 180 - w.right[3]};
        outer = w.right_abutment ? ModelPoint{15240, 180}
                                 : ModelPoint{15240 + w.right[0], 180 - w.right[1]};
    }
    st.inner.push_back(inner);
    st.outer.push_back(outer);
    for (long m = 1; m <= c; ++m) {
        const double y = inner.y + m * w.height / c;
        ModelPoint i{inner.x, y};
        ModelPoint o{outer.x, y};
        // Below the extrados springing an end course rises straight.
        if (k == 1 && y >= 180) i.x = on_extrados(kSpan1, y, -1);
        if (k == 2) {
            i.x = on_extrados(kSpan2, y, -1);
            o.x = on_extrados(kSpan1, y, +1);
        }
        if (k == 3 && y >= 180) o.x = on_extrados(kSpan2, y, +1);
        st.inner.push_back(i);
        st.outer.push_back(o);
    }
    return st;
}

std::string spandrel_block(const Walls& w)
{
    auto n = [](double x) { return std::to_string(static_cast<long>(x)); };
    return "SPANDREL\r\n" + n(w.height) + "\r\n" + n(w.counts[1]) + "," + n(w.left[0]) + "," +
           n(w.left[1]) + "," + n(w.left[2]) + "," + n(w.left[3]) + "\r\n" + n(w.counts[2]) +
           "\r\n" + n(w.counts[3]) + "," + n(w.right[0]) + "," + n(w.right[1]) + "," +
           n(w.right[2]) + "," + n(w.right[3]) + "\r\n";
}

std::string walls_text(const Walls& w)
{
    std::string text = replaced(file_text(kWalls), kFixtureSpandrel, spandrel_block(w));
    if (!w.left_abutment) text = replaced(text, "PIERDATA_0\r\n3000,1500,2000,10\r\n", "");
    if (!w.right_abutment) text = replaced(text, "PIERDATA_2\r\n2500,1500,2000,8\r\n", "");
    return text;
}

double polygon_area(ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint d)
{
    const ModelPoint v[4] = {a, b, c, d};
    double twice = 0.0;
    for (int i = 0; i < 4; ++i) twice += v[i].x * v[(i + 1) % 4].y - v[(i + 1) % 4].x * v[i].y;
    return std::fabs(twice) / 2.0;
}

// ---------------------------------------------------------------------------------------------
// Checks shared by the fixture and its variants.

constexpr double kCorner = 1e-6;  // mm, corners reached through chains of polar steps
constexpr double kTol = 1e-5;     // mm, the search's own tolerance on x

// Each course's weight: its trapezoid in 500 mm of 22 kN/m3 masonry, the top course with the
// fill between its upper face and the surface 2500 above the springings (none above it).
void expect_course_weights(const AnalysisSession& s, const Stack& st)
{
    const long c = static_cast<long>(st.inner.size()) - 1;
    for (long m = 0; m < c; ++m) {
        SCOPED_TRACE(::testing::Message() << "support " << st.support << " course " << m);
        double w = polygon_area(st.inner[m], st.outer[m], st.outer[m + 1], st.inner[m + 1]) *
                   500.0 * 22.0 * 1E-9;
        if (m == c - 1) {
            const double depth = std::max(0.0, 2500.0 - st.inner[c].y);
            w += depth * (st.inner[c].x - st.outer[c].x) * 18.0 * 3000.0 * 1E-9;
        }
        EXPECT_NEAR(s.spandrel_joint_geometry.spandrel_course_weight(st.support, st.offset + m + 1),
                    w, 1e-9 * w + 1e-12);
    }
}

struct Ring {
    long span;
    long ring;
    long first;  // off + 1
    long last;   // off + N + 1, the last joint
};

Ring top_ring(const AnalysisSession& s, long span)
{
    const BlockModel& m = s.block_model;
    const long t = m.span_ring_count(span);
    const long off = m.span_joint_offset(span);
    return {span, t, off + 1, off + m.ring_block_count(span, t) + 1};
}

// Extrados end and middle of ring joint b, from the corner table.
ModelPoint extrados_end(const AnalysisSession& s, const Ring& r, long b)
{
    return b == r.last ? table_corner(s, r.span, r.ring, b - 1, 3)
                       : table_corner(s, r.span, r.ring, b, 2);
}
ModelPoint joint_middle(const AnalysisSession& s, const Ring& r, long b)
{
    const ModelPoint i = b == r.last ? table_corner(s, r.span, r.ring, b - 1, 4)
                                     : table_corner(s, r.span, r.ring, b, 1);
    const ModelPoint e = extrados_end(s, r, b);
    return {(i.x + e.x) / 2.0, (i.y + e.y) / 2.0};
}

bool reaches(ModelPoint from, double distance, double angle, ModelPoint to)
{
    return std::fabs(from.x + distance * std::cos(angle) - to.x) < kCorner &&
           std::fabs(from.y + distance * std::sin(angle) - to.y) < kCorner;
}

// The course corners of one end: each on the ring's extrados between the hit block's two joint
// ends, reached from that block's reference point by the stored offset; corners off the ring
// find no block. springing_block_numbers counts to the last corner found.
void expect_course_corners(const AnalysisSession& s, long span, int side, const Stack& st)
{
    const SpandrelLineHits& h = s.spandrel_line_hits;
    const Ring r = top_ring(s, span);
    const std::vector<ModelPoint>& ends = side == 0 ? st.inner : st.outer;
    const double lo = extrados_end(s, r, r.first).x;
    const double hi = extrados_end(s, r, r.last).x;
    double last_found = 0;
    for (long m = 0; m + 1 < static_cast<long>(ends.size()); ++m) {
        SCOPED_TRACE(::testing::Message() << "span " << span << " side " << side << " bed " << m);
        const long j = st.offset + m + 1;
        const ModelPoint t = ends[m];
        const double b = h.spandrel_hit_block(span, side, j);
        if (t.x < lo - kTol || t.x > hi + kTol) {
            EXPECT_EQ(b, 0.0);
            continue;
        }
        ASSERT_GE(b, r.first);
        ASSERT_LT(b, r.last);
        const long block = static_cast<long>(b);
        EXPECT_GE(t.x, extrados_end(s, r, block).x - kTol);
        EXPECT_LE(t.x, extrados_end(s, r, block + 1).x + kTol);
        EXPECT_TRUE(reaches(joint_middle(s, r, block), h.spandrel_hit_distance(span, side, j),
                            h.spandrel_hit_angle(span, side, j), t));
        last_found = static_cast<double>(m);
    }
    EXPECT_EQ(h.springing_block_numbers(span, side), last_found);
    const long top = st.offset + static_cast<long>(ends.size()) - 1;
    EXPECT_EQ(h.pressure_block_range(span, side), h.spandrel_hit_block(span, side, top));
}

// Ring joint ends beside a course's ring-side face: reached from the middle of the course's
// lower bed joint by the stored offset. Every joint end within a wall's reach finds a course.
void expect_ring_corners(const AnalysisSession& s, long span, const Stack& left, const Stack& right)
{
    const SpandrelLineHits& h = s.spandrel_line_hits;
    const Ring r = top_ring(s, span);
    auto matches = [&](const Stack& st, const std::vector<ModelPoint>& ends, long j, ModelPoint e,
                       long b) {
        const long m = j - st.offset - 1;
        if (m < 0 || m + 1 >= static_cast<long>(ends.size())) return false;
        const double a = std::min(ends[m].x, ends[m + 1].x);
        const double z = std::max(ends[m].x, ends[m + 1].x);
        const ModelPoint q{(st.inner[m].x + st.outer[m].x) / 2.0, st.inner[m].y};
        return e.x > a - kTol && e.x < z + kTol &&
               reaches(q, h.joint_line_hit_distance(span, b), h.joint_line_hit_angle(span, b), e);
    };
    auto within_reach = [](const std::vector<ModelPoint>& ends, double x) {
        const auto [a, z] = std::minmax({ends.front().x, ends.back().x});
        return ends.size() > 1 && x > a + kTol && x < z - kTol;
    };
    int hits = 0;
    for (long b = r.first; b <= r.last; ++b) {
        SCOPED_TRACE(::testing::Message() << "span " << span << " joint " << b);
        const ModelPoint e = extrados_end(s, r, b);
        const double j = h.joint_line_hit_block(span, b);
        if (j == 0.0) {
            EXPECT_FALSE(within_reach(left.inner, e.x) || within_reach(right.outer, e.x));
            continue;
        }
        ++hits;
        const long course = static_cast<long>(j);
        EXPECT_TRUE(matches(left, left.inner, course, e, b) ||
                    matches(right, right.outer, course, e, b));
    }
    EXPECT_GT(hits, 0);
}

void expect_contacts(const AnalysisSession& s, const Walls& w)
{
    const Stack stacks[4] = {{}, expected_stack(w, 1), expected_stack(w, 2), expected_stack(w, 3)};
    double count = 0.0;
    for (long span = 1; span <= 2; ++span) {
        expect_course_corners(s, span, 0, stacks[span]);
        expect_course_corners(s, span, 1, stacks[span + 1]);
        expect_ring_corners(s, span, stacks[span], stacks[span + 1]);
        count += s.spandrel_line_hits.springing_block_numbers(span, 0) +
                 s.spandrel_line_hits.springing_block_numbers(span, 1);
    }
    EXPECT_EQ(s.lp_dimensions.spandrel_block_count, count);
}

// ---------------------------------------------------------------------------------------------

TEST(SpandrelCourses, FixtureBuildsCoursesOnTheExtradosesAndTheirContacts)
{
    AnalysisSession s;
    build_and_search(s, kFixtures + "spandrel/", "two_span_walls");
    const Walls w;
    ASSERT_EQ(s.bridge_data.spandrel_model_on, 1.0);
    for (long k = 1; k <= 3; ++k) expect_course_weights(s, expected_stack(w, k));
    expect_contacts(s, w);
    const SpandrelLineHits& h = s.spandrel_line_hits;
    EXPECT_EQ(h.springing_block_numbers(1, 0), 2.0);
    EXPECT_EQ(h.springing_block_numbers(1, 1), 3.0);
    EXPECT_EQ(h.springing_block_numbers(2, 0), 3.0);
    EXPECT_EQ(h.springing_block_numbers(2, 1), 2.0);
    EXPECT_EQ(s.lp_dimensions.spandrel_block_count, 10.0);
    // The first corners are the outermost extrados springings: the end blocks of each ring.
    EXPECT_EQ(h.spandrel_hit_block(1, 0, 11), 11.0);
    EXPECT_EQ(h.spandrel_hit_block(1, 1, 13), 50.0);
    EXPECT_EQ(h.spandrel_hit_block(2, 0, 13), 13.0);
    EXPECT_EQ(h.spandrel_hit_block(2, 1, 9), 36.0);
}

TEST(SpandrelCourses, PolarFormSupportCopiesLinksAndRingSideAngles)
{
    AnalysisSession s;
    build_and_search(s, kFixtures + "spandrel/", "two_span_walls");
    const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
    const JointGeometry& ring = s.joint_geometry;

    // Courses: horizontal bed joints of half their length; each course's middle-to-middle step
    // rises by the course height. Left abutment, bed joints from -1500 to the extrados.
    const Stack left = expected_stack(Walls{}, 1);
    for (long m = 0; m <= 3; ++m) {
        SCOPED_TRACE(::testing::Message() << "bed " << m);
        const long j = 11 + m;
        EXPECT_EQ(g.spandrel_joint_angle(1, j), kPi / 2);
        EXPECT_EQ(g.spandrel_joint_position_angle(1, j), 0.0);
        EXPECT_NEAR(g.spandrel_joint_radius(1, j), (left.inner[m].x - left.outer[m].x) / 2.0,
                    kCorner);
        // The angle of the ring-side end from the vertical through span 1's intrados centre.
        if (m < 3) {
            EXPECT_NEAR(g.spandrel_joint_offsets(1, 0, j),
                        -std::atan((left.inner[m].x - 4000.0) / (left.inner[m].y + 3000.0)), 1e-12);
        }
    }
    const double rise = g.spandrel_second_radius(1, 12) * std::sin(g.spandrel_second_angle(1, 12));
    EXPECT_NEAR(rise, 500.0, kCorner);

    // Support blocks copy ring 1 of their span.
    for (long j = 1; j < 10; ++j) {
        EXPECT_EQ(g.spandrel_joint_radius(1, j), ring.joint_radius(1, 1, j));
        EXPECT_EQ(g.spandrel_second_angle(1, j), ring.joint_second_angle(1, 1, j));
        EXPECT_EQ(g.spandrel_third_radius(1, j), ring.joint_third_radius(1, 1, j));
    }
    EXPECT_EQ(g.spandrel_joint_radius(3, 8), ring.joint_radius(3, 1, 8));

    // Each support's top joint leads from the middle of its top to the middle of the first
    // course's lower bed joint, 180 above: left abutment (-750, 0) to (-870, 180); pier (8500, 0)
    // straight up to (8500, 180); right abutment (15750, 0) to (15870, 180).
    const struct {
        const char* name;
        long support, joint;
        double dx, dy;
    } links[] = {{"left abutment", 1, 10, -120, 180},
                 {"pier", 2, 12, 0, 180},
                 {"right abutment", 3, 8, 120, 180}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.name);
        EXPECT_NEAR(g.spandrel_second_radius(l.support, l.joint), std::hypot(l.dx, l.dy), kCorner);
        const double angle = l.dx == 0.0 ? kPi / 2 : std::atan(l.dy / l.dx) + (l.dx < 0 ? kPi : 0);
        EXPECT_NEAR(g.spandrel_second_angle(l.support, l.joint), angle, 1e-9);
    }
}

TEST(SpandrelCourses, VariantsOfTheSpandrelBlock)
{
    struct Row {
        const char* name;
        Walls walls;
        std::function<void(const AnalysisSession&)> check;
    };
    Walls no_abutments;
    no_abutments.left_abutment = false;
    no_abutments.right_abutment = false;
    // First-course ends 800 below the outer springings, 100 and 1600 beyond them.
    const double offsets[4] = {100, 800, 1600, 800};
    std::copy(offsets, offsets + 4, no_abutments.left);
    std::copy(offsets, offsets + 4, no_abutments.right);

    Walls to_the_crown;
    to_the_crown.height = 4500;
    to_the_crown.counts[2] = 0;

    const Row rows[] = {
        {"no end supports: the lowest corners lie off the ring and find no block", no_abutments,
         [](const AnalysisSession& s) {
             const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
             // No link without the support; the courses start at entry 1.
             EXPECT_EQ(g.spandrel_second_radius(1, 0), 0.0);
             EXPECT_EQ(g.spandrel_second_radius(3, 0), 0.0);
             EXPECT_EQ(s.spandrel_line_hits.springing_block_numbers(1, 0), 2.0);
             // The right wall's top course carries 2500 - 1380 of fill above the last span's
             // springing level, without a right abutment as with one.
             EXPECT_GT(g.spandrel_course_weight(3, 3), 0.0);
         }},
        {"walls up to the crown, no courses on the pier", to_the_crown,
         [](const AnalysisSession& s) {
             const SpandrelLineHits& h = s.spandrel_line_hits;
             // The third bed joint of the left wall lies on span 1's crown, the end of joint 31
             // shared by blocks 30 and 31: the first block is taken and the search of that end
             // ends there.
             EXPECT_EQ(h.spandrel_hit_block(1, 0, 13), 30.0);
             EXPECT_EQ(h.springing_block_numbers(1, 0), 2.0);
             // The crown joint's end lies beside the second and the third course; the search
             // stops at the course that reaches the crown.
             EXPECT_EQ(h.joint_line_hit_block(1, 31), 12.0);
             // No courses over the pier: no contacts, no range, no offsets.
             EXPECT_EQ(h.springing_block_numbers(1, 1), 0.0);
             EXPECT_EQ(h.pressure_block_range(2, 0), 0);
             EXPECT_EQ(s.spandrel_joint_geometry.spandrel_joint_offsets(1, 1, 13), 0.0);
             EXPECT_EQ(s.spandrel_joint_geometry.spandrel_second_radius(2, 12),
                       s.joint_geometry.joint_second_radius(2, 1, 12));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        build_text(s, walls_text(row.walls));
        for (long k = 1; k <= 3; ++k) expect_course_weights(s, expected_stack(row.walls, k));
        expect_contacts(s, row.walls);
        row.check(s);
    }
}

TEST(SpandrelCourses, WithoutSpandrelWallsNothingIsBuiltOrSearched)
{
    AnalysisSession s;
    std::string text = file_text(kWalls);
    text = replaced(replaced(text, "4000,500,3000,1", "4000,500,3000,0"), kFixtureSpandrel, "");
    build_text(s, text);
    ASSERT_EQ(s.bridge_data.spandrel_model_on, 0.0);
    const SpandrelJointGeometry& g = s.spandrel_joint_geometry;
    const SpandrelLineHits& h = s.spandrel_line_hits;
    auto all_zero2 = [](const auto& t) {
        for (long a = t.lbound(0); a <= t.ubound(0); ++a) {
            for (long b = t.lbound(1); b <= t.ubound(1); ++b) {
                if (t(a, b) != 0) return false;
            }
        }
        return true;
    };
    auto all_zero3 = [](const Table3<double>& t) {
        for (long a = t.lbound(0); a <= t.ubound(0); ++a) {
            for (long b = t.lbound(1); b <= t.ubound(1); ++b) {
                for (long c = t.lbound(2); c <= t.ubound(2); ++c) {
                    if (t(a, b, c) != 0.0) return false;
                }
            }
        }
        return true;
    };
    for (const Table2<double>* t :
         {&g.spandrel_joint_radius, &g.spandrel_second_radius, &g.spandrel_second_angle,
          &g.spandrel_third_radius, &g.spandrel_course_weight, &h.joint_line_hit_block,
          &h.joint_line_hit_distance, &h.springing_block_numbers}) {
        EXPECT_TRUE(all_zero2(*t));
    }
    EXPECT_TRUE(all_zero2(h.pressure_block_range));
    EXPECT_TRUE(all_zero3(g.spandrel_joint_offsets));
    EXPECT_TRUE(all_zero3(h.spandrel_hit_block));
    EXPECT_EQ(s.lp_dimensions.spandrel_block_count, 0.0);
}

TEST(SpandrelCourses, RestrictedPressuresKeepOnlyTheBlocksBetweenTheWalls)
{
    AnalysisSession s;
    build_and_search(s, kFixtures + "spandrel/", "two_span_walls");
    // The switch nothing sets: fill loads of every top-ring block, then the search again.
    s.block_load_tables.vertical_fill_loads.fill(1.0);
    s.spandrel_line_hits.restrict_pressures_to_range = 1.0;
    AnalysisWorkingContext& c = s.working_context;
    prepare_spandrel_geometry(s, c.spandrel_left_a, c.spandrel_left_b, c.spandrel_right_c,
                              c.spandrel_right_d);
    const SpandrelLineHits& h = s.spandrel_line_hits;
    for (long span = 1; span <= 2; ++span) {
        const long t = s.block_model.span_ring_count(span);
        const long low = h.pressure_block_range(span, 0);
        const long high = h.pressure_block_range(span, 1);
        ASSERT_LT(low + 1, high);
        for (long b = 1; b <= top_ring(s, span).last - 1; ++b) {
            EXPECT_EQ(s.block_load_tables.vertical_fill_loads(span, t, b),
                      b > low && b < high ? 1.0 : 0.0)
                << "span " << span << " block " << b;
        }
    }
}

TEST(SpandrelCourses, TheCentralProcedureCompletesTheModelWithRingsAndWalls)
{
    // Loading the project builds the model with the fill pressures, the courses, the ring
    // interfaces and the spandrel contacts, and shows nothing.
    AnalysisSession s;
    s.model_file_location.model_file_folder = kFixtures + "spandrel/";
    s.model_file_location.model_file_stem = "two_span_walls";
    s.solver_code = kSolverInternalSimplex;
    testing::FakeMessageHost messages;
    testing::FakeViewMenuHost view_menu;
    HostServices hosts;
    hosts.messages = &messages;
    hosts.view_menu = &view_menu;
    testing::FakeNeighbours fakes;
    DefaultModelSteps steps;
    AnalysisNeighbours neighbours = fakes.bundle();
    neighbours.model = &steps;
    std::int16_t mode = kModeLoadModel;
    run_analysis_step(s, hosts, neighbours, mode);

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(s.model_invalid);
    EXPECT_NE(s.block_load_tables.horizontal_fill_forces(1, 1, 12), 0.0);
    EXPECT_GT(s.spandrel_joint_geometry.spandrel_course_weight(2, 16), 0.0);
    EXPECT_EQ(s.ring_interface_match.ring_match_first_index(2, 2, 37), 42.0);
    EXPECT_EQ(s.lp_dimensions.spandrel_block_count, 10.0);
    expect_contacts(s, Walls{});
}

}  // namespace
}  // namespace tavo
