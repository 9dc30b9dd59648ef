// Plain text of RTF and RTF of plain text.
#include "editor/rich_text.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace tavo {
namespace {

// Encodes one code point as UTF-8 in one to four bytes, chosen by range; for example, 0xE9 gives
// 0xC3 0xA9.
void append_utf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code page 1252 bytes 0x80..0x9F; the rest of the upper half is Latin-1.
std::uint32_t cp1252(unsigned char c)
{
    static const std::uint16_t table[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Only 0x80..0x9F go through the table; every other byte comes back as its own value, so
    // "\'e9" gives 0xE9.
    if (c >= 0x80 && c < 0xA0) return table[c - 0x80];
    return c;
}

bool is_destination(std::string_view word)
{
    // These are control words whose group carries no document text. Reading one marks the current
    // group skipped, along with any group opened inside it.
    static const char* names[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                  "header", "footer", "listtable", "listoverridetable",
                                  "generator", "themedata", "latentstyles", "rsidtbl"};
    for (const char* n : names) {
        if (word == n) return true;
    }
    return false;
}

// Decodes UTF-8 one code point at a time; a broken sequence gives the byte itself.
std::uint32_t next_code_point(std::string_view s, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    // The lead byte sets how many continuation bytes follow and how many of its own bits are
    // payload: 0xF0 and up takes 3, 0xE0 takes 2, 0xC0 takes 1, and anything lower takes none.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return c;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Hands the characters of an RTF text, as rtf_plain_text reads them, to `put` one code point at a
// time, until `put` returns false.
template <class Put>
void for_each_rtf_character(std::string_view rtf, Put&& put)
{
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    std::vector<Group> groups{Group{}};
    int skip_after_unicode = 0;
    std::uint32_t high_surrogate = 0;
    std::size_t i = 0;
    const std::size_t n = rtf.size();
    bool more = true;
    auto emit = [&](std::uint32_t cp) {
        if (skip_after_unicode > 0) {
            --skip_after_unicode;
            return;
        }
        if (!groups.back().skip) more = put(cp);
    };
    while (i < n && more) {
        const char c = rtf[i];
        if (c == '{') {
            groups.push_back(groups.back());
            ++i;
            // "{\*" marks the new group as skipped at once; the "\*" itself is then passed over as
            // a control symbol.
            if (i + 1 < n && rtf[i] == '\\' && rtf[i + 1] == '*') groups.back().skip = true;
        } else if (c == '}') {
            // The root group is never popped, so an extra "}" cannot empty the stack that
            // groups.back() reads.
            if (groups.size() > 1) groups.pop_back();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n) break;
            const char d = rtf[i];
            if (d == '\\' || d == '{' || d == '}') {
                emit(static_cast<unsigned char>(d));
                ++i;
            } else if (d == '\'') {
                unsigned value = 0;
                int digits = 0;
                ++i;
                // At most two hex digits are read, so "\'e9x" gives 0xE9 and leaves "x" as text.
                while (digits < 2 && i < n && std::isxdigit(static_cast<unsigned char>(rtf[i]))) {
                    value = value * 16 + static_cast<unsigned>(
                                             std::isdigit(static_cast<unsigned char>(rtf[i]))
                                                 ? rtf[i] - '0'
                                                 : (std::tolower(rtf[i]) - 'a' + 10));
                    ++i;
                    ++digits;
                }
                emit(cp1252(static_cast<unsigned char>(value)));
            } else if (std::isalpha(static_cast<unsigned char>(d))) {
                std::size_t start = i;
                while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
                const std::string_view word = rtf.substr(start, i - start);
                bool has_param = false;
                long param = 0;
                bool negative = false;
                if (i < n && rtf[i] == '-') {
                    negative = true;
                    ++i;
                }
                while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
                    has_param = true;
                    // Digits past the cap are still consumed but no longer added, so a huge
                    // parameter cannot overflow long.
                    if (param < 1000000) param = param * 10 + (rtf[i] - '0');
                    ++i;
                }
                if (negative) param = -param;
                if (i < n && rtf[i] == ' ') ++i;  // the delimiter belongs to the word
                if (is_destination(word)) {
                    groups.back().skip = true;
                } else if (word == "par" || word == "line") {
                    emit('\n');
                } else if (word == "tab") {
                    emit('\t');
                } else if (word == "uc" && has_param) {
                    groups.back().uc = static_cast<int>(param);
                } else if (word == "u" && has_param) {
                    const auto cp = static_cast<std::uint32_t>(param < 0 ? param + 65536 : param);
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        high_surrogate = cp;
                    } else if (cp >= 0xDC00 && cp < 0xE000 && high_surrogate != 0) {
                        emit(0x10000 + ((high_surrogate - 0xD800) << 10) + (cp - 0xDC00));
                        high_surrogate = 0;
                    } else {
                        emit(cp);
                    }
                    // This is set after emitting, so the code point itself is kept, while the
                    // group's uc fallback characters that follow it (1 by default) are dropped.
                    skip_after_unicode = groups.back().uc;
                }
            } else {
                ++i;  // a control symbol such as "\~" or "\-"
            }
        } else {
            emit(static_cast<unsigned char>(c));
            ++i;
        }
    }
}

}  // namespace

std::string rtf_plain_text(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf") return std::string(rtf);
    std::string out;
    for_each_rtf_character(rtf, [&out](std::uint32_t cp) {
        append_utf8(out, cp);
        return true;
    });
    // Drops one final "\n", the document's last \par; a second one, as in "\par\par", leaves one
    // "\n".
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool rtf_has_plain_text(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf") return !rtf.empty();
    // Empty is no character, or the final paragraph mark alone.
    int characters = 0;
    bool text = false;
    for_each_rtf_character(rtf, [&](std::uint32_t cp) {
        ++characters;
        // text turns true at a second character, or at a first one that is not "\n", and put then
        // returns false, so the walk stops at the first sign of text; "{\rtf1 \par }" stays false.
        text = characters > 1 || cp != '\n';
        return !text;
    });
    return text;
}

std::string rtf_from_plain_text(std::string_view text)
{
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fswiss MS Sans "
        "Serif;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // CR is dropped and LF alone makes the paragraph, so CR LF and LF input give the same
        // output.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '\n') {
            out += "\r\n\\par ";
            ++i;
            continue;
        }
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
            ++i;
            continue;
        }
        if (c == '\t') {
            out += "\\tab ";
            ++i;
            continue;
        }
        const std::uint32_t cp = next_code_point(text, i);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            const long signed_cp = cp > 32767 ? static_cast<long>(cp) - 65536 : static_cast<long>(cp);
            out += "\\u" + std::to_string(signed_cp) + "?";
        } else {
            // Outside the basic plane: a surrogate pair, as RTF writes it.
            const std::uint32_t v = cp - 0x10000;
            // For example, U+1F600 gives v = 0xF600, so hi is 0xD83D, written as -10179, and lo is
            // 0xDE00, written as -8704.
            const long hi = static_cast<long>(0xD800 + (v >> 10)) - 65536;
            const long lo = static_cast<long>(0xDC00 + (v & 0x3FF)) - 65536;
            out += "\\u" + std::to_string(hi) + "?\\u" + std::to_string(lo) + "?";
        }
    }
    // This closing \par is the one final mark rtf_plain_text removes, so text written here reads
    // back without a trailing newline.
    out += "\r\n\\par }";
    return out;
}

}  // namespace tavo
