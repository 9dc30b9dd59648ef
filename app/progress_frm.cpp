/*
 * Builds the fixed-size, non-modal wait dialog with a label and a progress bar running from 0 to
 * 100. The host interface drives it: show_progress_window centres it on the primary screen and
 * shows it if it is hidden, set_progress_value steps the bar, and hide_progress_window hides it.
 */
#include "app/progress_frm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace tavo {

namespace {

// 6030 x 1215 twips at 15 twips a pixel.
constexpr int kClientWidth = 402;
constexpr int kClientHeight = 81;
constexpr QRect kLabelRect(16, 10, 370, 20);
constexpr QRect kBarRect(16, 40, 370, 22);
constexpr int kBarMaximum = 100;

}  // namespace

ProgressFrm::ProgressFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("ProgressFrm"));
    setWindowTitle(QString::fromLatin1(kProgressFrmCaption));
    setFixedSize(kClientWidth, kClientHeight);
    // Non-modal, so the caller keeps running and can keep stepping the bar while the window is
    // shown.
    setModal(false);

    Label1_ = new QLabel(QString::fromLatin1(kProgressFrmLabel), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(kLabelRect);

    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setGeometry(kBarRect);
    ProgressBar1_->setRange(0, kBarMaximum);
    ProgressBar1_->setValue(0);
    // The bar cycles while the library stops; a percentage would promise an end it cannot know.
    ProgressBar1_->setTextVisible(false);
}

void ProgressFrm::show_progress_window()
{
    // A window that is already shown is neither moved nor shown again, so repeated calls leave it
    // where it is.
    if (isVisible()) return;
    // With no primary screen the window is shown at its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
}

void ProgressFrm::set_progress_value(std::int16_t value)
{
    // QProgressBar ignores values outside 0..kBarMaximum.
    ProgressBar1_->setValue(value);
}

void ProgressFrm::hide_progress_window()
{
    hide();
}

}  // namespace tavo
