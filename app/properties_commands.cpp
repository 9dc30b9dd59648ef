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

void PropertiesCommands::launch(PropertiesLauncher launcher)
{
    PropertiesContext context;
    context.model_file_folder = session_.model_file_location.model_file_folder;
    context.model_file_stem = session_.model_file_location.model_file_stem;
    context.model = session_.model_invalid ? nullptr : &session_;
    context.tables = &tables_;
    context.messages = messages_;
    context.host = &host_;
    Properties_form form(context, parent_);
    if (!prepare_properties_launch(form, launcher)) return;
    if (show_modal_) {
        show_modal_(form);
    } else {
        form.exec();
    }
}

}  // namespace tavo
