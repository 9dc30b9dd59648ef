// The "Abort analysis" wait window ProgressFrm: shown without blocking while the engine library
// still reports the last analysis as busy, its progress bar stepped on each look at the library.
#pragma once

#include <QDialog>

#include "platform/host.h"

class QLabel;
class QProgressBar;

namespace tavo {

inline constexpr const char* kProgressFrmCaption = "Abort analysis";
inline constexpr const char* kProgressFrmLabel = "Safely aborting last analysis - please wait...";

class ProgressFrm final : public QDialog, public ProgressWindowHost {
    Q_OBJECT

public:
    explicit ProgressFrm(QWidget* parent = nullptr);

    QLabel* Label1() const { return Label1_; }
    QProgressBar* ProgressBar1() const { return ProgressBar1_; }

    // Shown without waiting, centred on the screen.
    void show_progress_window() override;
    void set_progress_value(std::int16_t value) override;
    void hide_progress_window() override;

private:
    QLabel* Label1_ = nullptr;
    QProgressBar* ProgressBar1_ = nullptr;
};

}  // namespace tavo
