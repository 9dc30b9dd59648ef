/*
 * Turns a table of main-window controls into one ready-made row per menu state, and maps each
 * control to the name, array index and toolbar key it has on the form. Each table line gives, per
 * state, whether that state switches the control on, switches it off, or leaves it alone.
 * build_row reads one column of the table and adds that state's extras, such as the caption, the
 * load-case reset, the drawing clear and the background. menu_state_row builds all four rows on
 * its first call and returns references to them, and enabled_in looks a control up in a row. The
 * state's enumerator value is used as the column index and as the index into the rows array, so
 * all three orders must agree.
 */
#include "app/menu_states.h"

#include <array>

#include "app/startup_routines.h"

namespace tavo {

namespace {

using C = MainFrmControl;

// Three-way setting per state: keep is never written into a row; build_row leaves the control out,
// and enabled_in then reports nothing for it.
enum class Set : unsigned char { keep, off, on };

// One line of the state table: the member and what each state does to it, in the order
// model loaded, no model, analysis running, results present.
struct TableLine {
    C control;
    std::array<Set, 4> by_state;
};

// One-letter aliases so that each table line fits on one line: k keeps, f switches off, n switches
// on.
constexpr Set k = Set::keep;
constexpr Set f = Set::off;
constexpr Set n = Set::on;

// clang-format off
constexpr TableLine kStateTable[] = {
    {C::viewcontrol,         {f, f, f, n}},
    {C::shthrust,            {f, f, f, n}},
    {C::sh_hinges,           {f, f, f, n}},
    {C::summary,             {f, f, f, n}},
    {C::IterativeReport,     {f, f, f, k}},
    {C::toolbar_zoomin,      {n, f, f, n}},
    {C::toolbar_zoomout,     {n, f, f, n}},
    {C::Save,                {n, f, f, k}},
    {C::SaveAs,              {n, f, f, k}},
    {C::Closefile,           {n, f, f, k}},
    {C::Newfile,             {n, k, f, k}},
    {C::openfileoption,      {n, k, f, k}},
    {C::recentfile_1,        {n, k, f, k}},
    {C::recentfile_2,        {n, k, f, k}},
    {C::recentfile_3,        {n, k, f, k}},
    {C::recentfile_4,        {n, k, f, k}},
    {C::Geometry,            {n, f, f, k}},
    {C::loading,             {n, f, f, k}},
    {C::Materials,           {n, f, f, k}},
    {C::Comments,            {n, f, f, k}},
    {C::Advanced_properties, {n, f, f, k}},
    {C::zoom_in,             {n, f, f, k}},
    {C::Zoom_out,            {n, f, f, k}},
    {C::zoom_all,            {n, f, n, k}},
    {C::AnalysisGo,          {n, f, f, k}},
    {C::AnalysisGoGross,     {n, f, f, k}},
    {C::toolbar_Loadfile,    {n, k, f, k}},
    {C::toolbar_Savefile,    {n, f, f, k}},
    {C::toolbar_Geometry,    {n, f, f, k}},
    {C::toolbar_Materials,   {n, f, f, k}},
    {C::toolbar_Loading,     {n, f, f, k}},
    {C::toolbar_Analyse,     {n, f, f, k}},
    {C::hscroll1,            {n, f, f, k}},
    {C::vscroll1,            {n, f, f, k}},
};
// clang-format on

bool is_scroll_bar(C c)
{
    // The two scroll bars are the only controls that build_row moves ahead of the others, and only
    // in the no_model row.
    return c == C::hscroll1 || c == C::vscroll1;
}

// Every table line whose value in this state's column is not keep becomes a ControlSetting. For
// example, zoom_all is {n, f, n, k}: the analysis_running column switches it on, while in
// results_present it is left out of the row, so it keeps whatever the earlier state set.
MenuStateRow build_row(MenuState state)
{
    // The column is the state's enumerator value cast to an index, so the table's column order
    // must follow the enumerator order.
    const auto column = static_cast<std::size_t>(state);
    // The row starts with no caption, no flags and an untouched background; the switch below adds
    // only what a state needs.
    MenuStateRow row{state, std::nullopt, {}, false, false, false, PictureBackground::untouched};
    auto add = [&row, column](const TableLine& line) {
        if (line.by_state[column] != Set::keep) {
            row.controls.push_back({line.control, line.by_state[column] == Set::on});
        }
    };
    // Two passes keep table order within each group. The no_model row therefore starts with
    // hscroll1 off and vscroll1 off, followed by viewcontrol off and the rest.
    if (state == MenuState::no_model) {
        // Caption, scroll bars and load-case box come before the menu items.
        for (const TableLine& line : kStateTable) {
            if (is_scroll_bar(line.control)) add(line);
        }
        for (const TableLine& line : kStateTable) {
            if (!is_scroll_bar(line.control)) add(line);
        }
    } else {
        for (const TableLine& line : kStateTable) add(line);
    }
    // Every state is listed and there is no default, so a new state gets its extras here or none
    // at all.
    switch (state) {
        case MenuState::model_loaded: row.background = PictureBackground::white; break;
        case MenuState::no_model:
            // Caption without a project name, built from the version constants.
            row.caption = main_window_caption();
            row.reset_load_case_box = true;
            row.clear_drawing = true;
            row.clear_status_text = true;
            row.background = PictureBackground::workspace;
            break;
        case MenuState::analysis_running: row.reset_load_case_box = true; break;
        // results_present changes only controls; everything else stays as the earlier state left
        // it.
        case MenuState::results_present: break;
    }
    return row;
}

}  // namespace

// Several members share one form name: the four recent-file items are all "recentfile", and every
// toolbar button is "Toolbar1". control_index or toolbar_key then tells them apart. The empty
// return after the switch is reached only for a value outside the listed enumerators.
std::string_view control_name(MainFrmControl control)
{
    switch (control) {
        case C::viewcontrol: return "viewcontrol";
        case C::shthrust: return "shthrust";
        case C::sh_hinges: return "sh_hinges";
        case C::summary: return "summary";
        case C::IterativeReport: return "IterativeReport";
        case C::zoom_in: return "zoom_in";
        case C::Zoom_out: return "Zoom_out";
        case C::zoom_all: return "zoom_all";
        case C::Newfile: return "Newfile";
        case C::openfileoption: return "openfileoption";
        case C::Closefile: return "Closefile";
        case C::Save: return "Save";
        case C::SaveAs: return "SaveAs";
        case C::recentfile_1:
        case C::recentfile_2:
        case C::recentfile_3:
        case C::recentfile_4: return "recentfile";
        case C::Geometry: return "Geometry";
        case C::Materials: return "Materials";
        case C::loading: return "loading";
        case C::Advanced_properties: return "Advanced_properties";
        case C::Comments: return "Comments";
        case C::AnalysisGo: return "AnalysisGo";
        case C::AnalysisGoGross: return "AnalysisGoGross";
        case C::toolbar_Loadfile:
        case C::toolbar_Savefile:
        case C::toolbar_Geometry:
        case C::toolbar_Materials:
        case C::toolbar_Loading:
        case C::toolbar_Analyse:
        case C::toolbar_zoomin:
        case C::toolbar_zoomout: return "Toolbar1";
        case C::hscroll1: return "hscroll1";
        case C::vscroll1: return "vscroll1";
    }
    return {};
}

// Only array members have an index; every other member gets 0, so 0 means "not an array element"
// here.
int control_index(MainFrmControl control)
{
    switch (control) {
        case C::recentfile_1: return 1;
        case C::recentfile_2: return 2;
        case C::recentfile_3: return 3;
        case C::recentfile_4: return 4;
        case C::toolbar_Loadfile: return 1;
        case C::toolbar_Savefile: return 2;
        case C::toolbar_Geometry: return 4;
        case C::toolbar_Materials: return 5;
        case C::toolbar_Loading: return 6;
        case C::toolbar_Analyse: return 13;
        case C::toolbar_zoomin: return 15;
        case C::toolbar_zoomout: return 16;
        default: return 0;
    }
}

std::string_view toolbar_key(MainFrmControl control)
{
    switch (control) {
        case C::toolbar_Loadfile: return "Loadfile";
        case C::toolbar_Savefile: return "Savefile";
        case C::toolbar_Geometry: return "Geometry";
        case C::toolbar_Materials: return "Materials";
        case C::toolbar_Loading: return "Loading";
        case C::toolbar_Analyse: return "Analyse";
        case C::toolbar_zoomin: return "zoomin";
        case C::toolbar_zoomout: return "zoomout";
        default: return {};
    }
}

// Relies on toolbar_key giving a non-empty key for exactly the toolbar members, so a new button
// needs a key there.
bool is_toolbar_button(MainFrmControl control)
{
    return !toolbar_key(control).empty();
}

// The rows are built once, at the first call, into a function-local static, so the returned
// references stay valid until the program ends. They must be built in enumerator order for the
// index below to find the right row.
const MenuStateRow& menu_state_row(MenuState state)
{
    static const std::array<MenuStateRow, 4> rows = {
        build_row(MenuState::model_loaded), build_row(MenuState::no_model),
        build_row(MenuState::analysis_running), build_row(MenuState::results_present)};
    return rows[static_cast<std::size_t>(state)];
}

// Linear search that returns the first match. A control absent from the row is one the state
// keeps, and this is reported as nullopt.
std::optional<bool> enabled_in(const MenuStateRow& row, MainFrmControl control)
{
    for (const ControlSetting& s : row.controls) {
        if (s.control == control) return s.enabled;
    }
    return std::nullopt;
}

std::string main_window_caption()
{
    // std::to_string writes both numbers without padding or grouping.
    return "TAVO " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

}  // namespace tavo
