/*
 * Builds the splash window, which doubles as the About box. Every child has an absolute geometry
 * given in twips, converted at the primary screen's logical DPI, and the left panel shows a
 * painted arch. Its behaviour depends on startup_.startup_state, which it shares with others.
 * While that state is 0, the timer's timeout unloads the splash: it is hidden, the welcome dialog
 * is run and the state is set to 1. After that, a click only hides the window, and show_about and
 * show_without_focus show it again later.
 */
#include "app/splash_frm.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <numbers>

#include "app/startup_routines.h"

namespace tavo {

namespace {

// Layout of the splash in twips.
constexpr double kFormWidth = 6500;
// At 96 dpi the form is 6500*96/1440 = 433 by 4505*96/1440 = 300 pixels.
constexpr double kFormHeight = 4505;
constexpr double kPictureWidth = 2640;
constexpr double kPictureHeight = 4500;

// A picture of a masonry arch for the left panel.
QPixmap arch_picture(int width, int height)
{
    // The whole pixmap is filled first, so the parts the arch and ground do not cover show the
    // background colour.
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0, 0, 128));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width;
    const double h = height;
    // Both ellipses are centred at x = 0.5w, and the arch is the upper half of each; the outer one
    // is centred at y = 0.6h and the inner one at y = 0.65h.
    const QRectF outer(w * 0.1, h * 0.35, w * 0.8, h * 0.5);
    const QRectF inner(w * 0.22, h * 0.45, w * 0.56, h * 0.4);
    QPainterPath ring;
    ring.moveTo(outer.left(), outer.center().y());
    // In Qt's angles, the path sweeps -180 degrees from the outer ellipse's left point over the
    // top to its right point. It then drops to the inner ellipse's right point and sweeps back
    // over the top to the left, which closes a ring.
    ring.arcTo(outer, 180, -180);
    ring.lineTo(inner.right(), inner.center().y());
    ring.arcTo(inner, 0, 180);
    ring.closeSubpath();
    painter.fillPath(ring, QColor(192, 192, 192));
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    constexpr int kVoussoirs = 9;
    for (int i = 0; i <= kVoussoirs; ++i) {
        // With i from 0 to 9 the angle steps by pi/9 (20 degrees), from 0 to pi. That gives 10
        // joint lines, each running from the inner ellipse to the outer one.
        const double a = std::numbers::pi * i / kVoussoirs;
        const QPointF c = outer.center();
        painter.drawLine(QPointF(c.x() + inner.width() / 2 * std::cos(a),
                                 inner.center().y() - inner.height() / 2 * std::sin(a)),
                         QPointF(c.x() + outer.width() / 2 * std::cos(a),
                                 c.y() - outer.height() / 2 * std::sin(a)));
    }
    // The ground band runs from 0.85h to the bottom edge, because 0.85h + 0.15h = h.
    painter.fillRect(QRectF(0, h * 0.6 + h * 0.25, w, h * 0.15), QColor(96, 64, 32));
    return pixmap;
}

}  // namespace

int twips_to_pixels(double twips, double dots_per_inch)
{
    // The result is twips/1440 inches times dpi, rounded to the nearest integer with halves away
    // from zero. For example, 1440 twips at 96 dpi is 96 px, and 885 twips is 59 px.
    return static_cast<int>(std::lround(twips * dots_per_inch / kTwipsPerInch));
}

std::string version_text()
{
    // The major and minor numbers are joined with a dot.
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

SplashFrm::SplashFrm(StartupHandOver& startup, std::function<void()> show_welcome, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      startup_(startup),
      show_welcome_(std::move(show_welcome))
{
    setObjectName(QStringLiteral("SplashFrm"));
    timer_.setObjectName(QStringLiteral("Timer1"));
    // Only the interval is set here; the timer is not started.
    timer_.setInterval(kSplashDesignInterval);
    connect(&timer_, &QTimer::timeout, this, &SplashFrm::Timer1_Timer);

    // Qt stacks later-created siblings above earlier ones, so this order puts the white frame at
    // the bottom, then the left frame and the picture, with the labels on top.
    Shape2_ = new QFrame(this);
    Shape1_ = new QFrame(this);
    Image1_ = new QLabel(this);
    Label1_ = new QLabel(this);
    Label2_ = new QLabel(this);
    Label3_ = new QLabel(this);
    Label4_ = new QLabel(this);
    Label5_ = new QLabel(this);
    Label6_ = new QLabel(this);
    Label7_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Label4_->setObjectName(QStringLiteral("Label4"));
    Label7_->setObjectName(QStringLiteral("Label7"));

    Label4_->setText(QStringLiteral("Version ") + QString::fromStdString(version_text()));
    Label7_->setText(QStringLiteral("(build %1)").arg(kBuildRevision));
    setWindowTitle(QStringLiteral("TAVO v.") + QString::fromStdString(version_text()) +
                   QStringLiteral(" for ") + QString::fromLatin1(kPlatformName));
    Label3_->setText(QStringLiteral("TAVO"));
    QFont title = Label3_->font();
    title.setPointSize(28);
    title.setBold(true);
    Label3_->setFont(title);
    Label6_->setText(QStringLiteral("Analysis software for masonry arch bridges"));
    Label1_->setText(QStringLiteral("Limit analysis of masonry arch bridges as rigid blocks."));
    Label2_->setText(QStringLiteral("Results depend on the data entered: check them."));
    Label5_->setText(QStringLiteral("Provided without warranty of any kind."));
    // The three notice labels use 85% of the default point size and wrap within their fixed boxes.
    for (QLabel* small : {Label1_, Label2_, Label5_}) {
        QFont f = small->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        small->setFont(f);
        small->setWordWrap(true);
    }
    Label6_->setWordWrap(true);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the layout falls back to 96 dpi.
    lay_out(screen != nullptr ? screen->logicalDotsPerInch() : 96.0);
}

void SplashFrm::lay_out(double dpi)
{
    auto px = [dpi](double twips) { return twips_to_pixels(twips, dpi); };
    setFixedSize(px(kFormWidth), px(kFormHeight));
    Shape2_->setGeometry(0, 0, px(6500), px(4500));
    Shape2_->setAutoFillBackground(true);
    QPalette white = Shape2_->palette();
    white.setColor(QPalette::Window, Qt::white);
    Shape2_->setPalette(white);
    Shape1_->setGeometry(0, 0, px(2640), px(4500));
    Image1_->setGeometry(0, 0, px(kPictureWidth), px(kPictureHeight));
    // The pixmap is painted at the label's pixel size, so it is not scaled.
    Image1_->setPixmap(arch_picture(px(kPictureWidth), px(kPictureHeight)));
    Label3_->setGeometry(px(2700), px(300), px(3700), px(700));
    Label6_->setGeometry(px(2800), px(1000), px(3500), px(600));
    Label1_->setGeometry(px(2800), px(1900), px(3500), px(450));
    Label2_->setGeometry(px(2800), px(2400), px(3500), px(450));
    Label5_->setGeometry(px(2800), px(2900), px(3500), px(450));
    Label4_->setGeometry(px(5180), px(3700), px(1300), px(300));
    Label7_->setGeometry(px(5500), px(4000), px(1000), px(300));
    // Centring follows setFixedSize, because rect() must already have the final size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void SplashFrm::Timer1_Timer()
{
    timer_.stop();
    // After start-up the timer only stops; nothing is hidden or unloaded.
    if (startup_.startup_state == 0) Form_Unload();
}

void SplashFrm::Form_Unload()
{
    // Once the state is not 0 the call does nothing, so the welcome dialog runs at most once.
    if (startup_.startup_state != 0) return;
    hide();
    setWindowModality(Qt::NonModal);
    // startup_state becomes 1 only after show_welcome returns.
    if (show_welcome_) show_welcome_();
    startup_.startup_state = 1;
}

void SplashFrm::Form_Click()
{
    // During the start-up splash a click does nothing; the timer alone ends it.
    if (startup_.startup_state == 0) return;
    timer_.stop();
    hide();
}

void SplashFrm::show_about()
{
    timer_.stop();
    // Modality is set before show(), because Qt applies a changed modality only when a window is
    // shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
}

void SplashFrm::show_without_focus()
{
    setWindowModality(Qt::NonModal);
    // Only this showing: the About box later takes the focus as any window does.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void SplashFrm::mousePressEvent(QMouseEvent*)
{
    // Any mouse button on the window counts as a click.
    Form_Click();
}

}  // namespace tavo
