// Comment box adaptor: verbatim rich text until edited.
#include "editor/comment_box.h"

#include "editor/rich_text.h"

namespace tavo {

CommentBox::CommentBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (loading_) return;
        // Text put in by hand replaces the rich text, shown or not.
        edited_ = true;
        text_shown_ = true;
    });
}

void CommentBox::setTextRTF(std::string rtf)
{
    rtf_ = std::move(rtf);
    edited_ = false;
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

std::string CommentBox::TextRTF() const
{
    if (!edited_) return rtf_;
    return rtf_from_plain_text(Text());
}

std::string CommentBox::Text() const
{
    if (!text_shown_) return rtf_plain_text(rtf_);
    return toPlainText().toStdString();
}

}  // namespace tavo
