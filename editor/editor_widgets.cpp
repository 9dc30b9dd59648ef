// Control makers of the Properties dialog.
#include "editor/editor_widgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace tavo {

quilp::QuilpField* make_field(QWidget* parent, const char* name, double min, double max,
                              double value)
{
    auto* field = new quilp::QuilpField(parent);
    field->setObjectName(QString::fromLatin1(name));
    // The maximum is set before the minimum. Both makers then pass the limits to the field in the
    // same order for every range, because set_field_range picks its own order.
    field->setMaxValue(max);
    field->setMinValue(min);
    field->setValue(value);
    return field;
}

quilp::QuilpField* make_field(QWidget* parent, const char* name, const ValueRange& range,
                              double value)
{
    quilp::QuilpField* field = make_field(parent, name, range.field_min, range.field_max, value);
    set_field_range(field, range);
    return field;
}

namespace {
// These are dynamic Qt properties stored on the field itself. field_label and
// field_takes_whole_numbers read them back, so no separate table maps fields to ranges.
constexpr const char* kLabelProperty = "tavoValueLabel";
constexpr const char* kWholeProperty = "tavoWholeNumbers";
}  // namespace

void set_field_range(quilp::QuilpField* field, const ValueRange& range)
{
    // The order keeps the minimum from ever passing the field's current maximum. For a field at
    // 0..10 given 20..50, the maximum 10 is below 20, so the maximum goes to 50 first and then the
    // minimum to 20. Setting the minimum first would briefly ask for 20..10.
    if (field->maxValue() < range.field_min) {
        field->setMaxValue(range.field_max);
        field->setMinValue(range.field_min);
    } else {
        field->setMinValue(range.field_min);
        field->setMaxValue(range.field_max);
    }
    field->setProperty(kLabelProperty,
                       QString::fromUtf8(range.label.data(), static_cast<qsizetype>(range.label.size())));
    field->setProperty(kWholeProperty, range.whole);
}

bool field_takes_whole_numbers(const quilp::QuilpField* field)
{
    // A field never given the property yields an invalid QVariant, whose toBool is false. Fields
    // made with bare limits therefore take fractions.
    return field->property(kWholeProperty).toBool();
}

void set_whole_numbers(quilp::QuilpField* field) { field->setProperty(kWholeProperty, true); }

QString field_label(const quilp::QuilpField* field)
{
    return field->property(kLabelProperty).toString();
}

QComboBox* make_list(QWidget* parent, const char* name, const QStringList& entries, int select)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(entries);
    list->setCurrentIndex(select);
    return list;
}

namespace {

// Parented to the target, so it is deleted with the target. It passes every other event type
// through, and for its type it returns run_'s answer as "consume".
class EventWatcher final : public QObject {
public:
    EventWatcher(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> run)
        : QObject(target), type_(type), run_(std::move(run))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != type_) return false;
        return run_(event);
    }

private:
    QEvent::Type type_;
    std::function<bool(QEvent*)> run_;
};

// Absent on a box until its first select_cell_text, which also installs the filter once.
// Afterwards it is true while the next click should select all, and false otherwise.
constexpr const char* kSelectOnClickProperty = "tavoSelectOnClick";

// Keeps the editor's whole text selected at the first click after select_cell_text.
class FirstClickSelection final : public QObject {
public:
    explicit FirstClickSelection(QLineEdit* box) : QObject(box), box_(box) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress) return false;
        const bool armed = box_->property(kSelectOnClickProperty).toBool();
        // Any press or key disarms it. Only an armed mouse press is swallowed, after focusing the
        // box and selecting its text, so the line edit never places the caret. Keys reach the box
        // and replace the selection.
        box_->setProperty(kSelectOnClickProperty, false);
        if (!armed || type == QEvent::KeyPress) return false;
        box_->setFocus(Qt::MouseFocusReason);
        box_->selectAll();
        return true;
    }

private:
    QLineEdit* box_;
};

}  // namespace

void select_cell_text(quilp::QuilpField* editor)
{
    QLineEdit* box = editor->txtValue();
    // The invalid property marks a box without the filter, so repeated calls install it only once.
    if (!box->property(kSelectOnClickProperty).isValid()) {
        box->installEventFilter(new FirstClickSelection(box));
    }
    box->selectAll();
    box->setProperty(kSelectOnClickProperty, true);
}

void watch_event(QObject* target, QEvent::Type type, bool consume, std::function<void()> run)
{
    // The same filter class serves both helpers. Here the event is ignored and the fixed `consume`
    // answer is returned after each run.
    target->installEventFilter(new EventWatcher(target, type, [consume, run = std::move(run)](QEvent*) {
        run();
        return consume;
    }));
}

void filter_event(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> consume)
{
    target->installEventFilter(new EventWatcher(target, type, std::move(consume)));
}

QStringList number_entries(int first, int last)
{
    QStringList out;
    // Both ends included; empty when first > last.
    for (int i = first; i <= last; ++i) out << QString::number(i);
    return out;
}

}  // namespace tavo
