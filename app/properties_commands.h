// The Properties menu's commands: each builds the Properties dialog on the working copy, sets it
// up for its launcher, shows it modally and lets it go once OK or Cancel has closed it. The
// editor's tables live here, so they outlive each dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editor/properties_context.h"
#include "editor/properties_launchers.h"

class QWidget;

namespace tavo {

struct AnalysisSession;
class Properties_form;

class PropertiesCommands {
public:
    // Shows the dialog modally and returns once it is closed; QDialog::exec when empty.
    using ShowModal = std::function<void(Properties_form&)>;

    PropertiesCommands(AnalysisSession& session, PropertiesHost& host, MessageHost* messages,
                       QWidget* parent);

    void set_show_modal(ShowModal show) { show_modal_ = std::move(show); }
    // What F1 in the dialog and its sub-dialogs runs with the dialog's section of the guide.
    void set_open_guide(std::function<void(const GuideSection&)> open)
    {
        open_guide_ = std::move(open);
    }

    // Geometry_Click, Materials_Click, loading_Click, Block_Properties_Click, Constraints_Click,
    // Comments_Click.
    void launch(PropertiesLauncher launcher);
    // New's last step: the dialog as the new-bridge wizard on the new working copy; Finish
    // writes it and rebuilds the model, Cancel leaves the window without a model.
    void start_new_bridge_wizard();
    // The dialog set up by `prepare` (false: not shown) and shown modally.
    void launch_prepared(const std::function<bool(Properties_form&)>& prepare);
    // The marks of values the user set in the block grid: none after New and Open.
    void clear_block_overrides() { tables_.block_override_flags = BlockOverrideFlags{}; }
    EditorTables& tables() { return tables_; }

private:
    // The dialog's context on the working copy. When the window's model was refused and
    // `build_own_model` is set, the editor's own model is built into `own_model` (out), which
    // must outlive the dialog.
    PropertiesContext make_context(std::unique_ptr<AnalysisSession>& own_model,
                                   bool build_own_model = true);
    void show(Properties_form& form);
    void add_revision_commands(Properties_form& form);

    AnalysisSession& session_;
    PropertiesHost& host_;
    MessageHost* messages_;
    QWidget* parent_;
    EditorTables tables_;
    ShowModal show_modal_;
    std::function<void(const GuideSection&)> open_guide_;
};

}  // namespace tavo
