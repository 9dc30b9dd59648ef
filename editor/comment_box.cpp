// Comment box adaptor: verbatim rich text until edited.
#include "editor/comment_box.h"

#include "editor/rich_text.h"

namespace tavo {

CommentBox::CommentBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!loading_) edited_ = true;
    });
}

void CommentBox::setTextRTF(const std::string& rtf)
{
    loading_ = true;
    rtf_ = rtf;
    setPlainText(QString::fromStdString(rtf_plain_text(rtf)));
    loading_ = false;
    edited_ = false;
}

std::string CommentBox::TextRTF() const
{
    if (!edited_) return rtf_;
    return rtf_from_plain_text(Text());
}

std::string CommentBox::Text() const { return toPlainText().toStdString(); }

}  // namespace tavo
