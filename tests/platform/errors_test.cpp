// Error messages keep every byte of what they quote.
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo {
namespace {

using namespace std::string_literals;

// Regression: a message quoting a damaged value ended at its first NUL (what() is a C string),
// so the value and whatever followed it were lost; control bytes are written out in hex.
TEST(Errors, ControlBytesOfAMessageAreWrittenOut)
{
    struct Row {
        std::string message;
        std::string what;
    } rows[] = {
        {"not a number: \"50\0"s
         "00\" (line 10)",
         "not a number: \"50\\x0000\" (line 10)"},
        {"\"\0\"\x01\x1F\x7F"s, "\"\\x00\"\\x01\\x1F\\x7F"},
        {"line\r\nnext\tcolumn", "line\r\nnext\tcolumn"},
        {"caf\xC3\xA9 \\x41", "caf\xC3\xA9 \\x41"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            raise_error(ErrorKind::file, row.message);
        } catch (const TavoError& e) {
            EXPECT_EQ(std::string(e.what()), row.what);
            EXPECT_EQ(e.kind(), ErrorKind::file);
        }
    }
}

}  // namespace
}  // namespace tavo
