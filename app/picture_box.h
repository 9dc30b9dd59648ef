// The main window's drawing area Picture1: paints the drawing surface's picture, keeps it the
// size of the widget, and reports mouse and key events in the surface's user coordinates.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

#include "picture/qt_drawing_surface.h"
#include "app/view_rules.h"

namespace tavo {

// Button and shift codes of the mouse events: 1 left, 2 right, 4 middle; shift 1, ctrl 2, alt 4.
std::int16_t mouse_button_code(Qt::MouseButtons buttons);
std::int16_t shift_state_code(Qt::KeyboardModifiers modifiers);

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    QtDrawingSurface& surface() { return surface_; }
    const QtDrawingSurface& surface() const { return surface_; }

    // Clears the drawing to the white background and repaints.
    void clear();

    // Background colour. White shows the drawing; any other colour (the workspace colour of
    // the no-model state) is shown instead of it. Changing it clears the drawing.
    QColor back_colour() const { return back_colour_; }
    void set_back_colour(const QColor& colour);

    // Mouse pointer value (kPointer...); the custom value keeps the cursor set with it.
    std::int16_t mouse_pointer() const { return mouse_pointer_; }
    void set_mouse_pointer(std::int16_t pointer, const QCursor& custom = QCursor());

signals:
    // Button and shift codes as above; x and y in the surface's user coordinates (mm).
    void mouse_down(std::int16_t button, std::int16_t shift, double x, double y);
    void mouse_move(std::int16_t button, std::int16_t shift, double x, double y);
    void mouse_up(std::int16_t button, std::int16_t shift, double x, double y);
    // The key's character code (27 for Esc).
    void key_press(std::int16_t key_ascii);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QtDrawingSurface surface_;
    QColor back_colour_{Qt::white};
    std::int16_t mouse_pointer_ = kPointerDefault;
};

}  // namespace tavo
