/*
 * Checks the rows of main-window control settings that menu_state_row returns for each MenuState:
 * an ordered list of ControlSetting entries, an optional caption, a background choice and clear or
 * reset flags. enabled_in gives true or false for a control the row sets, and std::nullopt for one
 * it leaves alone, so a state changes only the controls it lists. The sequence test replays rows
 * over a map to show how successive states overlap. The last test ties each control to the form's
 * member name, index and toolbar key.
 */
#include "app/menu_states.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tavo {
namespace {

using C = MainFrmControl;

// The eight toolbar buttons, every one of which must be off while an analysis runs.
const std::vector<C> kToolbar = {C::toolbar_Loadfile,  C::toolbar_Savefile, C::toolbar_Geometry,
                                 C::toolbar_Materials, C::toolbar_Loading,  C::toolbar_Analyse,
                                 C::toolbar_zoomin,    C::toolbar_zoomout};

TEST(MenuStates, AnalysisRunningLeavesOnlyZoomAll)
{
    // While an analysis runs only zoom_all stays usable; each command below must be switched off
    // explicitly, not merely left as it was.
    const MenuStateRow& row = menu_state_row(MenuState::analysis_running);
    EXPECT_EQ(enabled_in(row, C::zoom_all), true);
    for (C c : {C::zoom_in, C::Zoom_out, C::Newfile, C::openfileoption, C::recentfile_1,
                C::recentfile_4, C::AnalysisGo, C::Save, C::IterativeReport}) {
        // The enum value is traced as a number, since these menu items have no toolbar key to
        // print.
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(enabled_in(row, c), false);
    }
    for (C c : kToolbar) {
        SCOPED_TRACE(toolbar_key(c));
        EXPECT_EQ(enabled_in(row, c), false);
    }
    EXPECT_TRUE(row.reset_load_case_box);
    EXPECT_EQ(row.background, PictureBackground::untouched);
}

TEST(MenuStates, NoModelKeepsTheFileCommands)
{
    const MenuStateRow& row = menu_state_row(MenuState::no_model);
    for (C c : {C::Newfile, C::openfileoption, C::recentfile_1, C::recentfile_2, C::recentfile_3,
                C::recentfile_4, C::toolbar_Loadfile}) {
        SCOPED_TRACE(static_cast<int>(c));
        // std::nullopt, not true: no_model leaves these controls alone, so the file commands keep
        // whatever the previous state gave them.
        EXPECT_EQ(enabled_in(row, c), std::nullopt);
    }
    EXPECT_EQ(enabled_in(row, C::Save), false);
    EXPECT_EQ(enabled_in(row, C::zoom_all), false);
    EXPECT_EQ(row.caption, "TAVO 1.5");
    ASSERT_GE(row.controls.size(), 2u);  // scroll bars first, after the caption
    EXPECT_EQ(row.controls[0].control, C::hscroll1);
    EXPECT_EQ(row.controls[1].control, C::vscroll1);
    EXPECT_TRUE(row.reset_load_case_box);
    EXPECT_TRUE(row.clear_drawing);
    EXPECT_TRUE(row.clear_status_text);
    EXPECT_EQ(row.background, PictureBackground::workspace);
}

TEST(MenuStates, ResultsPresentTouchesOnlyTheResultCommands)
{
    const MenuStateRow& row = menu_state_row(MenuState::results_present);
    std::vector<C> touched;
    for (const ControlSetting& s : row.controls) {
        EXPECT_TRUE(s.enabled);
        touched.push_back(s.control);
    }
    // The exact list, in order, proves that results_present sets nothing beyond these six
    // controls.
    EXPECT_EQ(touched, (std::vector<C>{C::viewcontrol, C::shthrust, C::sh_hinges, C::summary,
                                       C::toolbar_zoomin, C::toolbar_zoomout}));
    EXPECT_FALSE(row.caption.has_value());
    EXPECT_EQ(row.background, PictureBackground::untouched);
}

TEST(MenuStates, TypicalSequenceOverlapsStates)
{
    // Members start disabled, as in the form design; each state sets only its own.
    std::map<C, bool> enabled;
    // std::map::operator[] value-initialises a missing bool to false, which matches the starting
    // state of the form's members.
    auto apply = [&enabled](MenuState state) {
        for (const ControlSetting& s : menu_state_row(state).controls) enabled[s.control] = s.enabled;
    };
    apply(MenuState::model_loaded);  // Open
    EXPECT_EQ(menu_state_row(MenuState::model_loaded).background, PictureBackground::white);
    EXPECT_TRUE(enabled[C::AnalysisGo]);
    EXPECT_FALSE(enabled[C::summary]);
    apply(MenuState::analysis_running);
    apply(MenuState::model_loaded);  // end of the analysis
    apply(MenuState::results_present);
    EXPECT_TRUE(enabled[C::summary]);
    EXPECT_TRUE(enabled[C::shthrust]);
    EXPECT_FALSE(enabled[C::IterativeReport]);
    // Newfile was last set by model_loaded; results_present does not touch it.
    EXPECT_TRUE(enabled[C::Newfile]);
    apply(MenuState::no_model);  // Close
    // no_model gives std::nullopt for Newfile, so the true set by model_loaded survives Close.
    EXPECT_TRUE(enabled[C::Newfile]);
    EXPECT_TRUE(enabled[C::toolbar_Loadfile]);
    EXPECT_FALSE(enabled[C::summary]);
    EXPECT_FALSE(enabled[C::toolbar_Analyse]);
}

TEST(MenuStates, MembersKeyedByTheFormsNames)
{
    struct Row {
        C control;
        const char* name;
        int index;
        const char* key;
    };
    const Row rows[] = {
        {C::toolbar_Loadfile, "Toolbar1", 1, "Loadfile"},
        {C::toolbar_Analyse, "Toolbar1", 13, "Analyse"},
        {C::toolbar_zoomout, "Toolbar1", 16, "zoomout"},
        {C::recentfile_3, "recentfile", 3, ""},
        {C::Zoom_out, "Zoom_out", 0, ""},
        {C::AnalysisGoGross, "AnalysisGoGross", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Plain menu items report index 0, recentfile_3 reports 3, and toolbar buttons report
        // their button index.
        EXPECT_EQ(control_name(row.control), row.name);
        EXPECT_EQ(control_index(row.control), row.index);
        EXPECT_EQ(toolbar_key(row.control), row.key);
        // A control counts as a toolbar button exactly when its key is non-empty.
        EXPECT_EQ(is_toolbar_button(row.control), *row.key != '\0');
    }
}

}  // namespace
}  // namespace tavo
