// The hidden Solver submenu's handlers and the hidden "Open output file" command: each sets the
// solver code and the submenu's check marks. The items stay hidden, as the form designs them;
// the handlers are reached only through these functions.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/session.h"

namespace tavo {

// What the handlers change in the main window.
class SolverMenuWindow {
public:
    virtual ~SolverMenuWindow() = default;
    // Check mark of a Solver submenu item by its form name (intopt, PCx, Extoptdos,
    // New_engine_optimiser, Extoptwin).
    virtual bool is_checked(std::string_view item) const = 0;
    virtual void set_checked(std::string_view item, bool checked) = 0;
    // The Analyse menu item and its toolbar button.
    virtual void enable_analyse() = 0;
    // open_post's steps on the window: the drawing cleared, the status emptied, disppost enabled.
    virtual void clear_picture() = 0;
    virtual void set_status_text(const std::string& text) = 0;
    virtual void enable_disppost() = 0;
    // post_process_solution on the window's session.
    virtual void post_process_solution() = 0;
};

void intopt_Click(AnalysisSession& session, SolverMenuWindow& window);
void Extoptdos_Click(AnalysisSession& session, SolverMenuWindow& window);
void Extoptwin_Click(AnalysisSession& session, SolverMenuWindow& window);
// Solver code 3; Analyse enabled when PCx was not marked before.
void PCx_Click(AnalysisSession& session, SolverMenuWindow& window);
// Solver code 10; Analyse enabled when the item was not marked before.
void New_engine_optimiser_Click(AnalysisSession& session, SolverMenuWindow& window);
// Reads the XPRESS results of the current model again (solver code 1) and draws them, without
// assembling or solving anything.
void open_post_Click(AnalysisSession& session, SolverMenuWindow& window);

}  // namespace tavo

#include <functional>

class QAction;

namespace tavo {

class Properties_form;

// MainFrm.Analysis_options_Click's set-up of the Properties dialog: caption "Analysis options",
// the Analysis_options tab set (the gross-displacement check box) the only one shown, the
// comment box hidden, and the controls filled from the working copy, so that OK writes the
// project back with only the option changed (an unfilled dialog would write the new-project
// bridge over it). False when the working copy was refused (its message shown): the dialog is
// then not to be shown.
bool prepare_analysis_options(Properties_form& form);

// The handlers' window on the main window's actions, reached through callbacks so the window
// keeps its members to itself.
struct SolverMenuCallbacks {
    std::function<QAction*(std::string_view)> item;  // a menu item by form name, or null
    std::function<void()> enable_analyse;
    std::function<void()> clear_picture;
    std::function<void(const std::string&)> set_status_text;
    std::function<void()> post_process_solution;
};

class SolverMenuActions final : public SolverMenuWindow {
public:
    explicit SolverMenuActions(SolverMenuCallbacks callbacks) : c_(std::move(callbacks)) {}
    bool is_checked(std::string_view item) const override;
    void set_checked(std::string_view item, bool checked) override;
    void enable_analyse() override { c_.enable_analyse(); }
    void clear_picture() override { c_.clear_picture(); }
    void set_status_text(const std::string& text) override { c_.set_status_text(text); }
    void enable_disppost() override;
    void post_process_solution() override { c_.post_process_solution(); }

private:
    SolverMenuCallbacks c_;
};

}  // namespace tavo
