// The splash window SplashFrm: the start-up splash that hands over to the welcome dialog when
// its timer fires, and later the About box. Sizes and positions are given in twips as
// designed and laid out at the screen's logical resolution.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/project_commands.h"

class QFrame;
class QLabel;

namespace tavo {

// Twips per inch; a twip is 1/1440 inch.
inline constexpr double kTwipsPerInch = 1440.0;

// Pixels of a length in twips at `dots_per_inch`, rounded.
int twips_to_pixels(double twips, double dots_per_inch);

// Interval of the splash timer as designed, and as the main window's first activation sets it,
// ms.
inline constexpr int kSplashDesignInterval = 3000;
inline constexpr int kSplashActivatedInterval = 1500;

// Revision number shown under the version.
inline constexpr int kBuildRevision = kVersionRevision;

// The platform the caption names.
#if defined(Q_OS_LINUX)
inline constexpr const char* kPlatformName = "Linux";
#elif defined(Q_OS_WIN)
inline constexpr const char* kPlatformName = "Windows";
#elif defined(Q_OS_MACOS)
inline constexpr const char* kPlatformName = "macOS";
#else
inline constexpr const char* kPlatformName = "Unix";
#endif

class SplashFrm : public QWidget {
    Q_OBJECT

public:
    // The hand-over state is shared with the Open command; show_welcome runs the welcome
    // dialog modally and returns when it has closed.
    SplashFrm(StartupHandOver& startup, std::function<void()> show_welcome,
              QWidget* parent = nullptr);

    // The screen's font scale against 96 dots per inch, measured at start-up.
    float font_scale_ratio() const { return font_scale_ratio_; }
    void set_font_scale_ratio(float ratio) { font_scale_ratio_ = ratio; }

    // The splash's timer; started by the start-up once the run's folders are made.
    QTimer& Timer1() { return timer_; }

    // Timer1 fired: stops it; during the start-up splash unloads the window.
    void Timer1_Timer();
    // The start-up splash closes: hides, shows the welcome dialog and ends the start-up. Does
    // nothing once start-up is over.
    void Form_Unload();
    // A click on the window or its labels: after start-up stops the timer and hides the
    // window; during the start-up splash nothing.
    void Form_Click();
    // The About box: shown without its timer until it is clicked.
    void show_about();
    // The splash after a command-line open: shown over the main window without taking the
    // keyboard focus from it, so that the main window's activation hides it again.
    void show_without_focus();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void lay_out(double dots_per_inch);

    StartupHandOver& startup_;
    std::function<void()> show_welcome_;
    float font_scale_ratio_ = 1.0f;
    QTimer timer_;
    QFrame* Shape1_ = nullptr;
    QFrame* Shape2_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label7_ = nullptr;
};

// "1.5": the program's major and minor version.
std::string version_text();

}  // namespace tavo
