// The "Magnify displacements" window MagnifyFrm: a fixed tool window whose slider scales the
// drawn collapse mechanism, with its "Close" button and two "Zoom in" / "Zoom out" buttons
// that lie below its visible area. The view commands own it and handle its controls.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace tavo {

inline constexpr const char* kMagnifyCaption = "Magnify displacements";

class MagnifyFrm final : public QDialog {
    Q_OBJECT

public:
    explicit MagnifyFrm(QWidget* parent = nullptr);

    QSlider* Slider1() const { return Slider1_; }
    QPushButton* Command1() const { return Command1_; }  // "Zoom in"
    QPushButton* Command2() const { return Command2_; }  // "Zoom out"
    QPushButton* Command3() const { return Command3_; }  // "Close"

    // "Close", the close box and Esc: the window is hidden and marked unloaded, so that its
    // next opening makes it afresh.
    void Command3_Click();
    void reject() override;
    bool unloaded() const { return unloaded_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* Label1_ = nullptr;
    QSlider* Slider1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
    QPushButton* Command3_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace tavo
