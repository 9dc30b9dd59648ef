// Opening the Properties dialog on a working copy outside the main window: the block model of
// the saved project built headless, the editor's tables, and the launchers' fill step (load,
// span pages, load again). The test tool and the tests use it; the main window uses its own
// model, and this build when its own was refused.
#pragma once

#include <memory>
#include <string>

#include "editor/properties_form.h"

namespace tavo {

struct AnalysisSession;

// Builds the block model of folder & stem & ".tvx" into `session` (reset, read without keeping
// the comment, build);
// false when the project cannot be read or built (the session then holds no usable model).
bool build_model_for_editor(AnalysisSession& session, const std::string& folder,
                            const std::string& stem);

// The launchers' fill step: Form_Load, set_up_span_pages, Form_Load. False when the file was
// refused (the dialog keeps its state).
bool fill_properties_form(Properties_form& form);

}  // namespace tavo
