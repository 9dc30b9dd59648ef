// CommentBox: the project's comment over QTextEdit. It keeps the rich text it was given
// verbatim while the user does not edit it; once edited, its rich text is a minimal RTF of the
// plain text shown.
#pragma once

#include <QTextEdit>
#include <string>

namespace tavo {

class CommentBox : public QTextEdit {
    Q_OBJECT

public:
    explicit CommentBox(QWidget* parent = nullptr);

    // The stored rich text; the box shows its plain text.
    void setTextRTF(const std::string& rtf);
    // The rich text to store: as given while unedited, else built from the plain text.
    std::string TextRTF() const;
    // The plain text (UTF-8, line breaks "\n").
    std::string Text() const;

private:
    std::string rtf_;
    bool edited_ = false;
    bool loading_ = false;
};

}  // namespace tavo
