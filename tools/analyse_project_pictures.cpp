// The headless runner's drawing area on Qt Gui, a module of its own beside the runner: the runner
// loads it only when a picture or a report is asked for, so that runs without them start without
// the graphics libraries. The graphics start when the area is opened and end when it is closed.
#include "tools/analyse_project_pictures.h"

#include <QGuiApplication>
#include <optional>

#include "picture/qt_drawing_surface.h"

namespace {

// Qt keeps the argument count and list it is given for the application's lifetime.
int qt_argc = 1;
char* qt_argv[] = {nullptr, nullptr};
std::optional<QGuiApplication> application;
std::optional<tavo::QtDrawingSurface> surface;

}  // namespace

extern "C" {

TAVO_PICTURES_EXPORT tavo::DrawingSurface* tavo_open_pictures(char* program, int width, int height)
{
    qt_argv[0] = program;
    application.emplace(qt_argc, qt_argv);
    surface.emplace(width, height);
    return &*surface;
}

TAVO_PICTURES_EXPORT void tavo_close_pictures()
{
    surface.reset();
    application.reset();
}

}  // extern "C"
