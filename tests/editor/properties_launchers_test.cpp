// The Properties menu's set-ups of the dialog and the toolbar's key dispatch.
#include "editor/properties_launchers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "editor/tab_set.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

// Builds a space-separated list of the tab sets not hidden, always in the fixed order Geometry,
// Materials, Loading, Advanced, Comments, Options. For example, only Materials shown gives
// "Materials " with its trailing space, which is the form used in the rows below.
std::string visible_sets(const Properties_form& f)
{
    std::string out;
    const std::pair<const char*, TabSet*> sets[] = {
        {"Geometry", f.Geometry_tab},   {"Materials", f.Materials_tab},
        {"Loading", f.loading_cases_tab}, {"Advanced", f.Advanced_tab},
        {"Comments", f.Comments_tab},   {"Options", f.Analysis_options}};
    for (const auto& [name, set] : sets) {
        // isHidden reads the widget's own hide flag, so this works before the dialog is ever
        // shown, when isVisible would be false for every set.
        if (!set->isHidden()) out += std::string(name) + " ";
    }
    return out;
}

// Lists the captions of the set's visible pages, each followed by ';', so two visible pages give
// "Masonry;Backfill;" and none gives an empty string.
std::string visible_pages(const TabSet* set)
{
    std::string out;
    for (int i = 0; i < set->Tabs(); ++i) {
        if (set->TabVisible(i)) out += set->TabCaption(i) + ";";
    }
    return out;
}

// Table-driven check of every Properties launcher: each row gives the window title it sets, the
// one tab set left unhidden, that set's visible page captions, and whether the reset button and
// the load-case buttons show. The wizard-only controls msfltext5 and Back_button must stay hidden
// for all six.
TEST(PropertiesLaunchers, EachShowsItsCaptionTabSetPagesAndReset)
{
    struct Row {
        PropertiesLauncher launcher;
        const char* caption;
        const char* sets;
        const char* pages;  // of the set shown
        bool reset;
        bool loading_buttons;
    } rows[] = {
        {PropertiesLauncher::geometry, "Properties - Geometry", "Geometry ",
         "Global;Abut 1;Span 1;Pier 1;Span 2;Abut 2;", false, false},
        {PropertiesLauncher::materials, "Properties - Materials", "Materials ", "Masonry;Backfill;", false, false},
        {PropertiesLauncher::loading, "Properties - Loading Cases", "Loading ", "LC 1;LC 2;", false, true},
        {PropertiesLauncher::block_properties, "Advanced Properties", "Advanced ", "Weights/Pressures;", true, false},
        {PropertiesLauncher::constraints, "Advanced Properties", "Advanced ", "Constraints;", false, false},
        {PropertiesLauncher::comments, "Properties - Project Details", "Comments ", "Bridge details;Revisions;",
         false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        // A fresh dialog for each row, so what one launcher hides or retitles cannot carry over to
        // the next row.
        OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
        Properties_form& f = *d.form;
        ASSERT_TRUE(prepare_properties_launch(f, row.launcher));
        EXPECT_EQ(f.windowTitle().toStdString(), row.caption);
        EXPECT_EQ(visible_sets(f), row.sets);
        // block_properties and constraints both fall through to Advanced_tab; their rows tell them
        // apart only by the pages left visible, "Weights/Pressures;" against "Constraints;".
        const TabSet* shown = row.launcher == PropertiesLauncher::geometry    ? f.Geometry_tab
                              : row.launcher == PropertiesLauncher::materials ? f.Materials_tab
                              : row.launcher == PropertiesLauncher::loading   ? f.loading_cases_tab
                              : row.launcher == PropertiesLauncher::comments  ? f.Comments_tab
                                                                              : f.Advanced_tab;
        EXPECT_EQ(visible_pages(shown), row.pages);
        EXPECT_EQ(!f.reset1->isHidden(), row.reset);
        EXPECT_EQ(!f.Add_loadcase->isHidden(), row.loading_buttons);
        EXPECT_TRUE(f.msfltext5->isHidden());
        EXPECT_TRUE(f.Back_button->isHidden());
    }
}

TEST(PropertiesLaunchers, ProjectDetailsResetsTheRevisionControls)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    int listed = 0;
    // The history lister is swapped for a counter, so the test can see that the launch asks for
    // the revision list exactly once.
    d.form->list_revisions = [&listed](Properties_form&) { ++listed; };
    ASSERT_TRUE(prepare_properties_launch(*d.form, PropertiesLauncher::comments));
    EXPECT_EQ(d.form->RevisionsGrid->Rows(), 11);
    EXPECT_FALSE(d.form->Revert_button->isEnabled());
    EXPECT_FALSE(d.form->Comparison->isEnabled());
    EXPECT_EQ(listed, 1);
}

// Regression: a click on the history's heading row reached no handler, so the revision controls
// stayed enabled for the row clicked before.
TEST(PropertiesLaunchers, HeadingRowClickDisablesTheRevisionControls)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::comments));
    // Two revisions are loaded. The clicks below use grid rows 2 and 0, and row 0 is the heading
    // row named in the note above.
    f.show_revisions({{1, "2026-12-01 10:00:00", "A. User"}, {2, "2026-12-02 11:00:00", "A. User"}});
    // The form must be on screen for the grid to be laid out, since visualRect gives no usable
    // position for an unshown view.
    f.show();
    f.Comments_tab->setTab(2);
    FlexGrid* grid = f.RevisionsGrid;
    // visualRect is in viewport coordinates, so the click goes to the viewport, at the centre of
    // column 1 of the given row.
    auto click = [grid](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 1)).center());
    };
    click(2);
    EXPECT_TRUE(f.Revert_button->isEnabled());
    EXPECT_TRUE(f.Rev_changes_but->isEnabled());
    EXPECT_TRUE(f.Comparison->isEnabled());
    // After a click on the heading row, all three controls must turn off rather than keep the
    // state left by row 2.
    click(0);
    EXPECT_FALSE(f.Revert_button->isEnabled());
    EXPECT_FALSE(f.Rev_changes_but->isEnabled());
    EXPECT_FALSE(f.Comparison->isEnabled());
}

// Regression: the host recorded nothing, so "Cancel leaves no model" could not fail; and Esc
// closed the wizard without doing what Cancel does.
TEST(PropertiesLaunchers, WizardStartsOnTheFirstGeometryPageAndRestores)
{
    // The same checks run twice: once closing through quit_button and once through Escape, which
    // must act exactly as Cancel does.
    for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "Cancel");
    OpenedDialog d(template_text(), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_new_bridge_wizard(f));
    EXPECT_EQ(f.windowTitle().toStdString(), "New bridge wizard - Step 1 - Geometry");
    EXPECT_EQ(f.Save_and_exit_button->text().toStdString(), "Finish");
    EXPECT_FALSE(f.Back_button->isHidden());
    EXPECT_FALSE(f.Back_button->isEnabled());
    EXPECT_FALSE(f.Geometry_tab->TabEnabled(1));
    EXPECT_FALSE(f.Materials_tab->TabEnabled(1));
    EXPECT_EQ(f.wizard_running, 1);
    // Cancel or Esc in the wizard leaves the main window without a model.
    f.show();
    // The form is made the active window so the key press below is delivered; it goes to the
    // focused widget, or to the form itself when nothing has focus.
    QApplication::setActiveWindow(&f);
    if (escape) {
        QTest::keyClick(f.focusWidget() != nullptr ? f.focusWidget() : &f, Qt::Key_Escape);
    } else {
        QTest::mouseClick(f.quit_button, Qt::LeftButton);
    }
    EXPECT_FALSE(f.isVisible());
    // The host's counters show the close reported one no-model state and never a loaded model.
    EXPECT_EQ(d.host.no_model_states, 1);
    EXPECT_EQ(d.host.model_loaded_states, 0);
    // Called after the wizard has closed, it undoes the wizard's set-up: the flag returns to 0,
    // the label to "OK", Forward is hidden and page 1 is enabled again.
    restore_after_wizard(f);
    EXPECT_EQ(f.wizard_running, 0);
    EXPECT_EQ(f.Save_and_exit_button->text().toStdString(), "OK");
    EXPECT_TRUE(f.Forward_button->isHidden());
    EXPECT_TRUE(f.Geometry_tab->TabEnabled(1));
    }
}

// Regression: Ctrl+Tab and Ctrl+PgDn did not change the pages. They walk the shown set's pages
// round, from any control, passing over pages that are disabled (the wizard's) or hidden.
TEST(PropertiesLaunchers, PageKeysWalkTheShownSetsEnabledPages)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::geometry));
    f.show();
    QApplication::setActiveWindow(&f);
    TabSet* set = f.Geometry_tab;
    std::vector<int> shown;
    // Only the indices of visible pages are collected, and Key::to indexes this list, so hidden
    // pages are skipped in the expected walk.
    for (int t = 0; t < set->Tabs(); ++t) {
        if (set->TabVisible(t)) shown.push_back(t);
    }
    // At least three visible pages are needed for the steps to reach shown[2].
    ASSERT_GE(shown.size(), 3u);
    set->setTab(shown[0]);
    // Focus starts in a text box inside a page, which proves the keys work from a control and not
    // only from the tab bar.
    f.GlBridgeWidth->txtValue()->setFocus();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;  // index into `shown`
    };
    const int last = static_cast<int>(shown.size()) - 1;
    // Trace from shown[0]: Ctrl+Tab goes to 1, Ctrl+PgDn to 2, Ctrl+PgUp back to 1, Ctrl+Shift+Tab
    // (which Qt delivers as Key_Backtab) to 0, Ctrl+PgUp from the first wraps to the last, and
    // Ctrl+PgDn from the last wraps to 0.
    const Key keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, last},  // round to the last
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const Key& k : keys) {
        // The focus widget is read again before each key, because changing page may move focus.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k.key, k.modifiers);
        // The focused widget's name is printed on failure to show which control swallowed the key.
        EXPECT_EQ(set->Tab(), shown[static_cast<std::size_t>(k.to)])
            << focus->objectName().toStdString();
    }

    // In the wizard only the current page is enabled: the keys leave it where it is.
    OpenedDialog w(template_text(), {}, false);
    ASSERT_TRUE(prepare_new_bridge_wizard(*w.form));
    w.form->show();
    QApplication::setActiveWindow(w.form.get());
    // In the wizard only page 0 is enabled, so Ctrl+Tab finds no other page and both the page and
    // the step title stay the same.
    QTest::keyClick(w.form.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.form->Geometry_tab->Tab(), 0);
    EXPECT_EQ(w.form->windowTitle().toStdString(), "New bridge wizard - Step 1 - Geometry");
}

// F1 opens the guide at the section of what is shown: each page of the Properties dialog, each
// of its sub-dialogs, and the wizard. Regression: every page opened the dialog's general
// section, and the spandrel zone and add-load-case dialogs ignored F1.
TEST(PropertiesLaunchers, F1OpensTheGuideAtTheShownPagesSection)
{
    // The guide hook records each request as "page#anchor", so each F1 press can be compared as
    // one string.
    std::vector<std::string> opened;
    const auto record = [&opened](const GuideSection& section) {
        opened.push_back(std::string(section.page) + "#" + std::string(section.anchor));
    };
    struct Page {
        PropertiesLauncher launcher;
        const char* caption;
        const char* section;
    } pages[] = {
        {PropertiesLauncher::geometry, "Global", "geometry.html#global"},
        {PropertiesLauncher::geometry, "Span 2", "geometry.html#span"},
        {PropertiesLauncher::geometry, "Pier 1", "geometry.html#pier"},
        {PropertiesLauncher::geometry, "Abut 2", "geometry.html#abut"},
        {PropertiesLauncher::materials, "Masonry", "materials.html#masonry"},
        {PropertiesLauncher::materials, "Backfill", "materials.html#backfill"},
        {PropertiesLauncher::loading, "LC 1", "loading.html#load-case"},
        {PropertiesLauncher::block_properties, "Weights/Pressures", "advanced.html#weights"},
        {PropertiesLauncher::constraints, "Constraints", "advanced.html#constraints"},
        {PropertiesLauncher::comments, "Bridge details", "details.html#bridge-details"},
        {PropertiesLauncher::comments, "Revisions", "details.html#revisions"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.caption);
        // A dialog of its own for each launch, as the window makes one.
        OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
        Properties_form& f = *d.form;
        f.context().open_guide = record;
        ASSERT_TRUE(prepare_properties_launch(f, page.launcher));
        f.show();
        QApplication::setActiveWindow(&f);
        TabSet* shown = nullptr;
        // The last visible set found is used; each launcher leaves only one set unhidden, so it is
        // the one on screen.
        for (TabSet* set : f.findChildren<TabSet*>()) {
            if (set->isVisible()) shown = set;
        }
        ASSERT_NE(shown, nullptr);
        int tab = -1;
        for (int t = 0; t < shown->Tabs(); ++t) {
            if (shown->TabCaption(t) == page.caption) tab = t;
        }
        ASSERT_GE(tab, 0);
        shown->setTab(tab);
        // The list is cleared just before F1, so the single expected entry comes from this press
        // alone and not from the launch or page change.
        opened.clear();
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                               : static_cast<QWidget*>(&f),
                        Qt::Key_F1);
        EXPECT_EQ(opened, std::vector<std::string>{page.section});
        f.hide();
    }

    // The sub-dialogs, each shown in turn from its page.
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    f.context().open_guide = record;
    opened.clear();
    // Instead of running the sub-dialog, the hook shows it, presses F1 where focus lands and hides
    // it again, so each button handler adds exactly one section to the list.
    f.show_sub_dialog = [&](QDialog& dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        dialog.hide();
    };
    // One dialog is reused here, prepared again for each launcher before that page's button
    // handler is called.
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::geometry));
    f.Modify_spandrel_button_Click();
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::materials));
    f.Advanced_masonry_button_Click();
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::loading));
    f.Add_loadcase_Click();
    f.View_vehicle_lib_Click();
    f.View_vehicle_lib_Click();  // shown again, F1 still opens it once
    // Five entries for five shows, in call order; the second vehicle-library entry comes from the
    // second show, proving the repeat adds no second handler.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "geometry.html#spandrel-zone", "materials.html#crushing-settings",
                          "loading.html#add-load-case", "loading.html#vehicle-library",
                          "loading.html#vehicle-library"}));
    // The hook is cleared so the wizard part below runs without sub-dialogs being driven by this
    // lambda.
    f.show_sub_dialog = nullptr;

    opened.clear();
    OpenedDialog w(template_text(), {}, false);
    w.form->context().open_guide = record;
    ASSERT_TRUE(prepare_new_bridge_wizard(*w.form));
    w.form->show();
    QApplication::setActiveWindow(w.form.get());
    // In the wizard, F1 on the form itself opens the wizard section, whichever page is current.
    QTest::keyClick(w.form.get(), Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{"getting_started.html#wizard"});
}

// Every section that F1 opens is in the guide as built.
TEST(PropertiesLaunchers, EverySectionF1OpensIsInTheGuide)
{
    // The built guide folder is taken as the "guide" folder two levels above the fixtures folder.
    const std::filesystem::path guide =
        std::filesystem::path(TAVO_FIXTURES_DIR).parent_path().parent_path() / "guide";
    // Every page file must be non-empty; a section with an empty anchor names the whole page, so
    // only a non-empty anchor is searched for as an id attribute.
    for (const GuideSection& section : guide::every_section) {
        SCOPED_TRACE(std::string(section.page) + "#" + std::string(section.anchor));
        const std::string html = file_text(guide / std::string(section.page));
        ASSERT_FALSE(html.empty());
        if (!section.anchor.empty()) {
            EXPECT_NE(html.find("id=\"" + std::string(section.anchor) + "\""), std::string::npos);
        }
    }
}

// A truncated project file makes the launch refuse, and exactly one message is shown to the user.
TEST(PropertiesLaunchers, RefusedWorkingCopyIsNotShown)
{
    OpenedDialog d(fixture_text("truncated.tvx"), {}, false);
    EXPECT_FALSE(prepare_properties_launch(*d.form, PropertiesLauncher::geometry));
    ASSERT_EQ(d.messages.shown.size(), 1u);
}

// Keys match only in their exact letter case: "geometry" and "ZoomIn" give none though "Geometry"
// and "zoomin" match, and the empty key gives none.
TEST(ToolbarDispatch, KeysMatchExactlyAndWithLetterCase)
{
    struct Row {
        const char* key;
        ToolbarCommand command;
    } rows[] = {{"Loadfile", ToolbarCommand::open},     {"Savefile", ToolbarCommand::save},
                {"Geometry", ToolbarCommand::geometry}, {"Materials", ToolbarCommand::materials},
                {"Loading", ToolbarCommand::loading},   {"Analyse", ToolbarCommand::analyse},
                {"zoomin", ToolbarCommand::zoom_in},    {"zoomout", ToolbarCommand::zoom_out},
                {"geometry", ToolbarCommand::none},     {"ZoomIn", ToolbarCommand::none},
                {"", ToolbarCommand::none}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(toolbar_command(row.key), row.command);
    }
}

}  // namespace
}  // namespace tavo::testing
