// Properties_form: the dialog in which the engineer edits a project. While it is open its
// controls hold the project's values; Form_Load fills them from the working copy, OK writes
// them back (project_file_writer.h) and has the main window rebuild its model, Cancel drops
// them. Six tab sets share one place; a launcher shows one of them. The controls are public
// members under their form names; control arrays are std::arrays indexed as the editor
// numbers them (spans 1..6, supports 0..7 with the right abutment at span count + 1).
// Pages are built in their own files: properties_geometry_pages.cpp,
// properties_materials_pages.cpp, properties_loading_pages.cpp,
// properties_advanced_pages.cpp, properties_details_pages.cpp.
#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/numeric_field/quilp_field.h"
#include "editor/block_rows.h"
#include "editor/comment_box.h"
#include "editor/flex_grid.h"
#include "editor/grid_editor.h"
#include "editor/properties_context.h"
#include "editor/tab_set.h"
#include "editor/validating_field.h"
#include "editor/rules/wizard_steps.h"
#include "project/limits.h"
#include "project/revision_archive.h"
#include "project/value_limits.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace tavo {

using quilp::QuilpField;
class Vehicle_form;

inline constexpr int kSpanSlots = kEditorMaxSpans + 1;         // spans 1..6
inline constexpr int kSupportSlots = kEditorMaxSpans + 2;      // supports 0..7
inline constexpr const char* kUserDefinedShape = "User defined";
inline constexpr const char* kSegmentalShape = "Segmental";

// Caption parts that decide the steps of OK.
inline constexpr const char* kAdvancedCaption = "Advanced Properties";
inline constexpr const char* kLoadingCasesCaptionEnd = "Loading Cases";
// A project detail that the file's readers would take for a section word or end marker.
inline constexpr const char* kDetailFileWordText =
    "This text is a word of the project file - please change it";
// A project detail that begins with a double quote, which starts a quoted item in the file.
inline constexpr const char* kDetailLeadingQuoteText =
    "Project details cannot begin with a double quote (the project file cannot store it as "
    "typed) - please change the text";
// OK refused because the analysis could not read what would be written; the reason follows.
inline constexpr const char* kAnalysisRefusalText =
    "These values cannot be analysed, so the project has not been changed:";
inline constexpr const char* kProjectDetailsCaptionEnd = "Project Details";
// Said of a block record the dialog holds without a row (no block model could be built).
inline constexpr const char* kHeldBlockRecordText =
    " (not shown: the block model of this bridge could not be built; kept and written back on OK)";

// Block records read while the dialog has no block model, so that its grids have no rows: each
// kept by the cells of the row it would have and written back on OK while the dialog's bridge
// still has that block, under its file numbers then, as a row of the grids would be.
struct HeldBlockRecords {
    struct Glue {
        BlockRowCells at;
        std::array<int, 3> flags{};  // as GLUE_BLOCK_DETAILS: 1 set
    };
    struct Change {
        BlockRowCells at;
        std::array<std::optional<double>, 3> values;  // w, pv, ph; nothing for "n"
    };
    std::vector<Glue> glue;
    std::vector<Change> changes;
    std::vector<BlockRowCells> fixed;  // bonded blocks of rings 2 and up ("Span i", ring, block)
};

class Properties_form : public QDialog {
    Q_OBJECT

public:
    explicit Properties_form(PropertiesContext context, QWidget* parent = nullptr);
    ~Properties_form() override;

    PropertiesContext& context() { return context_; }
    const PropertiesContext& context() const { return context_; }
    EditorTables& tables() { return *context_.tables; }

    // ---- tab sets (design: Materials_tab hidden, the others visible)
    TabSet* Geometry_tab = nullptr;
    TabSet* Materials_tab = nullptr;
    TabSet* loading_cases_tab = nullptr;
    TabSet* Advanced_tab = nullptr;
    TabSet* Comments_tab = nullptr;
    TabSet* Analysis_options = nullptr;

    // ---- geometry: global page
    QComboBox* GlSpans = nullptr;          // "1".."6"
    QuilpField* GlBridgeWidth = nullptr;   // mm, 0..100000, 4000
    QuilpField* GlSpandWidth = nullptr;    // mm, 0..50000, hidden
    QuilpField* backfill_depth = nullptr;  // mm, 0..50000, hidden
    QCheckBox* GlEndblock1 = nullptr;      // "Abut 1: Left Hand Side"
    QCheckBox* GlEndblock2 = nullptr;      // "Abut 2: Right Hand Side"
    QGroupBox* Frame1 = nullptr;           // "End abutment blocks*"
    QGroupBox* Frame6 = nullptr;           // "Spandrel zone details"
    QPlainTextEdit* Spandrel_type_text = nullptr;
    std::string spandrel_type_text_value;  // the summary as stored, lines ending CR LF
    QPushButton* Modify_spandrel_button = nullptr;  // "Change..."

    // ---- geometry: span frames (index 1..6) and support frames (index 0..7), one widget each
    // in geometry_frames; a frame out of view is hidden.
    QStackedWidget* geometry_frames = nullptr;
    std::array<QWidget*, kSpanSlots> SpanDetails{};
    std::array<QComboBox*, kSpanSlots> SpanShape{};     // "Segmental", "User defined"
    std::array<QuilpField*, kSpanSlots> Spanspan{};     // mm, 1..100000, 5000
    std::array<QuilpField*, kSpanSlots> SpanRise{};     // mm, 1..50000, 1250
    std::array<QComboBox*, kSpanSlots> SpanNpoints{};   // "3".."20"
    std::array<FlexGrid*, kSpanSlots> SpanUserShape{};  // row j = point: x, y (mm)
    std::array<QuilpField*, kSpanSlots> msfltext2{};    // points cell editor
    std::array<QComboBox*, kSpanSlots> SpanNrings{};    // "1".."6"
    std::array<FlexGrid*, kSpanSlots> SpanRings{};      // row j = ring: blocks, thickness (mm)
    std::array<QuilpField*, kSpanSlots> msfltext3{};    // rings cell editor
    std::array<QGroupBox*, kSpanSlots> Frame5{};        // "Abutment angles"
    std::array<QCheckBox*, kSpanSlots> angabutcheck1{};  // "Auto calculate"
    std::array<QuilpField*, kSpanSlots> abutangtext1{};  // rad, -1.57..1000
    std::array<QuilpField*, kSpanSlots> abutangtext2{};
    // Labels the shape switch shows and hides: span, rise, points, LHS and RHS angle.
    std::array<QLabel*, kSpanSlots> Label10{};
    std::array<QLabel*, kSpanSlots> Label4{};
    std::array<QLabel*, kSpanSlots> Label28{};
    std::array<QLabel*, kSpanSlots> Label34{};
    std::array<QLabel*, kSpanSlots> Label29{};
    std::array<QWidget*, kSupportSlots> PierDetails{};
    std::array<QuilpField*, kSupportSlots> Pier_height{};        // mm, 0..50000, 1000
    std::array<QuilpField*, kSupportSlots> Pier_thick_top{};     // mm, 0..50000, 1000
    std::array<QuilpField*, kSupportSlots> Pier_thick_base{};    // mm, 0..50000, 1000
    std::array<QuilpField*, kSupportSlots> Pier_no_of_blocks{};  // 0..100, 10

    // ---- materials
    QuilpField* Mas_unitwt = nullptr;   // kN/m3, 0..100, 20
    QuilpField* Fric_rad = nullptr;     // 0..1, 0.6
    QuilpField* Fric_tan = nullptr;     // 0..1, 0.6
    QRadioButton* Infinite_crushing_strength = nullptr;  // "Infinite"
    QRadioButton* Finite_crushing_strength = nullptr;    // "User specified:"
    QLabel* masonry_crush_label = nullptr;
    QuilpField* crushing_strength = nullptr;  // N/mm2, 0.1..1000, 10
    QPushButton* Advanced_masonry_button = nullptr;  // "Advanced options"
    QuilpField* fill_unitwt = nullptr;        // kN/m3, 0..100, 18
    QuilpField* fill_barrel_fric = nullptr;   // rad, 0..1.57, 1
    QRadioButton* uniform_dispersion_option = nullptr;     // "Uniform"
    QRadioButton* boussinesq_dispersion_option = nullptr;  // "Boussinesq"
    QuilpField* Fill_dispangle = nullptr;     // rad, 0..1, 0.7
    QRadioButton* no_pressure_option = nullptr;           // "None"
    QRadioButton* Uniform_pressure_option = nullptr;      // "Uniform:"
    QRadioButton* Hydrostatic_pressure_option = nullptr;  // "Classical:"
    QLabel* soil_pressure_label = nullptr;
    QuilpField* soil_pressure = nullptr;  // kN/m2, 0..200, 0
    QLabel* soil_kp_label = nullptr;
    QuilpField* Soil_kp = nullptr;        // 0..1000, 0
    QCheckBox* manual_pressure_check = nullptr;
    FlexGrid* Backfill_Grid = nullptr;    // row 1 LHS .. n + 1 RHS: "Yes" / "No"

    // ---- loading cases
    QWidget* load_case_details = nullptr;
    QComboBox* no_of_vehicles = nullptr;    // "1".."6"
    FlexGrid* Load_Vehicle_grid = nullptr;  // row s: vehicle name, position (mm)
    QComboBox* Vehicle_combo = nullptr;     // hidden
    QuilpField* msfltext_veh = nullptr;     // mm, -1000000..1000000, hidden
    QPushButton* View_vehicle_lib = nullptr;  // "Vehicle Library"
    QPushButton* Add_loadcase = nullptr;      // "Add Load Case(s)"
    QPushButton* Delete_loadcase = nullptr;   // "Delete Load Case"

    // ---- advanced
    FlexGrid* Block_char_grid = nullptr;  // label, ring, block, w, pv, ph
    FlexGrid* Block_con_grid = nullptr;   // label, ring, block, 1, 2, 3, R
    QuilpField* msfltext5 = nullptr;      // -100000..100000, cell editor of Block_char_grid
    QPushButton* reset1 = nullptr;        // "Reset "

    // ---- project details
    std::array<QLineEdit*, 10> Detail_text_box{};
    CommentBox* CommentRTB = nullptr;
    FlexGrid* RevisionsGrid = nullptr;
    QComboBox* Comparison = nullptr;
    QPushButton* Revert_button = nullptr;    // "Revert To"
    QPushButton* Rev_changes_but = nullptr;  // "View Changes"

    // ---- analysis options
    QCheckBox* Gross_disp_check = nullptr;

    // ---- foot buttons
    QPushButton* Save_and_exit_button = nullptr;  // "OK"
    QPushButton* quit_button = nullptr;           // "Cancel"
    QPushButton* Back_button = nullptr;           // "< Back"
    QPushButton* Forward_button = nullptr;        // "Next >"

    FieldValidator* validator = nullptr;

    // ---- form-level variables shared by the editor's pages
    std::int16_t pending_change_kind = 0;
    std::int16_t advanced_check_outcome = 1;
    std::int16_t last_answer = 0;
    std::int16_t validation_failed = 0;
    std::int16_t check_span = 0;
    std::int16_t check_point = 0;
    std::int16_t current_span = 0;
    std::int16_t unbuildable_span = 0;
    std::int16_t wizard_running = 0;
    // Geometry pages: the abutment page last entered (1 or 2); 1 while a span or rise field's
    // lost focus runs the angle rule; 1 while the page switch sets a shape; the end-abutment
    // boxes' re-entry guard; the rings-grid row and column (1 blocks, 2 thickness) of a failure.
    std::int16_t current_abutment = 1;
    std::int16_t angle_update_from_edit = 0;
    std::int16_t shape_change_by_program = 0;
    bool end_block_guard = false;
    // True from a No to the spans list's global-change warning until the events pending then
    // have run: the click or wheel turn that focused the list is thrown away.
    bool spans_change_refused = false;
    std::int16_t check_ring = 0;
    std::int16_t check_column = 0;
    std::array<std::int16_t, 8> support_first_row{1, 0, 0, 0, 0, 0, 0, 0};
    QuilpField* current_cell_editor = nullptr;
    FlexGrid* current_cell_grid = nullptr;
    // Records of the last read that matched no block row ("GLUE_BLOCK_DETAILS 2,1,99").
    std::vector<std::string> unmatched_records;
    // Of those, the ones on blocks of the bridge that rows of a built model would hold.
    HeldBlockRecords held_block_records;
    // The failure of the last write or read, empty after success.
    std::string last_write_failure;
    std::string last_read_failure;
    // True once OK or Cancel has closed the dialog.
    bool closed = false;

    // Steps of OK that later pages fill; each answers "go ahead" until then.
    // Pending-change check: returns the warning's outcome (3 = the user cancelled).
    std::function<std::int16_t(Properties_form&)> check_pending_changes;
    // Stores the shown load case's page; returns 999 when a name or position is missing.
    std::function<std::int16_t(Properties_form&, std::int16_t load_case)> store_load_case_grid;
    // Geometry validation; sets validation_failed to 1 on a failure.
    std::function<void(Properties_form&)> validate_geometry;
    // Fills the revisions grid from the revision archive (project details launcher).
    std::function<void(Properties_form&)> list_revisions;
    // Shows the differences of the revision with this stamp (comparison: the Comparison index).
    std::function<void(Properties_form&, const std::string& stamp, int comparison)>
        view_revision_changes;
    // Reverts the project to the revision with this stamp and number; closes the dialog unless
    // the user cancels at the save question.
    std::function<void(Properties_form&, const std::string& stamp, int number)> revert_to_revision;
    // Shows that a user-defined span could not be built from its points.
    std::function<void(Properties_form&, std::int16_t span)> show_unbuildable_span;

    // Fills every control from the working copy. False (with the message shown) when the file
    // is malformed; the dialog and the tables are then as they were.
    bool Form_Load();
    // The message of a refused read: "Input file has invalid format", the project file as the
    // user knows it, and last_read_failure, on lines of their own.
    std::string read_refusal_text() const;
    void Save_and_exit_button_Click();  // OK
    void quit_button_Click();           // Cancel
    // The button Enter presses: the wizard's Next while it can go on, otherwise OK (Finish).
    void set_default_button();
    void hide_geometry_frames();
    // OK's step before writing: both angles of every "Auto calculate" span become 998, and a
    // side read as automatic beside an explicit one stays 998 while its field is unchanged.
    void store_automatic_angle_marks();
    // The angle fields of the automatic sides show their angles again (after a refused OK).
    void show_automatic_angles();
    // OK's check of every numeric field against the valid-value table: false after the first
    // value outside its range, with the message shown and the cursor on that field.
    bool validate_values();
    // Per span, a side read as 998 beside an explicit angle: the angle its field showed then.
    std::array<std::optional<double>, kSpanSlots> single_automatic_left{};
    std::array<std::optional<double>, kSpanSlots> single_automatic_right{};

    // Materials pages.
    void manual_pressure_check_Click();
    void Backfill_Grid_Click();
    void Advanced_masonry_button_Click();

    // Advanced pages. suppress_override_marking is 1 while the page itself loads the editor,
    // so that its value change is not taken for a typed one.
    std::int16_t suppress_override_marking = 0;
    // Set by Reset once the dialog has closed: the main window opens it again on the
    // "Weights/Pressures" page.
    bool reopen_block_properties = false;
    void Block_char_grid_EnterCell();
    void Block_char_grid_Click();
    void Block_char_grid_Scroll();
    void msfltext5_Change();
    void Block_con_grid_Click();
    void reset1_Click();
    void Advanced_tab_Click();

    // The spandrel zone dialog; its OK rewrites the Global page's summary.
    void Modify_spandrel_button_Click();
    // The summary as stored (lines ending CR LF) and as shown.
    void set_spandrel_type_text(const std::string& text);

    // Revisions page.
    std::string selected_revision_stamp;
    std::int16_t selected_revision_number = 0;
    void show_revisions(const std::vector<RevisionEntry>& revisions);  // rows 1.. of the grid
    void RevisionsGrid_Click();
    void Comparison_GotFocus();
    void Comparison_LostFocus();
    void Rev_changes_but_Click();
    void Revert_button_Click();

    // Handlers the reader runs.
    void Uniform_pressure_option_Click();
    void no_pressure_option_Click();
    void Hydrostatic_pressure_option_Click();
    void fill_load_case_grid(std::int16_t load_case);
    void no_of_vehicles_Click();
    void SpanNrings_Click(int span);
    void SpanNpoints_Click(int span);
    void angabutcheck1_Click(int span);
    void SpanShape_Click(int span);
    void GlSpans_Click();
    void GlSpans_GotFocus();
    // End abutment box 1 (left) or 2 (right) clicked.
    void GlEndblock_Click(int which);
    void SpanRings_Scroll(int span);
    void SpanUserShape_Scroll(int span);
    void Geometry_tab_Click(int previous_tab);
    void loading_cases_tab_Click(int previous_tab);

    // Loading-case pages (properties_loading_pages.cpp).
    std::int16_t shown_load_case = 1;        // the case the page shows
    bool reverting_load_case_tab = false;    // the tab switch puts the tab back after a refusal
    // Shows a sub-dialog (add load case, vehicle library, vehicle names) modally and returns once
    // it is closed or hidden; QDialog::exec when empty. Tests drive the dialog here.
    std::function<void(QDialog&)> show_sub_dialog;
    void run_sub_dialog(QDialog& dialog);
    // The vehicle library dialog, made on first use and hidden between uses.
    Vehicle_form& vehicle_library_dialog();
    // Stores the page as `load_case`: 0, or 999 when a vehicle name or position is empty.
    std::int16_t store_load_case_page(std::int16_t load_case);
    void Add_loadcase_Click();
    void Delete_loadcase_Click();
    void View_vehicle_lib_Click();
    void Load_Vehicle_grid_Click();
    void Load_Vehicle_grid_EnterCell();
    void positioncombobox();
    void set_object_name_veh();
    // One more tab captioned "LC n" (the table's count is the caller's).
    void append_load_case_tab();
    // The page's vehicle list from the library.
    void refill_vehicle_combo();
    // A library vehicle deleted or renamed: the page's rows and every load case follow.
    void vehicle_deleted(const std::string& name);
    void vehicle_renamed(const std::string& old_name, const std::string& new_name);

    // New-bridge wizard (new_bridge_wizard.cpp).
    WizardState wizard;
    void start_wizard_steps();
    void Forward_button_Click();
    void Back_button_Click();
    void disable_geometry_pages_after_first();
    // Shows page `tab` of `set` with a refused value: in the wizard, as the step of that page
    // (its set shown, the caption's step and Next's order following it); else as a tab click.
    void show_page(TabSet* set, int tab);

    // Warning before a change that may reset the advanced block properties: reason 1 a global
    // change, 2 a block count, 3 all block values, else the sum of the kinds 4, 8 and 16.
    // Returns 1 go ahead, 2 refused (No), 3 cancelled; also kept in advanced_check_outcome.
    std::int16_t check_advanced_properties_change(int reason);

    // Geometry validation of OK: builds the record from the pages, runs the checks, raises the
    // bases they reset and takes the cursor to the failing cell (validation_failed = 1).
    void validate_geometry_pages();
    // Selects span check_span's tab and puts its cell editor on the cell in question: kind 1 or
    // 2 the x or y column of point check_point, 3 ring check_ring, column check_column.
    void go_to_offending_cell(int kind);

    // Span pages and block grids.
    void set_up_span_pages();
    // The passive-zone grid's rows: one per support (LHS, piers, RHS), "Yes" where empty.
    void show_backfill_rows();
    void build_block_grids();

    // In-grid cell editor on the current pair (cell_editor.cpp).
    void positiontextbox();
    void enter_grid_cell();
    const ValueRange* cell_value_range(const FlexGrid* grid, int col) const;
    void store_cell_editor_value();
    void move_cell_editor_by_arrow(std::int16_t& key_code);
    void move_cell_editor_on_enter(std::int16_t& key_ascii);
    void click_grid_cell();
    // The value of every open cell editor stored, or the first refusal shown: false then.
    bool grid_editors_accepted();
    void set_object_name2(int span);
    void set_object_name3(int span);
    void set_object_name5();

    // The guide's section of what the dialog shows: the wizard, else the shown page.
    GuideSection guide_section() const;

    // The next (step 1) or previous (step -1) enabled page of the tab set shown, wrapping
    // round; nothing while the focused field holds a value outside its limits.
    void step_page(int step);

    // Number of spans as the dialog shows it (GlSpans index + 1; 0 without a selection).
    int span_count() const;

    // Cancel, Esc and the close box: the tables go back to their state after the last load.
    void reject() override;

private:
    void build_geometry_pages();
    void build_span_frame(int span);
    void build_pier_frame(int support);
    void build_materials_pages();
    void apply_pressure_option(int option);  // a PressureOption
    bool char_cell_not_applicable() const;   // the current Block_char_grid cell holds "- "
    void build_loading_pages();
    void build_advanced_pages();
    void build_details_pages();
    void build_foot_buttons();
    // The table's GridEditor over `grid`, with `select` making the pair current first; the
    // setup's limits default to cell_value_range.
    void wire_cell_editor(QuilpField* editor, FlexGrid* grid, std::function<void()> select,
                          GridSetup setup = {});
    void show_rings_headings(int span);
    void disable_wizard_geometry_pages();

    void tell_unknown_vehicles(int load_case);
    void apply_wizard_state();

    PropertiesContext context_;
    EditorTables opened_tables_;
    Vehicle_form* vehicle_form_ = nullptr;  // the tables as the last Form_Load left them
};

// Text of a number in the user's notation, trimmed, as the editor shows numbers in grids.
std::string editor_number_text(double value);

}  // namespace tavo
