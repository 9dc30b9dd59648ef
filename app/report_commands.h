// The main window's report and help commands: the report written after every analysis, Report
// output (the report and its picture copied beside the project and opened), Help, the two web
// pages, and the hidden test buttons' form. The shell opener is a host so tests use a fake.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/session.h"
#include "output/rtf_report.h"
#include "platform/guide_sections.h"
#include "platform/host.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace tavo {

// The user's guide: its pages in the folder "guide" beside the program.
inline constexpr std::string_view kHelpFolderName = "guide/";
inline constexpr std::string_view kSupportPageAddress = "https://tavo.example.org/support";
inline constexpr std::string_view kHomePageAddress = "https://tavo.example.org";

inline constexpr std::string_view kReportCopyFailedText =
    "Error - disk is full/write protected or report file is already open.\r\n"
    "In the latter case please close the file and try again.";
inline constexpr std::string_view kNoWordProcessorText =
    "To view the report you must have a word processor capable\r\n"
    "of viewing rich text files (.rtf) installed on your PC!";
inline constexpr std::string_view kNoBrowserText = "Unable to open web browser";
// After the word-processor message: where the copied report is.
inline constexpr std::string_view kReportWrittenToText = "The report was written to: ";
// Help could not open the guide: where it is, to be opened by hand.
inline constexpr std::string_view kNoGuideViewerText =
    "The user's guide could not be opened: no web browser is set up to show it.\r\n"
    "It is at: ";
// Shown once when the report of an analysis cannot be written; the reason follows.
inline constexpr std::string_view kReportNotWrittenText =
    "The report of this analysis could not be written: ";

// Opens documents and addresses with the desktop's opener program, run so that its exit status
// is seen: an opener that starts but fails (no program for the document) is a failure, not a
// success. An opener still running after `wait_ms` runs the document's program itself and is
// taken as a success; it is left running, also after the host is gone. A file that does not exist
// is not handed to the desktop (kShellFileNotFound), so a missing file never brings up a desktop
// message. A file name may end in "#anchor", a place in an HTML page.
class QtShellHost final : public ShellHost {
public:
    // `opener`: the program and its first arguments; the document's address follows them.
    explicit QtShellHost(std::vector<std::string> opener = {"xdg-open"}, int wait_ms = 3000);
    ~QtShellHost() override;

    std::int32_t open_file_with_shell(const std::string& folder, const std::string& file) override;
    std::int32_t open_address(const std::string& address) override;

private:
    std::int32_t run_opener(const std::string& address);

    std::vector<std::string> opener_;
    int wait_ms_;
    std::vector<int> running_;  // process ids of openers still running their program
};

// Copies `from` over `to` through a scratch file beside `to`, so a failed copy leaves an older
// `to` whole. False when the source is missing or the copy cannot be made.
bool copy_replacing(const std::string& from, const std::string& to);

// Does nothing: the platform needs no version test.
void skip_windows_version_test();

class ReportCommands {
public:
    // None of the arguments is owned. `messages` may be null (nothing is shown).
    ReportCommands(AnalysisSession& session, MessageHost* messages, ShellHost& shell,
                   std::string program_folder);

    // The date of assessment the report is stamped with; today's local date unless replaced.
    std::function<ReportDate()> today;

    // Writes the report of the analysis just ended (rtf_report_path). A failure is shown once
    // with its reason and leaves no report behind; report_failed() then stays true until the
    // next report is written.
    void write_report_after_analysis(const std::vector<std::string>& history_lines);
    bool report_failed() const { return report_failed_; }

    // Report output: the report and its picture copied beside the project, then the copy opened.
    void summary_Click();
    // The user's guide's index page in the program's folder; a failure names the guide's path.
    void help_Click();
    // A section of the guide, as F1 in a dialog opens it; a failure names the page's path.
    void open_guide(const GuideSection& section);
    void WebUpdateInfo_Click();
    void WebHomepage_Click();

private:
    void show(std::string_view text);
    void open_page(std::string_view address);

    AnalysisSession& session_;
    MessageHost* messages_;
    ShellHost& shell_;
    std::string program_folder_;
    bool report_failed_ = false;
};

// Temp_form: the plain window the hidden test buttons show, where the builder of user-defined
// span geometry may draw while it stays hidden.
class TempForm final : public QWidget {
public:
    explicit TempForm(QWidget* parent = nullptr);
    QTextEdit* Text1() const { return Text1_; }
    QLabel* Picture1() const { return Picture1_; }

private:
    QTextEdit* Text1_ = nullptr;
    QLabel* Picture1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QLabel* Label1_ = nullptr;
};

}  // namespace tavo
