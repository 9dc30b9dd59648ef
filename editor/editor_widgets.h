// Small makers of the dialog's controls, shared by the page files.
#pragma once

#include <QString>
#include <QStringList>

#include "controls/numeric_field/quilp_field.h"

class QComboBox;
class QFormLayout;
class QWidget;

namespace tavo {

// A numeric field with its limits and value, named for tests and look-ups.
quilp::QuilpField* make_field(QWidget* parent, const char* name, double min, double max,
                              double value);
// A drop-down list of fixed entries (no typing), first entry selected unless `select` is -1.
QComboBox* make_list(QWidget* parent, const char* name, const QStringList& entries,
                     int select = 0);
// Entries "first".."last".
QStringList number_entries(int first, int last);

}  // namespace tavo
