// The iteration history window IterationFrm: the list of an analysis's passes or engine
// iterations, shown modelessly while the analysis runs (button "Abort") and modally as the
// report at its end (button "OK"); the selected lines can be copied.
#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <string>
#include <vector>

#include "analysis/session.h"

class QListWidget;
class QPushButton;

namespace tavo {

inline constexpr const char* kIterationProgressCaption = "TAVO - Iterative analysis progress";
inline constexpr const char* kIterationReportCaption = "TAVO - iterative analysis report";
inline constexpr const char* kIterationAbortButton = "Abort";
inline constexpr const char* kIterationOkButton = "OK";

// True when every printable ASCII character advances by the same width in `font` as drawn, so
// that the history's blank-padded columns line up.
bool has_equal_advances(const QFont& font);
// The families tried for the history list, in order: the system's fixed font, then common
// monospaced families (a system fixed font may be one whose widths differ).
QStringList history_font_families();
// The first of `families` whose characters advance alike (has_equal_advances) at the list's
// size; the system's fixed font when none does.
QFont history_list_font(const QStringList& families);

// The clipboard text of a copy: each line followed by CR LF; empty for no line.
std::string history_copy_text(const std::vector<std::string>& lines);

class IterationFrm final : public QDialog {
    Q_OBJECT

public:
    // `session` (not owned) gives the abort flag the window sets and the formulation count
    // that keeps it loaded.
    explicit IterationFrm(AnalysisSession& session, QWidget* parent = nullptr);

    QListWidget* List1() const { return List1_; }
    QPushButton* OKButton() const { return OKButton_; }

    // The window as loaded: empty list, "Abort", the progress caption. Refused (returns false,
    // nothing changes) while analysis_count is not 0, so that a table-road history cannot be
    // discarded; the new lines then follow the old ones.
    bool unload();
    void add_line(const std::string& line);
    // The lines of the list, in order.
    std::vector<std::string> lines() const;
    // Selects only the last line, scrolling the list to it.
    void select_last_line();
    // Button "OK" and the report caption: the analysis has ended.
    void show_as_report();

    void OKButton_Click();
    void Form_KeyPress(int key_ascii);
    // The selected lines in list order.
    std::vector<std::string> selected_lines() const;
    // Clipboard cleared, then set to the selected lines (history_copy_text).
    void copy_selection();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AnalysisSession& session_;
    QListWidget* List1_ = nullptr;
    QPushButton* OKButton_ = nullptr;
};

}  // namespace tavo
