#include "app/iteration_frm.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>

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

bool has_equal_advances(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    if (width <= 0) return false;
    for (char c = ' '; c <= '~'; ++c) {
        // A hundredth of a pixel: far below a column's shift over a line of 80 characters.
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(c)) - width) > 0.01) return false;
    }
    return true;
}

QStringList history_font_families()
{
    return {QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
            QStringLiteral("DejaVu Sans Mono"),
            QStringLiteral("Liberation Mono"),
            QStringLiteral("Noto Sans Mono"),
            QStringLiteral("Noto Mono"),
            QStringLiteral("FreeMono"),
            QStringLiteral("Courier New"),
            QStringLiteral("Nimbus Mono PS"),
            QStringLiteral("monospace")};
}

QFont history_list_font(const QStringList& families)
{
    for (const QString& family : families) {
        QFont font(family, kListPointSize);
        font.setStyleHint(QFont::TypeWriter);
        if (has_equal_advances(font)) return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kListPointSize);
    return font;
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
    List1_->setFont(history_list_font(history_font_families()));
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
    OKButton_->setDefault(false);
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
    OKButton_->setDefault(true);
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
    const bool report = OKButton_->text() == QLatin1String(kIterationOkButton);
    const int key = event->key();
    // As the report, Enter and Esc press OK. While the analysis runs, Esc asks it to stop and
    // never closes the window (the dialog's default); Enter does nothing, so that no stray
    // keystroke aborts a long analysis.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (report) {
            OKButton_Click();
        } else if (key == Qt::Key_Escape) {
            Form_KeyPress(kEscapeKey);
        }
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
