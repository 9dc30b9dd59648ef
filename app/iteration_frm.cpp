#include "app/iteration_frm.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace tavo {

namespace {

constexpr int kEscapeKey = 27;

// Geometry in pixels at 15 twips a pixel: client 6675 x 3990 twips, the list 6735 x 3435 at
// the top, the button 1215 x 375 at 2880, 3530.
constexpr int kClientWidth = 445;
constexpr int kClientHeight = 266;
constexpr QRect kListRect(0, 0, kClientWidth, 229);
constexpr QRect kButtonRect(192, 235, 81, 25);
constexpr int kListPointSize = 9;

}  // namespace

std::string history_copy_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

IterationFrm::IterationFrm(AnalysisSession& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      session_(session)
{
    setObjectName(QStringLiteral("IterationFrm"));
    setWindowTitle(QString::fromLatin1(kIterationProgressCaption));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(false);

    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(kListRect);
    List1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Fixed pitch, so that the blank-padded columns line up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kListPointSize);
    List1_->setFont(font);
    List1_->installEventFilter(this);
    List1_->viewport()->installEventFilter(this);

    OKButton_ = new QPushButton(QString::fromLatin1(kIterationAbortButton), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    OKButton_->setGeometry(kButtonRect);
    OKButton_->setAutoDefault(false);
    connect(OKButton_, &QPushButton::clicked, this, &IterationFrm::OKButton_Click);

    // The arrow whatever the main window shows (the hourglass during an analysis).
    setCursor(Qt::ArrowCursor);
    List1_->viewport()->setCursor(Qt::ArrowCursor);
    OKButton_->setCursor(Qt::ArrowCursor);
}

bool IterationFrm::unload()
{
    if (session_.crushing_iteration_settings.analysis_count != 0) return false;
    hide();
    List1_->clear();
    OKButton_->setText(QString::fromLatin1(kIterationAbortButton));
    setWindowTitle(QString::fromLatin1(kIterationProgressCaption));
    return true;
}

void IterationFrm::add_line(const std::string& line)
{
    List1_->addItem(QString::fromStdString(line));
}

std::vector<std::string> IterationFrm::lines() const
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(List1_->count()));
    for (int i = 0; i < List1_->count(); ++i) out.push_back(List1_->item(i)->text().toStdString());
    return out;
}

void IterationFrm::select_last_line()
{
    const int last = List1_->count() - 1;
    if (last < 0) return;
    List1_->clearSelection();
    List1_->setCurrentRow(last, QItemSelectionModel::ClearAndSelect);
    List1_->scrollToItem(List1_->item(last));
}

void IterationFrm::show_as_report()
{
    OKButton_->setText(QString::fromLatin1(kIterationOkButton));
    setWindowTitle(QString::fromLatin1(kIterationReportCaption));
}

void IterationFrm::OKButton_Click()
{
    if (OKButton_->text() == QLatin1String(kIterationOkButton)) {
        // Hiding also ends a modal display.
        hide();
    } else {
        session_.abort_requested = 1;
    }
}

void IterationFrm::Form_KeyPress(int key_ascii)
{
    if (key_ascii == kEscapeKey) session_.abort_requested = 1;
}

std::vector<std::string> IterationFrm::selected_lines() const
{
    std::vector<std::string> out;
    for (int i = 0; i < List1_->count(); ++i) {
        const QListWidgetItem* item = List1_->item(i);
        if (item->isSelected()) out.push_back(item->text().toStdString());
    }
    return out;
}

void IterationFrm::copy_selection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    clipboard->clear();
    clipboard->setText(QString::fromStdString(history_copy_text(selected_lines())));
}

void IterationFrm::closeEvent(QCloseEvent* event)
{
    // A table-road history stays loaded while its formulations count; only OK hides it.
    if (session_.crushing_iteration_settings.analysis_count != 0) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void IterationFrm::keyPressEvent(QKeyEvent* event)
{
    // Esc asks the analysis to stop; it never closes the window (the dialog's default).
    if (event->key() == Qt::Key_Escape) {
        Form_KeyPress(kEscapeKey);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool IterationFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Exactly Ctrl: Ctrl+Shift+C copies nothing.
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
            copy_selection();
            return true;
        }
    } else if (watched == List1_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The selection stays as it is: the click copies, it does not select.
            copy_selection();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavo
