// Report output, help and web commands, the report after an analysis, and Temp_form.
#include "app/report_commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/startup_routines.h"
#include "platform/file_replace.h"

namespace tavo {

namespace fs = std::filesystem;

// The opener's words are copied into every launch; wait_ms is how long run_opener polls before
// taking a still-running opener as a success.
QtShellHost::QtShellHost(std::vector<std::string> opener, int wait_ms)
    : opener_(std::move(opener)), wait_ms_(wait_ms)
{
}

// Openers still running are left to run their programs; those that have ended are reaped.
QtShellHost::~QtShellHost()
{
    for (const pid_t pid : running_) ::waitpid(pid, nullptr, WNOHANG);
}

std::int32_t QtShellHost::open_file_with_shell(const std::string& folder, const std::string& file)
{
    // Without a '#', hash is npos, so substr(0, npos) keeps the whole name and no fragment is set
    // below.
    const std::size_t hash = file.find('#');
    std::error_code ec;
    // lexically_normal folds "a/../b" without touching the file system; a failing absolute, a
    // missing file or a folder all end here, before any process is started.
    const fs::path path = fs::absolute(folder + file.substr(0, hash), ec).lexically_normal();
    if (ec || !fs::is_regular_file(path, ec)) return kShellFileNotFound;
    // A relative name would make an address ("file:report.rtf") that openers refuse.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(file.substr(hash + 1)));
    return run_opener(url.toString(QUrl::FullyEncoded).toStdString());
}

std::int32_t QtShellHost::open_address(const std::string& address)
{
    return run_opener(address);
}

std::int32_t QtShellHost::run_opener(const std::string& address)
{
    // Openers that ended since the last call are reaped.
    std::erase_if(running_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    // Reaping runs first even when there is no opener, so finished children are still collected.
    if (opener_.empty()) return kShellNoAssociation;
    // posix_spawnp needs non-const char* words, so a copy is taken; words must outlive the spawn,
    // because argv points into its strings.
    std::vector<std::string> words = opener_;
    words.push_back(address);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // posix_spawnp requires argv to end with a null pointer.
    argv.push_back(nullptr);
    // No terminal input, and no output into the program's own streams.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The opener is looked up on PATH and gets the program's own environment; a nonzero result (no
    // such program, for one) is a failure.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return kShellNoAssociation;
    // A desktop's opener hands the document on and ends at once; a plain one runs the
    // document's program itself and is still running when the wait is over.
    constexpr int kStepMs = 10;
    // With the default wait_ms of 3000 and 10 ms steps, waited runs 0, 10, … 3000: up to 301
    // checks, about 3 s of sleep.
    for (int waited = 0; waited <= wait_ms_; waited += kStepMs) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        // Only an exit status of 0 counts as opened; a nonzero status or a death by signal is
        // reported as no association.
        if (ended == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kShellOpened
                                                                 : kShellNoAssociation;
        }
        // A waitpid error means the child cannot be followed, so it is taken as a failure.
        if (ended < 0) return kShellNoAssociation;
        ::usleep(kStepMs * 1000);
    }
    // Kept so that a later run_opener or the destructor reaps it once it ends.
    running_.push_back(pid);
    return kShellOpened;
}

// For to "/p/bridge.rtf" the scratch is "/p/bridge.rtf.part", overwritten if an earlier attempt
// left one; the rename puts the full copy in place in one step.
bool copy_replacing(const std::string& from, const std::string& to)
{
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    const std::string scratch = to + ".part";
    fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
    // ec carries the first failure: the rename is tried only after a good copy, and any failure
    // removes the scratch.
    if (!ec) fs::rename(scratch, to, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(scratch, ignored);
    return false;
}

void skip_windows_version_test() {}

namespace {

// localtime_r fills a local tm; tm_mon counts from 0 and tm_year from 1900, hence the +1 and
// +1900.
ReportDate local_today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return ReportDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace

ReportCommands::ReportCommands(AnalysisSession& session, MessageHost* messages, ShellHost& shell,
                               std::string program_folder)
    : today(local_today),
      session_(session),
      messages_(messages),
      shell_(shell),
      program_folder_(std::move(program_folder))
{
}

// Every message goes out with the exclamation icon, an OK button and the application title; with
// no host it is dropped.
void ReportCommands::show(std::string_view text)
{
    if (messages_ == nullptr) return;
    messages_->show_message(std::string(text), MessageIcon::exclamation, MessageButtons::ok,
                            std::string(kApplicationTitle));
}

// report_failed_ is set on every call, so a later successful report clears an earlier failure.
void ReportCommands::write_report_after_analysis(const std::vector<std::string>& history_lines)
{
    ReportContext context;
    context.date = today();
    context.version = ReportVersion{kVersionMajor, kVersionMinor, kVersionRevision};
    context.history_lines = history_lines;
    // Where the analysis saved the picture of its result.
    context.picture_path = session_.model_file_location.model_file_folder +
                           session_.run_folders.working_stem + ".bmp";
    // The returned text is empty on success, else the reason, which is appended to the message.
    const std::string failure = write_rtf_report_file(rtf_report_path(session_), session_, context);
    report_failed_ = !failure.empty();
    if (report_failed_) show(std::string(kReportNotWrittenText) + failure);
}

void ReportCommands::summary_Click()
{
    const RunFolders& run = session_.run_folders;
    const SavedProjectLocation& saved = session_.saved_project_location;
    const std::string source = run.working_folder + run.working_stem;
    const std::string target = saved.saved_project_folder + saved.saved_project_name;
    // A project never saved has no folder to copy beside.
    const bool copied = !saved.saved_project_name.empty() &&
                        copy_replacing(source + ".rtf", target + ".rtf") &&
                        copy_replacing(source + ".bmp", target + ".bmp");
    if (!copied) {
        // A name the file system cannot hold is said as such, not as a full disk.
        for (const char* extension : {".rtf", ".bmp"}) {
            // An empty text means that name fits; the first extension whose name does not fit
            // gives the message.
            const std::string cause = name_too_long_text(target + extension);
            if (cause.empty()) continue;
            show("The report cannot be copied beside the project: " + cause + ".");
            return;
        }
        show(kReportCopyFailedText);
        return;
    }
    // As in every shell call here, a result of 32 or less is taken as a failure.
    if (shell_.open_file_with_shell(saved.saved_project_folder, saved.saved_project_name + ".rtf") >
        32) {
        return;
    }
    // The copy is there: say where, so that it can be opened by hand.
    show(std::string(kNoWordProcessorText) + "\r\n" + std::string(kReportWrittenToText) + target +
         ".rtf");
}

void ReportCommands::help_Click()
{
    open_guide(guide::main_window);
}

void ReportCommands::open_guide(const GuideSection& section)
{
    // The message on failure names folder and page without the anchor, a path that can be opened
    // by hand.
    const std::string folder = program_folder_ + std::string(kHelpFolderName);
    std::string file(section.page);
    if (!section.anchor.empty()) file += "#" + std::string(section.anchor);
    if (shell_.open_file_with_shell(folder, file) > 32) return;
    show(std::string(kNoGuideViewerText) + folder + std::string(section.page));
}

// An exception from the host is treated like a result of 0, so the user sees the browser message
// instead of the exception leaving the command.
void ReportCommands::open_page(std::string_view address)
{
    std::int32_t result = 0;
    try {
        result = shell_.open_address(std::string(address));
    } catch (const std::exception&) {
        result = 0;
    }
    if (result <= 32) show(kNoBrowserText);
}

void ReportCommands::WebUpdateInfo_Click()
{
    open_page(kSupportPageAddress);
}

void ReportCommands::WebHomepage_Click()
{
    open_page(kHomePageAddress);
}

// Sizes in pixels of the form's twips (15 twips a pixel).
TempForm::TempForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Temp_form"));
    setWindowTitle(QStringLiteral("Temporary form "));
    setFixedSize(672, 451);
    Text1_ = new QTextEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setGeometry(0, 0, 129, 433);
    Picture1_ = new QLabel(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    // Picture1 overlaps Text1 (0 to 129 wide); being created later, it is stacked above it.
    Picture1_->setGeometry(47, 0, 625, 441);
    // Without auto-fill the palette's Window colour would not be painted, and the label would not
    // show white.
    Picture1_->setAutoFillBackground(true);
    QPalette white = Picture1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture1_->setPalette(white);
    Command1_ = new QPushButton(QStringLiteral("Go!"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(0, 433, 40, 18);
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(44, 440, 2, 2);
}

}  // namespace tavo
