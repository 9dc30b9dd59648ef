// Item-by-item reading of the system's comma-separated text files (project files, per-span
// files), with the lexical rules of a BASIC sequential input: an item ends at a comma or a line
// end, numbers also at a blank, and a quoted item runs to its closing quote.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavo {

class ItemReader {
public:
    // Reads over the whole text of a file, held in memory. A UTF-8 byte-order mark at its start
    // is dropped.
    explicit ItemReader(std::string text);

    // Opens and reads the file at path in binary; raises ErrorKind::file when it cannot.
    static ItemReader from_file(const std::filesystem::path& path);

    // The next text item. Blanks and tabs before it are skipped. An unquoted item runs to the
    // next comma or line end (CR LF, LF or a lone CR), which is consumed; blanks at its end are
    // kept as read. An item that begins with a double quote runs to the next double quote (or
    // the end of the text), may hold commas and line ends, and has no quotes; whatever follows
    // it up to and including the next comma or line end is passed over. Two adjacent commas,
    // or a comma before a line end, give an empty item: ",,,,,,,,," is ten empty items.
    // Raises ErrorKind::file ("Input past end of file") when nothing is left.
    std::string read_item();

    // The next item read as a number with leading_number; an empty item gives 0. A number
    // item ends also at a blank or tab. After it, blanks and tabs are skipped and then one comma
    // or one line end is consumed if it comes next; anything else starts the next item. So
    // "1, 1, 0.524, 1", "5000,1250,1" and "1 2" each read as their numbers, and an integer print
    // line " 2 " reads as 2. Raises ErrorKind::file when nothing is left.
    double read_number();

    // The next item as read_number delimits it, as text (a quoted item without its quotes), so
    // a reader can check that it is a number before converting it; read_number() is
    // leading_number of this text. Raises ErrorKind::file when nothing is left.
    std::string read_number_text();

    // The rest of the current line without its line end, which is consumed. Raises
    // ErrorKind::file when nothing is left.
    std::string read_line();
    // As read_line, a view of the text held, valid while the reader lives.
    std::string_view read_line_view();

    // Where the next read starts; go_back returns there (to read a part twice, the first time
    // to size it).
    struct Mark {
        std::size_t pos;
        long line;
        long item_line;
    };
    Mark mark() const { return {pos_, line_, item_line_}; }
    void go_back(const Mark& mark)
    {
        pos_ = mark.pos;
        line_ = mark.line;
        item_line_ = mark.item_line;
    }

    // True when the whole text has been read (the last item's line end included).
    bool at_end() const { return pos_ >= text_.size(); }

    // The line (from 1) on which the next read starts, for messages.
    long line_number() const { return line_; }

    // The line on which the item last read began (1 before any read), for messages about it.
    long item_line() const { return item_line_; }

    // The path of the file read (from_file), for messages; empty for a text.
    const std::string& source() const { return source_; }

    // The whole text read over, a byte-order mark included, for checks of its form.
    std::string_view text() const { return text_; }

private:
    void require_more() const;
    void skip_blanks();
    bool at_line_end() const;
    void consume_line_end();
    std::string read_quoted();
    void skip_past_separator();

    std::string text_;
    std::size_t pos_ = 0;
    long line_ = 1;
    long item_line_ = 1;
    std::string source_;
};

}  // namespace tavo
