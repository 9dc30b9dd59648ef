// Geometry tab set of the Properties dialog: the global page, one frame per span and per
// support, and the handlers the reader and the span set-up run on them.
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "editor/rules/geometry_rules.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

constexpr double kMinSupportBlocksOnLeave = 2;  // a pier or abutment needs two blocks
constexpr int kDefaultRingBlocks = 40;          // a span's first ring when none was chosen
constexpr int kDefaultRingThickness = 215;      // mm
// The reason passed to check_advanced_properties_change for span-count and end-block changes.
constexpr int kGlobalChangeReason = 1;

// Grid label of ring or point n: the number after one blank.
std::string numbered_label(int n) { return " " + std::to_string(n); }

// A message box of the geometry pages: exclamation, OK, title "TAVO". Returns the button code.
std::int16_t show_geometry_box(Properties_form& form, const std::string& text)
{
    MessageHost* messages = form.context().messages;
    // Without a message host no box is shown, and 1 is returned as the button code.
    if (messages == nullptr) return 1;
    return static_cast<std::int16_t>(
        messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok, "TAVO"));
}

// Runs `lost` when the keyboard focus leaves `watched` for another control.
class FocusLossFilter : public QObject {
public:
    // The filter is parented to the watched object, so Qt deletes it with that object.
    FocusLossFilter(QObject* watched, std::function<void()> lost)
        : QObject(watched), lost_(std::move(lost))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Another window taking the activation (a message box, another program) is no leaving.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to window activation or to a popup is ignored. Any other reason, such as
            // Tab or a click elsewhere, runs lost_.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) lost_();
        }
        // The event is never consumed, so the watched widget still receives its FocusOut.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> lost_;
};

void on_focus_lost(QWidget* widget, std::function<void()> lost)
{
    // The new filter is owned by the widget through its parent, so it needs no delete.
    new FocusLossFilter(widget, std::move(lost));
}


QString indexed(const char* name, int index)
{
    // For example, indexed("SpanShape", 3) gives "SpanShape_3".
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

template <typename W>
W* named(W* widget, const char* name, int index)
{
    // The widget is returned after naming, so creating and naming fit in one expression.
    widget->setObjectName(indexed(name, index));
    return widget;
}

}  // namespace

void Properties_form::build_geometry_pages()
{
    // Two tabs to begin with. Each span and support frame is built once into one stack, which
    // moves to whichever tab is shown.
    Geometry_tab->setTabs(2);
    Geometry_tab->setTabCaption(0, "Global");
    Geometry_tab->setTabCaption(1, "Span 1");

    QWidget* global = Geometry_tab->page(0);
    auto* form = new QFormLayout(global);
    // Entries run from 1 to kEditorMaxSpans, so span_count is the list index plus 1.
    GlSpans = make_list(global, "GlSpans", number_entries(1, kEditorMaxSpans));
    form->addRow(QStringLiteral("Number of spans"), GlSpans);
    GlBridgeWidth = make_field(global, "GlBridgeWidth", valid::bridge_width, 4000);
    form->addRow(QStringLiteral("Width of bridge to be analyzed (mm)"), GlBridgeWidth);

    Frame1 = new QGroupBox(QStringLiteral("End abutment blocks*"), global);
    auto* ends = new QVBoxLayout(Frame1);
    GlEndblock1 = new QCheckBox(QStringLiteral("Abut 1: Left Hand Side"), Frame1);
    GlEndblock1->setObjectName(QStringLiteral("GlEndblock1"));
    GlEndblock2 = new QCheckBox(QStringLiteral("Abut 2: Right Hand Side"), Frame1);
    GlEndblock2->setObjectName(QStringLiteral("GlEndblock2"));
    ends->addWidget(GlEndblock1);
    ends->addWidget(GlEndblock2);
    auto* note = new QLabel(QStringLiteral("*to model freestanding abutment blocks rather than "
                                           "those with one vertical face in contact with soil "
                                           "or rock."),
                            Frame1);
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    ends->addWidget(note);
    form->addRow(Frame1);

    Frame6 = new QGroupBox(QStringLiteral("Spandrel zone details"), global);
    auto* spandrel = new QHBoxLayout(Frame6);
    Spandrel_type_text = new QPlainTextEdit(Frame6);
    Spandrel_type_text->setObjectName(QStringLiteral("Spandrel_type_text"));
    Spandrel_type_text->setReadOnly(true);
    Spandrel_type_text->setMaximumHeight(70);
    Modify_spandrel_button = new QPushButton(QStringLiteral("Change..."), Frame6);
    Modify_spandrel_button->setObjectName(QStringLiteral("Modify_spandrel_button"));
    spandrel->addWidget(Spandrel_type_text, 1);
    spandrel->addWidget(Modify_spandrel_button);
    GlSpandWidth = make_field(Frame6, "GlSpandWidth", valid::spandrel_wall_width, 0);
    // The spandrel width and backfill depth fields are created but kept hidden.
    GlSpandWidth->hide();
    backfill_depth = make_field(Frame6, "backfill_depth", valid::fill_depth, 0);
    backfill_depth->hide();
    Frame6->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form->addRow(Frame6);

    // QComboBox::activated fires only on a user choice, not on setCurrentIndex, so setting the
    // list from code does not rebuild the span pages.
    connect(GlSpans, &QComboBox::activated, this, [this] { GlSpans_Click(); });
    // A mouse press or wheel turn that brought the focus to the list, and whose global-change
    // warning was answered No, must not open or turn the list after all.
    for (const QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::Wheel}) {
        // While spans_change_refused is set, these events are swallowed. GlSpans_GotFocus clears
        // the flag on the next event-loop turn.
        filter_event(GlSpans, type, [this](QEvent*) { return spans_change_refused; });
    }
    // Only a move from another control of the dialog counts: not the dialog's first focus, nor
    // the focus coming back after a message box.
    // The list is captured apart: the dialog's own members are not touched while its base class
    // hides it on destruction.
    connect(qApp, &QApplication::focusChanged, GlSpans,
            [this, spans = GlSpans](QWidget* old, QWidget* now) {
                // The handler runs only when focus arrives on the list from a widget inside the
                // dialog's own window.
                if (now != spans || old == nullptr || !spans->window()->isAncestorOf(old)) return;
                GlSpans_GotFocus();
            });
    // QCheckBox::clicked is emitted for user clicks, not for setChecked, so the revert in
    // GlEndblock_Click does not come back through here.
    connect(GlEndblock1, &QCheckBox::clicked, this, [this] { GlEndblock_Click(1); });
    connect(GlEndblock2, &QCheckBox::clicked, this, [this] { GlEndblock_Click(2); });
    // A bridge width change marks the weights as changed.
    connect(GlBridgeWidth, &QuilpField::Change, this,
            [this] { pending_change_kind = mark_weights(pending_change_kind); });

    // One stack holds every span and support frame. Geometry_tab_Click reparents it onto the page
    // of the shown tab.
    geometry_frames = new QStackedWidget(this);
    geometry_frames->setObjectName(QStringLiteral("geometry_frames"));
    // Span frames fill slots 1 to kSpanSlots-1, with no span frame for slot 0. Support frames fill
    // slots 0 to kSupportSlots-1.
    for (int i = 1; i < kSpanSlots; ++i) build_span_frame(i);
    for (int k = 0; k < kSupportSlots; ++k) build_pier_frame(k);
    hide_geometry_frames();

    // previous is the tab being left, so step 1 of Geometry_tab_Click can store that page's
    // pending cell values.
    connect(Geometry_tab, &TabSet::Click, this, [this](int previous) {
        Geometry_tab_Click(previous);
    });
}

void Properties_form::build_span_frame(int i)
{
    auto* frame = named(new QWidget(geometry_frames), "SpanDetails", i);
    SpanDetails[i] = frame;
    geometry_frames->addWidget(frame);
    auto* layout = new QGridLayout(frame);

    auto* left = new QFormLayout();
    auto label = [frame](const char* caption, const char* name, int index) {
        return named(new QLabel(QString::fromLatin1(caption), frame), name, index);
    };
    SpanShape[i] = make_list(frame, "SpanShape", {kSegmentalShape, kUserDefinedShape});
    SpanShape[i]->setObjectName(indexed("SpanShape", i));
    // Item data is 0 for the segmental shape and 1 for the user-defined shape.
    SpanShape[i]->setItemData(0, 0);
    SpanShape[i]->setItemData(1, 1);
    left->addRow(QStringLiteral("Intrados shape"), SpanShape[i]);
    Spanspan[i] = make_field(frame, "Spanspan", valid::span_length, 5000);
    Spanspan[i]->setObjectName(indexed("Spanspan", i));
    Label10[i] = label("Span (mm)", "Label10", i);
    left->addRow(Label10[i], Spanspan[i]);
    SpanRise[i] = make_field(frame, "SpanRise", valid::span_rise, 1250);
    SpanRise[i]->setObjectName(indexed("SpanRise", i));
    Label4[i] = label("Rise (mm)", "Label4", i);
    left->addRow(Label4[i], SpanRise[i]);
    // Choices run from kEditorMinShapePoints to kEditorMaxShapePoints, which is why the index is
    // offset by kEditorMinShapePoints wherever the point count is read.
    SpanNpoints[i] = make_list(frame, "SpanNpoints", number_entries(kEditorMinShapePoints,
                                                                    kEditorMaxShapePoints));
    SpanNpoints[i]->setObjectName(indexed("SpanNpoints", i));
    Label28[i] = label("No. of points", "Label28", i);
    left->addRow(Label28[i], SpanNpoints[i]);
    Label28[i]->hide();  // a segmental span at first
    SpanNpoints[i]->hide();
    // No ring count until the file or the user gives one: a new span gets the default ring.
    SpanNrings[i] = make_list(frame, "SpanNrings", number_entries(1, kEditorMaxRingsPerSpan), -1);
    SpanNrings[i]->setObjectName(indexed("SpanNrings", i));
    left->addRow(QStringLiteral("No. of rings"), SpanNrings[i]);
    layout->addLayout(left, 0, 0);

    // A heading row plus one ring row, with columns for the ring label, block count and thickness.
    SpanRings[i] = named(new FlexGrid(2, 3, 1, 1, frame), "SpanRings", i);
    SpanRings[i]->setTextMatrix(0, 0, "Ring");
    SpanRings[i]->setTextMatrix(0, 1, "No.of blocks ");
    SpanRings[i]->setTextMatrix(0, 2, "Thickness(mm)");
    SpanRings[i]->setTextMatrix(1, 0, " 1");
    layout->addWidget(SpanRings[i], 1, 0);
    // The editor sits on the grid's viewport so it can be placed over a cell. It stays hidden
    // until a cell is entered.
    msfltext3[i] = make_field(SpanRings[i]->viewport(), "msfltext3", valid::ring_thickness, 0);
    msfltext3[i]->setObjectName(indexed("msfltext3", i));
    msfltext3[i]->setAppearance(0);
    msfltext3[i]->hide();

    // A heading row plus rows for the minimum number of points.
    SpanUserShape[i] = named(new FlexGrid(kEditorMinShapePoints + 1, 3, 1, 1, frame),
                             "SpanUserShape", i);
    SpanUserShape[i]->setTextMatrix(0, 0, "No.");
    SpanUserShape[i]->setTextMatrix(0, 1, "x co-ord");
    SpanUserShape[i]->setTextMatrix(0, 2, "y co-ord");
    SpanUserShape[i]->setColumnWidthTwips(0, 480);
    SpanUserShape[i]->setColumnWidthTwips(1, 1200);
    SpanUserShape[i]->setColumnWidthTwips(2, 1200);
    SpanUserShape[i]->hide();
    layout->addWidget(SpanUserShape[i], 1, 1);
    msfltext2[i] = make_field(SpanUserShape[i]->viewport(), "msfltext2", valid::user_shape_x, 0);
    msfltext2[i]->setObjectName(indexed("msfltext2", i));
    msfltext2[i]->setAppearance(0);
    msfltext2[i]->hide();

    Frame5[i] = named(new QGroupBox(QStringLiteral("Abutment angles"), frame), "Frame5", i);
    auto* angles = new QFormLayout(Frame5[i]);
    angabutcheck1[i] = named(new QCheckBox(QStringLiteral("Auto calculate"), Frame5[i]),
                             "angabutcheck1", i);
    angabutcheck1[i]->setChecked(true);
    angles->addRow(angabutcheck1[i]);
    abutangtext1[i] = make_field(Frame5[i], "abutangtext1", valid::springing_angle, 0);
    abutangtext1[i]->setObjectName(indexed("abutangtext1", i));
    Label34[i] = named(new QLabel(QStringLiteral("LHS angle (rads)"), Frame5[i]), "Label34", i);
    angles->addRow(Label34[i], abutangtext1[i]);
    abutangtext2[i] = make_field(Frame5[i], "abutangtext2", valid::springing_angle, 0);
    abutangtext2[i]->setObjectName(indexed("abutangtext2", i));
    Label29[i] = named(new QLabel(QStringLiteral("RHS angle (rads)"), Frame5[i]), "Label29", i);
    angles->addRow(Label29[i], abutangtext2[i]);
    layout->addWidget(Frame5[i], 0, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    wire_cell_editor(msfltext3[i], SpanRings[i], [this, i] { set_object_name2(i); });
    // The points grid's origin row takes no value.
    GridSetup points;
    // SpanShape_Click writes 0, 0 into this locked row 1.
    points.locked = [](int row, int) { return row == 1; };
    wire_cell_editor(msfltext2[i], SpanUserShape[i], [this, i] { set_object_name3(i); },
                     std::move(points));
    connect(SpanNrings[i], &QComboBox::activated, this, [this, i] { SpanNrings_Click(i); });
    connect(SpanNpoints[i], &QComboBox::activated, this, [this, i] { SpanNpoints_Click(i); });
    connect(SpanShape[i], &QComboBox::currentIndexChanged, this, [this, i] { SpanShape_Click(i); });
    connect(angabutcheck1[i], &QCheckBox::toggled, this, [this, i] { angabutcheck1_Click(i); });
    // Span or rise edits mark the geometry as changed. Leaving either field recomputes the angles
    // with angle_update_from_edit set, so an unticked Auto calculate box is not ticked again by
    // angabutcheck1_Click.
    for (QuilpField* field : {Spanspan[i], SpanRise[i]}) {
        connect(field, &QuilpField::Change, this,
                [this] { pending_change_kind = mark_geometry(pending_change_kind); });
        on_focus_lost(field->txtValue(), [this, i] {
            angle_update_from_edit = 1;
            angabutcheck1_Click(i);
        });
    }
    for (QuilpField* field : {abutangtext1[i], abutangtext2[i]}) {
        connect(field, &QuilpField::Change, this,
                [this] { pending_change_kind = mark_geometry(pending_change_kind); });
    }
    for (FlexGrid* grid : {SpanRings[i], SpanUserShape[i]}) {
        // Leaving either grid marks the change as structural, whether or not any cell changed.
        on_focus_lost(grid, [this] { pending_change_kind = set_structural(pending_change_kind); });
    }
}

void Properties_form::build_pier_frame(int k)
{
    auto* frame = named(new QWidget(geometry_frames), "PierDetails", k);
    PierDetails[k] = frame;
    geometry_frames->addWidget(frame);
    auto* outer = new QVBoxLayout(frame);
    auto* form = new QFormLayout();
    outer->addLayout(form);
    outer->addStretch(1);
    // Support slot 0 is Abut 1 and slot n+1 is Abut 2 for n spans, as validate_geometry_pages
    // reads them.
    Pier_height[k] = make_field(frame, "Pier_height", valid::support_height, 1000);
    Pier_height[k]->setObjectName(indexed("Pier_height", k));
    form->addRow(QStringLiteral("Height (mm)"), Pier_height[k]);
    Pier_thick_top[k] = make_field(frame, "Pier_thick_top", valid::support_top_thickness, 1000);
    Pier_thick_top[k]->setObjectName(indexed("Pier_thick_top", k));
    form->addRow(QStringLiteral("Thickness at top (mm)"), Pier_thick_top[k]);
    Pier_thick_base[k] = make_field(frame, "Pier_thick_base", valid::support_base_thickness, 1000);
    Pier_thick_base[k]->setObjectName(indexed("Pier_thick_base", k));
    Pier_thick_base[k]->setToolTip(QStringLiteral("This must not be less than thickness at top"));
    form->addRow(QStringLiteral("Thickness at base (mm)"), Pier_thick_base[k]);
    Pier_no_of_blocks[k] = make_field(frame, "Pier_no_of_blocks", valid::support_blocks, 10);
    Pier_no_of_blocks[k]->setObjectName(indexed("Pier_no_of_blocks", k));
    form->addRow(QStringLiteral("Number of blocks in pier"), Pier_no_of_blocks[k]);

    for (QuilpField* field : {Pier_height[k], Pier_thick_top[k], Pier_thick_base[k]}) {
        connect(field, &QuilpField::Change, this,
                [this] { pending_change_kind = mark_weights(pending_change_kind); });
    }
    // A block-count change is structural, while height and thickness changes only mark weights.
    connect(Pier_no_of_blocks[k], &QuilpField::Change, this,
            [this] { pending_change_kind = set_structural(pending_change_kind); });
    // Leaving the block count below 2 is refused; the focus stays in the field.
    validator->watch(Pier_no_of_blocks[k], [this, k] {
        // Returning false keeps the focus in the field. validate_geometry_pages checks the count
        // again on OK.
        if (Pier_no_of_blocks[k]->value() >= kMinSupportBlocksOnLeave) return true;
        // The button code of the box is kept in last_answer.
        last_answer = show_geometry_box(*this, "Must have at least 2 blocks in the pier!");
        return false;
    });
    // A base thinner than the top is raised to the top, silently.
    validator->watch(Pier_thick_base[k], [this, k] {
        // For example, with top 1200 and base 1000 the base becomes 1200. Equal values are left
        // alone.
        if (Pier_thick_top[k]->value() > Pier_thick_base[k]->value()) {
            Pier_thick_base[k]->setValue(Pier_thick_top[k]->value());
        }
        return true;
    });
}

void Properties_form::hide_geometry_frames()
{
    // The frames go back to the dialog, so that rebuilding the tabs never deletes them with a
    // page.
    geometry_frames->hide();
    // setParent hides a widget, so the stack is hidden before and after the move and stays hidden
    // until a tab shows it.
    if (geometry_frames->parentWidget() != this) geometry_frames->setParent(this);
    geometry_frames->hide();
}

void Properties_form::Geometry_tab_Click(int previous_tab)
{
    // 1. A value pending in the cell editors of the span page left goes into its cell.
    if (previous_tab >= 0 && previous_tab < Geometry_tab->Tabs()) {
        // The page is identified by caption, because tab positions shift with the abutment tabs.
        const GeometryPageRef left = geometry_page_of_caption(Geometry_tab->TabCaption(previous_tab));
        if (left.kind == 'S' && left.number >= 1 && left.number < kSpanSlots) {
            const int k = left.number;
            for (FlexGrid* grid : {SpanUserShape[k], SpanRings[k]}) {
                GridEditor* g = grid_editor_of(grid);
                // Only an editor holding a nonzero value stores it, so a zero being typed is not
                // written to the cell.
                if (g != nullptr && g->editor()->value() != 0) g->store();
            }
        }
    }
    // 2.
    hide_geometry_frames();
    // 3.
    const int tab = Geometry_tab->Tab();
    const GeometryPageRef page = geometry_page_of_caption(Geometry_tab->TabCaption(tab));
    const int n = span_count();
    QWidget* frame = nullptr;
    switch (page.kind) {
    case 'S':
        if (page.number < 1 || page.number >= kSpanSlots) break;
        current_span = static_cast<std::int16_t>(page.number);
        show_rings_headings(page.number);
        frame = SpanDetails[page.number];
        // Any shape text other than user-defined is set to segmental. shape_change_by_program
        // stops the resulting SpanShape_Click from marking a structural change.
        if (SpanShape[page.number]->currentText() != kUserDefinedShape) {
            shape_change_by_program = 1;
            SpanShape[page.number]->setCurrentText(kSegmentalShape);
            shape_change_by_program = 0;
        }
        msfltext3[page.number]->hide();
        break;
    case 'P':
        if (page.number < 1 || page.number >= kSupportSlots) break;
        // A pier tab also sets current_span, to the pier's number.
        current_span = static_cast<std::int16_t>(page.number);
        frame = PierDetails[page.number];
        break;
    case 'A':
        current_abutment = static_cast<std::int16_t>(page.number);
        // Abut 1 uses support slot 0 and Abut 2 uses slot n+1. If n+1 is outside the slots, no
        // frame is shown.
        if (page.number == 1) frame = PierDetails[0];
        if (page.number == 2 && n + 1 < kSupportSlots) frame = PierDetails[n + 1];
        break;
    default:
        // For the Global tab or an unknown caption, current_span goes back to 1 and no frame is
        // shown.
        current_span = 1;
        break;
    }
    // 4. The shown span's editors start hidden on their first cells.
    if (current_span >= 1 && current_span <= n && current_span < kSpanSlots) {
        const int s = current_span;
        SpanRings[s]->setCurrent(1, 1);
        // Row 2 is the first editable point, because row 1 is the locked origin.
        if (SpanShape[s]->currentText() == kUserDefinedShape) SpanUserShape[s]->setCurrent(2, 1);
        msfltext3[s]->hide();
        msfltext2[s]->hide();
    }
    if (frame == nullptr) return;
    QWidget* host = Geometry_tab->page(tab);
    // A page gets a layout only the first time the stack is placed on it.
    if (host->layout() == nullptr) new QVBoxLayout(host);
    geometry_frames->setParent(host);
    host->layout()->addWidget(geometry_frames);
    geometry_frames->setCurrentWidget(frame);
    geometry_frames->show();
}

void Properties_form::show_rings_headings(int span)
{
    FlexGrid* grid = SpanRings[span];
    grid->setTextMatrix(0, 0, "Ring");
    grid->setTextMatrix(0, 1, "No. of units");
    grid->setTextMatrix(0, 2, "Thickness(mm)");
    grid->setColumnWidthTwips(0, 480);
    grid->setColumnWidthTwips(1, 1110);
    grid->setColumnWidthTwips(2, 1200);
    // The ring count is the list index plus 1. With no count chosen (index -1) the loop does not
    // run, and only the headings and widths are set.
    const int rings = SpanNrings[span]->currentIndex() + 1;
    for (int r = 1; r <= rings && SpanNrings[span]->currentIndex() >= 0; ++r) {
        grid->setTextMatrix(r, 0, numbered_label(r));
    }
}

void Properties_form::SpanShape_Click(int i)
{
    if (i < 1 || i >= kSpanSlots) return;
    // Only the segmental text counts as segmental. Any other text shows the user-shape controls.
    const bool segmental = SpanShape[i]->currentText() == kSegmentalShape;
    for (QWidget* w : std::initializer_list<QWidget*>{Label4[i], Label10[i], SpanRise[i],
                                                      Spanspan[i], abutangtext1[i], Label34[i],
                                                      abutangtext2[i], Label29[i], angabutcheck1[i]}) {
        w->setVisible(segmental);
    }
    for (QWidget* w : {static_cast<QWidget*>(Label28[i]), static_cast<QWidget*>(SpanUserShape[i]),
                       static_cast<QWidget*>(SpanNpoints[i])}) {
        w->setVisible(!segmental);
    }
    if (segmental) {
        msfltext2[i]->hide();
        // Returning to segmental reruns the angle rule, which can restore computed angles in place
        // of kUserShapeAngle.
        angabutcheck1_Click(i);
    } else {
        FlexGrid* grid = SpanUserShape[i];
        // The origin row 1 is set to 0, 0, matching the lock on row 1.
        grid->setTextMatrix(1, 1, "0");
        grid->setTextMatrix(1, 2, "0");
        grid->setTextMatrix(0, 2, "y co-ord");
        grid->setTextMatrix(0, 1, "x co-ord");
        // The grid is first sized for the current point count. If that leaves only the minimum
        // rows or fewer, as with index -1, which gives kEditorMinShapePoints - 1 points, the list
        // is set to its first entry and the grid is sized again.
        SpanNpoints_Click(i);
        if (grid->Rows() <= kEditorMinShapePoints + 1) {
            SpanNpoints[i]->setCurrentIndex(0);
            SpanNpoints_Click(i);
        }
        // A user-defined span carries kUserShapeAngle in both angle fields, the value
        // geometry_record also records for it.
        abutangtext1[i]->setValue(kUserShapeAngle);
        abutangtext2[i]->setValue(kUserShapeAngle);
    }
    // Shape changes made by the program, as in Geometry_tab_Click, are not marked as structural.
    if (shape_change_by_program != 1) pending_change_kind = set_structural(pending_change_kind);
}

void Properties_form::SpanNrings_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    current_span = static_cast<std::int16_t>(span);
    QComboBox* list = SpanNrings[span];
    FlexGrid* grid = SpanRings[span];
    // Rows are the ring count plus the heading, that is the index plus 2. For example, index 2
    // (three rings) gives 4 rows.
    grid->setRows(list->currentIndex() + 2);
    // With index -1 the grid got 1 row. It is set to 2 rows and the list to its first entry, the
    // function re-enters once to label row 1, and then the default 40 blocks and 215 mm are filled
    // in.
    if (list->currentIndex() < 0) {
        // No ring count chosen: one ring of the default blocks and thickness.
        grid->setRows(2);
        list->setCurrentIndex(0);
        SpanNrings_Click(span);
        grid->setTextMatrix(1, 1, std::to_string(kDefaultRingBlocks));
        grid->setTextMatrix(1, 2, std::to_string(kDefaultRingThickness));
    }
    const int rings = list->currentIndex() + 1;
    for (int r = 1; r <= rings; ++r) grid->setTextMatrix(r, 0, numbered_label(r));
    msfltext3[span]->hide();
    // Every ring-count choice, including the default set-up, marks the change as structural.
    pending_change_kind = set_structural(pending_change_kind);
}

void Properties_form::SpanNpoints_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    const int points = SpanNpoints[span]->currentIndex() + kEditorMinShapePoints;
    FlexGrid* grid = SpanUserShape[span];
    // Rows are the point count plus the heading. For example, index 0 gives kEditorMinShapePoints
    // + 1 rows.
    grid->setRows(points + 1);
    for (int p = 1; p <= points; ++p) grid->setTextMatrix(p, 0, numbered_label(p));
    msfltext2[span]->hide();
}

void Properties_form::angabutcheck1_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    if (angabutcheck1[span]->isChecked()) {
        // The span's own length and rise: the rule may run for a span other than the one shown.
        if (const auto angle =
                automatic_springing_angle(Spanspan[span]->value(), SpanRise[span]->value())) {
            abutangtext1[span]->setValue(*angle);
            abutangtext2[span]->setValue(*angle);
        }
        abutangtext1[span]->setFieldEnabled(false);
        abutangtext2[span]->setFieldEnabled(false);
    } else {
        abutangtext1[span]->setFieldEnabled(true);
        abutangtext2[span]->setFieldEnabled(true);
        // A span back from a user-defined shape gets computed angles.
        if (angle_update_from_edit == 0 && SpanShape[span]->currentText() == kSegmentalShape &&
            abutangtext1[span]->value() == kUserShapeAngle) {
            // setChecked emits toggled, which re-enters this function with the box ticked.
            angabutcheck1[span]->setChecked(true);  // runs this rule with the box ticked
        }
    }
    // The edit flag holds for one call only.
    angle_update_from_edit = 0;
    if (shape_change_by_program != 1) pending_change_kind = mark_geometry(pending_change_kind);
}

void Properties_form::GlSpans_Click()
{
    // The pages are rebuilt for the chosen span count. The geometry pages after the first are then
    // disabled if the wizard is running.
    set_up_span_pages();
    disable_wizard_geometry_pages();
}

void Properties_form::GlSpans_GotFocus()
{
    // The outcome is reset first, so the stored outcome reflects only this check.
    advanced_check_outcome = 1;
    if (check_advanced_properties_change(kGlobalChangeReason) == 2) {
        // Outcome 2 is a refusal. The focus moves to the quit button, so the list cannot be
        // changed.
        quit_button->setFocus();
        // The press or wheel turn that gave the focus is still to come to the list.
        spans_change_refused = true;
        // The flag is cleared on the next event-loop turn, after the pending press or wheel event
        // has been swallowed.
        QTimer::singleShot(0, this, [this] { spans_change_refused = false; });
    }
}

void Properties_form::GlEndblock_Click(int which)
{
    // The guard keeps the revert below from running the check a second time.
    if (end_block_guard) return;
    QCheckBox* box = which == 1 ? GlEndblock1 : GlEndblock2;
    advanced_check_outcome = 1;
    // Only outcome 1 goes ahead. Any other outcome undoes the tick change the click made.
    if (check_advanced_properties_change(kGlobalChangeReason) == 1) {
        set_up_span_pages();
        disable_wizard_geometry_pages();
        return;
    }
    end_block_guard = true;
    box->setChecked(!box->isChecked());
    end_block_guard = false;
}

void Properties_form::disable_wizard_geometry_pages()
{
    // Only a running wizard (wizard_running equal to 1) disables the pages.
    if (wizard_running == 1) disable_geometry_pages_after_first();
}

// A scrolled ring or points table: its cell editor stores the value being typed and hides
// (GridEditor does it for every table).
void Properties_form::SpanRings_Scroll(int) {}

void Properties_form::SpanUserShape_Scroll(int) {}

// Entries start at 1, so index 0 means one span. With nothing chosen (index -1) the count is 0.
int Properties_form::span_count() const { return GlSpans->currentIndex() + 1; }

}  // namespace tavo
