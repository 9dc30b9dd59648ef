/*
 * Handles the Solver submenu: each free function clears the marks of the competing items, marks
 * its own item and stores its solver code in the session. The handlers change the window only
 * through the abstract SolverMenuWindow. SolverMenuActions implements that interface by looking
 * actions up by form name through callbacks, and it ignores names that have no action.
 * prepare_analysis_options reduces the Properties form to its analysis-options tab set and fills
 * it.
 */
#include "app/solver_menu.h"

namespace tavo {

namespace {

// The off list is cleared before the on list is set, so a name in both lists ends up checked.
void mark(SolverMenuWindow& window, std::initializer_list<std::string_view> on,
          std::initializer_list<std::string_view> off)
{
    for (const std::string_view item : off) window.set_checked(item, false);
    for (const std::string_view item : on) window.set_checked(item, true);
}

}  // namespace

void intopt_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    mark(window, {"intopt"}, {"Extoptdos", "PCx", "Extoptwin"});
    session.solver_code = kSolverInternalSimplex;
}

void Extoptdos_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    mark(window, {"Extoptdos"}, {"intopt", "PCx", "Extoptwin"});
    session.solver_code = kSolverXpressBatch;
}

void Extoptwin_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    mark(window, {"Extoptwin"}, {"intopt", "Extoptdos", "PCx"});
    session.solver_code = kSolverXpressWindows;
}

void PCx_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    // The mark is read before mark() sets it, so Analyse is enabled only when PCx goes from
    // unmarked to marked.
    const bool was_marked = window.is_checked("PCx");
    mark(window, {"PCx"}, {"intopt", "Extoptdos", "Extoptwin", "New_engine_optimiser"});
    session.solver_code = kSolverPcx;
    if (!was_marked) window.enable_analyse();
}

void New_engine_optimiser_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    const bool was_marked = window.is_checked("New_engine_optimiser");
    // Only PCx's mark is cleared here; the marks of the other items are left as they are.
    mark(window, {"New_engine_optimiser"}, {"PCx"});
    session.solver_code = kSolverEngine;
    if (!was_marked) window.enable_analyse();
}

void open_post_Click(AnalysisSession& session, SolverMenuWindow& window)
{
    window.clear_picture();
    window.set_status_text("");
    window.enable_disppost();
    // The batch code is in the session before post_process_solution runs, so the results are read
    // as XPRESS batch output.
    mark(window, {"Extoptdos"}, {"intopt", "Extoptwin"});
    session.solver_code = kSolverXpressBatch;
    window.post_process_solution();
}

}  // namespace tavo

#include <QAction>
#include <QPushButton>

#include "editor/editor_session.h"
#include "editor/properties_form.h"

namespace tavo {

bool prepare_analysis_options(Properties_form& f)
{
    f.setWindowTitle(QStringLiteral("Analysis options"));
    // Every tab set but Analysis_options is hidden, along with the comment box and the load-case
    // and library buttons.
    for (TabSet* set : {f.Geometry_tab, f.Materials_tab, f.loading_cases_tab, f.Advanced_tab,
                        f.Comments_tab}) {
        set->hide();
    }
    f.CommentRTB->hide();
    f.View_vehicle_lib->hide();
    f.Add_loadcase->hide();
    f.Delete_loadcase->hide();
    f.reset1->hide();
    f.Analysis_options->show();
    // The result is whatever fill_properties_form returns, so the caller shows the form only on
    // true.
    return fill_properties_form(f);
}

bool SolverMenuActions::is_checked(std::string_view item) const
{
    // A name without an action reads as unchecked.
    const QAction* action = c_.item(item);
    return action != nullptr && action->isChecked();
}

void SolverMenuActions::set_checked(std::string_view item, bool checked)
{
    // A name without an action is ignored.
    if (QAction* action = c_.item(item)) action->setChecked(checked);
}

void SolverMenuActions::enable_disppost()
{
    if (QAction* action = c_.item("disppost")) action->setEnabled(true);
}

}  // namespace tavo
