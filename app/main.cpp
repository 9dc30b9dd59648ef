// Program entry: the run's folders, the splash, the main window and the project named on the
// command line.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <string>
#include <vector>

#include "app/intro_frm.h"
#include "app/main_frm.h"
#include "app/project_commands.h"
#include "app/qt_hosts.h"
#include "app/real_analysis_driver.h"
#include "app/splash_frm.h"
#include "app/startup_routines.h"
#include "app/termination_signal.h"
#include "platform/allocator.h"

namespace {

// Standard resolution of the font-scale check, dots per inch.
constexpr double kStandardDpi = 96.0;

// The screen's font scale from its logical resolution alone. Qt already scales the window for
// a high-density screen through the device pixel ratio, so that ratio does not count against
// the layout; only a changed logical DPI (a font setting) does.
float screen_font_scale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : kStandardDpi;
    return tavo::font_scale_ratio(1.0, dpi);
}

}  // namespace

int main(int argc, char* argv[])
{
    tavo::tune_allocator_for_analyses();  // as the headless runner does
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavo"));

    tavo::MainFrm window;
    // The engine library is looked for beside the executable first.
    tavo::RealAnalysisDriver driver(window.driver_targets(), tavo::executable_folder());
    window.set_analysis_driver(&driver);
    tavo::StartupHandOver& startup = window.startup();
    tavo::SplashFrm splash(startup, [&window] {
        tavo::IntroActions actions;
        actions.new_project = [&window] { window.Newfile_Click(); };
        actions.open_project = [&window] { window.openfileoption_Click(); };
        actions.open_recent = [&window](int index) {
            window.recentfile_Click(static_cast<std::int16_t>(index));
        };
        actions.do_events = [] { QCoreApplication::processEvents(); };
        actions.open_guide = [&window](const tavo::GuideSection& section) {
            window.report_commands().open_guide(section);
        };
        tavo::IntroFrm welcome(window.session().run_folders.settings_folder, std::move(actions),
                               &window);
        welcome.exec();
        // The main window takes the focus back from the closed dialog (a desktop without a
        // window manager gives it to nobody).
        window.activateWindow();
    });
    window.set_splash(&splash);
    // SIGTERM leaves through the exit path: the engine closed, the working folder noted.
    tavo::TerminationSignal termination([&window] { window.terminate_requested(); });

    std::vector<std::string> arguments;
    const QStringList qt_arguments = QApplication::arguments();
    for (qsizetype i = 1; i < qt_arguments.size(); ++i) {
        arguments.push_back(qt_arguments.at(i).toStdString());
    }
    startup.command_line_file = tavo::command_line_file_from_arguments(arguments);

    std::error_code ec;
    const std::string current_directory = std::filesystem::current_path(ec).string();
    const float font_scale = screen_font_scale();
    splash.set_font_scale_ratio(font_scale);
    tavo::ClockSeededRandom random;
    if (!tavo::prepare_run_folders(window.session().run_folders, *window.hosts().folders, random,
                                   *window.hosts().messages, font_scale, current_directory)) {
        return 1;
    }

    window.Form_Load();
    window.show();
    splash.Timer1().start();
    if (!startup.command_line_file.empty()) {
        startup.startup_state = 2;
        window.openfileoption_Click();
        // The splash stays until the main window gets the focus. A window manager would hand
        // the focus to the newly shown splash and a bare X server to no window, so the splash
        // is shown without it and the main window asks for it, which hides the splash.
        splash.show_without_focus();
        window.activateWindow();
    } else {
        splash.setWindowModality(Qt::ApplicationModal);
        splash.show();
    }
    return QApplication::exec();
}
