// Properties menu commands of the main window.
#include "app/properties_commands.h"

#include "analysis/session.h"
#include "editor/properties_form.h"

namespace tavo {

PropertiesCommands::PropertiesCommands(AnalysisSession& session, PropertiesHost& host,
                                       MessageHost* messages, QWidget* parent)
    : session_(session), host_(host), messages_(messages), parent_(parent)
{
}

PropertiesContext PropertiesCommands::make_context()
{
    PropertiesContext context;
    context.model_file_folder = session_.model_file_location.model_file_folder;
    context.model_file_stem = session_.model_file_location.model_file_stem;
    context.model = session_.model_invalid ? nullptr : &session_;
    context.tables = &tables_;
    context.messages = messages_;
    context.host = &host_;
    return context;
}

void PropertiesCommands::show(Properties_form& form)
{
    if (show_modal_) {
        show_modal_(form);
    } else {
        form.exec();
    }
}

void PropertiesCommands::launch(PropertiesLauncher launcher)
{
    Properties_form form(make_context(), parent_);
    if (!prepare_properties_launch(form, launcher)) return;
    show(form);
}

void PropertiesCommands::launch_prepared(const std::function<bool(Properties_form&)>& prepare)
{
    Properties_form form(make_context(), parent_);
    if (!prepare(form)) return;
    show(form);
}

void PropertiesCommands::start_new_bridge_wizard()
{
    Properties_form form(make_context(), parent_);
    if (!prepare_new_bridge_wizard(form)) return;
    show(form);
    restore_after_wizard(form);
}

}  // namespace tavo
