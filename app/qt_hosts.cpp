/*
 * Adapts the program's host interfaces to Qt. Message boxes translate the program's icon and
 * button enums into QMessageBox values and map the pressed button back into a MessageAnswer. Every
 * text shown passes through readable_text, which escapes bytes that are not well-formed UTF-8 or
 * printable. The status label and View menu actions are held through QPointer, so a destroyed
 * widget reads as absent. Folder lookups return paths ending in "/", and the event pump lets
 * pending events run at most once per interval.
 */
#include "app/qt_hosts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QString>

namespace tavo {

namespace {

// Routes every shown text, the title included, through readable_text.
QString qt_text(const std::string& text)
{
    return readable_text(text);
}

QMessageBox::Icon qt_icon(MessageIcon icon)
{
    switch (icon) {
        case MessageIcon::critical:
            return QMessageBox::Critical;
        case MessageIcon::question:
            return QMessageBox::Question;
        case MessageIcon::exclamation:
            return QMessageBox::Warning;
        case MessageIcon::information:
            return QMessageBox::Information;
        case MessageIcon::none:
            break;
    }
    // MessageIcon::none and any value outside the listed cases get no icon.
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    // The button that Esc and the box's close button report.
    QMessageBox::StandardButton escape;
};

// The escape button is Cancel when the set has one; otherwise it is No for yes_no, Ignore for
// abort_retry_ignore and Ok for ok. Any other value falls back to a single Ok.
ButtonSet qt_buttons(MessageButtons buttons)
{
    switch (buttons) {
        case MessageButtons::ok:
            return {QMessageBox::Ok, QMessageBox::Ok};
        case MessageButtons::ok_cancel:
            return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
        case MessageButtons::abort_retry_ignore:
            return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                    QMessageBox::Ignore};
        case MessageButtons::yes_no_cancel:
            return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
        case MessageButtons::yes_no:
            return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
        case MessageButtons::retry_cancel:
            return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok, QMessageBox::Ok};
}

MessageAnswer answer_of(int button)
{
    switch (button) {
        case QMessageBox::Ok:
            return MessageAnswer::ok;
        case QMessageBox::Cancel:
            return MessageAnswer::cancel;
        case QMessageBox::Abort:
            return MessageAnswer::abort;
        case QMessageBox::Retry:
            return MessageAnswer::retry;
        case QMessageBox::Ignore:
            return MessageAnswer::ignore;
        case QMessageBox::Yes:
            return MessageAnswer::yes;
        case QMessageBox::No:
            return MessageAnswer::no;
        default:
            // Any result that matches no listed button counts as Cancel.
            return MessageAnswer::cancel;
    }
}

std::string folder_text(const QString& path)
{
    // cleanPath removes a trailing slash, so one is added back: "/tmp/" becomes "/tmp" and then
    // "/tmp/". "/" already ends with '/', and an empty path stays empty.
    std::string folder = QDir::cleanPath(path).toStdString();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

QString readable_text(const std::string& text)
{
    // Length of the well-formed UTF-8 sequence at `at`; 0 when its bytes are not one.
    const auto sequence_length = [&text](std::size_t at) -> std::size_t {
        const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        unsigned int code = 0;
        // Lead bytes 0xC0 and 0xC1 are left out because they can only start overlong two-byte
        // forms; leads above 0xF4 would exceed U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return 0;
        }
        // A sequence cut short by the end of the text is not accepted.
        if (at + length > text.size()) return 0;
        for (std::size_t k = 1; k < length; ++k) {
            // Each continuation byte must be of the form 10xxxxxx; its low six bits are shifted
            // into the code point.
            if ((byte(at + k) & 0xC0u) != 0x80u) return 0;
            code = (code << 6) | (byte(at + k) & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least is indexed by length. E0 80 80 decodes to 0, below 0x800, so it is rejected; ED A0
        // 80 is the surrogate 0xD800; F4 90 80 80 gives 0x110000, which is too large.
        if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return 0;
        }
        return length;
    };
    std::string readable;
    readable.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // CR, LF and tab are kept even though they are below 0x20.
        const bool line_break = c == '\r' || c == '\n' || c == '\t';
        // A byte of 0x80 or above that does not start a valid sequence falls through to the escape
        // below; so do the other bytes below 0x20 and 0x7F.
        if (c >= 0x80) {
            if (const std::size_t length = sequence_length(i); length > 0) {
                readable.append(text, i, length);
                i += length;
                continue;
            }
        } else if ((c >= 0x20 && c != 0x7F) || line_break) {
            readable += static_cast<char>(c);
            ++i;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        // Each escaped byte becomes a backslash, 'x' and two uppercase hex digits, high nibble
        // first: a NUL becomes "\x00" and 0xFF becomes "\xFF".
        readable += "\\x";
        readable += kHex[c >> 4];
        readable += kHex[c & 0x0Fu];
        ++i;
    }
    return QString::fromStdString(readable);
}

MessageAnswer QtMessageHost::show_message(const std::string& text, MessageIcon icon,
                                          MessageButtons buttons, const std::string& title)
{
    // Message texts break lines with CR LF; the box wants LF alone.
    QString shown = qt_text(text);
    // CR LF pairs are replaced before lone CRs; in the other order each pair would turn into two
    // line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const ButtonSet set = qt_buttons(buttons);
    // If the parent widget has been destroyed, the QPointer yields null and the box opens without
    // a parent.
    QMessageBox box(qt_icon(icon), qt_text(title), shown, set.buttons, parent_.data());
    box.setEscapeButton(set.escape);
    return answer_of(box.exec());
}

void QtStatusHost::set_status_text(const std::string& text)
{
    // An unbound or destroyed label ignores the text.
    if (label_) label_->setText(qt_text(text));
}

std::string QtStatusHost::status_text() const
{
    return label_ ? label_->text().toStdString() : std::string();
}

void QtViewMenuHost::bind(ViewMenuItem item, QAction* action)
{
    // Binding an item again replaces its earlier action.
    actions_[item] = action;
}

bool QtViewMenuHost::is_checked(ViewMenuItem item) const
{
    const auto it = actions_.find(item);
    // An unbound item, or one whose action has been destroyed, reads as unchecked.
    return it != actions_.end() && it->second && it->second->isChecked();
}

std::string QtFolderHost::temp_folder() const
{
    const QString temp = QDir::tempPath();
    // An empty temp path gives an empty string, not "/".
    return temp.isEmpty() ? std::string() : folder_text(temp);
}

std::optional<std::string> QtFolderHost::special_folder(std::int32_t id) const
{
    constexpr std::int32_t kApplicationData = 26;
    // kApplicationData is the only id answered; every other id gives no folder.
    if (id != kApplicationData) return std::nullopt;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder is created when missing; failure to create it gives no folder.
    if (path.isEmpty() || !QDir().mkpath(path)) return std::nullopt;
    return folder_text(path);
}

std::optional<std::string> QtFolderHost::user_fallback_folder() const
{
    const QString home = QDir::homePath();
    if (home.isEmpty()) return std::nullopt;
    const QString path = home + QStringLiteral("/.tavo");
    // If "~/.tavo" cannot be created, there is no fallback folder.
    if (!QDir().mkpath(path)) return std::nullopt;
    return folder_text(path);
}

void QtEventPump::do_events()
{
    // The timer starts in the constructor, so calls within the first kEventPumpIntervalMs, and any
    // call sooner than that after the last run, return without processing events.
    if (last_.elapsed() < kEventPumpIntervalMs) return;
    QCoreApplication::processEvents();
    last_.restart();
}

}  // namespace tavo
