// Item reader over a file's text: the lexical rules of the system's sequential text files.
#include "platform/item_reader.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/number_text.h"

namespace tavo {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

ItemReader::ItemReader(std::string text) : text_(std::move(text))
{
    // A byte-order mark, as many text editors write one, is no part of the first item.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text_).starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
}

ItemReader ItemReader::from_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) raise_error(ErrorKind::file, "File not found: " + path.string());
    std::string text = stream_text(in, path);
    if (in.bad()) raise_error(ErrorKind::file, "Cannot read file: " + path.string());
    ItemReader reader(std::move(text));
    reader.source_ = path.string();
    return reader;
}

void ItemReader::require_more() const
{
    if (at_end()) raise_error(ErrorKind::file, "Input past end of file");
}

void ItemReader::skip_blanks()
{
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

bool ItemReader::at_line_end() const
{
    return pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n');
}

// Consumes one line end at pos_: CR LF, LF or a lone CR.
void ItemReader::consume_line_end()
{
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
}

// pos_ is at the opening quote; returns the text up to the closing quote (or the end).
std::string ItemReader::read_quoted()
{
    ++pos_;
    std::string item;
    while (pos_ < text_.size() && text_[pos_] != '"') {
        if (at_line_end()) {
            const std::size_t start = pos_;
            consume_line_end();
            item.append(text_, start, pos_ - start);
        } else {
            item.push_back(text_[pos_++]);
        }
    }
    if (pos_ < text_.size()) ++pos_;  // closing quote
    return item;
}

// Passes over everything up to and including the next comma or line end.
void ItemReader::skip_past_separator()
{
    while (pos_ < text_.size()) {
        if (text_[pos_] == ',') {
            ++pos_;
            return;
        }
        if (at_line_end()) {
            consume_line_end();
            return;
        }
        ++pos_;
    }
}

std::string ItemReader::read_item()
{
    require_more();
    skip_blanks();
    item_line_ = line_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
        std::string item = read_quoted();
        skip_past_separator();
        return item;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !at_line_end()) ++pos_;
    std::string item = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',')
            ++pos_;
        else
            consume_line_end();
    }
    return item;
}

double ItemReader::read_number()
{
    return leading_number(read_number_text());
}

std::string ItemReader::read_number_text()
{
    require_more();
    skip_blanks();
    item_line_ = line_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
        std::string item = read_quoted();
        skip_past_separator();
        return item;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !is_blank(text_[pos_]) && !at_line_end()) {
        ++pos_;
    }
    std::string item = text_.substr(start, pos_ - start);
    skip_blanks();
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',')
            ++pos_;
        else if (at_line_end())
            consume_line_end();
    }
    return item;
}

std::string ItemReader::read_line()
{
    return std::string(read_line_view());
}

std::string_view ItemReader::read_line_view()
{
    require_more();
    item_line_ = line_;
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    const char* const text = text_.data();
    while (pos_ < size && text[pos_] != '\r' && text[pos_] != '\n') ++pos_;
    const std::string_view line = std::string_view(text_).substr(start, pos_ - start);
    if (pos_ < text_.size()) consume_line_end();
    return line;
}

}  // namespace tavo
