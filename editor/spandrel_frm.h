// "Spandrel zone": what fills the space above the arch ring (fill only, or fill with masonry
// backing to a height above the extrados springers) and the shape of the fill's surface
// (horizontal at one height, or a profile of up to 20 points). The dialog edits the editor's
// fill profile and backing depth, which the Properties dialog keeps until its own OK writes
// them (its Cancel puts them back).
#pragma once

#include <QDialog>
#include <functional>

#include "controls/numeric_field/quilp_field.h"
#include "editor/flex_grid.h"
#include "project/editor_tables.h"

class QLabel;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tavo {

class FieldValidator;
class GridEditor;

class SpandrelFrm : public QDialog {
    Q_OBJECT

public:
    // The dialog is filled from `profile` and `backing_depth` now; OK stores into them.
    SpandrelFrm(EditorFillProfile& profile, float& backing_depth, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;   // the fill-only picture, clickable
    QLabel* Image1a = nullptr;  // marks fill only as chosen
    QLabel* Image2 = nullptr;   // the fill-with-backing picture, clickable
    QLabel* Image2a = nullptr;  // marks fill with backing as chosen
    QPlainTextEdit* Text1 = nullptr;  // "Fill only" / "Fill with masonry backing"
    QLabel* Label2 = nullptr;
    quilp::QuilpField* BackingHeight = nullptr;  // mm, 0..50000
    QRadioButton* horizontal_profile_option = nullptr;
    QRadioButton* user_defined_profile_option = nullptr;
    QLabel* Label24 = nullptr;
    quilp::QuilpField* backfill_depth = nullptr;  // mm, 0..50000
    FlexGrid* user_defined_profile_grid = nullptr;  // rows 1..20: x, y (mm)
    quilp::QuilpField* msflextext = nullptr;        // the grid's cell editor
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void Image1_Click();
    void Image2_Click();
    void horizontal_profile_option_Click();
    void user_defined_profile_option_Click();
    void user_defined_profile_grid_Click();
    void positiontextbox();
    // Refusals of the dialog's values are shown by `tell` (a warning box by default).
    void set_teller(std::function<void(const QString&)> tell);
    // OK: the dialog stored into the profile and the backing depth, then closed.
    void OKButton_Click();

private:
    void load_spandrel_dialog();
    void store_spandrel_dialog();
    FieldValidator* validator_ = nullptr;
    GridEditor* profile_editor_ = nullptr;

    EditorFillProfile& profile_;
    float& backing_depth_;
};

}  // namespace tavo
