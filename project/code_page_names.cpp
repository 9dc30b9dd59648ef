// Names a UTF-8 editor wrote into a project file.
#include "project/code_page_names.h"

#include <algorithm>

#include "platform/item_reader.h"
#include "project/editor_tables.h"
#include "project/project_format.h"
#include "project/project_lexer.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

// Casting to unsigned char keeps bytes 0x80..0xFF from comparing as negative where char is signed,
// so any such byte makes the text count as beyond ASCII.
bool beyond_ascii(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::vector<CodePageName> names_in_another_code_page(std::string file_text)
{
    std::vector<CodePageName> names;
    ItemReader in{std::move(file_text)};
    // Toggled by each JOB_COMMENTS and END_JOB_COMMENTS line. Outside the comment only the opening
    // keyword is looked for, inside only the closing one, and both keyword lines are skipped.
    bool in_comments = false;
    while (!in.at_end()) {
        const std::string_view line = in.read_line_view();
        if (is_keyword_line(line,
                            in_comments ? keyword::end_job_comments : keyword::job_comments)) {
            in_comments = !in_comments;
            continue;
        }
        // A line wholly in ASCII is passed over before it is split into items.
        if (in_comments || !beyond_ascii(line)) continue;
        ItemReader items{std::string(line)};
        while (!items.at_end()) {
            const std::string item = trim_blanks(items.read_item());
            if (!beyond_ascii(item)) continue;
            const std::string shown = decode_windows_1252(item);
            // Bytes that are no UTF-8 are what the program's code page makes of them.
            if (decode_vehicle_file_bytes(item) != item) continue;
            // Duplicates are matched on the written bytes by a linear scan, so each name keeps the
            // place of its first occurrence.
            const bool known = std::any_of(names.begin(), names.end(), [&](const CodePageName& n) {
                return n.written == item;
            });
            if (!known) names.push_back({item, shown});
        }
    }
    return names;
}

std::string code_page_names_text(const std::vector<CodePageName>& names)
{
    if (names.empty()) return {};
    std::string text =
        "This project holds names written in another code page. The program shows them in its "
        "own (Windows-1252), so they appear as other characters:";
    // Each name goes on its own CR LF line, with both forms in double quotes.
    for (const CodePageName& n : names) {
        text += "\r\n\"" + n.written + "\" shows as \"" + n.shown + "\"";
    }
    text += "\r\nTheir bytes are kept when the project is saved.";
    return text;
}

}  // namespace tavo
