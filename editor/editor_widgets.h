// Small makers of the dialog's controls, shared by the page files.
#pragma once

#include <QEvent>
#include <QString>
#include <QStringList>

#include <functional>

#include "controls/numeric_field/quilp_field.h"
#include "project/value_limits.h"

class QComboBox;
class QFormLayout;
class QWidget;

namespace tavo {

// A numeric field with its limits and value, named for tests and look-ups.
quilp::QuilpField* make_field(QWidget* parent, const char* name, double min, double max,
                              double value);
// The same with the limits of the field that holds `range` in the valid-value table.
quilp::QuilpField* make_field(QWidget* parent, const char* name, const ValueRange& range,
                              double value);
// Gives a field the limits of the field that holds `range` in the valid-value table, its label,
// which the refusal of a value outside them names, and whether it takes whole numbers only (a
// grid's editor, column by column).
void set_field_range(quilp::QuilpField* field, const ValueRange& range);
// The label set_field_range gave the field; empty for a field made with bare limits.
QString field_label(const quilp::QuilpField* field);
// True when set_field_range gave the field a count or flag: whole numbers only.
bool field_takes_whole_numbers(const quilp::QuilpField* field);
// Makes a field made with bare limits take whole numbers only (a count).
void set_whole_numbers(quilp::QuilpField* field);
// A drop-down list of fixed entries (no typing), first entry selected unless `select` is -1.
QComboBox* make_list(QWidget* parent, const char* name, const QStringList& entries,
                     int select = 0);
// Entries "first".."last".
QStringList number_entries(int first, int last);

// A grid's cell editor just laid over a cell: its whole text is selected, so that typing
// replaces it, and stays selected through the first click into the editor, which would otherwise
// place the caret (typing would then append). A key or a later click edits as usual.
void select_cell_text(quilp::QuilpField* editor);

// Runs `run` on every event of `type` that reaches `target` (a focus change, a mouse press);
// with `consume` the target does not see the event. The watcher belongs to the target.
void watch_event(QObject* target, QEvent::Type type, bool consume, std::function<void()> run);
// As watch_event, with the event given to `consume`; the target does not see the event when it
// returns true.
void filter_event(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> consume);

}  // namespace tavo
