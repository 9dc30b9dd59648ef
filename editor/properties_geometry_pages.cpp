// Geometry tab set of the Properties dialog: the global page, one frame per span and per
// support, and the handlers the reader and the span set-up run on them.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "editor/rules/geometry_rules.h"

namespace tavo {
namespace {

QString indexed(const char* name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

template <typename W>
W* named(W* widget, const char* name, int index)
{
    widget->setObjectName(indexed(name, index));
    return widget;
}

}  // namespace

void Properties_form::build_geometry_pages()
{
    Geometry_tab->setTabs(2);
    Geometry_tab->setTabCaption(0, "Global");
    Geometry_tab->setTabCaption(1, "Span 1");

    QWidget* global = Geometry_tab->page(0);
    auto* form = new QFormLayout(global);
    GlSpans = make_list(global, "GlSpans", number_entries(1, kEditorMaxSpans));
    form->addRow(QStringLiteral("Number of spans"), GlSpans);
    GlBridgeWidth = make_field(global, "GlBridgeWidth", 0, 100000, 4000);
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
    GlSpandWidth = make_field(Frame6, "GlSpandWidth", 0, 50000, 0);
    GlSpandWidth->hide();
    backfill_depth = make_field(Frame6, "backfill_depth", 0, 50000, 0);
    backfill_depth->hide();
    Frame6->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    form->addRow(Frame6);

    geometry_frames = new QStackedWidget(this);
    geometry_frames->setObjectName(QStringLiteral("geometry_frames"));
    for (int i = 1; i < kSpanSlots; ++i) build_span_frame(i);
    for (int k = 0; k < kSupportSlots; ++k) build_pier_frame(k);
    hide_geometry_frames();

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
    SpanShape[i] = make_list(frame, "SpanShape", {kSegmentalShape, kUserDefinedShape});
    SpanShape[i]->setObjectName(indexed("SpanShape", i));
    SpanShape[i]->setItemData(0, 0);
    SpanShape[i]->setItemData(1, 1);
    left->addRow(QStringLiteral("Intrados shape"), SpanShape[i]);
    Spanspan[i] = make_field(frame, "Spanspan", 1, 100000, 5000);
    Spanspan[i]->setObjectName(indexed("Spanspan", i));
    left->addRow(QStringLiteral("Span (mm)"), Spanspan[i]);
    SpanRise[i] = make_field(frame, "SpanRise", 1, 50000, 1250);
    SpanRise[i]->setObjectName(indexed("SpanRise", i));
    left->addRow(QStringLiteral("Rise (mm)"), SpanRise[i]);
    SpanNpoints[i] = make_list(frame, "SpanNpoints", number_entries(kEditorMinShapePoints,
                                                                    kEditorMaxShapePoints));
    SpanNpoints[i]->setObjectName(indexed("SpanNpoints", i));
    left->addRow(QStringLiteral("No. of points"), SpanNpoints[i]);
    SpanNrings[i] = make_list(frame, "SpanNrings", number_entries(1, kEditorMaxRingsPerSpan));
    SpanNrings[i]->setObjectName(indexed("SpanNrings", i));
    left->addRow(QStringLiteral("No. of rings"), SpanNrings[i]);
    layout->addLayout(left, 0, 0);

    SpanRings[i] = named(new FlexGrid(2, 3, 1, 1, frame), "SpanRings", i);
    SpanRings[i]->setTextMatrix(0, 0, "Ring");
    SpanRings[i]->setTextMatrix(0, 1, "No. of units");
    SpanRings[i]->setTextMatrix(0, 2, "Thickness(mm)");
    SpanRings[i]->setTextMatrix(1, 0, " 1");
    SpanRings[i]->setColumnWidthTwips(0, 480);
    SpanRings[i]->setColumnWidthTwips(1, 1110);
    SpanRings[i]->setColumnWidthTwips(2, 1200);
    layout->addWidget(SpanRings[i], 1, 0);
    msfltext3[i] = make_field(SpanRings[i]->viewport(), "msfltext3", 0, 100000, 0);
    msfltext3[i]->setObjectName(indexed("msfltext3", i));
    msfltext3[i]->setAppearance(0);
    msfltext3[i]->hide();

    SpanUserShape[i] = named(new FlexGrid(kEditorMinShapePoints + 1, 3, 1, 1, frame),
                             "SpanUserShape", i);
    SpanUserShape[i]->setTextMatrix(0, 0, "No.");
    SpanUserShape[i]->setTextMatrix(0, 1, "x co-ord (mm)");
    SpanUserShape[i]->setTextMatrix(0, 2, "y co-ord (mm)");
    SpanUserShape[i]->hide();
    layout->addWidget(SpanUserShape[i], 1, 1);
    msfltext2[i] = make_field(SpanUserShape[i]->viewport(), "msfltext2", -100000, 100000, 0);
    msfltext2[i]->setObjectName(indexed("msfltext2", i));
    msfltext2[i]->setAppearance(0);
    msfltext2[i]->hide();

    Frame5[i] = named(new QGroupBox(QStringLiteral("Abutment angles"), frame), "Frame5", i);
    auto* angles = new QFormLayout(Frame5[i]);
    angabutcheck1[i] = named(new QCheckBox(QStringLiteral("Auto calculate"), Frame5[i]),
                             "angabutcheck1", i);
    angabutcheck1[i]->setChecked(true);
    angles->addRow(angabutcheck1[i]);
    abutangtext1[i] = make_field(Frame5[i], "abutangtext1", -1.57, 1000, 0);
    abutangtext1[i]->setObjectName(indexed("abutangtext1", i));
    angles->addRow(QStringLiteral("LHS angle (rads)"), abutangtext1[i]);
    abutangtext2[i] = make_field(Frame5[i], "abutangtext2", -1.57, 1000, 0);
    abutangtext2[i]->setObjectName(indexed("abutangtext2", i));
    angles->addRow(QStringLiteral("RHS angle (rads)"), abutangtext2[i]);
    layout->addWidget(Frame5[i], 0, 1);

    wire_cell_editor(msfltext3[i], SpanRings[i], [this, i] { set_object_name2(i); });
    wire_cell_editor(msfltext2[i], SpanUserShape[i], [this, i] { set_object_name3(i); });
    connect(SpanNrings[i], &QComboBox::activated, this, [this, i] { SpanNrings_Click(i); });
    connect(SpanNpoints[i], &QComboBox::activated, this, [this, i] { SpanNpoints_Click(i); });
    connect(SpanShape[i], &QComboBox::currentIndexChanged, this, [this, i](int index) {
        SpanUserShape[i]->setVisible(index == 1);
    });
}

void Properties_form::build_pier_frame(int k)
{
    auto* frame = named(new QWidget(geometry_frames), "PierDetails", k);
    PierDetails[k] = frame;
    geometry_frames->addWidget(frame);
    auto* form = new QFormLayout(frame);
    Pier_height[k] = make_field(frame, "Pier_height", 0, 50000, 1000);
    Pier_height[k]->setObjectName(indexed("Pier_height", k));
    form->addRow(QStringLiteral("Height (mm)"), Pier_height[k]);
    Pier_thick_top[k] = make_field(frame, "Pier_thick_top", 0, 50000, 1000);
    Pier_thick_top[k]->setObjectName(indexed("Pier_thick_top", k));
    form->addRow(QStringLiteral("Thickness at top (mm)"), Pier_thick_top[k]);
    Pier_thick_base[k] = make_field(frame, "Pier_thick_base", 0, 50000, 1000);
    Pier_thick_base[k]->setObjectName(indexed("Pier_thick_base", k));
    Pier_thick_base[k]->setToolTip(QStringLiteral("This must not be less than thickness at top"));
    form->addRow(QStringLiteral("Thickness at base (mm)"), Pier_thick_base[k]);
    Pier_no_of_blocks[k] = make_field(frame, "Pier_no_of_blocks", 0, kEditorMaxSupportBlocks, 10);
    Pier_no_of_blocks[k]->setObjectName(indexed("Pier_no_of_blocks", k));
    form->addRow(QStringLiteral("Number of blocks in pier"), Pier_no_of_blocks[k]);
}

void Properties_form::hide_geometry_frames()
{
    geometry_frames->hide();
}

void Properties_form::Geometry_tab_Click(int /*previous_tab*/)
{
    hide_geometry_frames();
    const int tab = Geometry_tab->Tab();
    if (tab == 0) return;
    const std::string caption = Geometry_tab->TabCaption(tab);
    QWidget* frame = nullptr;
    const int number = caption.empty() ? 0 : caption.back() - '0';
    if (caption.rfind("Span", 0) == 0 && number >= 1 && number < kSpanSlots) {
        frame = SpanDetails[number];
        current_span = static_cast<std::int16_t>(number);
    } else if (caption.rfind("Pier", 0) == 0 && number >= 1 && number < kSupportSlots) {
        frame = PierDetails[number];
    } else if (caption == "Abut 1") {
        frame = PierDetails[0];
    } else if (caption == "Abut 2") {
        const int n = span_count();
        if (n + 1 < kSupportSlots) frame = PierDetails[n + 1];
    }
    if (frame == nullptr) return;
    QWidget* page = Geometry_tab->page(tab);
    if (page->layout() == nullptr) new QVBoxLayout(page);
    geometry_frames->setParent(page);
    page->layout()->addWidget(geometry_frames);
    geometry_frames->setCurrentWidget(frame);
    geometry_frames->show();
}

void Properties_form::SpanNrings_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    const int rings = SpanNrings[span]->currentIndex() + 1;
    FlexGrid* grid = SpanRings[span];
    grid->setRows(rings + 1);
    for (int r = 1; r <= rings; ++r) grid->setTextMatrix(r, 0, " " + std::to_string(r));
    grid->resizeColumnsToContents();
}

void Properties_form::SpanNpoints_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    const int points = SpanNpoints[span]->currentIndex() + kEditorMinShapePoints;
    FlexGrid* grid = SpanUserShape[span];
    grid->setRows(points + 1);
    for (int p = 1; p <= points; ++p) grid->setTextMatrix(p, 0, std::to_string(p));
}

void Properties_form::angabutcheck1_Click(int span)
{
    if (span < 1 || span >= kSpanSlots) return;
    const bool automatic = angabutcheck1[span]->isChecked();
    abutangtext1[span]->setFieldEnabled(!automatic);
    abutangtext2[span]->setFieldEnabled(!automatic);
    if (!automatic) return;
    if (const auto angle =
            automatic_springing_angle(Spanspan[span]->value(), SpanRise[span]->value())) {
        abutangtext1[span]->setValue(*angle);
        abutangtext2[span]->setValue(*angle);
    }
}

int Properties_form::span_count() const { return GlSpans->currentIndex() + 1; }

}  // namespace tavo
