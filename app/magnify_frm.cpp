/*
 * Builds a fixed-size tool window holding a labelled horizontal magnification slider, a "Close"
 * button and two zoom buttons, placed in pixels converted from twips. Only "Close" is connected
 * here; the slider and zoom buttons are handed out through accessors for their owner to wire.
 * Every way the window is dismissed ("Close", Esc through reject, the close box) sets unloaded_
 * first, so the owner can read unloaded() afterwards and know it must build the window afresh.
 */
#include "app/magnify_frm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/view_rules.h"

namespace tavo {

namespace {

// Geometry in pixels at 15 twips a pixel: client 3855 x 1110 twips; the two zoom buttons at
// 1680 twips, below the client area.
constexpr int kClientWidth = 257;
// 1110 twips / 15 = 74 pixels, as 3855 / 15 gives the width of 257.
constexpr int kClientHeight = 74;
constexpr QRect kLabelRect(8, 6, 120, 18);
constexpr QRect kSliderRect(8, 28, 160, 30);
constexpr QRect kCloseRect(176, 30, 73, 25);
// y = 1680 / 15 = 112 pixels, below the fixed client height of 74, so both zoom buttons exist but
// lie outside the window's visible area.
constexpr QRect kZoomInRect(8, 112, 73, 25);
constexpr QRect kZoomOutRect(88, 112, 73, 25);
constexpr int kSliderLargeStep = 5;

}  // namespace

MagnifyFrm::MagnifyFrm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("MagnifyFrm"));
    setWindowTitle(QString::fromLatin1(kMagnifyCaption));
    setFixedSize(kClientWidth, kClientHeight);

    Label1_ = new QLabel(QStringLiteral("Magnification"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(kLabelRect);

    Slider1_ = new QSlider(Qt::Horizontal, this);
    Slider1_->setObjectName(QStringLiteral("Slider1"));
    Slider1_->setGeometry(kSliderRect);
    Slider1_->setRange(kSliderMinimum, kSliderMaximum);
    Slider1_->setSingleStep(1);
    Slider1_->setPageStep(kSliderLargeStep);
    Slider1_->setTickPosition(QSlider::TicksBelow);
    // Ticks every 10 slider steps, twice the page step of 5.
    Slider1_->setTickInterval(kSliderLargeStep * 2);

    Command3_ = new QPushButton(QStringLiteral("Close"), this);
    Command3_->setObjectName(QStringLiteral("Command3"));
    Command3_->setGeometry(kCloseRect);
    // Not auto-default, so pressing Enter while it has the focus does not trigger it as the
    // dialog's default button.
    Command3_->setAutoDefault(false);
    connect(Command3_, &QPushButton::clicked, this, &MagnifyFrm::Command3_Click);

    Command1_ = new QPushButton(QStringLiteral("Zoom in"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(kZoomInRect);
    Command1_->setAutoDefault(false);
    Command2_ = new QPushButton(QStringLiteral("Zoom out"), this);
    Command2_->setObjectName(QStringLiteral("Command2"));
    Command2_->setGeometry(kZoomOutRect);
    Command2_->setAutoDefault(false);
}

void MagnifyFrm::Command3_Click()
{
    unloaded_ = true;
    // A window shown with exec() must end its event loop through done(); a modeless one is only
    // hidden.
    if (isModal() && isVisible()) {
        done(QDialog::Rejected);
    } else {
        hide();
    }
}

void MagnifyFrm::reject()
{
    unloaded_ = true;
    QDialog::reject();
}

void MagnifyFrm::closeEvent(QCloseEvent* event)
{
    unloaded_ = true;
    QDialog::closeEvent(event);
}

}  // namespace tavo
