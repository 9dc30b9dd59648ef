// The save notice Saved_Form: "File has been saved as: ..." shown without blocking, hidden by
// its timer after 2 s or when it loses the focus. It is never unloaded.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;

namespace tavo {

// The notice's display time, ms.
inline constexpr int kSavedNoticeInterval = 2000;

class SavedFrm : public QDialog {
    Q_OBJECT

public:
    explicit SavedFrm(QWidget* parent = nullptr);

    // Sets Label1, shows the notice centred on the screen and starts Timer1; returns at once.
    void show_notice(const QString& text);

    QLabel* Label1() const { return Label1_; }
    QTimer& Timer1() { return timer_; }
    // Hides the notice and stops the timer.
    void Timer1_Timer();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();

    QLabel* Image1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QTimer timer_;
};

}  // namespace tavo
