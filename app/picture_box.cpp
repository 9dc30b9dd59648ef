/*
 * A widget that shows a QtDrawingSurface on a white background, or fills itself with any other
 * background colour instead of the drawing. Resizes the surface along with the widget. Turns Qt
 * mouse events into signals carrying bit-coded button and shift values and positions in the
 * surface's user coordinates. Sends Esc and single ASCII characters as key codes.
 */
#include "app/picture_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace tavo {

// Bits are ORed together, so a move with left and right held gives 1 | 2 = 3. Press and release
// pass the single button that changed; a move passes every button held.
std::int16_t mouse_button_code(Qt::MouseButtons buttons)
{
    std::int16_t code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

// Shift with ctrl gives 1 | 2 = 3.
std::int16_t shift_state_code(Qt::KeyboardModifiers modifiers)
{
    std::int16_t code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // Without mouse tracking, mouse_move would fire only while a button is held.
    setMouseTracking(true);
    // Focus on click and on tab, so that key presses reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle itself, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 16);
}

void PictureBox::clear()
{
    surface_.clear();
    update();
}

void PictureBox::set_back_colour(const QColor& colour)
{
    // Setting the same colour returns early and keeps the drawing; only a real change clears it.
    if (colour == back_colour_) return;
    back_colour_ = colour;
    clear();
}

void PictureBox::set_mouse_pointer(std::int16_t pointer, const QCursor& custom)
{
    mouse_pointer_ = pointer;
    // Any value other than the three handled ones resets to the widget's inherited cursor, but
    // mouse_pointer_ still keeps the value passed in.
    switch (pointer) {
        case kPointerCrosshair:
            setCursor(Qt::CrossCursor);
            break;
        case kPointerHourglass:
            setCursor(Qt::WaitCursor);
            break;
        case kPointerCustom:
            setCursor(custom);
            break;
        default:
            unsetCursor();
            break;
    }
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A non-white background hides the drawing completely instead of showing through around it.
    if (back_colour_ != QColor(Qt::white)) {
        painter.fillRect(rect(), back_colour_);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // The image is drawn at the origin over white, so any part of the widget the image does not
    // reach shows white.
    painter.drawImage(QPoint(0, 0), surface_.image());
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    // A size the surface refuses keeps the old picture; it is painted as far as it reaches.
    surface_.resize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = surface_.to_user(event->position());
    emit mouse_down(mouse_button_code(event->button()), shift_state_code(event->modifiers()), p.x(),
                    p.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = surface_.to_user(event->position());
    emit mouse_move(mouse_button_code(event->buttons()), shift_state_code(event->modifiers()),
                    p.x(), p.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = surface_.to_user(event->position());
    emit mouse_up(mouse_button_code(event->button()), shift_state_code(event->modifiers()), p.x(),
                  p.y());
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    // Esc is handled before the text test and always sends 27. Keys with no text, keys with more
    // than one character, and characters of code 128 or above go on to QWidget.
    if (event->key() == Qt::Key_Escape) {
        emit key_press(27);
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() < 128) {
        emit key_press(static_cast<std::int16_t>(text.at(0).unicode()));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tavo
