// How each command of the Properties menu sets the dialog up around its fill step: caption,
// the one tab set shown, its pages, the Reset button; the three arrange steps the wizard also
// uses; the new-bridge wizard's start; and the toolbar's key dispatch.
#pragma once

#include <string_view>

namespace tavo {

class Properties_form;

enum class PropertiesLauncher { geometry, materials, loading, block_properties, constraints, comments };

// Caption, tab sets and pages of `launcher`, with the fill step (Form_Load, span pages,
// Form_Load) in its place. False when the working copy was refused (its message shown): the
// dialog is then not to be shown. Records of the file that no row of the dialog holds are
// listed to the user (show_unplaced_records) before the dialog shows.
bool prepare_properties_launch(Properties_form& form, PropertiesLauncher launcher);

// Records of the last read that the dialog cannot hold (glue or change records for rows that
// do not exist, shape points of a span that is not user-defined, axles of the older load record
// off span 1, a pier's second backfill flag): OK drops them or writes them as the dialog holds
// them, so the user is told which, in one information box. Block records kept without a row
// (no block model) say so on their line.
inline constexpr const char* kUnplacedRecordsText =
    "These records of the project file have no place in this dialog and will be left out, or "
    "written as the dialog shows them, when it is closed with OK, unless a line says they are "
    "kept:";
void show_unplaced_records(Properties_form& form);

// The wizard's first step: caption, geometry tab set, one Form_Load, Back and Next shown, OK
// captioned "Finish", the second geometry and materials pages disabled; wizard_running 1.
bool prepare_new_bridge_wizard(Properties_form& form);
// The dialog back to its normal buttons and pages after the wizard; wizard_running 0.
void restore_after_wizard(Properties_form& form);

void arrange_geometry_tab(Properties_form& form);
void arrange_materials_tab(Properties_form& form);
void arrange_loading_cases_tab(Properties_form& form);

// Commands of the toolbar's keys, compared exactly and with letter case.
enum class ToolbarCommand { none, open, save, geometry, materials, loading, analyse, zoom_in, zoom_out };
ToolbarCommand toolbar_command(std::string_view key);

}  // namespace tavo
