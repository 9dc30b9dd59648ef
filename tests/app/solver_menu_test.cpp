// The hidden Solver submenu: each handler's check marks, solver code and Analyse enabling; and
// Analyse in the real window after the hidden PCx item chose the external road, against the
// internal simplex chosen the same way.
#include "app/solver_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QImage>
#include <QSpinBox>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/main_frm.h"
#include "app/picture_box.h"
#include "picture/qt_drawing_surface.h"
#include "app/real_analysis_driver.h"
#include "editor/properties_form.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"
#include "tests/app/real_window.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

class FakeSolverMenu final : public SolverMenuWindow {
public:
    std::map<std::string, bool, std::less<>> marks{{"New_engine_optimiser", true}};
    int analyse_enabled = 0;
    std::vector<std::string> calls;

    bool is_checked(std::string_view item) const override
    {
        const auto it = marks.find(item);
        return it != marks.end() && it->second;
    }
    void set_checked(std::string_view item, bool checked) override
    {
        marks[std::string(item)] = checked;
    }
    void enable_analyse() override { ++analyse_enabled; }
    void clear_picture() override { calls.push_back("clear"); }
    void set_status_text(const std::string& text) override { calls.push_back("status:" + text); }
    void enable_disppost() override { calls.push_back("disppost"); }
    void post_process_solution() override { calls.push_back("post"); }

    std::set<std::string> marked() const
    {
        std::set<std::string> out;
        for (const auto& [name, on] : marks)
            if (on) out.insert(name);
        return out;
    }
};

TEST(SolverMenu, EachItemSetsItsCodeAndMarks)
{
    using Handler = void (*)(AnalysisSession&, SolverMenuWindow&);
    struct Row {
        const char* name;
        Handler handler;
        std::int16_t code;
        std::set<std::string> marked;  // starting from New_engine_optimiser and intopt marked
    };
    const Row rows[] = {
        {"intopt", &intopt_Click, 0, {"intopt", "New_engine_optimiser"}},
        {"Extoptdos", &Extoptdos_Click, 1, {"Extoptdos", "New_engine_optimiser"}},
        {"Extoptwin", &Extoptwin_Click, 2, {"Extoptwin", "New_engine_optimiser"}},
        {"PCx", &PCx_Click, 3, {"PCx"}},
        {"New_engine_optimiser", &New_engine_optimiser_Click, 10,
         {"intopt", "New_engine_optimiser"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto s = std::make_unique<AnalysisSession>();
        FakeSolverMenu menu;
        menu.marks["intopt"] = true;
        row.handler(*s, menu);
        EXPECT_EQ(s->solver_code, row.code);
        EXPECT_EQ(menu.marked(), row.marked);
    }
}

TEST(SolverMenu, PcxThenTheEngineLeavesTheEngineAndAnalyseIsEnabledOnlyOnAChange)
{
    auto s = std::make_unique<AnalysisSession>();
    FakeSolverMenu menu;
    PCx_Click(*s, menu);
    EXPECT_EQ(menu.analyse_enabled, 1);
    PCx_Click(*s, menu);
    EXPECT_EQ(menu.analyse_enabled, 1) << "PCx already marked";
    New_engine_optimiser_Click(*s, menu);
    EXPECT_EQ(menu.analyse_enabled, 2);
    EXPECT_EQ(s->solver_code, kSolverEngine);
    EXPECT_EQ(menu.marked(), std::set<std::string>{"New_engine_optimiser"});

    open_post_Click(*s, menu);
    EXPECT_EQ(s->solver_code, kSolverXpressBatch);
    EXPECT_TRUE(menu.is_checked("Extoptdos"));
    EXPECT_EQ(menu.calls,
              (std::vector<std::string>{"clear", "status:", "disppost", "post"}));
}

// The window with the real driver of the build: its stand-ins and engine in bin/.
struct MenuWindow : testing::RealWindow {
    // Opens the example, chooses the solver through its hidden item and analyses.
    void analyse(const char* example, const char* item)
    {
        open_example(example);
        auto* action = frm->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr);
        action->setEnabled(true);  // intopt is disabled in the design
        action->trigger();
        frm->AnalysisGo_Click();
    }
};

TEST(SolverMenu, AnalyseOnPcxChosenInTheMenuShowsAndDrawsTheSimplexResult)
{
    for (const char* example : {"single_span.tvx", "two_span.tvx"}) {
        SCOPED_TRACE(example);
        MenuWindow internal;
        internal.analyse(example, "intopt");
        ASSERT_EQ(internal.frm->session().solver_code, kSolverInternalSimplex);
        const double expected = internal.frm->session().analysis_result.load_factor;
        ASSERT_GT(expected, 0.0);

        MenuWindow pcx;
        pcx.analyse(example, "PCx");
        const AnalysisSession& s = pcx.frm->session();
        EXPECT_EQ(s.solver_code, kSolverPcx);
        EXPECT_TRUE(pcx.messages.shown.empty()) << pcx.messages.shown.front().text;
        // One pass agrees to 1e-6; the two-span example's crushing passes start each from its
        // own road's optimum, and where that is degenerate the zones differ, so each road
        // settles on its own pass within the project's 1 % convergence tolerance.
        const CrushingIterationSettings& crushing = s.crushing_iteration_settings;
        const double agreement = crushing.finite_strength_on == 1.0
                                     ? crushing.convergence_tolerance_percent / 100.0
                                     : 1e-6;
        EXPECT_NEAR(s.analysis_result.load_factor, expected, agreement * expected);
        EXPECT_EQ(pcx.frm->status_text().rfind("Failure load factor = ", 0), 0u)
            << pcx.frm->status_text();
        EXPECT_EQ(pcx.frm->UpDown1()->value(), static_cast<int>(s.current_load_case));
        // Drawn: the picture holds more than its background.
        const QImage& image = pcx.frm->Picture1()->surface().image();
        const QRgb background = image.pixel(0, 0);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; y += 2) {
            for (int x = 0; x < image.width() && !drawn; x += 2) {
                drawn = image.pixel(x, y) != background;
            }
        }
        EXPECT_TRUE(drawn);
        EXPECT_EQ(pcx.frm->mouse_pointer(), kPointerDefault);
    }
}

// The hidden Analysis > Options item: the Properties dialog with the gross-displacement option
// alone. Regression: the dialog was shown without its controls filled, so OK wrote the
// new-project bridge over the project; filled, OK changes the option and nothing else.
TEST(SolverMenu, AnalysisOptionsChangesOnlyTheGrossDisplacementOption)
{
    MenuWindow w;
    w.open_example("two_span.tvx");
    AnalysisSession& s = w.frm->session();
    ASSERT_FALSE(s.model_invalid);
    ASSERT_EQ(s.gross_displacement_state.gross_displacement_option, 0.0);
    const double spans = s.bridge_data.span_count;
    const double second_span = s.bridge_data.span_lengths(2);
    const double cases = s.analysis_load_cases.load_case_count;

    int shown = 0;
    w.on_properties = [&](Properties_form& f) {
        ++shown;
        EXPECT_EQ(f.windowTitle().toStdString(), "Analysis options");
        EXPECT_FALSE(f.Analysis_options->isHidden());
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 f.Geometry_tab, f.Materials_tab, f.CommentRTB, f.loading_cases_tab,
                 f.Advanced_tab, f.Comments_tab}) {
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        }
        EXPECT_FALSE(f.Gross_disp_check->isChecked());
        f.Gross_disp_check->setChecked(true);
        f.Save_and_exit_button->click();
    };
    auto* options = w.frm->findChild<QAction*>(QStringLiteral("Analysis_options"));
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->isVisible());  // hidden as designed; the handler is reached directly
    w.frm->Analysis_options_Click();

    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w.messages.shown.empty()) << w.messages.shown.front().text;
    const std::string copy = testing::file_text(s.model_file_location.model_file_folder +
                                                s.model_file_location.model_file_stem + ".tvx");
    EXPECT_NE(copy.find("GROSS_DISPLACEMENT_OPTIONS"), std::string::npos);
    // The bridge rebuilt from the working copy is the project's, with the option on.
    ASSERT_FALSE(s.model_invalid);
    EXPECT_EQ(s.gross_displacement_state.gross_displacement_option, 1.0);
    EXPECT_EQ(s.bridge_data.span_count, spans);
    EXPECT_EQ(s.bridge_data.span_lengths(2), second_span);
    EXPECT_EQ(s.analysis_load_cases.load_case_count, cases);
}

}  // namespace
}  // namespace tavo
