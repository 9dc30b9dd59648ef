/*
 * Builds the fixed-size welcome dialog: a banner, three radio options, the recent-project list and
 * OK/Cancel. The constructor lays out the widgets, wires them, then calls Form_Load, which centres
 * the dialog, checks the first option and fills the list from the settings file. Clicks, keyboard
 * toggles and list selections keep OK enabled, except while option 3 has no selected row. OK hides
 * the dialog, lets pending events run, calls the IntroActions callback for the checked option,
 * then accepts. Double clicks on options 1 and 2, on list rows, and the space bar in the list are
 * handled by filters and slots.
 */
#include "app/intro_frm.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/splash_frm.h"

namespace tavo {

namespace {

// Sizes as designed, twips.
constexpr double kWidthTwips = 5040.0;
// The height is only a floor: setFixedSize uses the larger of it and the layout's size hint.
constexpr double kHeightTwips = 4410.0;
constexpr double kBannerHeightTwips = 1455.0;

// Double clicks on an option button: the option is chosen and OK runs.
class DoubleClickFilter final : public QObject {
public:
    // The filter is a child of the watched button, so Qt deletes it with that button.
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the double click, so the button does not handle it as well.
        if (event->type() == QEvent::MouseButtonDblClick) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

// The space bar chooses the list's current row and nothing else. The list would also search
// its rows for one starting with a blank, and a shortened row (" ... tail") does, so the
// choice would jump to the next long path.
class SpaceChoosesCurrentRow final : public QObject {
public:
    explicit SpaceChoosesCurrentRow(QListWidget* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Selecting the row raises itemSelectionChanged, which runs List1_Click through the
            // constructor's lambda. With no current row, the key is still consumed and nothing
            // happens.
            if (QListWidgetItem* row = list_->currentItem()) row->setSelected(true);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
};

// The banner across the top: the program's name on a dark band.
QPixmap banner_picture(int width, int height)
{
    // A new QPixmap's pixels are undefined, so the gradient must fill the whole rect before any
    // text is drawn.
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient band(0, 0, width, height);
    band.setColorAt(0.0, QColor(24, 48, 96));
    band.setColorAt(1.0, QColor(70, 110, 170));
    painter.fillRect(picture.rect(), band);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 2.2);
    painter.setFont(title);
    // The title is centred in the top three quarters. At a height of 96 px, 24 px are cut from the
    // bottom of the rect.
    painter.drawText(picture.rect().adjusted(0, 0, 0, -height / 4), Qt::AlignCenter,
                     QStringLiteral("TAVO ") + QString::fromStdString(version_text()));
    QFont line = painter.font();
    line.setBold(false);
    // Dividing by the same 2.2 gives the subtitle back the painter's original point size.
    line.setPointSizeF(line.pointSizeF() / 2.2);
    painter.setFont(line);
    painter.drawText(picture.rect().adjusted(0, height / 2, 0, 0), Qt::AlignCenter,
                     QStringLiteral("Masonry arch bridge assessment"));
    return picture;
}

}  // namespace

IntroFrm::IntroFrm(const std::string& settings_folder, IntroActions actions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      actions_(std::move(actions))
{
    setObjectName(QStringLiteral("IntroFrm"));
    setWindowTitle(QStringLiteral("Welcome to TAVO!"));
    // F1 does nothing when no open_guide callback was supplied.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        if (actions_.open_guide) actions_.open_guide(guide::welcome);
    });
    // All sizes follow the horizontal logical DPI. At 96 dpi, 5040 twips (3.5 inches) gives 336
    // px.
    const double dpi = logicalDpiX();
    const int width = twips_to_pixels(kWidthTwips, dpi);
    const int banner_height = twips_to_pixels(kBannerHeightTwips, dpi);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no side margins, so the banner spans the full width; only the frame's
    // row adds 8 px at each side.
    layout->setContentsMargins(0, 0, 0, 8);
    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setPixmap(banner_picture(width, banner_height));
    Image1_->setFixedHeight(banner_height);
    Image1_->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1_);

    Frame1_ = new QGroupBox(QStringLiteral("What do you want to do?"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* frame_layout = new QVBoxLayout(Frame1_);
    Option1_ = new QRadioButton(QStringLiteral("Create a new bridge project"), Frame1_);
    Option1_->setObjectName(QStringLiteral("Option1"));
    Option2_ = new QRadioButton(QStringLiteral("Open an existing bridge project"), Frame1_);
    Option2_->setObjectName(QStringLiteral("Option2"));
    Option3_ = new QRadioButton(QStringLiteral("Open a recently accessed bridge project:"), Frame1_);
    Option3_->setObjectName(QStringLiteral("Option3"));
    List1_ = new QListWidget(Frame1_);
    List1_->setObjectName(QStringLiteral("List1"));
    frame_layout->addWidget(Option1_);
    frame_layout->addWidget(Option2_);
    frame_layout->addWidget(Option3_);
    frame_layout->addWidget(List1_);
    auto* frame_row = new QHBoxLayout;
    frame_row->setContentsMargins(8, 0, 8, 0);
    frame_row->addWidget(Frame1_);
    layout->addLayout(frame_row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1_ = new QPushButton(QStringLiteral("OK"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setDefault(true);
    Command2_ = new QPushButton(QStringLiteral("Cancel"), this);
    Command2_->setObjectName(QStringLiteral("Command2"));
    buttons->addWidget(Command1_);
    buttons->addWidget(Command2_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The list shows its four rows whole; the system font may need more height than designed.
    frame_layout->setSpacing(2);
    // The height is kRecentFileMax row heights plus two frame widths plus 4 px. With 4 rows of 16
    // px and a 1 px frame, that is 64 + 2 + 4 = 70 px.
    List1_->setFixedHeight(List1_->fontMetrics().height() * kRecentFileMax +
                             2 * List1_->frameWidth() + 4);
    setFixedSize(width, std::max(twips_to_pixels(kHeightTwips, dpi), sizeHint().height()));

    connect(Option1_, &QRadioButton::clicked, this, &IntroFrm::Option1_Click);
    connect(Option2_, &QRadioButton::clicked, this, &IntroFrm::Option2_Click);
    connect(Option3_, &QRadioButton::clicked, this, &IntroFrm::Option3_Click);
    // Keyboard moves between the options check them without a click.
    connect(Option1_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option1_Click();
    });
    connect(Option2_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option2_Click();
    });
    connect(Option3_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option3_Click();
    });
    // An emptied selection is ignored, so clearing the list neither checks option 3 nor enables
    // OK.
    connect(List1_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!List1_->selectedItems().isEmpty()) List1_Click();
    });
    connect(List1_, &QListWidget::itemDoubleClicked, this, &IntroFrm::List1_DblClick);
    List1_->installEventFilter(new SpaceChoosesCurrentRow(List1_));
    // Option 3 gets no double-click filter; double-clicking a list row runs OK for the recent
    // choice instead.
    Option1_->installEventFilter(new DoubleClickFilter(Option1_, [this] {
        Option1_->setChecked(true);
        Command1_->setEnabled(true);
        Command1_Click();
    }));
    Option2_->installEventFilter(new DoubleClickFilter(Option2_, [this] {
        Option2_->setChecked(true);
        Command1_->setEnabled(true);
        Command1_Click();
    }));
    connect(Command1_, &QPushButton::clicked, this, &IntroFrm::Command1_Click);
    connect(Command2_, &QPushButton::clicked, this, &IntroFrm::Command2_Click);

    Form_Load(settings_folder);
}

void IntroFrm::Form_Load(const std::string& settings_folder)
{
    // Without a primary screen, the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    Option1_->setChecked(true);
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    const std::filesystem::path settings_file = settings_file_path(settings_folder);
    std::error_code ec;
    if (!std::filesystem::exists(settings_file, ec)) {
        // Nothing has been saved or opened yet: the third choice and its list stay grey.
        Option3_->setEnabled(false);
        List1_->setEnabled(false);
        return;
    }
    const std::optional<RecentFiles> recent = read_recent_files(settings_file);
    // An unreadable file leaves the list empty but option 3 enabled; choosing it then leaves OK
    // disabled, since no row can be selected.
    if (!recent) return;
    // The recent slots are 1-based. List row r holds slot r + 1, the same index Command1_Click
    // passes to open_recent.
    for (int k = 1; k <= recent->recent_file_count; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        List1_->addItem(QString::fromStdString(welcome_row_text(
            recent->recent_file_folders[slot], recent->recent_file_names[slot])));
    }
}

void IntroFrm::Option1_Click()
{
    Command1_->setEnabled(true);
}

void IntroFrm::Option2_Click()
{
    Command1_->setEnabled(true);
}

void IntroFrm::Option3_Click()
{
    // The list is disabled only when there is no settings file, and then option 3 is disabled too,
    // so here it is being enabled again for a usable list.
    List1_->setEnabled(true);
    if (List1_->selectedItems().isEmpty()) Command1_->setEnabled(false);
}

void IntroFrm::List1_Click()
{
    Option3_->setChecked(true);
    Command1_->setEnabled(true);
}

void IntroFrm::List1_DblClick()
{
    Option3_->setChecked(true);
    Command1_->setEnabled(true);
    Command1_Click();
}

void IntroFrm::Command1_Click()
{
    // The dialog is hidden and events are run first, so it is gone from the screen before the
    // chosen command opens its own windows.
    hide();
    if (actions_.do_events) actions_.do_events();
    if (Option1_->isChecked()) {
        if (actions_.new_project) actions_.new_project();
    } else if (Option2_->isChecked()) {
        if (actions_.open_project) actions_.open_project();
    } else if (Option3_->isChecked()) {
        const QList<QListWidgetItem*> selected = List1_->selectedItems();
        // With option 3 checked but no row selected, no action runs, yet the dialog is still
        // accepted below.
        if (!selected.isEmpty() && actions_.open_recent) {
            actions_.open_recent(List1_->row(selected.front()) + 1);
        }
    }
    // The dialog is accepted whatever the action did; only Cancel rejects.
    accept();
}

void IntroFrm::Command2_Click()
{
    reject();
}

}  // namespace tavo
