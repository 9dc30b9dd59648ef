// Plain text of the comment's rich text and the rich text written after an edit.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "editor/comment_box.h"
#include "editor/rich_text.h"
#include "project/project_format.h"

namespace tavo {
namespace {

constexpr const char* kEmptyComment =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 \r\n\\par }";

TEST(RichText, PlainTextOfStoredComments)
{
    struct Row {
        const char* rtf;
        const char* plain;
    } rows[] = {
        {kEmptyComment, ""},
        {"{\\rtf1{\\fonttbl{\\f0 X;}}\\pard a, b; c\\par }", "a, b; c"},
        {"{\\rtf1\\pard caf\\'e9\\par two\\par }", "caf\xc3\xa9\ntwo"},
        {"{\\rtf1\\uc1\\pard \\u8364?5 \\{x\\}\\\\\\par }", "\xe2\x82\xac" "5 {x}\\"},
        {"{\\rtf1{\\*\\generator Riched20;}\\pard ok\\par }", "ok"},
        {"not rich text", "not rich text"},
        {"", ""},
        {"{\\rtf1\\pard\\par\\par }", "\n"},
        {"{\\rtf1\\pard\\par x}", "\nx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rtf);
        EXPECT_EQ(rtf_plain_text(row.rtf), row.plain);
        // The writer's test of an empty comment, which builds no text.
        EXPECT_EQ(rtf_has_plain_text(row.rtf), *row.plain != '\0');
    }
}

TEST(RichText, EditedTextRoundTripsThroughMinimalRtf)
{
    const std::string text = "Back\\slash {braces}, caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\nEND\nEND_JOB_COMMENTS";
    const std::string rtf = rtf_from_plain_text(text);
    EXPECT_EQ(rtf_plain_text(rtf), text);
    // No line of it can end the comment section or the file.
    std::size_t start = 0;
    while (start < rtf.size()) {
        const std::size_t end = rtf.find("\r\n", start);
        const std::string line = rtf.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_NE(line, "END");
        EXPECT_NE(line, "END_JOB_COMMENTS");
        for (unsigned char c : line) EXPECT_LT(c, 0x80);
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

// Regression: every read of a project laid its comment out in the box, shown or not, so a 50 MB
// comment took some 800 MB to read and write back. The box lays it out when first shown; its
// rich text and plain text are the file's meanwhile.
TEST(CommentBox, TheTextIsLaidOutOnlyWhenTheBoxIsShown)
{
    CommentBox box;
    const std::string rtf = "{\\rtf1\\pard first\\par second\\par }";
    box.setTextRTF(rtf);
    EXPECT_TRUE(box.document()->isEmpty());
    EXPECT_EQ(box.Text(), "first\nsecond");
    EXPECT_EQ(box.TextRTF(), rtf);
    box.show();
    EXPECT_EQ(box.toPlainText().toStdString(), "first\nsecond");
    EXPECT_EQ(box.TextRTF(), rtf);
    // Shown, a new text is laid out at once; typed text replaces the rich text.
    box.setTextRTF("{\\rtf1\\pard third\\par }");
    EXPECT_EQ(box.toPlainText().toStdString(), "third");
    box.hide();
    box.setTextRTF(rtf);
    box.setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(box.Text(), "typed");
    EXPECT_EQ(rtf_plain_text(box.TextRTF()), "typed");
    EXPECT_TRUE(box.has_text());
    box.show();
    EXPECT_EQ(box.toPlainText().toStdString(), "typed");
    // Its rich text follows each edit, and an emptied box writes no comment.
    box.setPlainText(QStringLiteral("typed again"));
    EXPECT_EQ(rtf_plain_text(box.TextRTF()), "typed again");
    box.clear();
    EXPECT_FALSE(box.has_text());
}

}  // namespace
}  // namespace tavo
