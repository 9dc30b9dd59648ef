// The main window's menu states and the members a state or an analysis pass sets, by name: the
// analysis passes ask the window for a state or a member through these, and the window decides
// what each state sets (app/menu_states.h).
#pragma once

namespace tavo {

enum class MenuState {
    model_loaded,      // VisProps
    no_model,          // VisProps2
    analysis_running,  // VisProps3
    results_present,   // enable_result_menus, applied on top of model_loaded
};

// Members of MainFrm a state touches, named as on the form.
enum class MainFrmControl {
    // View menu
    viewcontrol,
    shthrust,
    sh_hinges,
    summary,
    IterativeReport,
    zoom_in,
    Zoom_out,
    zoom_all,
    // File menu
    Newfile,
    openfileoption,
    Closefile,
    Save,
    SaveAs,
    recentfile_1,
    recentfile_2,
    recentfile_3,
    recentfile_4,
    // Properties menu
    Geometry,
    Materials,
    loading,
    Advanced_properties,
    Comments,
    // Analysis menu
    AnalysisGo,
    AnalysisGoGross,
    // Toolbar1 buttons, by their key
    toolbar_Loadfile,
    toolbar_Savefile,
    toolbar_Geometry,
    toolbar_Materials,
    toolbar_Loading,
    toolbar_Analyse,
    toolbar_zoomin,
    toolbar_zoomout,
    // Scroll bars of the drawing
    hscroll1,
    vscroll1,
};

}  // namespace tavo
