// QuilpField: the numeric entry field of the dialogs. A single-line text box that accepts only a
// signed decimal number in the user's number format, keeps it between two limits, reports
// refused keys and values by signals and stores its settings in a property bag.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "controls/numeric_field/quilp_export.h"
#include "controls/numeric_field/quilp_number.h"

class QLineEdit;
class QMenu;

namespace quilp {

// The field. After a change of the text the value is the parse of the text (a partial entry
// "", "-", the separator, "-" and the separator gives 0). A typed value outside the limits is
// reported by BadValue and kept as typed, never replaced by a limit: the host refuses it when
// the user leaves the field (in_range(), range_message()). The Value setter clamps.
//
// Signals are raised synchronously. Their reference parameters are the field's own variables: a
// handler connected directly (the default for a receiver on the field's thread) may change them
// and the change takes effect. Queued connections are not supported for them.
class QUILP_EXPORT QuilpField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool Blank READ blank WRITE setBlank)
    Q_PROPERTY(bool Enabled READ fieldEnabled WRITE setFieldEnabled)
    Q_PROPERTY(qint16 Appearance READ appearance WRITE setAppearance)
    Q_PROPERTY(QVariant Range READ range)

public:
    static constexpr double kDefaultMinValue = 0.0;
    static constexpr double kDefaultMaxValue = 1000.0;
    static constexpr double kDefaultValue = 0.0;
    static constexpr qint16 kDefaultRange = 1000;
    static constexpr qint16 kDefaultAppearance = 1;  // 0 flat, otherwise three-dimensional

    // Shows a refusal with an OK button only. The default opens a QMessageBox without an icon;
    // tests replace it. parent is the field.
    using MessageHook =
        std::function<void(QWidget* parent, const QString& text, const QString& title)>;
    // Installs a hook for every field (an empty one restores the default); returns the previous.
    static MessageHook setMessageHook(MessageHook hook);
    static constexpr const char* kMessageTitle = "Quilp_Lib";  // the library's own title

    // A new instance: the defaults, Range 1000, an empty text box.
    explicit QuilpField(QWidget* parent = nullptr);
    ~QuilpField() override;

    double value() const { return m_Value; }
    double minValue() const { return m_MinValue; }
    double maxValue() const { return m_MaxValue; }
    bool blank() const { return mBlank; }
    bool fieldEnabled() const { return mEnabled; }
    qint16 appearance() const { return mAppearance; }
    // 1000 (a 16-bit integer) for a new instance, an invalid QVariant for a loaded one.
    QVariant range() const { return m_Range; }

    // Clamps to the limits (not a number becomes the minimum) and shows the result.
    void setValue(double New_Value);
    // Refused with a message box when the new minimum exceeds the maximum. A limit that is not a
    // finite number is ignored.
    void setMinValue(double New_MinValue);
    // Refused with a message box when the new maximum is below the minimum; notifies "Range"
    // either way. A limit that is not a finite number is ignored.
    void setMaxValue(double New_MaxValue);
    // True empties the text (the value becomes 0); false leaves the text as it is.
    void setBlank(bool new_mBlank);
    // Enables or disables the text box only; the field widget itself stays enabled.
    void setFieldEnabled(bool new_mEnabled);
    void setAppearance(qint16 new_mAppearance);

    // Stores "MinValue", "MaxValue", "Value", "Enabled", "Blank" and "Appearance"; an entry equal
    // to its default is left out (and removed from the bag if present).
    void WriteProperties(QVariantMap& bag) const;
    // Loads the entries of WriteProperties, names matched without regard to case, an absent entry
    // taking its default and an unreadable one keeping what the field had. A minimum above the
    // maximum raises the maximum to it before the value is set. Range becomes invalid.
    void ReadProperties(const QVariantMap& bag);

    // True when the value lies within the limits, or the host blanked the field and it is still
    // empty. A typed value outside the limits stays as typed until the host refuses it.
    bool in_range() const;
    // The refusal of a value outside the limits, naming the text and the range.
    QString range_message() const;

    QLineEdit* txtValue() const { return m_txtValue; }
    // The text box's right-click menu (the caller owns it): the text box's own commands, naming
    // the key only of select-all; the keys of the others type characters the field refuses.
    QMenu* create_context_menu() const;
    QSize sizeHint() const override;
    // Never lower than the text box needs to show its text inside the frame.
    QSize minimumSizeHint() const override;

signals:
    // WhatsWrong: a BadThing. Raised by the change check and by the loss of focus.
    void BadValue(qint16& WhatsWrong);
    // A typed character was refused.
    void BadKey();
    // KeyAscii: the character code after the key filter (0 when refused). Setting it to 0 cancels
    // the key; another code is typed instead.
    void KeyPress(qint16& KeyAscii);
    // KeyCode: virtual-key code; Shift: 1 Shift + 2 Ctrl + 4 Alt (see quilp_keys.h). Raised
    // first for every key pressed in the text box. Setting KeyCode to 0 cancels the key; another
    // code or state acts as that key, typing no character.
    void KeyDown(qint16& KeyCode, qint16& Shift);
    // At the end of every change check.
    void Change();
    // A property changed, by its stored name ("Value", "MinValue", "MaxValue", "Range",
    // "Enabled", "Blank", "Appearance").
    void propertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void run_change_check();
    void run_focus_loss_check();
    bool filter_key_press(QKeyEvent* event);
    void forward_key(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);
    void write_text(const QString& text);
    void show_enabled_state();
    void show_appearance();
    void refuse(const QString& text);

    QLineEdit* m_txtValue = nullptr;
    double m_Value = kDefaultValue;
    double m_MinValue = kDefaultMinValue;
    double m_MaxValue = kDefaultMaxValue;
    QVariant m_Range = QVariant::fromValue<qint16>(kDefaultRange);
    bool mEnabled = true;
    bool mBlank = false;
    qint16 mAppearance = kDefaultAppearance;
    bool m_forwarding = false;  // a key event the field itself sends to the text box
};

}  // namespace quilp
