// The Properties dialog as a whole: its tab sets, Form_Load, OK and Cancel.
#include "editor/properties_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <cmath>
#include <cstdio>

#include "editor/project_file_reader.h"
#include "editor/project_file_writer.h"
#include "editor/rules/advanced_warnings.h"
#include "editor/rules/geometry_rules.h"
#include "editor/rules/load_case_table.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

constexpr int kAutomaticAngleMark = 998;
constexpr int kCompactTabHeight = 200;  // twips, with more than 24 load cases
constexpr int kNormalTabHeight = 295;
// Form_Load gives the load-case tab set the compact height (200) once it has more than this many
// tabs: 25 tabs get 200, while 24 keep 295.
constexpr int kMaxNormalTabs = 24;

// Shows an exclamation box with an OK button. Without a message host the text is dropped and the
// caller goes on as if it had been shown.
void show_box(MessageHost* messages, const std::string& text, const std::string& title)
{
    if (messages != nullptr) {
        messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok, title);
    }
}

// The size test comes first so that the start position passed to compare can never wrap below
// zero; an end longer than the text is simply false.
bool ends_with(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// "%.15g" gives up to 15 significant digits with trailing zeros dropped, and the point becomes the
// locale separator, e.g. 0.5 → "0,5". The early return also catches -0.0, which compares equal to
// 0.0, so "-0" is never shown.
std::string editor_number_text(double value)
{
    if (value == 0.0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    const std::string separator = get_locale_decimal_separator();
    const std::size_t point = text.find('.');
    // %g output holds at most one point; exponent forms such as "1e+20" have none and stay as they
    // are.
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

// All six tab sets share grid cell (0,0), so which one shows depends only on their visibility.
Properties_form::Properties_form(PropertiesContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("Properties_form"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // Taken before any page is built, so a Cancel before Form_Load still restores the tables as
    // they were handed in.
    opened_tables_ = *context_.tables;

    auto* layout = new QGridLayout(this);
    Geometry_tab = new TabSet(this);
    Geometry_tab->setObjectName(QStringLiteral("Geometry_tab"));
    Materials_tab = new TabSet(this);
    Materials_tab->setObjectName(QStringLiteral("Materials_tab"));
    loading_cases_tab = new TabSet(this);
    loading_cases_tab->setObjectName(QStringLiteral("loading_cases_tab"));
    Advanced_tab = new TabSet(this);
    Advanced_tab->setObjectName(QStringLiteral("Advanced_tab"));
    Comments_tab = new TabSet(this);
    Comments_tab->setObjectName(QStringLiteral("Comments_tab"));
    Analysis_options = new TabSet(this);
    Analysis_options->setObjectName(QStringLiteral("Analysis_options"));
    for (TabSet* set : {Geometry_tab, Materials_tab, loading_cases_tab, Advanced_tab,
                        Comments_tab, Analysis_options}) {
        layout->addWidget(set, 0, 0);
    }

    // The validator's refusals reach the user through the same message host, under the title
    // "TAVO".
    validator = new FieldValidator(this);
    validator->set_teller([this](const QString& text) {
        show_box(context_.messages, text.toStdString(), "TAVO");
    });
    // The builders must run before the button rows below, which lay out the buttons they create.
    build_geometry_pages();
    build_materials_pages();
    build_loading_pages();
    build_advanced_pages();
    build_details_pages();
    build_foot_buttons();
    auto* loading_buttons = new QHBoxLayout();
    loading_buttons->addWidget(View_vehicle_lib);
    loading_buttons->addWidget(Add_loadcase);
    loading_buttons->addWidget(Delete_loadcase);
    loading_buttons->addStretch(1);
    layout->addLayout(loading_buttons, 1, 0);
    auto* foot = new QHBoxLayout();
    foot->addStretch(1);
    foot->addWidget(Back_button);
    foot->addWidget(Forward_button);
    foot->addWidget(Save_and_exit_button);
    foot->addWidget(quit_button);
    layout->addLayout(foot, 2, 0);

    Materials_tab->hide();
    validator->exempt(quit_button);

    // OK calls this only while pending_change_kind is non-zero; the kind is turned into a warning
    // reason by advanced_check_reason.
    check_pending_changes = [](Properties_form& form) -> std::int16_t {
        return form.check_advanced_properties_change(
            advanced_check_reason(form.pending_change_kind));
    };
    // OK treats a return of 999 as a vehicle name or position missing from the shown case.
    store_load_case_grid = [](Properties_form& form, std::int16_t load_case) {
        return form.store_load_case_page(load_case);
    };
    validate_geometry = [](Properties_form& form) { form.validate_geometry_pages(); };
    // OK sets check_span and check_point (2) before calling this, so kind 1 puts the cursor on the
    // x cell of that point.
    show_unbuildable_span = [](Properties_form& form, std::int16_t span) {
        show_box(form.context().messages, unbuildable_span_message(span), "TAVO");
        form.go_to_offending_cell(1);
    };
    // Enter presses the default button (OK, or the wizard's Next); the grids' cell editors keep
    // it for their own moves, and no other button takes it by having the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    // wizard_running is still 0 here, so OK becomes the default; the wizard calls this again once
    // Next is shown.
    set_default_button();
    // The page keys of a tab widget: Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab
    // and Ctrl+PgUp to the previous one, as a click on its tab would.
    const std::pair<QKeySequence, int> page_keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    // The step is copied into an init capture because a C++17 lambda cannot capture a structured
    // binding directly.
    for (const auto& [keys, step] : page_keys) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, step = step] { step_page(step); });
    }
    // F1 does nothing when the context carries no guide opener.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        if (context_.open_guide) context_.open_guide(guide_section());
    });
    resize(660, 600);
}

// Wizard first; otherwise the first tab set in this fixed order that is visible to the dialog,
// named by its current tab's caption; otherwise the general properties section.
GuideSection Properties_form::guide_section() const
{
    if (wizard_running != 0) return guide::wizard;
    for (const TabSet* set : {Geometry_tab, Materials_tab, loading_cases_tab, Advanced_tab,
                              Comments_tab, Analysis_options}) {
        if (set->isVisibleTo(this)) return guide::properties_page(set->TabCaption(set->Tab()));
    }
    return guide::properties;
}

// Only one set is visible at a time; if more were, the loop would keep the last one in list order.
void Properties_form::step_page(int step)
{
    TabSet* shown = nullptr;
    for (TabSet* set : {Geometry_tab, Materials_tab, loading_cases_tab, Advanced_tab, Comments_tab,
                        Analysis_options}) {
        if (set->isVisible()) shown = set;
    }
    // No page change while the focused field holds a refused value, nor when no set is shown.
    if (shown == nullptr || !validator->focused_field_accepted()) return;
    const int count = shown->Tabs();
    // Offsets 1 to count-1 visit every other tab once. If none is enabled and visible, the tab
    // stays where it is; with one tab the loop never runs.
    for (int k = 1; k < count; ++k) {
        // The double modulo keeps the index non-negative for step -1: with 4 tabs on tab 0,
        // (0-1)%4 = -1, then +4 and %4 gives 3, the last tab.
        const int tab = ((shown->Tab() + step * k) % count + count) % count;
        if (shown->TabEnabled(tab) && shown->TabVisible(tab)) {
            shown->setTab(tab);
            return;
        }
    }
}

Properties_form::~Properties_form() = default;

// Back and Next start hidden and only the wizard shows them. All four lose auto-default so that
// focus alone never makes a button take Enter.
void Properties_form::build_foot_buttons()
{
    Save_and_exit_button = new QPushButton(QStringLiteral("OK"), this);
    Save_and_exit_button->setObjectName(QStringLiteral("Save_and_exit_button"));
    Save_and_exit_button->setAutoDefault(false);
    quit_button = new QPushButton(QStringLiteral("Cancel"), this);
    quit_button->setObjectName(QStringLiteral("quit_button"));
    quit_button->setAutoDefault(false);
    Back_button = new QPushButton(QStringLiteral("< Back"), this);
    Back_button->setObjectName(QStringLiteral("Back_button"));
    Back_button->hide();
    Forward_button = new QPushButton(QStringLiteral("Next >"), this);
    Forward_button->setObjectName(QStringLiteral("Forward_button"));
    Forward_button->hide();
    connect(Save_and_exit_button, &QPushButton::clicked, this,
            [this] { Save_and_exit_button_Click(); });
    connect(quit_button, &QPushButton::clicked, this, [this] { quit_button_Click(); });
    connect(Forward_button, &QPushButton::clicked, this, [this] { Forward_button_Click(); });
    connect(Back_button, &QPushButton::clicked, this, [this] { Back_button_Click(); });
}

// The refusal as the window words it: the words, the project as the user knows it and why,
// each on a line of its own (a carriage return alone, as the editor's messages break lines).
std::string Properties_form::read_refusal_text() const
{
    // The user's own base name plus ".tvx" when known, otherwise the working copy's path.
    const std::string project =
        context_.user_file_base.empty()
            ? working_copy_path(context_.model_file_folder, context_.model_file_stem).string()
            : context_.user_file_base + ".tvx";
    std::string text = std::string(kEditorInvalidFormatText) + "\r" + project + "\r";
    // Each CR LF pair becomes a lone CR, and a lone CR or LF is kept: "a\r\nb" becomes "a\rb".
    for (std::size_t at = 0; at < last_read_failure.size(); ++at) {
        const bool crlf = last_read_failure[at] == '\r' && at + 1 < last_read_failure.size() &&
                          last_read_failure[at + 1] == '\n';
        text += crlf ? '\r' : last_read_failure[at];
        if (crlf) ++at;
    }
    return text;
}

bool Properties_form::Form_Load()
{
    const std::filesystem::path path =
        working_copy_path(context_.model_file_folder, context_.model_file_stem);
    // An empty stem means there is no file: the check and the read are both skipped and the
    // controls keep their defaults.
    if (!context_.model_file_stem.empty()) {
        // The check runs before any control is touched, so a refused file leaves the dialog and
        // the tables unchanged.
        const std::string failure = check_project_file_for_editor(*this, path);
        if (!failure.empty()) {
            last_read_failure = failure;
            show_box(context_.messages, read_refusal_text(), kEditorInvalidFormatTitle);
            return false;
        }
    }
    // Cleared on success and also when there is no file to read.
    last_read_failure.clear();

    // 1. Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // 2. User-defined spans back to segmental; the file says which are user-defined.
    for (int i = 1; i <= span_count() && i < kSpanSlots; ++i) {
        // The loop stops at the last span slot even if the spans list shows more.
        if (SpanShape[i]->currentText() == kUserDefinedShape) {
            SpanShape[i]->setCurrentText(kSegmentalShape);
        }
    }
    // 3.
    loading_cases_tab->setTabHeight(loading_cases_tab->Tabs() > kMaxNormalTabs ? kCompactTabHeight
                                                                                : kNormalTabHeight);
    // 4. Defaults the file may override.
    uniform_dispersion_option->setChecked(true);
    // These options are set before the read, so a file that names neither choice leaves uniform
    // dispersion and infinite crushing strength.
    Infinite_crushing_strength->setChecked(true);
    // The crushing dialog's settings start from their defaults: a file without a
    // MASONRY_STRENGTH section never inherits values typed into an earlier dialog.
    context_.tables->crushing = CrushingSettings{};
    // 5.
    if (!context_.model_file_stem.empty()) read_project_file(*this, path);
    // 6. Automatic abutment angles.
    for (int i = 1; i <= span_count() && i < kSpanSlots; ++i) {
        // A span or rise that gives no angle leaves the field at 998, as it was stored.
        const double angle = automatic_springing_angle(Spanspan[i]->value(), SpanRise[i]->value())
                                 .value_or(kAutomaticAngleMark);
        // One automatic side beside an explicit one keeps its mark while its field is left as
        // shown: ticking the box would make both sides automatic and change the bridge.
        const bool left = abutangtext1[i]->value() == kAutomaticAngleMark;
        const bool right = abutangtext2[i]->value() == kAutomaticAngleMark;
        // Cleared first so that values remembered from an earlier load never carry over to this
        // one.
        single_automatic_left[i].reset();
        single_automatic_right[i].reset();
        // The box is ticked only when both sides hold the mark; for example, left 998 and right
        // 0.3 leave it unticked and the left side is remembered.
        angabutcheck1[i]->setChecked(left && right);
        if (left) abutangtext1[i]->setValue(angle);
        if (right) abutangtext2[i]->setValue(angle);
        // Read back from the field rather than from angle, so the equality test in
        // store_automatic_angle_marks compares the value the field actually holds.
        if (left && !right) single_automatic_left[i] = abutangtext1[i]->value();
        if (right && !left) single_automatic_right[i] = abutangtext2[i]->value();
    }
    // 7. Headings of the block grids.
    const char* char_heads[] = {"Ring", "Block", "w (kN)", "pv (kN/m2)", "ph (kN/m2)"};
    // Column 0 of this grid keeps its heading and width; only columns 1 to 5 are set.
    const int char_widths[] = {600, 600, 800, 900, 900};
    for (int c = 1; c <= 5; ++c) {
        Block_char_grid->setTextMatrix(0, c, char_heads[c - 1]);
        Block_char_grid->setColumnWidthTwips(c, char_widths[c - 1]);
    }
    const char* con_heads[] = {"Span", "Ring", "Block", "1", "2", "3", "R"};
    // Column 0 gets its "Span" heading but keeps its width; the 0 entry is never used.
    const int con_widths[] = {0, 600, 600, 300, 300, 300, 300};
    for (int c = 0; c <= 6; ++c) {
        Block_con_grid->setTextMatrix(0, c, con_heads[c]);
        if (c > 0) Block_con_grid->setColumnWidthTwips(c, con_widths[c]);
    }
    // 8. The writes above marked changes that are none.
    pending_change_kind = 0;
    opened_tables_ = *context_.tables;
    return true;
}

void Properties_form::Save_and_exit_button_Click()
{
    // OK does nothing while the focused field or any open grid cell editor refuses its value.
    if (!validator->focused_field_accepted() || !grid_editors_accepted()) return;
    validation_failed = 0;
    advanced_check_outcome = 1;
    if (pending_change_kind != 0 && check_pending_changes) {
        // Outcome 3 means the user cancelled the warning; any other outcome goes on, with the
        // pending kind cleared.
        if (check_pending_changes(*this) == 3) {
            quit_button->setFocus();
            // Back to the working copy, pages and all, as the launcher fills the dialog.
            if (Form_Load()) {
                set_up_span_pages();
                disable_wizard_geometry_pages();
                Form_Load();
            }
            return;
        }
        pending_change_kind = 0;
    }
    const std::string caption = windowTitle().toStdString();
    // Only the loading-cases launcher, whose caption ends "Loading Cases", stores a load-case
    // page.
    if (ends_with(caption, kLoadingCasesCaptionEnd) && store_load_case_grid) {
        const std::string tab = loading_cases_tab->TabCaption(loading_cases_tab->Tab());
        // The case number is read from the last two caption characters: "LC 12" gives "12" and
        // then 12. A caption shorter than two characters is parsed whole.
        const auto load_case = static_cast<std::int16_t>(
            std::lround(parse_number_text(tab.size() >= 2 ? tab.substr(tab.size() - 2) : tab)));
        if (store_load_case_grid(*this, load_case) == 999) {
            show_box(context_.messages, "Data missing from vehicle list", "TAVO");
            return;
        }
        // A case on another page whose vehicle was deleted from the library: its page is shown
        // to be mended, as the tab switch would show it.
        if (const int missing = first_case_with_missing_data(tables().load_case_table);
            missing >= 1 && missing <= loading_cases_tab->Tabs()) {
            loading_cases_tab->setTab(missing - 1);
            show_box(context_.messages, "Data missing from vehicle list", "TAVO");
            return;
        }
    }
    // The Advanced Properties launcher skips geometry validation. The hook reports a failure only
    // through validation_failed.
    if (caption != kAdvancedCaption && validate_geometry) {
        validate_geometry(*this);
        if (validation_failed == 1) return;
    }
    if (!validate_values()) {
        validation_failed = 1;
        return;
    }
    // The fields get their 998 marks before writing, so the file keeps automatic sides automatic.
    store_automatic_angle_marks();
    // Reset before the write, which may set it to the first span it could not build.
    unbuildable_span = 0;
    const WriteOutcome written = write_project_file(*this, unbuildable_span);
    if (written.refused_by_analysis) {
        last_write_failure = written.failure;
        // The fields still hold the 998 marks written above; they show their computed angles again
        // while the dialog stays open.
        show_automatic_angles();
        show_box(context_.messages, std::string(kAnalysisRefusalText) + "\r\n" + written.failure,
                 "TAVO");
        return;
    }
    if (!written.ok) {
        last_write_failure = written.failure;
        show_box(context_.messages,
             "The project could not be written, and the working copy is unchanged:\r" +
                 written.failure,
             "TAVO");
        return;
    }
    last_write_failure.clear();
    // The file is written, but the dialog stays open on the unbuildable span. check_point 2 places
    // the cursor on that span's second point.
    if (unbuildable_span > 0) {
        check_span = unbuildable_span;
        check_point = 2;
        if (show_unbuildable_span) show_unbuildable_span(*this, unbuildable_span);
        return;
    }
    // The Project Details launcher only marks the project changed; the other launchers also have
    // the main window clear its picture and rebuild its parameters.
    if (context_.host != nullptr) {
        context_.host->set_dirty_flag(1);
        if (!ends_with(caption, kProjectDetailsCaptionEnd)) {
            context_.host->clear_picture_and_status();
            context_.host->VisProps();
            context_.host->initialise_parameters(1);
        }
    }
    // Set before accept, so a later reject no longer puts back the opened tables.
    closed = true;
    accept();
}

void Properties_form::store_automatic_angle_marks()
{
    for (int i = 1; i <= span_count() && i < kSpanSlots; ++i) {
        if (angabutcheck1[i]->isChecked()) {
            abutangtext1[i]->setValue(kAutomaticAngleMark);
            abutangtext2[i]->setValue(kAutomaticAngleMark);
            continue;
        }
        // A single automatic side goes back to 998 only while its field still shows the angle it
        // had at load; a typed value stays explicit.
        if (single_automatic_left[i] && abutangtext1[i]->value() == *single_automatic_left[i]) {
            abutangtext1[i]->setValue(kAutomaticAngleMark);
        }
        if (single_automatic_right[i] && abutangtext2[i]->value() == *single_automatic_right[i]) {
            abutangtext2[i]->setValue(kAutomaticAngleMark);
        }
    }
}

void Properties_form::show_automatic_angles()
{
    // A side whose span or rise gives no angle keeps showing 998.
    for (int i = 1; i <= span_count() && i < kSpanSlots; ++i) {
        const double angle = automatic_springing_angle(Spanspan[i]->value(), SpanRise[i]->value())
                                 .value_or(kAutomaticAngleMark);
        for (QuilpField* field : {abutangtext1[i], abutangtext2[i]}) {
            if (field->value() == kAutomaticAngleMark) field->setValue(angle);
        }
    }
}

void Properties_form::quit_button_Click() { reject(); }

void Properties_form::set_default_button()
{
    // Next is the default only during the wizard and while it is shown and enabled; otherwise OK
    // is.
    const bool next = wizard_running == 1 && !Forward_button->isHidden() &&
                      Forward_button->isEnabled();
    (next ? Forward_button : Save_and_exit_button)->setDefault(true);
}

// Cancel, Esc and the close box alike.
void Properties_form::reject()
{
    // The tables are restored only once, and not at all after OK. QDialog::reject still runs every
    // time.
    if (!closed) {
        // A wizard given up leaves the main window without a model.
        if (wizard_running == 1 && context_.host != nullptr) context_.host->VisProps2();
        *context_.tables = opened_tables_;
        closed = true;
    }
    QDialog::reject();
}

}  // namespace tavo
