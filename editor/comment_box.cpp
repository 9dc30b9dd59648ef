// Comment box adaptor: verbatim rich text until edited.
#include "editor/comment_box.h"

#include <QTextDocument>

#include "editor/rich_text.h"

namespace tavo {

CommentBox::CommentBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (loading_) return;
        // Text put in by hand replaces the rich text, shown or not.
        edited_ = true;
        rtf_stale_ = true;
        text_shown_ = true;
    });
}

void CommentBox::setTextRTF(std::string rtf)
{
    // Swapped, not assigned: a short text moved in would keep the earlier text's storage.
    rtf_.swap(rtf);
    edited_ = false;
    rtf_stale_ = false;
    text_shown_ = false;
    if (isVisible()) {
        show_text();
    } else {
        loading_ = true;
        clear();
        loading_ = false;
    }
}

void CommentBox::show_text()
{
    loading_ = true;
    setPlainText(QString::fromStdString(rtf_plain_text(rtf_)));
    loading_ = false;
    text_shown_ = true;
}

void CommentBox::showEvent(QShowEvent* event)
{
    if (!text_shown_) show_text();
    QTextEdit::showEvent(event);
}

const std::string& CommentBox::TextRTF() const
{
    if (rtf_stale_) {
        rtf_ = rtf_from_plain_text(Text());
        rtf_stale_ = false;
    }
    return rtf_;
}

std::string CommentBox::Text() const
{
    if (!text_shown_) return rtf_plain_text(rtf_);
    return toPlainText().toStdString();
}

bool CommentBox::has_text() const
{
    if (!text_shown_) return rtf_has_plain_text(rtf_);
    return !document()->isEmpty();
}

}  // namespace tavo
