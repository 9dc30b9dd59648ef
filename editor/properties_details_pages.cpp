// Project details tab set: bridge and client details, the comment and the revision history;
// and the analysis options set with the gross-displacement box.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/editor_widgets.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"

namespace tavo {
namespace {

// Captions by box index, which is also the order gather_project_sections writes the boxes in; the
// pages show 0 to 4 and 7, then 8 and 9, then 5 and 6.
constexpr const char* kDetailCaptions[10] = {
    "Bridge Name", "ELR", "Bridge Number", "Mileage", "Stations at or between",
    "Name of current user", "Organisation", "Bridge type", "Client name", "Address"};

}  // namespace

void Properties_form::build_details_pages()
{
    Comments_tab->setTabs(3);
    Comments_tab->setTabCaption(0, "Bridge details");
    Comments_tab->setTabCaption(1, "Client details");
    Comments_tab->setTabCaption(2, "Revisions");
    // All ten boxes are made first with the dialog as parent and then moved to their page, so
    // every index exists whichever page it ends on.
    for (int k = 0; k < 10; ++k) {
        Detail_text_box[k] = new QLineEdit(this);
        Detail_text_box[k]->setObjectName(QStringLiteral("Detail_text_box_%1").arg(k));
    }
    auto* bridge = new QFormLayout(Comments_tab->page(0));
    for (int k : {0, 1, 2, 3, 4, 7}) {
        Detail_text_box[k]->setParent(Comments_tab->page(0));
        bridge->addRow(QString::fromLatin1(kDetailCaptions[k]), Detail_text_box[k]);
    }
    CommentRTB = new CommentBox(Comments_tab->page(0));
    CommentRTB->setObjectName(QStringLiteral("CommentRTB"));
    bridge->addRow(QStringLiteral("Comments:"), CommentRTB);

    auto* client = new QFormLayout(Comments_tab->page(1));
    for (int k : {8, 9}) {
        Detail_text_box[k]->setParent(Comments_tab->page(1));
        client->addRow(QString::fromLatin1(kDetailCaptions[k]), Detail_text_box[k]);
    }

    auto* revisions = new QFormLayout(Comments_tab->page(2));
    for (int k : {5, 6}) {
        Detail_text_box[k]->setParent(Comments_tab->page(2));
        revisions->addRow(QString::fromLatin1(kDetailCaptions[k]), Detail_text_box[k]);
    }
    // Eleven rows with one fixed heading row leave rows 1 to 10 for revisions, and a revision's
    // number is also its row.
    RevisionsGrid = new FlexGrid(11, 3, 1, 0, Comments_tab->page(2));
    RevisionsGrid->setObjectName(QStringLiteral("RevisionsGrid"));
    RevisionsGrid->setTextMatrix(0, 0, "No.");
    RevisionsGrid->setTextMatrix(0, 1, "Date saved");
    RevisionsGrid->setTextMatrix(0, 2, "Revised by");
    RevisionsGrid->setColumnWidthTwips(0, 500);
    RevisionsGrid->setColumnWidthTwips(1, 2000);
    // The whole time stamp shows whatever the system font.
    RevisionsGrid->setColumnWidth(
        1, std::max(RevisionsGrid->columnWidth(1),
                    RevisionsGrid->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12));
    RevisionsGrid->setColumnWidthTwips(2, 1800);
    revisions->addRow(QStringLiteral("Revision history:"), RevisionsGrid);
    // The list's index, 0 or 1, is what Rev_changes_but_Click passes to view_revision_changes.
    Comparison = make_list(Comments_tab->page(2), "Comparison",
                           {QStringLiteral("Selected with Revision 1"),
                            QStringLiteral("Current with Selected")});
    // The revision controls stay off until a numbered revision row is clicked.
    Comparison->setEnabled(false);
    revisions->addRow(QStringLiteral("Compare:"), Comparison);
    auto* buttons = new QHBoxLayout();
    Rev_changes_but = new QPushButton(QStringLiteral("View Changes"), Comments_tab->page(2));
    Rev_changes_but->setObjectName(QStringLiteral("Rev_changes_but"));
    Rev_changes_but->setEnabled(false);
    Revert_button = new QPushButton(QStringLiteral("Revert To"), Comments_tab->page(2));
    Revert_button->setObjectName(QStringLiteral("Revert_button"));
    Revert_button->setEnabled(false);
    buttons->addWidget(Rev_changes_but);
    buttons->addWidget(Revert_button);
    revisions->addRow(buttons);

    connect(RevisionsGrid, &FlexGrid::Click, this, [this] { RevisionsGrid_Click(); });
    // The heading row selects no revision: the revision controls go off.
    connect(RevisionsGrid, &FlexGrid::HeadingClick, this, [this] {
        Revert_button->setEnabled(false);
        Rev_changes_but->setEnabled(false);
        Comparison->setEnabled(false);
    });
    // While the comparison list has focus the view and revert buttons are off; leaving it turns
    // them back on.
    watch_event(Comparison, QEvent::FocusIn, false, [this] { Comparison_GotFocus(); });
    watch_event(Comparison, QEvent::FocusOut, false, [this] { Comparison_LostFocus(); });
    connect(Rev_changes_but, &QPushButton::clicked, this, [this] { Rev_changes_but_Click(); });
    connect(Revert_button, &QPushButton::clicked, this, [this] { Revert_button_Click(); });

    // A single options page holds only the gross-displacement box, which gather_project_sections
    // writes as gross_displacement.
    Analysis_options->setTabs(1);
    Analysis_options->setTabCaption(0, "Options");
    auto* options = new QVBoxLayout(Analysis_options->page(0));
    Gross_disp_check = new QCheckBox(QStringLiteral("Gross displacement analysis"),
                                     Analysis_options->page(0));
    Gross_disp_check->setObjectName(QStringLiteral("Gross_disp_check"));
    options->addWidget(Gross_disp_check);
    options->addStretch(1);
}

void Properties_form::show_revisions(const std::vector<RevisionEntry>& revisions)
{
    // The grid grows to one heading row plus every revision but never shrinks; each entry goes in
    // the row equal to its number, so revision 3 fills row 3.
    const int rows = std::max<int>(RevisionsGrid->Rows(), static_cast<int>(revisions.size()) + 1);
    RevisionsGrid->setRows(rows);
    for (const RevisionEntry& r : revisions) {
        RevisionsGrid->setTextMatrix(r.number, 0, std::to_string(r.number));
        RevisionsGrid->item(r.number, 0)->setTextAlignment(Qt::AlignCenter);
        RevisionsGrid->setTextMatrix(r.number, 1, r.stamp);
        RevisionsGrid->setTextMatrix(r.number, 2, r.user);
    }
}

void Properties_form::RevisionsGrid_Click()
{
    const std::string number = RevisionsGrid->TextMatrix(RevisionsGrid->Row(), 0);
    // An empty row, or a first cell that does not parse above zero, selects nothing and turns the
    // three controls off.
    const bool selected = !number.empty() && parse_number_text(number) > 0;
    Revert_button->setEnabled(selected);
    Rev_changes_but->setEnabled(selected);
    Comparison->setEnabled(selected);
}

void Properties_form::Comparison_GotFocus()
{
    Revert_button->setEnabled(false);
    Rev_changes_but->setEnabled(false);
}

void Properties_form::Comparison_LostFocus()
{
    Revert_button->setEnabled(true);
    Rev_changes_but->setEnabled(true);
}

void Properties_form::Rev_changes_but_Click()
{
    // Moving to column 1 makes the time stamp the current cell; the stamp identifies the revision
    // for the callback, which may be unset.
    RevisionsGrid->setCol(1);
    selected_revision_stamp = RevisionsGrid->TextMatrix(RevisionsGrid->Row(), 1);
    if (view_revision_changes) {
        view_revision_changes(*this, selected_revision_stamp, Comparison->currentIndex());
    }
}

void Properties_form::Revert_button_Click()
{
    RevisionsGrid->setCol(1);
    selected_revision_stamp = RevisionsGrid->TextMatrix(RevisionsGrid->Row(), 1);
    // The row index is taken as the revision number, matching show_revisions, which writes
    // revision n in row n.
    selected_revision_number = static_cast<std::int16_t>(RevisionsGrid->Row());
    if (revert_to_revision) revert_to_revision(*this, selected_revision_stamp, selected_revision_number);
}

}  // namespace tavo
