// window_picture: pictures of the program's windows for the user's guide, drawn by the program's
// own forms (run it under a display; the offscreen platform or Xvfb will do). Not a user feature.
//
//   window_picture main PROJECT.tvx OUT.png [--history OUT.png] [--magnify OUT.png]
//                  [--toggle ITEM]...
//       the main window after Analyse on the engine road; the iteration history as shown at the
//       end of an iterative analysis and the Magnify displacements window, when asked for;
//       --toggle switches a View menu item by its name (shthrust, sh_hinges, ...) first
//   window_picture input PROJECT.tvx OUT.png   the main window with the project opened
//   window_picture welcome OUT.png             the welcome dialog
//   window_picture properties PROJECT.tvx LAUNCHER CAPTION OUT.png [--user-defined]
//                  [--dialog NAME OUT.png]
//       the Properties dialog as LAUNCHER opens it (geometry, materials, loading, weights,
//       constraints, details, wizard) on the page with the tab CAPTION ("Span 1", "Masonry");
//       --user-defined turns that span's shape to "User defined" first; --dialog also opens the
//       dialog NAME from that page (crushing, spandrel, vehicles, add-vehicle, rename-vehicle,
//       add-load-case) and writes its picture; the vehicle library shows the vehicle of the
//       page's first row.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/session.h"
#include "app/intro_frm.h"
#include "app/iteration_frm.h"
#include "app/magnify_frm.h"
#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "app/recent_files.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "editor/properties_launchers.h"
#include "editor/rules/geometry_rules.h"
#include "editor/vehicle_form.h"
#include "platform/errors.h"
#include "project/revision_archive.h"
#include "project/span_file_packing.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo;
using tools::PrintingMessages;
using tools::ScratchFolder;

// A solve of the guide's examples takes well under a second; a loaded machine gets longer.
constexpr int kSolveWaitMs = 120000;

void settle()
{
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

bool save(QWidget& widget, const std::string& out)
{
    settle();
    const bool ok = widget.grab().save(QString::fromStdString(out));
    if (!ok) std::cerr << "window_picture: cannot write " << out << '\n';
    return ok;
}

struct MainOptions {
    std::vector<std::string> toggles;  // View menu items switched before the analysis
    std::string history_out;
    std::string magnify_out;
    bool analyse = true;
};

int picture_main(const std::string& project, const std::string& out, const MainOptions& options)
{
    ScratchFolder scratch("window_picture");
    PrintingMessages messages;
    NullEventPump events;
    bool saved = true;
    MainFrmSeams seams;
    seams.messages = &messages;
    seams.events = &events;
    seams.end_program = [] {};
    seams.choose_project_file = [](const std::string&) { return std::nullopt; };
    seams.show_history_modal = [&](IterationFrm& history) {
        if (!options.history_out.empty()) saved = save(history, options.history_out) && saved;
        history.OKButton_Click();
    };
    seams.show_magnify_modal = [&](MagnifyFrm& magnify) {
        if (!options.magnify_out.empty()) saved = save(magnify, options.magnify_out) && saved;
    };
    MainFrm frm(seams);
    RunFolders& run = frm.session().run_folders;
    run.settings_folder = scratch.folder("settings");
    run.working_folder = scratch.folder("temp/tvx1");
    run.working_stem = "temp";
    run.start_up_directory = fs::current_path().string();
    RealAnalysisDriver driver(frm.driver_targets(), executable_folder());
    frm.set_analysis_driver(&driver);
    frm.Form_Load();
    frm.resize(1000, 700);
    frm.show();
    settle();
    std::int16_t have_path = 1;
    std::string path = fs::absolute(project).string();
    frm.open_project_file(have_path, path);
    settle();
    for (const std::string& name : options.toggles) {
        QAction* item = frm.findChild<QAction*>(QString::fromStdString(name));
        if (item == nullptr) {
            std::cerr << "window_picture: no View item \"" << name << "\"\n";
            return 2;
        }
        item->trigger();
    }
    if (options.analyse) {
        frm.AnalysisGo_Click();
        QElapsedTimer clock;
        clock.start();
        while (frm.Timer1().isActive() && clock.elapsed() < kSolveWaitMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        if (frm.Timer1().isActive()) {
            std::cerr << "window_picture: the analysis did not end\n";
            frm.Timer1().stop();
            frm.set_analysis_driver(nullptr);
            return 1;
        }
    }
    saved = save(frm, out) && saved;
    if (!options.magnify_out.empty()) {
        frm.findChild<QAction*>(QStringLiteral("viewcontrol"))->trigger();
    }
    frm.set_analysis_driver(nullptr);
    return saved ? 0 : 1;
}

int picture_welcome(const std::string& out)
{
    ScratchFolder scratch("window_picture");
    // A user's recent projects, so that the dialog shows its list as it usually does.
    RecentFiles recent;
    const std::pair<const char*, const char*> projects[] = {
        {"station_road", "/home/engineer/bridges/"}, {"mill_lane", "/home/engineer/bridges/"}};
    for (const auto& [name, folder] : projects) {
        ++recent.recent_file_count;
        recent.recent_file_names[recent.recent_file_count] = name;
        recent.recent_file_folders[recent.recent_file_count] = folder;
    }
    write_recent_files(settings_file_path(scratch.folder("settings")), recent);
    IntroActions actions;
    actions.new_project = [] {};
    actions.open_project = [] {};
    actions.open_recent = [](int) {};
    actions.do_events = [] { QApplication::processEvents(); };
    IntroFrm welcome(scratch.folder("settings"), std::move(actions));
    welcome.show();
    return save(welcome, out) ? 0 : 1;
}

bool launcher_of(const std::string& name, PropertiesLauncher& launcher)
{
    const std::pair<const char*, PropertiesLauncher> names[] = {
        {"geometry", PropertiesLauncher::geometry},
        {"materials", PropertiesLauncher::materials},
        {"loading", PropertiesLauncher::loading},
        {"weights", PropertiesLauncher::block_properties},
        {"constraints", PropertiesLauncher::constraints},
        {"details", PropertiesLauncher::comments}};
    for (const auto& [n, l] : names) {
        if (name == n) {
            launcher = l;
            return true;
        }
    }
    return false;
}

// Selects the tab CAPTION in whichever visible tab set holds it; false when none does.
bool select_page(Properties_form& form, const std::string& caption)
{
    for (TabSet* set : {form.Geometry_tab, form.Materials_tab, form.loading_cases_tab,
                        form.Advanced_tab, form.Comments_tab, form.Analysis_options}) {
        if (set == nullptr || set->isHidden()) continue;
        for (int t = 0; t < set->Tabs(); ++t) {
            if (set->TabCaption(t) == caption) {
                set->setTab(t);
                return true;
            }
        }
    }
    return false;
}

// True when the visible tab set shows the tab CAPTION.
bool shown_page_is(const Properties_form& form, const std::string& caption)
{
    for (const TabSet* set : {form.Geometry_tab, form.Materials_tab, form.loading_cases_tab}) {
        if (!set->isHidden() && set->TabCaption(set->Tab()) == caption) return true;
    }
    return false;
}

struct PropertiesOptions {
    bool user_defined = false;
    std::string dialog;
    std::string dialog_out;
};

// Opens the dialog NAME from the shown page; the sub-dialog hook writes its picture.
bool open_sub_dialog(Properties_form& form, const std::string& name)
{
    if (name == "crushing") {
        form.Finite_crushing_strength->setChecked(true);
        form.Advanced_masonry_button_Click();
    } else if (name == "spandrel") {
        form.Modify_spandrel_button_Click();
    } else if (name == "vehicles" || name == "add-vehicle" || name == "rename-vehicle") {
        form.View_vehicle_lib_Click();
    } else if (name == "add-load-case") {
        form.Add_loadcase_Click();
    } else {
        std::cerr << "window_picture: no dialog \"" << name << "\"\n";
        return false;
    }
    return true;
}

int picture_properties(const std::string& project, const std::string& launcher_name,
                       const std::string& caption, const std::string& out,
                       const PropertiesOptions& options)
{
    ScratchFolder scratch("window_picture");
    const std::string folder = scratch.folder();
    fs::copy_file(project, folder + "temp.tvx");
    // The project's own geometry files beside it come along, as File > Open takes them.
    for (const char* extension : {".tv1", ".tv2", ".tv3", ".tv4", ".tv5", ".tv6", ".tv7", ".tv8",
                                  ".adl", ".adr"}) {
        fs::path companion = project;
        companion.replace_extension(extension);
        if (fs::exists(companion)) fs::copy_file(companion, folder + "temp" + extension);
    }
    unpack_span_geometry_files(fs::path(folder) / "temp");

    auto model = std::make_unique<AnalysisSession>();
    const bool built = build_model_for_editor(*model, folder, "temp");
    EditorTables tables;
    PrintingMessages messages;
    NullPropertiesHost host;
    PropertiesContext context;
    context.model_file_folder = folder;
    context.model_file_stem = "temp";
    context.model = built ? model.get() : nullptr;
    context.tables = &tables;
    context.messages = &messages;
    context.host = &host;

    Properties_form form(context);
    // The Revisions page lists an archive of three saves of the project, as the window does.
    const fs::path archive = fs::path(folder) / "saved.arc";
    const std::pair<LocalTime, const char*> saves[] = {{{2026, 3, 2, 9, 14, 5}, "J. Smith"},
                                                       {{2026, 3, 9, 16, 40, 31}, "J. Smith"},
                                                       {{2026, 4, 1, 11, 2, 47}, "A. Jones"}};
    for (const auto& [time, user] : saves) append_revision(archive, project, time, user);
    form.list_revisions = [archive](Properties_form& f) { f.show_revisions(list_revisions(archive)); };
    PropertiesLauncher launcher = PropertiesLauncher::geometry;
    bool prepared = false;
    if (launcher_name == "wizard") {
        prepared = prepare_new_bridge_wizard(form);
    } else if (launcher_of(launcher_name, launcher)) {
        prepared = prepare_properties_launch(form, launcher);
    } else {
        std::cerr << "window_picture: no launcher \"" << launcher_name << "\"\n";
        return 2;
    }
    if (!prepared) return 1;
    form.show();
    // The wizard is walked with Next, as a user walks it, so its title names the step.
    for (int step = 0; launcher_name == "wizard" && step < 40 && !shown_page_is(form, caption);
         ++step) {
        form.Forward_button_Click();
    }
    if (!select_page(form, caption)) {
        std::cerr << "window_picture: no page \"" << caption << "\"\n";
        return 1;
    }
    if (options.user_defined) {
        const GeometryPageRef page = geometry_page_of_caption(caption);
        if (page.kind == 'S') form.SpanShape[page.number]->setCurrentText(kUserDefinedShape);
    }
    if (caption == "Revisions") {
        // The latest revision chosen, its controls enabled.
        form.RevisionsGrid->setCurrent(3, 1);
        form.RevisionsGrid_Click();
    }
    if (!save(form, out)) return 1;
    if (options.dialog.empty()) return 0;

    // Sub-dialogs: the wanted one is pictured, then every one is closed as Cancel would.
    bool pictured = false;
    form.show_sub_dialog = [&](QDialog& dialog) {
        dialog.show();
        settle();
        auto* library = dynamic_cast<Vehicle_form*>(&dialog);
        if (library != nullptr && options.dialog == "vehicles") {
            // The vehicle of the shown load case's first row, as a user looks it up.
            const int index = library->Vehicle_name_combo->findText(
                QString::fromStdString(form.Load_Vehicle_grid->TextMatrix(1, 1)));
            if (index >= 0) library->Vehicle_name_combo->setCurrentIndex(index);
            settle();
        }
        if (library != nullptr && options.dialog == "add-vehicle") {
            library->Create_New_Vehicle_Click();
        } else if (library != nullptr && options.dialog == "rename-vehicle") {
            library->Vehicle_change_name_Click();
        } else if (!pictured) {
            pictured = save(dialog, options.dialog_out);
        }
        dialog.reject();
        dialog.hide();
    };
    if (!open_sub_dialog(form, options.dialog)) return 2;
    if (!pictured) std::cerr << "window_picture: the dialog was not shown\n";
    return pictured ? 0 : 1;
}

int usage()
{
    std::cerr << "usage: window_picture main PROJECT.tvx OUT.png [--history OUT.png] "
                 "[--magnify OUT.png] [--toggle ITEM]...\n"
                 "       window_picture input PROJECT.tvx OUT.png\n"
                 "       window_picture welcome OUT.png\n"
                 "       window_picture properties PROJECT.tvx LAUNCHER CAPTION OUT.png "
                 "[--user-defined] [--dialog NAME OUT.png]\n";
    return 2;
}

int run(const std::vector<std::string>& a)
{
    if (a.empty()) return usage();
    if (a[0] == "welcome" && a.size() == 2) return picture_welcome(a[1]);
    if ((a[0] == "main" || a[0] == "input") && a.size() >= 3) {
        MainOptions options;
        options.analyse = a[0] == "main";
        for (std::size_t i = 3; i + 1 < a.size(); i += 2) {
            if (a[i] == "--history") {
                options.history_out = a[i + 1];
            } else if (a[i] == "--magnify") {
                options.magnify_out = a[i + 1];
            } else if (a[i] == "--toggle") {
                options.toggles.push_back(a[i + 1]);
            } else {
                return usage();
            }
        }
        if (a.size() % 2 == 0) return usage();
        return picture_main(a[1], a[2], options);
    }
    if (a[0] == "properties" && a.size() >= 5) {
        PropertiesOptions options;
        for (std::size_t i = 5; i < a.size(); ++i) {
            if (a[i] == "--user-defined") {
                options.user_defined = true;
            } else if (a[i] == "--dialog" && i + 2 < a.size()) {
                options.dialog = a[i + 1];
                options.dialog_out = a[i + 2];
                i += 2;
            } else {
                return usage();
            }
        }
        return picture_properties(a[1], a[2], a[3], a[4], options);
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    try {
        return run(arguments);
    } catch (const std::exception& e) {
        std::cerr << "window_picture: " << e.what() << '\n';
        return 1;
    }
}
