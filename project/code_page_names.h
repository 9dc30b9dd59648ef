// Text items of a project file written in another code page. The program reads and writes the
// file's names and details in its own code page (Windows-1252) and keeps their bytes; a name a
// UTF-8 editor wrote outside ASCII therefore shows as other characters ("Όχημα" as
// "ÎŒÏ‡Î·Î¼Î±"), which the user is told on opening.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct CodePageName {
    std::string written;  // the item's bytes read as UTF-8, as the editor that wrote it showed it
    std::string shown;    // the same bytes as the program shows them (Windows-1252, as UTF-8)
};

// The items of the file's text (outside its comment, which is rich text of its own) that hold
// bytes beyond ASCII forming valid UTF-8, blanks and tabs at their ends trimmed; each once, in
// the file's order. The text is taken, not copied: a long comment makes it large.
std::vector<CodePageName> names_in_another_code_page(std::string file_text);

// The message that names them on opening; empty for none.
std::string code_page_names_text(const std::vector<CodePageName>& names);

}  // namespace tavo
