/*
 * Shows a small non-blocking notice with the style's save icon and a text label. The dialog is at
 * least its designed twip size and otherwise takes the size its layout needs. show_notice sets the
 * text, centres the dialog on the primary screen, shows it and starts a single-shot timer. The
 * dialog is hidden again when that timer fires or when it loses activation; it is only hidden, so
 * the same instance serves every notice.
 */
#include "app/saved_frm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include "app/splash_frm.h"

namespace tavo {

namespace {
// Size as designed, twips.
constexpr double kWidthTwips = 4605.0;
constexpr double kHeightTwips = 885.0;
constexpr int kIconSize = 32;
}  // namespace

// CustomizeWindowHint with WindowTitleHint as the only title hint keeps a title bar without the
// default window buttons.
SavedFrm::SavedFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Saved_Form"));
    setWindowTitle(QStringLiteral("TAVO"));
    setModal(false);
    auto* layout = new QHBoxLayout(this);
    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setPixmap(
        style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(kIconSize, kIconSize));
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Image1_);
    layout->addWidget(Label1_, 1);
    // At 96 dpi the minimum comes to 4605*96/1440 = 307 by 885*96/1440 = 59 pixels.
    const double dpi = logicalDpiX();
    // At least the designed size; wider when the saved file's whole path needs it.
    setMinimumSize(twips_to_pixels(kWidthTwips, dpi), twips_to_pixels(kHeightTwips, dpi));
    // With SetFixedSize the dialog's size follows the layout's size hint, so a long label text
    // widens the dialog past its minimum.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SavedFrm::Timer1_Timer);
}

void SavedFrm::Form_Load()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracting the widget's own centre from the screen area's centre places the dialog's
        // centre on the area's centre.
        move(area.center() - rect().center());
    }
}

void SavedFrm::show_notice(const QString& text)
{
    Label1_->setText(text);
    Form_Load();
    show();
    // start() restarts a running timer, so a second notice within 2000 ms gets its full display
    // time again.
    timer_.start(kSavedNoticeInterval);
}

void SavedFrm::Timer1_Timer()
{
    timer_.stop();
    hide();
}

void SavedFrm::changeEvent(QEvent* event)
{
    // Form_LostFocus: the notice goes when another window takes the focus.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) hide();
    QDialog::changeEvent(event);
}

}  // namespace tavo
