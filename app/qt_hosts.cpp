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

QString qt_text(const std::string& text)
{
    return QString::fromStdString(text);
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
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
};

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
            return MessageAnswer::cancel;
    }
}

std::string folder_text(const QString& path)
{
    std::string folder = QDir::cleanPath(path).toStdString();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

MessageAnswer QtMessageHost::show_message(const std::string& text, MessageIcon icon,
                                          MessageButtons buttons, const std::string& title)
{
    // Message texts break lines with CR LF; the box wants LF alone.
    QString shown = qt_text(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const ButtonSet set = qt_buttons(buttons);
    QMessageBox box(qt_icon(icon), qt_text(title), shown, set.buttons, parent_.data());
    box.setEscapeButton(set.escape);
    return answer_of(box.exec());
}

void QtStatusHost::set_status_text(const std::string& text)
{
    if (label_) label_->setText(qt_text(text));
}

std::string QtStatusHost::status_text() const
{
    return label_ ? label_->text().toStdString() : std::string();
}

void QtViewMenuHost::bind(ViewMenuItem item, QAction* action)
{
    actions_[item] = action;
}

bool QtViewMenuHost::is_checked(ViewMenuItem item) const
{
    const auto it = actions_.find(item);
    return it != actions_.end() && it->second && it->second->isChecked();
}

std::string QtFolderHost::temp_folder() const
{
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? std::string() : folder_text(temp);
}

std::optional<std::string> QtFolderHost::special_folder(std::int32_t id) const
{
    constexpr std::int32_t kApplicationData = 26;
    if (id != kApplicationData) return std::nullopt;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty() || !QDir().mkpath(path)) return std::nullopt;
    return folder_text(path);
}

std::optional<std::string> QtFolderHost::user_fallback_folder() const
{
    const QString home = QDir::homePath();
    if (home.isEmpty()) return std::nullopt;
    const QString path = home + QStringLiteral("/.tavo");
    if (!QDir().mkpath(path)) return std::nullopt;
    return folder_text(path);
}

void QtEventPump::do_events()
{
    if (last_.elapsed() < kEventPumpIntervalMs) return;
    QCoreApplication::processEvents();
    last_.restart();
}

}  // namespace tavo
