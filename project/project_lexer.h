// The project file read one way by both of its readers (the analysis's and the editor's): the
// items come from ItemReader (blanks before an item skipped, a byte-order mark dropped); section
// words and markers are compared trimmed and without regard to case; the fixed part stands in
// its order and every optional section is one the format knows. What a reader cannot read is
// refused with its line, never passed over or replaced by a default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/item_reader.h"

namespace tavo {

// An item as a keyword: blanks and tabs at both ends dropped, ASCII letters in upper case.
std::string keyword_form(std::string_view item);

// True when `item` is the keyword `word` (written in upper case) in any case, blank-padded.
bool is_keyword(std::string_view item, std::string_view word);

// Refusal of the item last read (or of the line `line`): raises ErrorKind::file with
// "<what> (line N)".
[[noreturn]] void refuse_at_line(long line, const std::string& what);
[[noreturn]] void refuse_item(const ItemReader& in, const std::string& what);

// Reads the next item and refuses the file unless it is `word`; `where` names what the word
// ends or starts in the message.
void expect_keyword(ItemReader& in, std::string_view word, const std::string& where);

// The first item of a project: "SYSTEMDATA"; anything else (another character before it
// included) is refused as no project file. A UTF-16 text is refused as such, and a text whose
// line ends are doubled (CR CR LF, an empty line after each line) is refused at its line 2.
void read_project_start(ItemReader& in);

// The refusal of a text whose first line ends CR CR LF (a doubled line end), without its line
// (line 2); empty for any other text. Unpacking refuses a packed file so before it splits it.
std::string doubled_line_end_refusal(std::string_view text);

// The "LOADDATA" keyword, or "ABUT" in its place (the unit test load): true for "ABUT".
bool read_load_data_keyword(ItemReader& in);

// Support headers: "PIERDATA_" k as written, and "P999" followed by anything, an end support
// outlined by its abutment profile file.
enum class SupportHeader { none, pier, profile };
SupportHeader support_header(std::string_view item);

// The refusal of a "P999" header `header` on pier `pier`, between two spans: only an end
// support takes its outline from an abutment profile file.
std::string pier_profile_refusal(std::string_view header, int pier);

// "SPANDATA_" k, and "LOADCASE_" l: the numbered headers the writer writes.
bool is_span_header(std::string_view item, int span);
bool is_load_case_header(std::string_view item, int load_case);

// The sections that may follow "OPTIONAL PARAMETERS", and "END", which closes the file.
enum class OptionalSection {
    masonry_strength,
    user_defined_arch_shape,
    gross_displacement_options,
    backfill_options,
    backing,
    user_defined_fill_profile,
    glue_block_details,
    changes_in_adv_chars,
    vehicles,
    job_details,
    load_case_data,
    job_comments,
    end,
};

// Reads the next section header after "OPTIONAL PARAMETERS" (or after the section before it)
// and refuses the file for any other item, naming it and its line. The end of the text in
// place of "END" is refused as a file that ends early. The "USER_SPAN_DETAILS_" sections of a
// packed file (the last ones, each a per-span geometry file line by line) are passed over up to
// the line "END"; a header or a line that no span section can hold is refused as unpacking
// refuses it. Empty lines between sections are passed over. `seen` holds the sections read so
// far (start from 0): one given twice is refused, so nothing of the first is replaced without a
// word. After "END" the rest of the text is checked (check_nothing_after_end).
OptionalSection read_optional_section(ItemReader& in, unsigned& seen);

// An item shown in a message: in double quotes, cut to 40 characters, every byte that shows
// nothing (a control character, Ctrl-Z, a no-break space) written as \xNN: "END\x1A".
std::string quoted_item(std::string_view item);

// UTF-16 text: its byte-order mark (FF FE or FE FF), or the zero byte UTF-16 puts beside
// every ASCII character, here beside the S of SYSTEMDATA. Such a file is refused with
// kUtf16Refusal before any item is read.
bool is_utf16_text(std::string_view text);
inline constexpr const char* kUtf16Refusal =
    "the file is UTF-16 (Unicode) text, and a project file is read as ANSI or UTF-8 text - save "
    "it as one of these";

// True for the line that closes a project: "END" in any case, blank-padded, with the old
// end-of-file byte (Ctrl-Z) after it or not.
bool is_end_line(std::string_view line);

// After "END": no program writes anything there, so the rest of `in` may hold only blank lines
// and old end-of-file bytes (Ctrl-Z); anything else is refused naming its line, a section word
// as "MASONRY_STRENGTH after END: ...", so no section is passed over without a word.
void check_nothing_after_end(ItemReader& in);

// The refusal of a line `line` (from 1) after "END" holding `text`; empty when the line is
// blank or holds only Ctrl-Z bytes. For readers that read lines themselves (unpacking).
std::string after_end_refusal(std::string_view text, long line);

// The span of a packed section header: "USER_SPAN_DETAILS_" and one digit from 1 to 8 (the
// model's spans), blanks after it, any case. Any other header would name a file that is no
// per-span file (".tv0", ".tv/") or cut a longer number to its first digit: refused, naming
// `line`.
int span_section_number(std::string_view header, long line);

// Empty when `line` may stand in the packed span section `header`: blank, or numbers in file
// notation separated by blanks, tabs or commas (the per-span geometry file's form). Else the
// refusal text without its line: a section word there is a section swallowed by the span
// section before it.
std::string span_section_line_refusal(std::string_view header, std::string_view line);

// What a reader keeps of the project's comment (JOB_COMMENTS): a check, or a model never
// reported, reads it to its end line but holds no copy of it, which may be many megabytes.
enum class ProjectComment { kept, passed_over };

// The keyword of a section ("MASONRY_STRENGTH"), for messages.
std::string_view section_keyword(OptionalSection section);

// True when a whole line is `word` in any case, blank-padded ("END_JOB_COMMENTS").
bool is_keyword_line(std::string_view line, std::string_view word);

// `value` (the item last read from `in`) as a whole number within [lo, hi], checked before any
// conversion; anything else is refused as "<what> <value> is not a whole number from lo to hi".
int whole_number_item(const ItemReader& in, double value, int lo, int hi, const std::string& what);

// The text of a file that ends inside `section`.
std::string ends_early_text(std::string_view section);

}  // namespace tavo
