// The rich text of the project's comment: its plain text, and a minimal rich text made from
// plain text. Pure functions, no control.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// The characters of an RTF text: paragraph marks become "\n", tabs "\t", "\'hh" a code-page
// 1252 character and "\uN" a Unicode character (UTF-8 out); destinations ("{\fonttbl ...}",
// "{\colortbl ...}", "{\* ...}", ...) and other control words are dropped. The final paragraph
// mark of the document is not part of the text, so the empty comment of a new project gives "".
// Text that does not start with "{\rtf" is returned as it is.
std::string rtf_plain_text(std::string_view rtf);

// !rtf_plain_text(rtf).empty(), without building the text.
bool rtf_has_plain_text(std::string_view rtf);

// A minimal RTF document holding plain text (UTF-8): "\", "{" and "}" are escaped, characters
// outside ASCII written as "\uN?", each line break a paragraph. Lines end CR LF, and every line
// after the first starts with a control word, so no line of it can read as a file keyword.
std::string rtf_from_plain_text(std::string_view text);

}  // namespace tavo
