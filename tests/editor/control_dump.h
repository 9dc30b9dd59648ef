// Every value the Properties dialog and the editor's tables hold, as one text, so two dialogs
// can be compared whole.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <sstream>
#include <string>

#include "editor/properties_form.h"

namespace tavo::testing {

// Without the block grids, whose rows and values come from the block model.
inline std::string without_block_values(const std::string& values)
{
    // Everything from the first "Block_char_grid" up to, but not including, the first
    // "Load_Vehicle_grid" is cut out; if either name is absent, the text comes back unchanged.
    const std::size_t from = values.find("Block_char_grid");
    const std::size_t to = values.find("Load_Vehicle_grid");
    if (from == std::string::npos || to == std::string::npos) return values;
    return values.substr(0, from) + values.substr(to);
}

// Builds one line per value: the controls by kind, then the comment, the spandrel text, the editor
// tables and the tab captions. Two dialogs in the same state therefore give equal strings.
inline std::string control_values(const Properties_form& form)
{
    std::ostringstream out;
    auto named = [](QObject* o) { return o->objectName().toStdString(); };
    // Sorting by object name makes the order of lines independent of the order in which the
    // children were created.
    auto sorted = [](auto list) {
        std::sort(list.begin(), list.end(),
                  [](QObject* a, QObject* b) { return a->objectName() < b->objectName(); });
        return list;
    };
    // The separator after each name tells the control kind: '=' for a field, '#' for a combo
    // index, '?' for a check or radio box and ':' for a bare line edit.
    for (auto* f : sorted(form.findChildren<QuilpField*>())) out << named(f) << '=' << f->value() << '\n';
    for (auto* c : sorted(form.findChildren<QComboBox*>())) out << named(c) << '#' << c->currentIndex() << '\n';
    for (auto* c : sorted(form.findChildren<QCheckBox*>())) out << named(c) << '?' << c->isChecked() << '\n';
    for (auto* r : sorted(form.findChildren<QRadioButton*>())) out << named(r) << '?' << r->isChecked() << '\n';
    for (auto* e : sorted(form.findChildren<QLineEdit*>())) {
        // A line edit inside a QuilpField or a combo box is skipped, because its value is already
        // dumped as the field's value or the combo's index.
        if (qobject_cast<QuilpField*>(e->parentWidget()) != nullptr) continue;
        if (qobject_cast<QComboBox*>(e->parentWidget()) != nullptr) continue;
        out << named(e) << ':' << e->text().toStdString() << '\n';
    }
    for (auto* g : sorted(form.findChildren<FlexGrid*>())) {
        // The heading row and column are dumped with the data, each cell followed by '|'. A 3x3
        // grid gives three lines of three cells.
        out << named(g) << ' ' << g->Rows() << 'x' << g->Cols() << '\n';
        for (int r = 0; r < g->Rows(); ++r) {
            for (int c = 0; c < g->Cols(); ++c) out << g->TextMatrix(r, c) << '|';
            out << '\n';
        }
    }
    // The rich text of a comment without characters is not stored.
    out << "comment:" << (form.CommentRTB->Text().empty() ? "" : form.CommentRTB->TextRTF()) << '\n';
    out << "spandrel:" << form.spandrel_type_text_value << '\n';
    const EditorTables& t = *form.context().tables;
    for (const auto& v : t.vehicle_library.vehicles) {
        out << "vehicle " << v.name;
        for (const auto& a : v.axles) out << ' ' << a.position << ',' << a.width << ',' << a.intensity;
        out << '\n';
    }
    out << "cases " << t.load_case_table.editor_load_case_count << '\n';
    // Cases and their entries are read from index 1 up to their counts, so slot 0 is never dumped.
    for (int k = 1; k <= t.load_case_table.editor_load_case_count; ++k) {
        const auto& c = t.load_case_table.cases[static_cast<std::size_t>(k)];
        for (int j = 1; j <= c.vehicle_count; ++j) {
            out << "case " << k << ' ' << c.entries[j].name << '@' << c.entries[j].position << '\n';
        }
    }
    // Points 1 to 20 of the fill profile are dumped, two values each, on one line.
    for (int p = 1; p <= 20; ++p) {
        out << t.editor_fill_profile.points[p][1] << ',' << t.editor_fill_profile.points[p][2] << ';';
    }
    out << "\nbacking " << t.backing_depth << '\n';
    for (std::size_t r = 0; r < t.block_override_flags.rows.size(); ++r) {
        // Only rows with some flag set are dumped, and their columns 3, 4 and 5 are written with
        // no separator between them.
        if (t.block_override_flags.any(r)) {
            out << "flags " << r << ' ' << t.block_override_flags.at(r, 3) << t.block_override_flags.at(r, 4)
                << t.block_override_flags.at(r, 5) << '\n';
        }
    }
    // The cast prints the method as its number.
    out << "crushing " << static_cast<int>(t.crushing.method) << ' ' << t.crushing.max_iterations << ' '
        << t.crushing.convergence_beta << ' ' << t.crushing.tolerance_percent << '\n';
    // The captions record which pages exist, so a change in the number of spans or abutments shows
    // in the dump.
    for (int i = 0; i < form.loading_cases_tab->Tabs(); ++i) out << form.loading_cases_tab->TabCaption(i) << ';';
    for (int i = 0; i < form.Geometry_tab->Tabs(); ++i) out << form.Geometry_tab->TabCaption(i) << ';';
    return out.str();
}

}  // namespace tavo::testing
