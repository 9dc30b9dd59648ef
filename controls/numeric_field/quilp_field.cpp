// The numeric entry field: key filter, change check, focus-loss check, limit setters and the
// property bag.
#include "controls/numeric_field/quilp_field.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/numeric_field/quilp_keys.h"

namespace quilp {
namespace {

// Designed size: 2805 x 390 twips at 15 twips per pixel (96 dots per inch).
constexpr int kDesignedWidth = 187;
constexpr int kDesignedHeight = 26;

void show_message_box(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QuilpField::MessageHook& message_hook()
{
    static QuilpField::MessageHook hook = show_message_box;
    return hook;
}

// The bag's entry of a name, matched without regard to case; nothing when absent.
std::optional<QVariant> find_entry(const QVariantMap& bag, const QString& name)
{
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    }
    return std::nullopt;
}

void store_entry(QVariantMap& bag, const QString& name, const QVariant& value, bool is_default)
{
    for (auto it = bag.begin(); it != bag.end();) {
        it = it.key().compare(name, Qt::CaseInsensitive) == 0 ? bag.erase(it) : std::next(it);
    }
    if (!is_default) bag.insert(name, value);
}

// Stored numbers are read with "." whatever the user's locale. Nothing when the entry is no
// finite number.
std::optional<double> to_finite_double(const QVariant& v)
{
    bool ok = false;
    double d = 0.0;
    if (v.typeId() == QMetaType::QString) {
        d = v.toString().toDouble(&ok);
    } else if (v.typeId() == QMetaType::Bool) {
        d = v.toBool() ? -1.0 : 0.0;  // True stored as a number is -1
        ok = true;
    } else if (v.canConvert<double>()) {
        d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> to_bool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
    }
    const std::optional<double> d = to_finite_double(v);
    if (!d) return std::nullopt;
    return *d != 0.0;
}

// Rounded half to even; nothing outside the 16-bit range.
std::optional<qint16> to_int16(const QVariant& v)
{
    const std::optional<double> d = to_finite_double(v);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<qint16>(r);
}

// The Qt key that types a character code the host substituted in KeyPress.
int qt_key_of_char(qint16 key_ascii)
{
    switch (key_ascii) {
        case kBackspaceCode:
            return Qt::Key_Backspace;
        case kEnterCode:
            return Qt::Key_Return;
        case 27:
            return Qt::Key_Escape;
        default:
            break;
    }
    const QChar c(static_cast<char16_t>(key_ascii));
    return c.isPrint() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
}

}  // namespace

QuilpField::MessageHook QuilpField::setMessageHook(MessageHook hook)
{
    MessageHook previous = message_hook();
    message_hook() = hook ? std::move(hook) : MessageHook(show_message_box);
    return previous;
}

QuilpField::QuilpField(QWidget* parent) : QWidget(parent), m_txtValue(new QLineEdit(this))
{
    m_txtValue->setObjectName(QStringLiteral("txtValue"));
    m_txtValue->move(0, 0);
    m_txtValue->installEventFilter(this);
    setFocusProxy(m_txtValue);
    setFocusPolicy(m_txtValue->focusPolicy());
    connect(m_txtValue, &QLineEdit::textChanged, this, [this] {
        run_change_check();
        updateGeometry();  // the minimum width follows the text
    });
    resize(sizeHint());
}

QuilpField::~QuilpField()
{
    // The text box dies with its parent; no check may run on a half-destroyed field.
    m_txtValue->disconnect(this);
    m_txtValue->removeEventFilter(this);
}

QSize QuilpField::sizeHint() const
{
    return {kDesignedWidth, std::max(kDesignedHeight, m_txtValue->sizeHint().height())};
}

// Never narrower than the text it shows: a text wider than its box scrolls, and a value cut at
// its start reads as another ("644" for 0.644). The text box's own minimum is one widest
// character and its frame and margins; the text takes that character's place.
QSize QuilpField::minimumSizeHint() const
{
    const int box_minimum = m_txtValue->minimumSizeHint().width();
    const QFontMetrics metrics(m_txtValue->font());
    constexpr int kCaretWidth = 2;  // px, the caret after the last character
    const int fits_text = box_minimum - metrics.maxWidth() +
                          metrics.horizontalAdvance(m_txtValue->text()) + kCaretWidth;
    return {std::max(box_minimum, fits_text), m_txtValue->sizeHint().height()};
}

void QuilpField::resizeEvent(QResizeEvent* event)
{
    m_txtValue->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void QuilpField::setValue(double New_Value)
{
    double v = New_Value;
    if (std::isnan(v) || v < m_MinValue) {
        v = m_MinValue;
    } else if (v > m_MaxValue) {
        v = m_MaxValue;
    }
    m_Value = v;
    write_text(number_text_form(v, QLocale()));
    emit propertyChanged(QStringLiteral("Value"));
}

void QuilpField::setMinValue(double New_MinValue)
{
    if (!std::isfinite(New_MinValue)) return;
    if (New_MinValue > m_MaxValue) {
        refuse(QStringLiteral("Minimum cannot exceed Maximum!"));
        return;
    }
    m_MinValue = New_MinValue;
    emit propertyChanged(QStringLiteral("MinValue"));
}

void QuilpField::setMaxValue(double New_MaxValue)
{
    if (!std::isfinite(New_MaxValue)) return;
    if (New_MaxValue < m_MinValue) {
        refuse(QStringLiteral("Maximum cannot be less than Minimum!"));
    } else {
        m_MaxValue = New_MaxValue;
        emit propertyChanged(QStringLiteral("MaxValue"));
    }
    emit propertyChanged(QStringLiteral("Range"));
}

void QuilpField::setBlank(bool new_mBlank)
{
    if (new_mBlank) write_text(QString());
    mBlank = new_mBlank;
    emit propertyChanged(QStringLiteral("Blank"));
}

void QuilpField::setFieldEnabled(bool new_mEnabled)
{
    mEnabled = new_mEnabled;
    show_enabled_state();
    emit propertyChanged(QStringLiteral("Enabled"));
}

void QuilpField::setAppearance(qint16 new_mAppearance)
{
    mAppearance = new_mAppearance;
    show_appearance();
    emit propertyChanged(QStringLiteral("Appearance"));
}

void QuilpField::WriteProperties(QVariantMap& bag) const
{
    store_entry(bag, QStringLiteral("MinValue"), m_MinValue, m_MinValue == kDefaultMinValue);
    store_entry(bag, QStringLiteral("MaxValue"), m_MaxValue, m_MaxValue == kDefaultMaxValue);
    store_entry(bag, QStringLiteral("Value"), m_Value, m_Value == kDefaultValue);
    store_entry(bag, QStringLiteral("Enabled"), mEnabled, mEnabled);
    store_entry(bag, QStringLiteral("Blank"), mBlank, !mBlank);
    store_entry(bag, QStringLiteral("Appearance"), QVariant::fromValue(mAppearance),
                mAppearance == kDefaultAppearance);
}

void QuilpField::ReadProperties(const QVariantMap& bag)
{
    // Each entry: its default when absent, unchanged when present but unreadable.
    auto read = [&bag](const char* name, auto convert, auto fallback, auto& field) {
        const std::optional<QVariant> entry = find_entry(bag, QString::fromLatin1(name));
        if (!entry) {
            field = fallback;
        } else if (const auto v = convert(*entry)) {
            field = *v;
        }
    };
    read("MinValue", to_finite_double, kDefaultMinValue, m_MinValue);
    read("MaxValue", to_finite_double, kDefaultMaxValue, m_MaxValue);
    // Stored limits are taken without the setters' refusal; a maximum below the minimum would
    // send every typed number back and forth between the limits without end.
    if (m_MinValue > m_MaxValue) m_MaxValue = m_MinValue;
    double stored_value = m_Value;
    bool value_readable = true;
    if (const std::optional<QVariant> entry = find_entry(bag, QStringLiteral("Value"))) {
        const std::optional<double> v = to_finite_double(*entry);
        value_readable = v.has_value();
        if (v) stored_value = *v;
    } else {
        stored_value = kDefaultValue;
    }
    if (value_readable) setValue(stored_value);
    read("Enabled", to_bool, true, mEnabled);
    read("Blank", to_bool, false, mBlank);
    read("Appearance", to_int16, kDefaultAppearance, mAppearance);

    show_enabled_state();
    if (mBlank) write_text(QString());
    show_appearance();
    m_Range = QVariant();
}

bool QuilpField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtValue) {
        if (event->type() == QEvent::KeyPress && !m_forwarding) {
            return filter_key_press(static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusOut) run_focus_loss_check();
        if (event->type() == QEvent::ContextMenu) {
            QMenu* menu = create_context_menu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* QuilpField::create_context_menu() const
{
    QMenu* menu = m_txtValue->createStandardContextMenu();
    const QList<QKeySequence> select_all = QKeySequence::keyBindings(QKeySequence::SelectAll);
    for (QAction* action : menu->actions()) {
        // A command's key follows its name after a tab.
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        const QKeySequence key(text.mid(tab + 1), QKeySequence::NativeText);
        if (!select_all.contains(key)) action->setText(text.left(tab));
    }
    return menu;
}

// Returns true when the key is consumed here and the text box must not see it.
bool QuilpField::filter_key_press(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return false;

    const qint16 pressed_code = key_code_of(event->key(), event->modifiers());
    const qint16 pressed_shift = shift_state_of(event->modifiers());
    qint16 key_code = pressed_code;
    qint16 shift = pressed_shift;
    emit KeyDown(key_code, shift);
    if (key_code != pressed_code || shift != pressed_shift) {
        // The host cancelled the key (code 0) or substituted another.
        const int substitute = qt_key_of(key_code);
        if (key_code != 0 && substitute != 0) forward_key(substitute, modifiers_of(shift), {});
        return true;
    }

    // Select-all is a command of the text box, not a character: the field's text is selected,
    // so that what is typed next replaces it.
    if (event->matches(QKeySequence::SelectAll)) {
        m_txtValue->selectAll();
        return true;
    }

    const std::optional<qint16> typed =
        char_code_of(event->key(), event->modifiers(), event->text());
    if (!typed) return false;  // no character: the text box handles the key

    const QChar separator = get_decimal_separator(QLocale());
    const int caret =
        m_txtValue->hasSelectedText() ? m_txtValue->selectionStart() : m_txtValue->cursorPosition();
    qint16 key_ascii = filter_key(*typed, m_txtValue->text(), caret, separator);
    if (key_ascii == 0) {
        emit BadKey();
        // A refused character says why rather than vanishing without a word.
        if (QChar(static_cast<char16_t>(*typed)).isPrint()) {
            QToolTip::showText(m_txtValue->mapToGlobal(QPoint(0, m_txtValue->height())),
                               refused_key_text(separator), m_txtValue);
        }
    }
    emit KeyPress(key_ascii);

    if (key_ascii == *typed) return false;
    if (key_ascii == 0) {
        // Escape types nothing either way; letting it on lets the container (a dialog's
        // cancel) see it.
        return event->key() != Qt::Key_Escape;
    }
    forward_key(qt_key_of_char(key_ascii), Qt::NoModifier,
                QString(QChar(static_cast<char16_t>(key_ascii))));
    return true;
}

void QuilpField::forward_key(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent substitute(QEvent::KeyPress, qt_key, modifiers, text);
    const bool was_forwarding = m_forwarding;
    m_forwarding = true;
    QCoreApplication::sendEvent(m_txtValue, &substitute);
    m_forwarding = was_forwarding;
}

// Runs for every change of the text, typed, pasted or written by code. A corrective write is
// itself a change and runs this check again, to completion, before the value is taken here.
// The writes cannot recurse without end: the limits never cross (setters refuse it, loading
// mends it), every written text is numeric, and writing a text equal to the current one is no
// change.
void QuilpField::run_change_check()
{
    const QLocale locale;
    const CheckVerdict verdict = check_text(m_txtValue->text(), m_MinValue, m_MaxValue, locale);
    if (verdict.bad != 0) {
        qint16 whats_wrong = verdict.bad;
        emit BadValue(whats_wrong);
        if (verdict.rewrite == Rewrite::last_value) {
            write_text(number_text_form(m_Value, locale));
        }
    }
    m_Value = parse_value(m_txtValue->text(), locale);
    emit Change();
}

// A text that is not a number is reported; so is a value outside the limits, which stays as
// typed for the host to refuse (in_range()).
void QuilpField::run_focus_loss_check()
{
    const QLocale locale;
    const QString text = m_txtValue->text();
    if (is_numeric_text(text, locale) || is_partial_entry(text, get_decimal_separator(locale))) {
        if (in_range()) return;
        qint16 whats_wrong = OutOfRange;
        emit BadValue(whats_wrong);
        return;
    }
    qint16 whats_wrong = NotNumeric;
    emit BadValue(whats_wrong);
}

bool QuilpField::in_range() const
{
    if (mBlank && m_txtValue->text().isEmpty()) return true;
    return m_Value >= m_MinValue && m_Value <= m_MaxValue;
}

QString QuilpField::range_message() const
{
    const QLocale locale;
    return QStringLiteral("%1 is not allowed here: enter a value from %2 to %3.")
        .arg(m_txtValue->text().isEmpty() ? QStringLiteral("An empty value") : m_txtValue->text(),
             number_text_form(m_MinValue, locale), number_text_form(m_MaxValue, locale));
}

void QuilpField::write_text(const QString& text)
{
    m_txtValue->setText(text);
}

// Enabled: the system window colour behind the text; disabled: the button-face colour.
void QuilpField::show_enabled_state()
{
    m_txtValue->setEnabled(mEnabled);
    const QPalette system = QApplication::palette();
    QPalette palette = m_txtValue->palette();
    palette.setColor(QPalette::Base,
                     system.color(QPalette::Active, mEnabled ? QPalette::Base : QPalette::Button));
    m_txtValue->setPalette(palette);
}

void QuilpField::show_appearance()
{
    m_txtValue->setFrame(mAppearance != 0);
}

void QuilpField::refuse(const QString& text)
{
    message_hook()(this, text, QString::fromLatin1(kMessageTitle));
}

}  // namespace quilp
