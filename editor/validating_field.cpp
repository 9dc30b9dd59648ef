// Validation on focus change.
#include "editor/validating_field.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "controls/numeric_field/quilp_field.h"
#include "editor/editor_widgets.h"

namespace tavo {

FieldValidator::FieldValidator(QWidget* dialog) : QObject(dialog), dialog_(dialog)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == nullptr || now == nullptr) return;
        focus_moving(old, now);
    });
}

void FieldValidator::watch(QWidget* control, Check check)
{
    watched_.push_back({control, std::move(check)});
}

void FieldValidator::exempt(QWidget* control) { exempt_.emplace_back(control); }

bool FieldValidator::inside(const QWidget* widget, const QWidget* container)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == container) return true;
    }
    return false;
}

namespace {

quilp::QuilpField* field_holding(QWidget* widget)
{
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* field = qobject_cast<quilp::QuilpField*>(w)) return field;
    }
    return nullptr;
}

}  // namespace

namespace {

// "Label: <value> is not allowed here: enter a value (a whole number) from a to b."
QString refusal_text(const quilp::QuilpField* field)
{
    QString message = field->range_message();
    if (field_takes_whole_numbers(field)) {
        message.replace(QStringLiteral("enter a value"), QStringLiteral("enter a whole number"));
    }
    const QString label = field_label(field);
    return label.isEmpty() ? message : label + QStringLiteral(": ") + message;
}

}  // namespace

void FieldValidator::tell(const QString& text)
{
    if (tell_) {
        tell_(text);
    } else {
        QMessageBox::warning(dialog_, QStringLiteral("TAVO"), text);
    }
}

bool FieldValidator::field_accepted(quilp::QuilpField* field)
{
    if (field == nullptr) return true;
    // A count (a ring's blocks) takes no fraction, as it takes nothing beyond its limits.
    const bool fraction = field_takes_whole_numbers(field) &&
                          !field->txtValue()->text().isEmpty() &&
                          field->value() != std::floor(field->value());
    if (field->in_range() && !fraction) return true;
    // A field made from the valid-value table names its item: "Ring thickness: -500 is ...".
    tell(refusal_text(field));
    field->txtValue()->selectAll();
    return false;
}

void FieldValidator::refuse_empty(quilp::QuilpField* field)
{
    field->txtValue()->clear();
    tell(refusal_text(field));
    field->txtValue()->selectAll();
}

bool FieldValidator::focused_field_accepted()
{
    QWidget* focus = QApplication::focusWidget();
    if (dialog_ == nullptr || focus == nullptr || focus->window() != dialog_) return true;
    quilp::QuilpField* field = field_holding(focus);
    if (field == nullptr || field->isHidden()) return true;
    checking_ = true;
    const bool ok = field_accepted(field);
    checking_ = false;
    return ok;
}

bool FieldValidator::focus_moving(QWidget* from, QWidget* to)
{
    if (checking_ || dialog_ == nullptr || from == nullptr || to == nullptr) return true;
    // Only moves inside this dialog's own window: a sub-dialog (the spandrel zone, the vehicle
    // library) has its own validator, and a refusal is told once.
    if (to->window() != dialog_ || from->window() != dialog_) return true;
    for (const QPointer<QWidget>& e : exempt_) {
        if (e != nullptr && inside(to, e)) return true;
    }
    if (quilp::QuilpField* field = field_holding(from);
        field != nullptr && inside(field, dialog_) && !inside(to, field)) {
        checking_ = true;
        const bool ok = field_accepted(field);
        checking_ = false;
        if (!ok) {
            refuse_move(field->txtValue(), to);
            return false;
        }
    }
    for (const Watched& w : watched_) {
        if (w.control == nullptr || !inside(from, w.control) || inside(to, w.control)) continue;
        checking_ = true;
        const bool ok = w.check();
        checking_ = false;
        if (!ok) refuse_move(w.control, to);
        return ok;
    }
    return true;
}

// A focus change by mouse comes before the press itself is delivered: the press that follows
// here goes to the control the focus was refused to, and is dropped.
void FieldValidator::refuse_move(QWidget* back, QWidget* to)
{
    qApp->installEventFilter(this);  // once: a second install only moves it to the front
    drop_clicks_in_ = to;
    QPointer<QWidget> back_to = back;
    QTimer::singleShot(0, this, [this, back_to] {
        qApp->removeEventFilter(this);
        drop_clicks_in_ = nullptr;
        if (back_to != nullptr) back_to->setFocus();
    });
}

bool FieldValidator::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (drop_clicks_in_ != nullptr &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && inside(widget, drop_clicks_in_)) return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavo
