// "Advanced masonry crushing settings": the convergence tolerance, the iteration limit, the
// solution method and its convergence parameter (beta) of an iterative analysis with a finite
// masonry crushing strength. The dialog only holds values: it shows the editor's crushing
// settings and stores them back on OK, its only way out while the Properties dialog opened it.
#pragma once

#include <QDialog>

#include "controls/numeric_field/quilp_field.h"
#include "project/editor_tables.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavo {

inline constexpr double kLivesleyBeta = 0.6;
inline constexpr double kCrisfieldBeta = 0.9;

class Adv_masonry_crushing_form : public QDialog {
    Q_OBJECT

public:
    // `settings` is read now and written by OK; it must outlive the dialog.
    explicit Adv_masonry_crushing_form(CrushingSettings& settings, QWidget* parent = nullptr);

    quilp::QuilpField* solution_convergence_parameter = nullptr;  // %, 0.0001..10
    quilp::QuilpField* Max_num_iterations = nullptr;              // 1..99
    QPushButton* Command2 = nullptr;                              // "OK"
    // The method controls lie below the dialog's visible area: the reader and the writer use
    // their values, the user does not see them.
    QWidget* method_area = nullptr;
    QRadioButton* Auto_Option = nullptr;
    QRadioButton* Livesley_Option = nullptr;
    QRadioButton* Crisfield_Option = nullptr;
    QGroupBox* Frame1 = nullptr;  // "Convergence parameter"
    QLabel* Label1 = nullptr;     // "Beta"
    quilp::QuilpField* Crisfield_convergence_parameter = nullptr;  // beta, 0.1..1

    // 1 while the dialog is open from the Properties dialog: the close box and Esc do nothing.
    std::int16_t crushing_dialog_from_properties = 0;

    void Auto_Option_Click();
    void Livesley_Option_Click();
    void Crisfield_Option_Click();
    // OK: the values into the settings, the flag cleared, the dialog closed.
    void Command2_Click();

    // The controls' values as settings (what OK stores).
    CrushingSettings shown_settings() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void set_beta_enabled(bool enabled);

    CrushingSettings& settings_;
};

}  // namespace tavo
