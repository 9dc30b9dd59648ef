// The project file's shared reading rules.
#include "project/project_lexer.h"

#include <cmath>

#include "platform/errors.h"
#include "platform/number_text.h"
#include "project/project_format.h"

namespace tavo {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// An item shown in a message: quoted, cut to a readable length.
std::string shown_item(std::string_view item)
{
    constexpr std::size_t kShown = 40;
    std::string text(item.substr(0, kShown));
    if (item.size() > kShown) text += "...";
    return "\"" + text + "\"";
}

bool is_numbered(std::string_view item, std::string_view prefix, int number)
{
    return keyword_form(item) == numbered_keyword(prefix, number);
}

struct SectionWord {
    std::string_view word;
    OptionalSection section;
};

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

std::string keyword_form(std::string_view item)
{
    return upper_case_ascii(trimmed(item));
}

bool is_keyword(std::string_view item, std::string_view word)
{
    return keyword_form(item) == word;
}

void refuse_at_line(long line, const std::string& what)
{
    raise_error(ErrorKind::file, what + " (line " + std::to_string(line) + ")");
}

void refuse_item(const ItemReader& in, const std::string& what)
{
    refuse_at_line(in.item_line(), what);
}

int whole_number_item(const ItemReader& in, double value, int lo, int hi, const std::string& what)
{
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
    if (in.at_end()) refuse_at_line(in.line_number(), ends_early_text(where));
    const std::string item = in.read_item();
    if (!is_keyword(item, word)) {
        refuse_item(in, where + ": " + std::string(word) + " expected, found " + shown_item(item));
    }
}

void read_project_start(ItemReader& in)
{
    const std::string item = in.at_end() ? std::string() : in.read_item();
    if (!is_keyword(item, keyword::system_data)) {
        refuse_item(in,
                    "not a project file: it must begin with SYSTEMDATA, found " + shown_item(item));
    }
}

bool read_load_data_keyword(ItemReader& in)
{
    if (in.at_end()) refuse_at_line(in.line_number(), ends_early_text(keyword::load_data));
    const std::string item = in.read_item();
    if (is_keyword(item, "ABUT")) return true;
    if (!is_keyword(item, keyword::load_data)) {
        refuse_item(in, "LOADDATA expected, found " + shown_item(item));
    }
    return false;
}

SupportHeader support_header(std::string_view item)
{
    const std::string k = keyword_form(item);
    if (k.starts_with("P999")) return SupportHeader::profile;
    if (k.starts_with(keyword::pier_data_prefix)) return SupportHeader::pier;
    return SupportHeader::none;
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
    const std::string k = keyword_form(item);
    for (const SectionWord& s : kSections) {
        if (k != s.word) continue;
        const unsigned bit = 1u << static_cast<unsigned>(s.section);
        if ((seen & bit) != 0) refuse_item(in, "section " + k + " given twice");
        seen |= bit;
        return s.section;
    }
    if (k.starts_with(keyword::user_span_details_prefix)) {
        while (!in.at_end()) {
            if (is_keyword_line(in.read_line(), keyword::end)) return OptionalSection::end;
        }
        refuse_at_line(in.line_number(), ends_early_text(k) + ": no END line");
    }
    if (k.empty()) {
        refuse_at_line(in.line_number(),
                       ends_early_text(keyword::optional_parameters) + ": no END line");
    }
    refuse_item(in, "not a section of the project file: " + shown_item(item));
}

}  // namespace tavo
