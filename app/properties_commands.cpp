// Properties menu commands of the main window.
#include "app/properties_commands.h"

#include <memory>

#include "analysis/session.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "editor/rules/revision_revert.h"
#include "project/revision_archive.h"
#include "project/span_file_packing.h"
#include "app/project_commands.h"

namespace tavo {
namespace {

// A revert from the revisions page, through the main window and the project's archive.
class DialogRevertSteps final : public RevertSteps {
public:
    // Keeps references to the form and host, so both must outlive this object; it is built inside
    // the revert command and lives only for that one revert, while the archive path and working
    // base are its own copies.
    DialogRevertSteps(Properties_form& form, PropertiesHost& host, MessageHost* messages,
                      std::filesystem::path archive, std::string working_base)
        : form_(form), host_(host), messages_(messages), archive_(std::move(archive)),
          working_base_(std::move(working_base))
    {
    }
    std::int16_t dirty_flag() const override { return host_.dirty_flag(); }
    void set_dirty_flag(std::int16_t value) override { host_.set_dirty_flag(value); }
    std::int16_t prompt_to_save_later() override { return host_.prompt_to_save_later(); }
    void close_dialog() override { form_.quit_button_Click(); }
    bool save() override { return host_.save_project(); }
    RestoreOutcome restore(const std::string& stamp) override
    {
        // The revision is restored over the working copy's model file: folder "/w/" with stem "b1"
        // gives working_base "/w/b1" and the target "/w/b1.tvx".
        return restore_revision(archive_, stamp, working_base_ + ".tvx");
    }
    void unpack_span_files() override { unpack_span_geometry_files(working_base_); }
    void rebuild_model() override
    {
        // The window's picture and status are cleared first, then VisProps and
        // initialise_parameters(1) run on the restored file, in that order.
        host_.clear_picture_and_status();
        host_.VisProps();
        host_.initialise_parameters(1);
    }
    void set_caption(const std::string& caption) override { host_.set_caption(caption); }
    void show_failure(const std::string& text) override
    {
        // With no message host the failure text is dropped and nothing is shown.
        if (messages_ != nullptr) {
            messages_->show_message(text, MessageIcon::exclamation, MessageButtons::ok, "TAVO");
        }
    }

private:
    Properties_form& form_;
    PropertiesHost& host_;
    MessageHost* messages_;
    std::filesystem::path archive_;
    std::string working_base_;
};

}  // namespace

PropertiesCommands::PropertiesCommands(AnalysisSession& session, PropertiesHost& host,
                                       MessageHost* messages, QWidget* parent)
    : session_(session), host_(host), messages_(messages), parent_(parent)
{
}

PropertiesContext PropertiesCommands::make_context(std::unique_ptr<AnalysisSession>& own_model,
                                                   bool build_own_model)
{
    // Folder and stem are copied from the session. user_file_base is set only for a saved project:
    // folder "/p/" and name "bridge" give "/p/bridge", and an unsaved project leaves it at its
    // default.
    PropertiesContext context;
    context.model_file_folder = session_.model_file_location.model_file_folder;
    context.model_file_stem = session_.model_file_location.model_file_stem;
    const SavedProjectLocation& saved = session_.saved_project_location;
    if (!saved.saved_project_name.empty()) {
        context.user_file_base = saved.saved_project_folder + saved.saved_project_name;
    }
    context.model = &session_;
    if (session_.model_invalid) {
        // The window's model was refused (a record on a ring the span has lost, say): the
        // dialog builds its own as it does when opened alone, so a stray record never costs
        // the valid ones their rows.
        context.model = nullptr;
        // With build_own_model false, or no model stem, the dialog gets no model at all.
        if (build_own_model && !context.model_file_stem.empty()) {
            own_model = std::make_unique<AnalysisSession>();
            if (build_model_for_editor(*own_model, context.model_file_folder,
                                       context.model_file_stem)) {
                // If the build fails, own_model still holds the half-built session but the context
                // keeps a null model.
                context.model = own_model.get();
            }
        }
    }
    context.tables = &tables_;
    context.messages = messages_;
    context.host = &host_;
    context.open_guide = open_guide_;
    return context;
}

void PropertiesCommands::show(Properties_form& form)
{
    // An injected show_modal_ replaces exec.
    if (show_modal_) {
        show_modal_(form);
    } else {
        form.exec();
    }
    // A fresh Properties dialog is opened on the block properties page only after this one has
    // closed, through launch, with its own context and form.
    if (form.reopen_block_properties) launch(PropertiesLauncher::block_properties);
}

// The revisions page's list, comparison and revert, over the saved project's archive.
void PropertiesCommands::add_revision_commands(Properties_form& form)
{
    // Copied by value because the revert command captures it and runs later, while the dialog is
    // open.
    const SavedProjectLocation saved = session_.saved_project_location;
    const std::filesystem::path archive =
        revision_archive_path(saved.saved_project_folder, saved.saved_project_name);
    const std::string working_base = form.context().model_file_folder + form.context().model_file_stem;
    // The commands capture the archive path and working base by value and `this` by pointer, so
    // PropertiesCommands must outlive the form; launch keeps the form local, which satisfies this.
    form.list_revisions = [archive](Properties_form& f) { f.show_revisions(list_revisions(archive)); };
    form.view_revision_changes = [this, archive, working_base](Properties_form&, const std::string& stamp,
                                                               int comparison) {
        // Without a message host, no comparison is shown.
        if (messages_ == nullptr) return;
        compare_revisions(*messages_, archive, stamp, static_cast<RevisionComparison>(comparison),
                          working_base + ".tvx");
    };
    form.revert_to_revision = [this, archive, working_base, saved](Properties_form& f,
                                                                   const std::string& stamp, int number) {
        DialogRevertSteps steps(f, host_, messages_, archive, working_base);
        // A cancelled revert leaves the dialog open and puts focus back on the revisions grid; any
        // other outcome leaves focus as revert_to_revision left it.
        if (revert_to_revision(steps, stamp, number,
                               project_window_caption(saved.saved_project_name)) ==
            RevertOutcome::cancelled) {
            f.RevisionsGrid->setFocus();
        }
    };
}

void PropertiesCommands::launch(PropertiesLauncher launcher)
{
    std::unique_ptr<AnalysisSession> own_model;  // outlives the dialog
    Properties_form form(make_context(own_model), parent_);
    // The revision commands are attached before prepare_properties_launch, so they are in place
    // whatever page the launcher opens; a false result from the preparation means the dialog is
    // never shown.
    add_revision_commands(form);
    if (!prepare_properties_launch(form, launcher)) return;
    show(form);
}

void PropertiesCommands::launch_prepared(const std::function<bool(Properties_form&)>& prepare)
{
    std::unique_ptr<AnalysisSession> own_model;  // outlives the dialog
    // Unlike launch, no revision commands are attached here; the caller's prepare decides
    // everything.
    Properties_form form(make_context(own_model), parent_);
    if (!prepare(form)) return;
    show(form);
}

void PropertiesCommands::start_new_bridge_wizard()
{
    // The wizard starts from the new working copy and never from a model of its own.
    std::unique_ptr<AnalysisSession> own_model;
    // With false, a refused window model gives the wizard a context with no model instead of one
    // built from the file.
    PropertiesContext context = make_context(own_model, false);
    Properties_form form(std::move(context), parent_);
    if (!prepare_new_bridge_wizard(form)) return;
    show(form);
    // Runs once show returns, after any block properties dialog reopened by show has closed too.
    restore_after_wizard(form);
}

}  // namespace tavo
