// FieldValidator: runs a control's check when the focus is about to move from it to another
// control of the same dialog, and puts the focus back when the check refuses. Every numeric
// field is checked against its limits first: a value outside them is refused with a message
// naming the range. Moving to an exempt control (Cancel) or leaving the dialog (close box, a
// message box) runs no check, so a refused field never traps the user. The click that tried to
// move the focus is dropped with the refusal: a button does not act, a grid keeps its current
// cell and a tab bar its page.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QEvent;
class QString;
class QWidget;

namespace quilp {
class QuilpField;
}

namespace tavo {

class FieldValidator : public QObject {
    Q_OBJECT

public:
    // check returns true to let the focus go.
    using Check = std::function<bool()>;

    // Shows a refusal; the default is a warning box titled "TAVO".
    using Tell = std::function<void(const QString& text)>;

    explicit FieldValidator(QWidget* dialog);

    void set_teller(Tell tell) { tell_ = std::move(tell); }
    // False, with the range refusal shown and the text selected, when the field's value lies
    // outside its limits.
    bool field_accepted(quilp::QuilpField* field);
    // The refusal of an empty field, in the words of a range refusal ("An empty value is not
    // allowed here: ..."), with the field's text selected.
    void refuse_empty(quilp::QuilpField* field);
    // Shows a refusal's text as this dialog shows them.
    void tell(const QString& text);
    // The range check of the numeric field holding the dialog's focus, as a button that acts
    // without taking the focus (Enter on the default button) needs it; true without one.
    bool focused_field_accepted();
    void watch(QWidget* control, Check check);
    void exempt(QWidget* control);
    // Runs the check of `from` for a move of the focus to `to`, as a focus change does; true
    // when the focus may stay at `to`. Exposed for tests and for code that moves the focus.
    bool focus_moving(QWidget* from, QWidget* to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the focus back on `back` and drops the mouse press under way in `to`.
    void refuse_move(QWidget* back, QWidget* to);

    struct Watched {
        QPointer<QWidget> control;
        Check check;
    };
    static bool inside(const QWidget* widget, const QWidget* container);

    QPointer<QWidget> dialog_;
    std::vector<Watched> watched_;
    std::vector<QPointer<QWidget>> exempt_;
    bool checking_ = false;
    Tell tell_;
    QPointer<QWidget> drop_clicks_in_;  // until the focus is back
};

}  // namespace tavo
