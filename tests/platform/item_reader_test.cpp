/*
 * Checks ItemReader, which splits text into items at commas and at every kind of line end (CR LF,
 * LF, lone CR). Blanks before an item are skipped and blanks after it are kept, and quoted items
 * may hold commas and line breaks. read_number reads the same items but also stops at blanks.
 * read_line takes the rest of the current line whole, and line_number tracks which line comes
 * next. Reading beyond the end of the text raises a file error with a fixed message, and from_file
 * loads the bytes of a file unchanged.
 */
#include "platform/item_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

// Only at_end stops the loop, so every case's text must let the reader reach its end.
std::vector<std::string> all_items(ItemReader& r)
{
    std::vector<std::string> items;
    while (!r.at_end()) items.push_back(r.read_item());
    return items;
}

using Items = std::vector<std::string>;

TEST(ItemReader, ItemsEndAtCommasAndEveryKindOfLineEnd)
{
    struct Case {
        const char* name;
        std::string text;
        Items items;
    };
    // An item ends at a comma or a line end, so a comma directly before a line end yields an empty
    // item, nine commas yield ten empty items, and an empty or blank-only line yields one empty
    // item. A blank inside an item, as in the keyword case, does not end it.
    const std::vector<Case> cases = {
        {"crlf", "A,B\r\nC\r\n", {"A", "B", "C"}},
        {"lf", "A,B\nC\n", {"A", "B", "C"}},
        {"lone cr", "A,B\rC\r", {"A", "B", "C"}},
        {"no final line end", "A\r\nB", {"A", "B"}},
        {"blanks and tabs before an item", "  A,\t B", {"A", "B"}},
        {"trailing blanks kept", "A  ,B \r\n", {"A  ", "B "}},
        {"adjacent commas", "A,,B", {"A", "", "B"}},
        {"comma before line end", "A,\r\nB", {"A", "", "B"}},
        {"ten empty items", ",,,,,,,,,\r\nX\r\n", {"", "", "", "", "", "", "", "", "", "", "X"}},
        {"empty line", "A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"blank line", "A\r\n   \r\nB", {"A", "", "B"}},
        {"keyword with blank", "OPTIONAL PARAMETERS\r\n", {"OPTIONAL PARAMETERS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemReader r(c.text);
        EXPECT_EQ(all_items(r), c.items);
    }
}

TEST(ItemReader, QuotedItems)
{
    // From left to right: a quoted item holding a comma, a quoted item followed by junk, a quoted
    // item holding CR LF, a plain item, an empty quoted item, a plain item, and a quote that is
    // never closed.
    ItemReader r("\"a, b\",\"x\"  junk ,  \"two\r\nlines\"\r\nnext\r\n\"\",z\r\n\"open");
    EXPECT_EQ(r.read_item(), "a, b");
    EXPECT_EQ(r.read_item(), "x");  // what follows the closing quote up to the comma is passed over
    EXPECT_EQ(r.read_item(), "two\r\nlines");
    EXPECT_EQ(r.line_number(), 3);
    EXPECT_EQ(r.read_item(), "next");
    // A pair of quotes gives an empty item, not a missing one.
    EXPECT_EQ(r.read_item(), "");
    EXPECT_EQ(r.read_item(), "z");
    EXPECT_EQ(r.read_item(), "open");  // an unclosed quote runs to the end of the text
    EXPECT_TRUE(r.at_end());
}

TEST(ItemReader, NumbersEndAlsoAtBlanks)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> numbers;
    };
    // Unlike read_item, a number also stops at blanks and tabs, so "1 2" gives two numbers. Empty
    // items and words read as 0, a quoted number reads as its value, and exponent notation is
    // accepted.
    const std::vector<Case> cases = {
        {"blank after comma", "1, 1, 0.524, 1\r\n", {1, 1, 0.524, 1}},
        {"plain commas", "5000,1250,1,998\r\n", {5000, 1250, 1, 998}},
        {"blank separated", "1 2\r\n3\r\n", {1, 2, 3}},
        {"blanks before comma", "1  ,2\t,3", {1, 2, 3}},
        {"integer print line", " 2 \r\n 1 \r\n", {2, 1}},
        {"empty items read as 0", ",,7\r\n", {0, 0, 7}},
        {"keywords read as 0", "END,4", {0, 4}},
        {"quoted number", "\"2.5\",3", {2.5, 3}},
        {"exponent form", "1E-05,-.25", {1e-5, -0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemReader r(c.text);
        std::vector<double> got;
        while (!r.at_end()) got.push_back(r.read_number());
        EXPECT_EQ(got, c.numbers);
    }
}

TEST(ItemReader, NumberThenTextOnTheSameLine)
{
    // A number stops at the blank; the rest of the line is the next item.
    ItemReader r("12 mm,X\r\n");
    EXPECT_EQ(r.read_number(), 12);
    EXPECT_EQ(r.read_item(), "mm");
    EXPECT_EQ(r.read_item(), "X");
    EXPECT_TRUE(r.at_end());
}

TEST(ItemReader, LinesAndLineNumbers)
{
    // The three lines inside the comments block end with CR LF, a lone LF and a lone CR, and each
    // of them counts as one line end.
    ItemReader r("JOB_COMMENTS\r\n{\\rtf1 a, b}\n\\par }\rEND_JOB_COMMENTS\r\nEND");
    EXPECT_EQ(r.line_number(), 1);
    EXPECT_EQ(r.read_item(), "JOB_COMMENTS");
    EXPECT_EQ(r.line_number(), 2);
    EXPECT_EQ(r.read_line(), "{\\rtf1 a, b}");  // commas belong to the line
    EXPECT_EQ(r.read_line(), "\\par }");
    EXPECT_EQ(r.read_line(), "END_JOB_COMMENTS");
    EXPECT_EQ(r.line_number(), 5);
    EXPECT_EQ(r.read_item(), "END");
    EXPECT_TRUE(r.at_end());

    ItemReader mid("1,2,3\r\nnext");
    EXPECT_EQ(mid.read_number(), 1);
    EXPECT_EQ(mid.read_line(), "2,3");  // the rest of the current line
    EXPECT_EQ(mid.read_line(), "next");
}

TEST(ItemReader, ReadingPastTheEndIsAFileError)
{
    // Empty text is at its end before any read.
    ItemReader empty("");
    EXPECT_TRUE(empty.at_end());
    ItemReader one("END\r\n");
    EXPECT_EQ(one.read_item(), "END");
    EXPECT_TRUE(one.at_end());
    for (ItemReader* r : {&empty, &one}) {
        // Each pass tries exactly one read kind, because the throw leaves the block. read_item,
        // read_number and read_line must all fail past the end.
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(kind);
            try {
                if (kind == 0) r->read_item();
                if (kind == 1) r->read_number();
                if (kind == 2) r->read_line();
                FAIL() << "no error";
            } catch (const TavoError& e) {
                EXPECT_EQ(e.kind(), ErrorKind::file);
                // The message text is fixed, not built from the reader's state.
                EXPECT_STREQ(e.what(), "Input past end of file");
            }
        }
    }
}

TEST(ItemReader, FromFileReadsBytesUnchangedAndReportsAMissingFile)
{
    const auto path = std::filesystem::path(TAVO_BINARY_DIR) / "item_reader_test.txt";
    {
        // Binary mode writes the CR LF unchanged, so the reader sees the exact bytes.
        std::ofstream out(path, std::ios::binary);
        out << "A,1.5\r\nB\r\n";
    }
    ItemReader r = ItemReader::from_file(path);
    EXPECT_EQ(r.read_item(), "A");
    EXPECT_EQ(r.read_number(), 1.5);
    EXPECT_EQ(r.read_item(), "B");
    EXPECT_TRUE(r.at_end());
    // The file is removed here so that the next from_file call opens a path that does not exist.
    std::filesystem::remove(path);

    try {
        ItemReader::from_file(path);
        FAIL() << "no error";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::file);
    }
}

}  // namespace
}  // namespace tavo
