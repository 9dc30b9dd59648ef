// The project file's shared reading rules.
#include "project/project_lexer.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "project/limits.h"
#include "project/project_format.h"

namespace tavo {
namespace {

// Only space and tab count. A CR, LF or Ctrl-Z at an item's end is kept by trimmed, keyword_form
// and is_keyword, so a caller that must ignore Ctrl-Z strips it itself, as is_end_line does.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns a view into the caller's text, so that text must outlive the result. " END\t" gives
// "END", and an all-blank text gives an empty view.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The old end-of-file byte some editors leave at the end of a text file.
constexpr char kCtrlZ = '\x1A';

// A line that holds nothing but blanks, tabs and Ctrl-Z bytes.
bool is_blank_tail(std::string_view text)
{
    // An empty line passes too, since find_first_not_of then finds nothing.
    return text.find_first_not_of(" \t\x1A") == std::string_view::npos;
}

bool is_field_separator(char c)
{
    // Commas count with blanks and tabs. span_section_line_refusal skips a run of them one byte at
    // a time, so "1, 2,,3" splits into the three items 1, 2 and 3.
    return c == ' ' || c == '\t' || c == ',';
}

// Bytes that a message would show as nothing, or as something else.
bool is_invisible(unsigned char c)
{
    // Bytes from 0x80 up are tested one by one, so a high byte not listed here is shown as it
    // stands. Ctrl-Z falls under the first test.
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D ||
           c == 0xA0 || c == 0xAD;
}

std::size_t count_of(std::string_view text, std::string_view part)
{
    // Counts matches that do not overlap: each search resumes past the end of the last match, so
    // "\r\r\n\r\r\n" holds "\r\r\n" twice.
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

bool is_numbered(std::string_view item, std::string_view prefix, int number)
{
    return keyword_form(item) == numbered_keyword(prefix, number);
}

struct SectionWord {
    std::string_view word;
    OptionalSection section;
};

// Holds one entry per OptionalSection value, END included. section_keyword and
// read_optional_section map between words and sections here. after_end_refusal and
// span_section_line_refusal use it to name a section word found out of place, so a second END
// after END is reported as a section.
constexpr SectionWord kSections[] = {
    {keyword::masonry_strength, OptionalSection::masonry_strength},
    {keyword::user_defined_arch_shape, OptionalSection::user_defined_arch_shape},
    {keyword::gross_displacement_options, OptionalSection::gross_displacement_options},
    {keyword::backfill_options, OptionalSection::backfill_options},
    {keyword::backing, OptionalSection::backing},
    {keyword::user_defined_fill_profile, OptionalSection::user_defined_fill_profile},
    {keyword::glue_block_details, OptionalSection::glue_block_details},
    {keyword::changes_in_adv_chars, OptionalSection::changes_in_adv_chars},
    {keyword::vehicles, OptionalSection::vehicles},
    {keyword::job_details, OptionalSection::job_details},
    {keyword::load_case_data, OptionalSection::load_case_data},
    {keyword::job_comments, OptionalSection::job_comments},
    {keyword::end, OptionalSection::end},
};

}  // namespace

bool is_utf16_text(std::string_view text)
{
    // A byte-order mark decides at once. Otherwise a zero byte in either of the first two places
    // marks UTF-16, since either byte order puts a zero beside an ASCII S. A text shorter than two
    // bytes never qualifies.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
    return text.size() >= 2 && (text[0] == '\0' || text[1] == '\0');
}

std::string quoted_item(std::string_view item)
{
    // The cut counts bytes of the item before escaping. An item of 50 plain bytes shows its first
    // 40 and then "...", and each escaped byte widens the shown text by three characters.
    constexpr std::size_t kShown = 40;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : item.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_invisible(byte)) {
            // The high and low four bits index kHex, so a tab (0x09) is shown as \x09.
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        } else {
            text += c;
        }
    }
    if (item.size() > kShown) text += "...";
    return "\"" + text + "\"";
}

bool is_end_line(std::string_view line)
{
    // Ctrl-Z bytes and blanks are stripped from the end in any mix, so "end \x1A\x1A" reduces to
    // "end" and matches. Blanks before END are left to is_keyword's trimming.
    while (!line.empty() && (line.back() == kCtrlZ || is_blank(line.back()))) {
        line.remove_suffix(1);
    }
    return is_keyword(line, keyword::end);
}

std::string after_end_refusal(std::string_view text, long line)
{
    // A blank line, or one holding only Ctrl-Z bytes, yields no refusal.
    if (is_blank_tail(text)) return {};
    const std::string where = " (line " + std::to_string(line) + ")";
    const std::string k = keyword_form(text);
    // A span section header, or any word of kSections, is named in its keyword form as a misplaced
    // section. Other text is quoted as it stands.
    const bool section = k.starts_with(keyword::user_span_details_prefix) ||
                         std::any_of(std::begin(kSections), std::end(kSections),
                                     [&k](const SectionWord& s) { return k == s.word; });
    if (section) {
        return k + " after END: END closes the project file, so no section may follow it" + where;
    }
    return "text after END: " + quoted_item(text) +
           " (END closes the project file, so nothing may follow it)" + where;
}

void check_nothing_after_end(ItemReader& in)
{
    // Reads whole lines, not items, so each refusal names the line that holds the text. The first
    // refused line ends the check.
    while (!in.at_end()) {
        const std::string line = in.read_line();
        const std::string refusal = after_end_refusal(line, in.item_line());
        if (!refusal.empty()) raise_error(ErrorKind::file, refusal);
    }
}

int span_section_number(std::string_view header, long line)
{
    const std::string k = keyword_form(header);
    // std::min keeps substr inside the form when the form is shorter than the prefix. rest is then
    // empty and the header is refused.
    const std::string_view rest =
        std::string_view(k).substr(std::min(k.size(), keyword::user_span_details_prefix.size()));
    // Accepts one digit from 1 to kModelMaxSpans, a character comparison that holds only while
    // that limit is a single digit. "user_span_details_3 " gives 3. USER_SPAN_DETAILS_12 has a
    // two-character rest and is refused, not cut to span 1.
    const bool digit = k.starts_with(keyword::user_span_details_prefix) && !rest.empty() &&
                       rest[0] >= '1' && rest[0] <= '0' + kModelMaxSpans;
    if (!digit || rest.size() > 1) {
        refuse_at_line(line, "not a span section header: " + quoted_item(trimmed(header)) +
                                 " (valid: " + std::string(keyword::user_span_details_prefix) +
                                 " and one span number from 1 to " +
                                 std::to_string(kModelMaxSpans) + ")");
    }
    // Reached only with a valid single digit, since refuse_at_line does not return.
    return rest[0] - '0';
}

std::string span_section_line_refusal(std::string_view header, std::string_view line)
{
    std::size_t at = 0;
    bool numbers = true;
    // Walks the line item by item and stops at the first item that is not a number. An empty or
    // separator-only line ends the walk with numbers still true and passes.
    while (numbers && at < line.size()) {
        if (is_field_separator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !is_field_separator(line[end])) ++end;
        numbers = is_number_item_text(line.substr(at, end - at));
        at = end;
    }
    if (numbers) return {};
    const std::string k = keyword_form(header);
    const std::string what = k + ": " + quoted_item(trimmed(line)) + " is not a line of numbers";
    // When the whole line, trimmed and upper-cased, is a section word, the message explains that a
    // later section was swallowed. The span section before it reads every line up to END.
    for (const SectionWord& s : kSections) {
        if (keyword_form(line) == s.word) {
            return what + " (the section " + std::string(s.word) + " stands after " + k +
                   ", which holds the span's joints only and must come last, just before END)";
        }
    }
    return what + " (a span section holds the span's joints only)";
}

std::string keyword_form(std::string_view item)
{
    return upper_case_ascii(trimmed(item));
}

bool is_keyword(std::string_view item, std::string_view word)
{
    // keyword_form(item) == word without building the form: every line of a long comment
    // passes here.
    const std::string_view t = trimmed(item);
    // word must already be upper case, because only the item's a-z letters are folded. " end\t"
    // matches END, but nothing matches a word written "End". Lengths are compared first, after
    // trimming.
    if (t.size() != word.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = (t[i] >= 'a' && t[i] <= 'z') ? static_cast<char>(t[i] - 'a' + 'A') : t[i];
        if (c != word[i]) return false;
    }
    return true;
}

void refuse_at_line(long line, const std::string& what)
{
    // Every file refusal ends " (line N)", the same form after_end_refusal builds for readers that
    // count lines themselves.
    raise_error(ErrorKind::file, what + " (line " + std::to_string(line) + ")");
}

void refuse_item(const ItemReader& in, const std::string& what)
{
    refuse_at_line(in.item_line(), what);
}

int whole_number_item(const ItemReader& in, double value, int lo, int hi, const std::string& what)
{
    // The negated range test also refuses NaN, since every comparison with NaN is false, and
    // infinity fails the range. Both are caught before floor and the cast, so the cast only sees
    // values within [lo, hi]. 3.0 in [1, 8] gives 3; 2.5 or 9 is refused.
    if (!(value >= lo && value <= hi) || value != std::floor(value)) {
        refuse_item(in, what + " " + file_number_text(value) + " is not a whole number from " +
                            std::to_string(lo) + " to " + std::to_string(hi));
    }
    return static_cast<int>(value);
}

std::string ends_early_text(std::string_view section)
{
    return "the file ends early, in section " + std::string(section);
}

void expect_keyword(ItemReader& in, std::string_view word, const std::string& where)
{
    // Testing at_end first reports a file that ends here, naming the reader's current line,
    // instead of reading past the text.
    if (in.at_end()) refuse_at_line(in.line_number(), ends_early_text(where));
    const std::string item = in.read_item();
    if (!is_keyword(item, word)) {
        refuse_item(in, where + ": " + std::string(word) + " expected, found " + quoted_item(item));
    }
}

void read_project_start(ItemReader& in)
{
    const std::string_view text = in.text();
    // Checked before any item is read. A UTF-16 text's first item would not match SYSTEMDATA and
    // would otherwise be refused, misleadingly, as no project file.
    if (is_utf16_text(text)) {
        refuse_at_line(1, kUtf16Refusal);
    }
    // An empty text yields an empty item, which is refused with "" shown.
    const std::string item = in.at_end() ? std::string() : in.read_item();
    if (!is_keyword(item, keyword::system_data)) {
        refuse_item(
            in, "not a project file: it must begin with SYSTEMDATA, found " + quoted_item(item));
    }
    const std::string doubled = doubled_line_end_refusal(text);
    if (!doubled.empty()) refuse_at_line(2, doubled);
}

std::string doubled_line_end_refusal(std::string_view text)
{
    // A lone CR ends a line as CR LF does, so a text whose line ends were doubled reads as an
    // empty line after each of its lines: line 2 would be taken for SYSTEMDATA's first item.
    const std::size_t first_end = text.find_first_of("\r\n");
    // Only a first line ending CR CR LF is refused. A text with no line end, or whose first end is
    // anything else, yields an empty result.
    if (first_end == std::string_view::npos || text.substr(first_end, 3) != "\r\r\n") return {};
    const bool every = count_of(text, "\r\r\n") == count_of(text, "\n");
    return std::string("line 2 is empty: ") +
           (every ? "every line of the file ends" : "line 1 ends") +
           " CR CR LF (a doubled line end), read as a line end and an empty line - save the file "
           "with CR LF line ends";
}

bool read_load_data_keyword(ItemReader& in)
{
    if (in.at_end()) refuse_at_line(in.line_number(), ends_early_text(keyword::load_data));
    const std::string item = in.read_item();
    // ABUT stands in place of LOADDATA and returns true, so the caller learns which of the two it
    // met.
    if (is_keyword(item, "ABUT")) return true;
    if (!is_keyword(item, keyword::load_data)) {
        refuse_item(in, "LOADDATA expected, found " + quoted_item(item));
    }
    return false;
}

SupportHeader support_header(std::string_view item)
{
    const std::string k = keyword_form(item);
    // Only the start of the keyword form is tested, so any text after P999 or after the pier
    // prefix is accepted here.
    if (k.starts_with("P999")) return SupportHeader::profile;
    if (k.starts_with(keyword::pier_data_prefix)) return SupportHeader::pier;
    return SupportHeader::none;
}

std::string pier_profile_refusal(std::string_view header, int pier)
{
    // For pier 2 the message begins: BRIDGEDATA, header of pier 2: "P999DATA_2" (valid:
    // PIERDATA_2; ...
    const std::string k = std::to_string(pier);
    return "BRIDGEDATA, header of pier " + k + ": " + quoted_item(header) +
           " (valid: PIERDATA_" + k +
           "; a P999 header gives an abutment's outline from its profile file, and a pier "
           "between two spans has none)";
}

bool is_span_header(std::string_view item, int span)
{
    return is_numbered(item, keyword::span_data_prefix, span);
}

bool is_load_case_header(std::string_view item, int load_case)
{
    return is_numbered(item, keyword::load_case_prefix, load_case);
}

bool is_keyword_line(std::string_view line, std::string_view word)
{
    return is_keyword(line, word);
}

std::string_view section_keyword(OptionalSection section)
{
    for (const SectionWord& s : kSections) {
        if (s.section == section) return s.word;
    }
    return {};
}

OptionalSection read_optional_section(ItemReader& in, unsigned& seen)
{
    if (in.at_end()) {
        refuse_at_line(in.line_number(),
                       ends_early_text(keyword::optional_parameters) + ": no END line");
    }
    std::string item = in.read_item();
    // An empty line between two sections holds nothing to read.
    while (keyword_form(item).empty() && !in.at_end()) item = in.read_item();
    // Tested before the table, so END followed by Ctrl-Z or blanks is accepted. The table's own
    // END entry is never reached from here.
    if (is_end_line(item)) {
        check_nothing_after_end(in);
        return OptionalSection::end;
    }
    const std::string k = keyword_form(item);
    for (const SectionWord& s : kSections) {
        if (k != s.word) continue;
        // Each section owns the bit of its enum value: MASONRY_STRENGTH is bit 0 and VEHICLES bit
        // 8. seen carries these bits from call to call.
        const unsigned bit = 1u << static_cast<unsigned>(s.section);
        if ((seen & bit) != 0) refuse_item(in, "section " + k + " given twice");
        seen |= bit;
        return s.section;
    }
    if (k.starts_with(keyword::user_span_details_prefix)) {
        std::string header = k;
        // Called for its check only: a header without a valid span number is refused before any of
        // its lines is read.
        span_section_number(header, in.item_line());
        while (!in.at_end()) {
            // Lines are read whole because a span section's lines hold comma-separated numbers.
            // Each new header is checked and becomes the one named in later messages.
            const std::string line = in.read_line();
            if (is_end_line(line)) {
                check_nothing_after_end(in);
                return OptionalSection::end;
            }
            if (keyword_form(line).starts_with(keyword::user_span_details_prefix)) {
                span_section_number(line, in.item_line());
                header = keyword_form(line);
                continue;
            }
            const std::string refusal = span_section_line_refusal(header, line);
            if (!refusal.empty()) refuse_item(in, refusal);
        }
        // The text ended inside a span section; the message names the last header read.
        refuse_at_line(in.line_number(), ends_early_text(header) + ": no END line");
    }
    if (k.empty()) {
        refuse_at_line(in.line_number(),
                       ends_early_text(keyword::optional_parameters) + ": no END line");
    }
    // Any other word is refused. refuse_item does not return, so the function ends here.
    refuse_item(in, "not a section of the project file: " + quoted_item(item));
}

}  // namespace tavo
