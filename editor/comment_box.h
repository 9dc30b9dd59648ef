// CommentBox: the project's comment over QTextEdit. It keeps the rich text it was given
// verbatim while the user does not edit it; once edited, its rich text is a minimal RTF of the
// plain text shown. The text is laid out in the box only once the box is first shown: a dialog
// that reads and writes a project without showing its comment (a check, a round trip) holds the
// rich text alone, not a text document of it as well.
#pragma once

#include <QTextEdit>
#include <string>

namespace tavo {

class CommentBox : public QTextEdit {
    Q_OBJECT

public:
    explicit CommentBox(QWidget* parent = nullptr);

    // The stored rich text; the box shows its plain text.
    void setTextRTF(std::string rtf);
    // The rich text to store: as given while unedited, else built from the plain text. Valid
    // until the box is next edited or set.
    const std::string& TextRTF() const;
    // The plain text (UTF-8, line breaks "\n").
    std::string Text() const;
    // !Text().empty(), without a copy of the text.
    bool has_text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_text();

    mutable std::string rtf_;  // once edited, built from the plain text when asked for
    mutable bool rtf_stale_ = false;
    bool edited_ = false;
    bool loading_ = false;
    bool text_shown_ = true;  // the box holds the plain text of rtf_
};

}  // namespace tavo
