// Validation on focus change.
#include "editor/validating_field.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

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

bool FieldValidator::focus_moving(QWidget* from, QWidget* to)
{
    if (checking_ || dialog_ == nullptr || from == nullptr || to == nullptr) return true;
    if (!inside(to, dialog_)) return true;
    for (const QPointer<QWidget>& e : exempt_) {
        if (e != nullptr && inside(to, e)) return true;
    }
    for (const Watched& w : watched_) {
        if (w.control == nullptr || !inside(from, w.control) || inside(to, w.control)) continue;
        checking_ = true;
        const bool ok = w.check();
        checking_ = false;
        if (!ok) {
            QPointer<QWidget> back = w.control;
            QTimer::singleShot(0, this, [back] {
                if (back != nullptr) back->setFocus();
            });
        }
        return ok;
    }
    return true;
}

}  // namespace tavo
