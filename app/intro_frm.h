// The welcome dialog IntroFrm of the start-up: a new bridge project, an existing one, or one of
// the four recent ones listed from the settings file.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/recent_files.h"
#include "platform/guide_sections.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tavo {

// What the dialog's OK runs in the main window.
struct IntroActions {
    std::function<void()> new_project;            // MainFrm.Newfile_Click
    std::function<void()> open_project;           // MainFrm.openfileoption_Click
    std::function<void(int index)> open_recent;   // MainFrm.recentfile_Click, index 1..4
    std::function<void()> do_events;              // lets pending window events run
    // F1: opens a section of the user's guide (nothing when empty).
    std::function<void(const GuideSection&)> open_guide;
};

class IntroFrm : public QDialog {
    Q_OBJECT

public:
    // Loads the dialog (Form_Load) from settings_folder & "tavo.ini".
    IntroFrm(const std::string& settings_folder, IntroActions actions, QWidget* parent = nullptr);

    QRadioButton* Option1() const { return Option1_; }
    QRadioButton* Option2() const { return Option2_; }
    QRadioButton* Option3() const { return Option3_; }
    QListWidget* List1() const { return List1_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* Command2() const { return Command2_; }

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void List1_Click();
    void List1_DblClick();
    // OK: hides the dialog, runs the chosen command, closes the dialog.
    void Command1_Click();
    // Cancel: closes the dialog; the main window stays without a project.
    void Command2_Click();

private:
    void Form_Load(const std::string& settings_folder);

    IntroActions actions_;
    QLabel* Image1_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    QRadioButton* Option3_ = nullptr;
    QListWidget* List1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
};

}  // namespace tavo
