/*
 * Converts vehicle exchange files between their bytes and UTF-8 text, and splits that text into
 * fields or builds it back. decode_utf8 is the common test: incoming bytes that pass it are kept,
 * and others are read as Windows-1252 through the 32-entry high table. On the way out, code points
 * go back through the same table, and any that have no byte become "?". FieldReader walks the text
 * field by field whatever lines the fields stand on, and read_vehicle_file_text takes the first
 * field as the name and each following three as an axle.
 */
#include "project/vehicle_file.h"

#include <algorithm>
#include <cstdint>

namespace tavo {

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes `c` as one to four bytes by its range, with no range or surrogate check of its own. For
// example, 0xE9 is below 0x800, so it gives 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes UTF-8 into code points; false on any malformed, overlong or surrogate sequence.
bool decode_utf8(std::string_view bytes, std::vector<char32_t>& out)
{
    // `i` moves on by the whole sequence, one plus its continuation bytes, so each lead byte is
    // tested only once.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t c = 0;
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            c = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            c = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            c = b0 & 0x07;
        } else {
            return false;
        }
        // The sequence's last continuation byte must lie inside the text; a lead byte cut off at
        // the end refuses the whole text.
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            c = (c << 6) | (b & 0x3F);
        }
        // Rejects overlong forms by the smallest value each length may carry. For example, C0 80
        // decodes to 0 with one extra byte, which is below 0x80, so it is refused.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Sequential field reader over the file's text.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }

    // The next field, or false at the end of the text.
    bool next(std::string& field)
    {
        while (!at_end() && is_blank(text_[pos_])) ++pos_;
        // Text that ends in blanks yields no field here, and the caller's loop ends.
        if (at_end()) return false;
        field.clear();
        // A quoted field keeps its inner blanks and commas, and there is no escape for a quote
        // inside it. A quote that never closes runs to the end of the text.
        if (text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            field.assign(text_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = close == std::string_view::npos ? text_.size() : close + 1;
            // What follows the closing quote up to the delimiter is not part of the field.
            while (!at_end() && !is_delimiter(text_[pos_])) ++pos_;
        } else {
            const std::size_t start = pos_;
            while (!at_end() && !is_delimiter(text_[pos_])) ++pos_;
            field.assign(text_.substr(start, pos_ - start));
            while (!field.empty() && is_blank(field.back())) field.pop_back();
        }
        skip_delimiter();
        return true;
    }

private:
    static bool is_delimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

    void skip_delimiter()
    {
        if (at_end()) return;
        // CR LF is taken as one delimiter. Otherwise the LF would read as a further empty field.
        // Two delimiters in a row, such as ",,", still give an empty field between them.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            pos_ += 2;
        } else {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

VehicleFileRead read_vehicle_file_text(std::string_view text)
{
    VehicleFileRead read;
    FieldReader fields(text);
    // Empty or all-blank text reads no name, and `valid` stays false.
    if (!fields.next(read.content.name)) return read;
    // Stops at kVehicleFileMaxAxles even when text remains, and the result is still valid. A CR LF
    // ending the last axle is consumed with it, so the file ends here.
    while (!fields.at_end() && static_cast<int>(read.content.axles.size()) < kVehicleFileMaxAxles) {
        std::array<std::string, 3>& axle = read.content.axles.emplace_back();
        for (std::string& field : axle) {
            if (!fields.next(field)) return read;
        }
    }
    read.valid = true;
    return read;
}

std::string vehicle_file_text(const VehicleFileContent& content)
{
    std::string out;
    // Quoting only a name that holds a comma keeps the name to one field when it is read back.
    const bool quote = content.name.find(',') != std::string::npos;
    out += quote ? "\"" + content.name + "\"" : content.name;
    out += "\r\n";
    for (const auto& axle : content.axles) {
        for (std::size_t k = 0; k < axle.size(); ++k) {
            std::string field = axle[k];
            // A comma inside a cell would otherwise split it into two fields and shift every later
            // axle.
            std::replace(field.begin(), field.end(), ',', '.');
            if (k > 0) out += ',';
            out += field;
        }
        out += "\r\n";
    }
    return out;
}

std::string decode_vehicle_file_bytes(std::string_view bytes)
{
    std::vector<char32_t> points;
    // The decoded points are only a validity test; ASCII-only bytes pass and are kept as they are.
    if (decode_utf8(bytes, points)) return std::string(bytes);
    return decode_windows_1252(bytes);
}

std::string decode_windows_1252(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80..0x9F need the table; every other byte, 0xA0..0xFF included, is its own code
        // point.
        if (b >= 0x80 && b <= 0x9F) {
            append_utf8(out, kCp1252High[b - 0x80]);
        } else {
            append_utf8(out, b);
        }
    }
    return out;
}

std::vector<std::string> characters_outside_windows_1252(std::string_view text)
{
    std::vector<char32_t> points;
    std::vector<std::string> found;
    if (!decode_utf8(text, points)) return found;
    for (const char32_t c : points) {
        // These code points are the bytes whose value equals the code point, so they always have a
        // byte.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) continue;
        if (std::find(kCp1252High.begin(), kCp1252High.end(), c) != kCp1252High.end()) continue;
        std::string character;
        append_utf8(character, c);
        // A linear search keeps each character once, in the order it first appears.
        if (std::find(found.begin(), found.end(), character) == found.end()) {
            found.push_back(character);
        }
    }
    return found;
}

std::string encode_vehicle_file_text(std::string_view text)
{
    std::vector<char32_t> points;
    // Text that is not UTF-8 is returned unchanged, taken as bytes already.
    if (!decode_utf8(text, points)) return std::string(text);
    std::string out;
    for (const char32_t c : points) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        const auto hit = std::find(kCp1252High.begin(), kCp1252High.end(), c);
        out +=
            hit == kCp1252High.end() ? '?' : static_cast<char>(0x80 + (hit - kCp1252High.begin()));
    }
    return out;
}

}  // namespace tavo
