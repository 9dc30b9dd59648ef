// What the Qt hosts show of a text: every byte, readable.
#include "app/qt_hosts.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

using namespace std::string_literals;

// A label or a message box ends a text at a NUL and shows bytes outside UTF-8 as one mark;
// both are written out in hex, while text and line breaks stay as they are.
TEST(QtHosts, TextsAreShownWithEveryByteReadable)
{
    struct Row {
        std::string text;
        const char* shown;  // UTF-8
    } rows[] = {
        {"value \"a\0b\""s, "value \"a\\x00b\""},
        {"bad \xFF\xC3(", "bad \\xFF\\xC3("},
        {"\xE0\x80\x80 overlong", "\\xE0\\x80\\x80 overlong"},
        {"caf\xC3\xA9 \xE2\x82\xAC\r\nnext\tline", "caf\xC3\xA9 \xE2\x82\xAC\r\nnext\tline"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(readable_text(row.text).toStdString(), row.shown);
    }
}

}  // namespace
}  // namespace tavo
