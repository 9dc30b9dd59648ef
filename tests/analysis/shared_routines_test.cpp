/*
 * Tests the shared routines the analysis steps rely on, each on a small hand-built session or
 * settings value. They cover how the fill surface level is read from a flat depth or a profile,
 * how the crushing method and convergence beta are chosen and then lowered across passes, text
 * padding, view-menu flags, folder lookup and the texts of the standard error boxes. The error
 * tests check the kind of TavoError raised, because callers turn that kind into the message a user
 * sees.
 */
#include "analysis/shared_routines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/reset.h"
#include "support/fakes.h"

namespace tavo {
namespace {

// A session with a fill profile and a level datum for span 1.
AnalysisSession session_with_profile(const std::vector<std::pair<double, double>>& points,
                                     double fill_depth, double datum)
{
    // The reset comes first so every table has its default size. Profile points are then written
    // at indexes 1 to n, columns 1 (x) and 2 (level).
    AnalysisSession s;
    reset_analysis_state(s);
    s.bridge_data.fill_depth = fill_depth;
    // Bounds 0 to 2 make span 1 valid and span 3 out of range, which the subscript test relies on.
    s.springing_corners.springing_inner_left_y.redim({{0, 2}, {0, 2}});
    s.springing_corners.springing_inner_left_y(1, 1) = datum;
    s.fill_profile.fill_profile_point_count = static_cast<std::int16_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        s.fill_profile.fill_profile_points(i + 1, 1) = points[i].first;
        s.fill_profile.fill_profile_points(i + 1, 2) = points[i].second;
    }
    return s;
}

TEST(GetSurfaceLevel, FlatFillOrProfileWithEndsExtended)
{
    const std::vector<std::pair<double, double>> none;
    const std::vector<std::pair<double, double>> three = {{0, 2000}, {10000, 3000}, {20000, 3000}};
    const std::vector<std::pair<double, double>> one = {{10000, 3000}};
    std::vector<std::pair<double, double>> twenty;
    for (int i = 0; i < 20; ++i) twenty.emplace_back(1000.0 * i, 100.0 * i);  // slope 0.1

    struct Row {
        const char* name;
        const std::vector<std::pair<double, double>>& profile;
        double datum;
        double x;
        double expected;
    };
    // Flat fill is depth plus datum: 2000 + 150 = 2150. On the profile, x = 5000 between (0, 2000)
    // and (10000, 3000) gives 2500. Before the first point the first segment extends: 2000 + 0.1 x
    // (-5000) = 1500. Past the end the last segment extends, flat here at 3000. One point is
    // joined to the origin with slope 0.3, so x = 5000 gives 1500 and x = -2000 gives -600. The
    // datum is added to the profile: 2500 - 875 = 1625.
    const Row rows[] = {
        {"flat, left of the bridge", none, 0.0, -10000.0, 2000.0},
        {"flat, anywhere", none, 0.0, 12345.0, 2000.0},
        {"flat, datum added", none, 150.0, 0.0, 2150.0},
        {"first segment", three, 0.0, 5000.0, 2500.0},
        {"on the second point", three, 0.0, 10000.0, 3000.0},
        {"beyond the last point", three, 0.0, 25000.0, 3000.0},
        {"before the first point", three, 0.0, -5000.0, 1500.0},
        {"profile plus datum", three, -875.0, 5000.0, 1625.0},
        {"one point: line from the origin", one, 0.0, 5000.0, 1500.0},
        {"one point, left of the origin", one, 0.0, -2000.0, -600.0},
        {"full profile, past its end", twenty, 0.0, 25000.0, 2500.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const AnalysisSession s = session_with_profile(row.profile, 2000.0, row.datum);
        // Every row uses span 1 with a fill depth of 2000, which only the flat rows read.
        EXPECT_NEAR(get_surface_level(s, 1, row.x), row.expected, 1e-9);
    }
}

TEST(GetSurfaceLevel, EqualXOfBracketingPointsIsADivisionError)
{
    // The last two points share x = 10000, so any x past the end extends a segment with zero
    // width.
    const AnalysisSession s =
        session_with_profile({{0, 2000}, {10000, 3000}, {10000, 3500}}, 2000.0, 0.0);
    EXPECT_NEAR(get_surface_level(s, 1, 5000.0), 2500.0, 1e-9);  // the sound segment still reads
    try {
        // x = 15000 lies beyond the last point, so it reads from the zero-width segment and must
        // raise a division error.
        get_surface_level(s, 1, 15000.0);
        FAIL() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::division_by_zero);
    }
}

TEST(GetSurfaceLevel, SpanWithoutSpringingCornersIsASubscriptError)
{
    const AnalysisSession s = session_with_profile({}, 2000.0, 0.0);
    try {
        // Span 3 lies past the 0 to 2 bounds set by the helper.
        get_surface_level(s, 3, 0.0);
        FAIL() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::subscript);
    }
}

TEST(ChooseCrushingMethodAutomatically, MultiRingSpansTakeLivesleyElseCrisfield)
{
    struct Row {
        const char* name;
        std::vector<std::int16_t> rings;  // per span
        double method;
        std::int16_t analysis_count;
        double method_after;
        double beta_after;  // the file's beta was 0.7
        std::int16_t auto_after;
    };
    // Method -1 means choose automatically: 1 (Livesley) if any span has more than one ring, else
    // 0. On pass 1 the beta becomes 0.6 for a multi-ring choice and 0.9 otherwise; other passes
    // keep the file's 0.7. Automatic convergence ends on only when the method was chosen.
    const Row rows[] = {
        {"second span of two rings, second pass", {1, 2}, -1.0, 1, 1.0, 0.6, 1},
        {"one-ring spans, second pass", {1, 1, 1}, -1.0, 1, 0.0, 0.9, 1},
        {"first read keeps the file's beta", {1, 2}, -1.0, 0, 1.0, 0.7, 1},
        {"later pass keeps the file's beta", {1}, -1.0, 2, 0.0, 0.7, 1},
        {"method given: Livesley", {1, 2}, 1.0, 1, 1.0, 0.7, 0},
        {"method given: Crisfield", {3}, 0.0, 1, 0.0, 0.7, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisSession s;
        reset_analysis_state(s);
        s.bridge_data.span_count = static_cast<std::int16_t>(row.rings.size());
        for (std::size_t k = 0; k < row.rings.size(); ++k)
            s.block_model.span_ring_count(k + 1) = row.rings[k];
        CrushingIterationSettings& c = s.crushing_iteration_settings;
        c.iteration_method = row.method;
        c.analysis_count = row.analysis_count;
        c.convergence_beta = 0.7;
        // Starts opposite to the expected value, so each row shows that the flag is written.
        c.auto_convergence_on = 1 - row.auto_after;
        choose_crushing_method_automatically(c, s.bridge_data, s.block_model);
        EXPECT_EQ(c.iteration_method, row.method_after);
        EXPECT_EQ(c.convergence_beta, row.beta_after);
        EXPECT_EQ(c.auto_convergence_on, row.auto_after);
    }
}

TEST(AdjustConvergenceParameter, LowersBetaWhenTheFallGrowsAndCarriesItOverRereads)
{
    CrushingIterationSettings c;
    c.iteration_load_factors.redim({{0, 100}});
    c.auto_convergence_on = 1;
    c.convergence_beta = 0.9;
    // Indexed by pass; entry 0 is never read.
    const float factors[] = {0.0F, 5.0F, 4.8F, 4.4F, 4.1F};

    struct Step {
        std::int16_t pass;
        double beta_from_reader;  // what the re-read of the project left in the shared value
        double expected;
    };
    const Step steps[] = {
        {1, 0.9, 0.9},  // below the third pass only recorded
        {2, 0.9, 0.9},
        {3, 0.9, 0.5},  // fell 0.4 after 0.2
        {4, 0.9, 0.5},  // fell 0.3 after 0.4: kept, and not the reader's 0.9
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pass);
        c.analysis_count = step.pass;
        c.iteration_load_factors(step.pass) = factors[step.pass];
        // The reader's 0.9 is put back before each pass, as a re-read of the project would do, so
        // a kept beta must come from last_adjusted_beta.
        c.convergence_beta = step.beta_from_reader;
        adjust_convergence_parameter(c);
        EXPECT_NEAR(c.convergence_beta, step.expected, 1e-12);
        // Each call records the beta it leaves, and the next pass starts from that.
        EXPECT_EQ(c.last_adjusted_beta, c.convergence_beta);
    }

    // A beta of 0.3 lowered by 0.4 stops at 0.1.
    c.last_adjusted_beta = 0.3;
    c.analysis_count = 5;
    c.iteration_load_factors(5) = 3.5F;  // fell 0.6 after 0.3
    adjust_convergence_parameter(c);
    EXPECT_EQ(c.convergence_beta, 0.1);

    // Without automatic convergence nothing changes, not even the recorded beta.
    c.auto_convergence_on = 0;
    c.convergence_beta = 0.8;
    adjust_convergence_parameter(c);
    EXPECT_EQ(c.convergence_beta, 0.8);
    EXPECT_EQ(c.last_adjusted_beta, 0.1);
}

TEST(AdjustConvergenceParameter, PassBeyondTheIterationTableIsASubscriptError)
{
    CrushingIterationSettings c;
    c.iteration_load_factors.redim({{0, 100}});
    c.auto_convergence_on = 1;
    c.analysis_count = 101;
    // The table runs from 0 to 100, so pass 101 is out of range.
    EXPECT_THROW(adjust_convergence_parameter(c), TavoError);
}

TEST(PadTextField, PadsCutsAndFillsEmptyTexts)
{
    // 3 characters plus 55 blanks: a width of 200 yields 58 characters.
    const std::string blanks55(55, ' ');
    const struct {
        std::string text;
        std::int16_t width;
        std::string expected;
    } rows[] = {
        {"abcdefg", 5, "abcde"},
        {"", 20, "not entered         "},
        {"", 5, "not e"},
        {"Arch", 8, "Arch    "},
        {"abc", 0, ""},
        {"abc", -3, ""},
        {"abc", 200, "abc" + blanks55},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text + "/" + std::to_string(row.width));
        // Texts are cut or padded with blanks to the width. Empty text becomes "not entered", then
        // is padded or cut the same way. A width of 0 or less gives an empty string.
        EXPECT_EQ(pad_text_field(row.text, row.width), row.expected);
    }
}

TEST(ReadViewMenuFlags, EachCheckMarkSetsItsOwnFlag)
{
    using Member = double DisplayFlags::*;
    const std::pair<ViewMenuItem, Member> rows[] = {
        {ViewMenuItem::Revealringsep, &DisplayFlags::show_ring_constraints},
        {ViewMenuItem::Revealcent, &DisplayFlags::show_arch_centreline},
        {ViewMenuItem::shextforce, &DisplayFlags::show_dead_load_pressures},
        {ViewMenuItem::shliveloads, &DisplayFlags::show_live_load_pressures},
        {ViewMenuItem::shcontacts, &DisplayFlags::show_contacts},
        {ViewMenuItem::shconstraints, &DisplayFlags::show_constraints},
        {ViewMenuItem::shthrust, &DisplayFlags::show_thrust_line},
        {ViewMenuItem::sh_hinges, &DisplayFlags::show_hinges},
    };
    for (const auto& [item, member] : rows) {
        SCOPED_TRACE(static_cast<int>(item));
        testing::FakeViewMenuHost menu;
        menu.checked[item] = true;
        DisplayFlags flags;
        for (const auto& [other, m] : rows) flags.*m = 0.5;  // every flag is written
        read_view_menu_flags(flags, menu);
        // Only the flag paired with the single checked item reads 1; all the others are written as
        // 0.
        for (const auto& [other, m] : rows) EXPECT_EQ(flags.*m, m == member ? 1.0 : 0.0);
    }

    // The four outputs go where the caller points them.
    testing::FakeViewMenuHost menu;
    menu.checked[ViewMenuItem::shthrust] = true;
    DisplayFlags flags;
    double ring = -1, centre = -1, dead = -1, thrust = -1;
    // The thrust mark goes to the caller's variable, and the flags object's thrust flag stays 0.
    read_view_menu_flags(flags, ring, centre, dead, thrust, menu);
    EXPECT_EQ(thrust, 1.0);
    EXPECT_EQ(ring + centre + dead, 0.0);
    EXPECT_EQ(flags.show_thrust_line, 0.0);
}

TEST(Folders, TempAndSpecialFoldersEndInASeparatorAndNeverFallToTheRoot)
{
    testing::FakeFolderHost host;
    // With no temp folder set, the fake reports /tmp, and the separator is appended.
    EXPECT_EQ(get_temp_folder(host), "/tmp/");
    host.temp = "/var/tmp";
    EXPECT_EQ(get_temp_folder(host), "/var/tmp/");
    host.temp = "";
    // An empty temp folder stays empty and gets no separator.
    EXPECT_EQ(get_temp_folder(host), "");

    struct Row {
        const char* name;
        std::optional<std::string> special;
        std::optional<std::string> fallback;
        std::string expected;
    };
    // The special folder is used when it resolves to neither empty nor the root. Otherwise the
    // per-user fallback is used, under the same rule. A separator is appended to either, and the
    // result is empty when neither qualifies.
    const Row rows[] = {
        {"application data", "/home/u/.local/share/Tavo/", "/home/u/.tavo/", "/home/u/.local/share/Tavo/"},
        {"separator appended", "/home/u/.local/share/Tavo", std::nullopt, "/home/u/.local/share/Tavo/"},
        {"unresolvable: per-user fallback", std::nullopt, "/home/u/.tavo/", "/home/u/.tavo/"},
        {"root refused", "/", "/home/u/.tavo", "/home/u/.tavo/"},
        {"empty refused", "", "/home/u/.tavo/", "/home/u/.tavo/"},
        {"nothing at all", std::nullopt, std::nullopt, ""},
        {"nothing but the root", "/", "/", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.special = row.special;
        host.fallback = row.fallback;
        // The same folder id is passed in every row, so only the fake's answers vary.
        EXPECT_EQ(get_special_folder_path(host, 26), row.expected);
    }
}

TEST(ErrorBoxes, TextsIconsButtonsAndTitles)
{
    testing::FakeMessageHost messages;
    testing::FakeMainWindowHost window;
    AnalysisSession session;

    show_file_not_found_error(messages);
    show_invalid_format_error(messages, window);
    // With 1.0 the generic invalid-data text is shown; with 0.0 the session's status text is shown
    // instead.
    show_invalid_data_error(session, messages, 1.0);
    session.status_text = "Unknown file version";
    show_invalid_data_error(session, messages, 0.0);

    const struct {
        const char* text;
        const char* title;
    } expected[] = {
        {"No such file, or path incorrect", "TAVO Error!"},
        {"Input file has invalid format", "TAVO Error!"},
        {"Error - invalid data file", "TAVO - Error!"},
        {"Unknown file version", "TAVO - Error!"},
    };
    // One box per call, in call order.
    ASSERT_EQ(messages.shown.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages.shown[i].text, expected[i].text);
        // The invalid-data boxes use a different title from the other two error boxes.
        EXPECT_EQ(messages.shown[i].title, expected[i].title);
        EXPECT_EQ(messages.shown[i].icon, MessageIcon::exclamation);
        EXPECT_EQ(messages.shown[i].buttons, MessageButtons::ok);
    }
    EXPECT_EQ(window.visprops2_calls, 1);  // only the invalid-format box resets the menus
    // Showing the status text leaves it unchanged in the session.
    EXPECT_EQ(session.status_text, "Unknown file version");
}

}  // namespace
}  // namespace tavo
