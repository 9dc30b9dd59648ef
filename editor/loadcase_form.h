// "Add new loadcase(s)": adds one empty load case, or k copies of load case n with every vehicle
// moved by j times d mm in copy j, to the loading-case pages of the Properties dialog.
#pragma once

#include <QDialog>

#include "controls/numeric_field/quilp_field.h"

class QPushButton;
class QSpinBox;

namespace tavo {

class FieldValidator;
class Properties_form;

class Loadcase_form : public QDialog {
    Q_OBJECT

public:
    explicit Loadcase_form(Properties_form& owner);

    quilp::QuilpField* increment_loadcaseno_text = nullptr;  // case n, 1..the number of cases
    QSpinBox* increment_loadcaseno_updown = nullptr;
    quilp::QuilpField* no_increments_text = nullptr;  // copies k, 1..20 - the number of cases
    QSpinBox* no_increments_updown = nullptr;
    quilp::QuilpField* Increment_Length = nullptr;  // d, mm, -100000..100000, 300
    QPushButton* Loadcase_from_scratch = nullptr;  // "Proceed" (A)
    QPushButton* Increment_Loadcase_button = nullptr;  // "Proceed" (B)
    QPushButton* Cancel_button = nullptr;

    // The bounds of n and k from the cases there are, and n the case shown.
    void Form_Activate();
    void Loadcase_from_scratch_Click();
    void Increment_Loadcase_button_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    Properties_form& owner_;
    FieldValidator* validator_ = nullptr;
};

}  // namespace tavo
