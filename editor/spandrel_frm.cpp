// The spandrel zone dialog.
#include "editor/spandrel_frm.h"
#include "editor/validating_field.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor/cell_editor.h"
#include "editor/editor_widgets.h"
#include "editor/grid_editor.h"
#include "editor/properties_form.h"
#include "editor/rules/spandrel_values.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

// The 20 grid rows match profile points 1 to 20, and the grid's extra row is its header.
constexpr int kProfileRows = 20;
constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 80;

// A sketch of one arch with its spandrel: fill hatched brown, backing (when drawn) as courses
// of masonry up from the springers.
QPixmap spandrel_picture(bool with_backing, bool chosen)
{
    // Each picture has the same fixed size as its label, so the two pictures of a pair cover each
    // other exactly.
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The ellipse spans x 25 to 125 and y 30 to 110, so only its upper half falls inside the
    // 80-pixel height.
    const QRectF ring(25, 30, 100, 80);  // the arch: upper half of this ellipse
    QPainterPath fill;
    fill.addRect(10, 15, 130, 55);
    QPainterPath opening;
    opening.addEllipse(ring.adjusted(8, 8, -8, -8));
    // The fill rectangle minus the inner ellipse leaves the arch opening white.
    p.fillPath(fill.subtracted(opening), QColor(222, 196, 150));
    if (with_backing) {
        QPainterPath backing;
        // The backing band, y 48 to 70, is painted over the fill and ends at the ground strip.
        backing.addRect(10, 48, 130, 22);
        p.fillPath(backing.subtracted(opening), QColor(170, 170, 170));
        p.setPen(QColor(120, 120, 120));
        p.drawLine(QPointF(10, 48), QPointF(140, 48));
    }
    p.setPen(QPen(QColor(90, 60, 40), 7));
    // Qt measures arc angles in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of
    // the ring.
    p.drawArc(ring.adjusted(4, 4, -4, -4), 0, 180 * 16);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(10, 15), QPointF(140, 15));
    p.fillRect(QRectF(0, 70, kPictureWidth, 10), QColor(120, 120, 120));
    if (chosen) {
        p.setPen(QPen(QColor(0, 90, 200), 4));
        p.drawRect(QRectF(2, 2, kPictureWidth - 4, kPictureHeight - 4));
    }
    return pixmap;
}

// The label is owned by its Qt parent; the object name lets it be found by that name.
QLabel* picture(QWidget* parent, const char* name, bool with_backing, bool chosen)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(spandrel_picture(with_backing, chosen));
    label->setFixedSize(kPictureWidth, kPictureHeight);
    return label;
}

}  // namespace

SpandrelFrm::SpandrelFrm(EditorFillProfile& profile, float& backing_depth, QWidget* parent)
    : QDialog(parent), profile_(profile), backing_depth_(backing_depth)
{
    setObjectName(QStringLiteral("SpandrelFrm"));
    setWindowTitle(QStringLiteral("Spandrel zone"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* Frame2 = new QGroupBox(QStringLiteral("Type:"), this);
    auto* types = new QHBoxLayout(Frame2);
    // Each chosen-mark picture lies on its picture; the shown one of a pair says the choice.
    auto pair = [&](QLabel*& plain, QLabel*& marked, const char* plain_name,
                    const char* marked_name, bool backing) {
        // The marked picture is created second, so it lies on top of the plain one; hiding it
        // shows the plain one beneath.
        auto* holder = new QWidget(Frame2);
        holder->setFixedSize(kPictureWidth, kPictureHeight);
        plain = picture(holder, plain_name, backing, false);
        marked = picture(holder, marked_name, backing, true);
        types->addWidget(holder);
    };
    pair(Image1, Image1a, "Image1", "Image1a", false);
    pair(Image2, Image2a, "Image2", "Image2a", true);
    // At start the fill-only mark is shown and the backing mark hidden, which matches
    // BackingHeight starting at 0 and disabled.
    Image2a->hide();
    // A press on either picture of a pair picks that pair's type, whichever of the two is showing.
    for (QLabel* l : {Image1, Image1a}) watch_event(l, QEvent::MouseButtonPress, true, [this] { Image1_Click(); });
    for (QLabel* l : {Image2, Image2a}) watch_event(l, QEvent::MouseButtonPress, true, [this] { Image2_Click(); });
    layout->addWidget(Frame2);

    auto* details = new QFormLayout();
    Text1 = new QPlainTextEdit(QStringLiteral("Fill only"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    Text1->setMaximumHeight(40);
    Text1->setBackgroundRole(QPalette::Button);
    details->addRow(QStringLiteral("Details:"), Text1);
    Label2 = new QLabel(QStringLiteral("Height of backing above extrados springers (mm)"), this);
    Label2->setEnabled(false);
    // The backing height stays disabled at 0 until Image2_Click enables it.
    BackingHeight = make_field(this, "BackingHeight", valid::backing_depth, 0);
    BackingHeight->setFieldEnabled(false);
    details->addRow(Label2, BackingHeight);
    layout->addLayout(details);

    auto* Frame1 = new QGroupBox(QStringLiteral("Select fill profile type:"), this);
    auto* profile_box = new QVBoxLayout(Frame1);
    auto* options = new QHBoxLayout();
    auto* group = new QButtonGroup(Frame1);
    horizontal_profile_option = new QRadioButton(QStringLiteral("Horizontal"), Frame1);
    horizontal_profile_option->setObjectName(QStringLiteral("horizontal_profile_option"));
    user_defined_profile_option = new QRadioButton(QStringLiteral("User-defined"), Frame1);
    user_defined_profile_option->setObjectName(QStringLiteral("user_defined_profile_option"));
    group->addButton(horizontal_profile_option);
    group->addButton(user_defined_profile_option);
    horizontal_profile_option->setChecked(true);
    options->addWidget(horizontal_profile_option);
    options->addWidget(user_defined_profile_option);
    options->addStretch(1);
    profile_box->addLayout(options);
    auto* height = new QFormLayout();
    Label24 = new QLabel(QStringLiteral("Height of top of fill above span 1 intrados springing (mm)"),
                         Frame1);
    backfill_depth = make_field(Frame1, "backfill_depth", valid::fill_depth, 0);
    height->addRow(Label24, backfill_depth);
    profile_box->addLayout(height);
    // The grid's rows are a header row plus the 20 profile rows, and it starts hidden until the
    // user-defined option shows it.
    user_defined_profile_grid = new FlexGrid(kProfileRows + 1, 3, 1, 1, Frame1);
    user_defined_profile_grid->setObjectName(QStringLiteral("user_defined_profile_grid"));
    user_defined_profile_grid->setTextMatrix(0, 0, "No.   ");
    user_defined_profile_grid->setTextMatrix(0, 1, " x co-ord (mm)  ");
    user_defined_profile_grid->setTextMatrix(0, 2, " y co-ord (mm)");
    for (int c = 0; c < 3; ++c) user_defined_profile_grid->setColumnWidthTwips(c, 0);
    user_defined_profile_grid->setMinimumHeight(180);
    user_defined_profile_grid->hide();
    profile_box->addWidget(user_defined_profile_grid);
    // msflextext is the cell editor, placed in the grid's viewport; the GridEditor applies a
    // column's limits to it.
    msflextext = make_field(user_defined_profile_grid->viewport(), "msflextext", valid::fill_profile_x, 0);
    msflextext->setAppearance(0);
    msflextext->setBlank(true);
    msflextext->hide();
    layout->addWidget(Frame1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // toggled fires for both the button that turns off and the one that turns on; acting only when
    // on runs one handler per switch.
    connect(horizontal_profile_option, &QRadioButton::toggled, this, [this](bool on) {
        if (on) horizontal_profile_option_Click();
    });
    connect(user_defined_profile_option, &QRadioButton::toggled, this, [this](bool on) {
        if (on) user_defined_profile_option_Click();
    });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A value outside a field's limits is refused on leaving it, except for Cancel.
    validator_ = new FieldValidator(this);
    // Cancel is exempt, so it can close the dialog even while a field holds an out-of-range value.
    validator_->exempt(CancelButton);
    // The profile is edited as every table's cells, each column with its limits.
    GridSetup cells;
    // Column 1 takes the x limits, and every other column takes the y limits.
    cells.limits = [](int col) {
        return col == 1 ? &valid::fill_profile_x : &valid::fill_profile_y;
    };
    profile_editor_ = new GridEditor(user_defined_profile_grid, msflextext, validator_,
                                     std::move(cells), user_defined_profile_grid);

    load_spandrel_dialog();
    // horizontal_profile_option is already checked from construction, so loading a horizontal
    // profile fires no toggled signal; this explicit call sets the shown controls in either case.
    if (user_defined_profile_option->isChecked()) {
        user_defined_profile_option_Click();
    } else {
        horizontal_profile_option_Click();
    }
}

void SpandrelFrm::load_spandrel_dialog()
{
    for (int r = 1; r <= kProfileRows; ++r) {
        user_defined_profile_grid->setTextMatrix(r, 0, " " + std::to_string(r));
    }
    const SpandrelDialogValues v = load_spandrel_values(profile_.points, backing_depth_);
    if (v.horizontal) {
        horizontal_profile_option->setChecked(true);
        backfill_depth->setValue(v.backfill_depth);
    } else {
        user_defined_profile_option->setChecked(true);
        // Points fill rows from row 1 in order, and rows after the last point keep their text,
        // which is empty when the dialog is new.
        for (std::size_t p = 0; p < v.points.size(); ++p) {
            const int row = static_cast<int>(p) + 1;
            user_defined_profile_grid->setTextMatrix(row, 1, editor_number_text(v.points[p].first));
            user_defined_profile_grid->setTextMatrix(row, 2, editor_number_text(v.points[p].second));
        }
    }
    if (v.with_backing) {
        // Image2_Click sets the default of 500 mm, so the stored height has to be set after it.
        Image2_Click();
        BackingHeight->setValue(v.backing_height);
    }
}

void SpandrelFrm::store_spandrel_dialog()
{
    SpandrelDialogValues v;
    v.horizontal = horizontal_profile_option->isChecked();
    v.backfill_depth = backfill_depth->value();
    // Image1_Click sets BackingHeight to 0, so fill only is stored as 0 without a separate test.
    v.with_backing = true;  // BackingHeight is 0 for fill only
    v.backing_height = BackingHeight->value();
    std::array<std::pair<std::string, std::string>, 20> rows;
    for (int r = 1; r <= kProfileRows; ++r) {
        rows[static_cast<std::size_t>(r - 1)] = {user_defined_profile_grid->TextMatrix(r, 1),
                                                 user_defined_profile_grid->TextMatrix(r, 2)};
    }
    // This writes through profile_ and backing_depth_ into the caller's tables, and only
    // OKButton_Click calls it.
    store_spandrel_values(v, rows, profile_.points, backing_depth_);
}

void SpandrelFrm::Image1_Click()
{
    Image1a->show();
    Image2a->hide();
    Text1->setPlainText(QStringLiteral("Fill only"));
    // Choosing fill only clears the backing height, so it is stored as 0.
    BackingHeight->setValue(0);
    BackingHeight->setFieldEnabled(false);
    Label2->setEnabled(false);
}

void SpandrelFrm::Image2_Click()
{
    Image1a->hide();
    Image2a->show();
    Text1->setPlainText(QStringLiteral("Fill with masonry backing"));
    BackingHeight->setFieldEnabled(true);
    // Choosing backing always resets the height to 500 mm, replacing any value typed before.
    BackingHeight->setValue(kDefaultBackingHeight);
    Label2->setEnabled(true);
}

void SpandrelFrm::horizontal_profile_option_Click()
{
    user_defined_profile_grid->hide();
    // The cell editor is hidden along with the grid, so an open edit does not stay on screen above
    // the height field.
    msflextext->hide();
    Label24->show();
    backfill_depth->show();
}

// The grid lies over the height label and field.
void SpandrelFrm::user_defined_profile_option_Click()
{
    Label24->hide();
    backfill_depth->hide();
    user_defined_profile_grid->show();
}

void SpandrelFrm::user_defined_profile_grid_Click() { profile_editor_->open(); }

void SpandrelFrm::positiontextbox() { profile_editor_->load(); }

void SpandrelFrm::set_teller(std::function<void(const QString&)> tell)
{
    validator_->set_teller(std::move(tell));
}

void SpandrelFrm::OKButton_Click()
{
    // The focused field and any open grid cell must pass their limits first; if either fails, the
    // dialog stays open with nothing stored.
    if (!validator_->focused_field_accepted() || !profile_editor_->commit()) return;
    // A point with one co-ordinate only is refused as an empty cell would be: it is never
    // stored with 0 for the other.
    if (user_defined_profile_option->isChecked()) {
        FlexGrid* grid = user_defined_profile_grid;
        for (int r = 1; r <= kProfileRows; ++r) {
            const bool x = !QString::fromStdString(grid->TextMatrix(r, 1)).trimmed().isEmpty();
            const bool y = !QString::fromStdString(grid->TextMatrix(r, 2)).trimmed().isEmpty();
            // A row with both co-ordinates or with neither passes. For row 3 with x "100" and y
            // empty, the current cell becomes (3, 2), the editor opens on it and it is refused as
            // empty.
            if (x == y) continue;
            grid->setCurrent(r, x ? 2 : 1);
            profile_editor_->open();
            validator_->refuse_empty(msflextext);
            return;
        }
    }
    // The store happens only after every check has passed, and accept then closes the dialog.
    store_spandrel_dialog();
    accept();
}

}  // namespace tavo

namespace tavo {

void Properties_form::Modify_spandrel_button_Click()
{
    EditorTables& t = tables();
    // On OK the dialog writes straight into the tables' fill profile and backing depth.
    SpandrelFrm dialog(t.editor_fill_profile, t.backing_depth, this);
    dialog.set_teller([this](const QString& text) {
        // Validation messages are shown only when a message host exists; otherwise they are
        // dropped.
        if (MessageHost* m = context_.messages) {
            m->show_message(text.toStdString(), MessageIcon::exclamation, MessageButtons::ok, "TAVO");
        }
    });
    run_sub_dialog(dialog);
    // On Cancel nothing was stored, so both the tables and the summary stay as they were.
    if (dialog.result() != QDialog::Accepted) return;
    // The summary says what the writer will store: a profile whose point 2 is (0, 0) is
    // written as a horizontal fill.
    set_spandrel_type_text(spandrel_summary_text(t.backing_depth,
                                                 fill_profile_is_horizontal(t.editor_fill_profile.points),
                                                 editor_number_text(t.editor_fill_profile.height())));
}

void Properties_form::set_spandrel_type_text(const std::string& text)
{
    spandrel_type_text_value = text;
    std::string shown;
    for (char c : text) {
        // The kept value retains its CR LF endings; the text shown drops each CR so the widget
        // shows one line break per line.
        if (c != '\r') shown += c;
    }
    Spandrel_type_text->setPlainText(QString::fromStdString(shown));
}

}  // namespace tavo
