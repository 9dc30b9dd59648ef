// Naming the user's files in place of the working copy's.
#include "project/user_file_names.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "project/project_format.h"
#include "project/span_file_packing.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".tvx", ".tv0", ".tv1", ".tv2", ".tv3", ".tv4",
                                       ".tv5", ".tv6", ".tv7", ".tv8", ".adl", ".adr"};
constexpr const char* kScratchSuffix = "_temp";  // the editor's dry-run copy

bool is_alnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// A character that may stand inside a file name or path: a bare name preceded by one is part
// of a longer name.
bool is_name_char(char c)
{
    return is_alnum(c) || c == '_' || c == '-' || c == '.' || c == '/' || c == '\\';
}

// One way a working file may be written: a full path or a bare name, without extension.
struct Form {
    std::string base;
    bool full = false;
    bool scratch = false;  // the editor's dry-run copy: what OK is about to write
};

struct Match {
    std::size_t length = 0;
    std::string extension;
    bool full = false;
    bool scratch = false;
};

std::optional<Match> match_at(const std::string& words, std::size_t at,
                              const std::vector<Form>& forms)
{
    for (const Form& form : forms) {
        if (form.base.empty()) continue;
        if (!form.full && at > 0 && is_name_char(words[at - 1])) continue;
        if (words.compare(at, form.base.size(), form.base) != 0) continue;
        for (const char* extension : kExtensions) {
            const std::string ext(extension);
            const std::size_t end = at + form.base.size() + ext.size();
            if (words.compare(at + form.base.size(), ext.size(), ext) != 0) continue;
            if (end < words.size() && is_alnum(words[end])) continue;
            return Match{form.base.size() + ext.size(), ext, form.full, form.scratch};
        }
    }
    return std::nullopt;
}

// The span of a per-span extension ".tv1" to ".tv8"; 0 for any other.
int span_of(const std::string& extension)
{
    if (extension.size() != 4 || extension.compare(0, 3, ".tv") != 0) return 0;
    const char digit = extension[3];
    return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

}  // namespace

std::string user_file_words(const std::string& words, const std::string& working_base,
                            const std::string& user_base)
{
    if (user_base.empty() || working_base.empty()) return words;
    const std::string working_stem = fs::path(working_base).filename().string();
    const std::string user_name = fs::path(user_base).filename().string();
    // Longest first, so the scratch copy's names are not read as the working copy's.
    const std::vector<Form> forms = {{working_base + kScratchSuffix, true, true},
                                     {working_base, true, false},
                                     {working_stem + kScratchSuffix, false, true},
                                     {working_stem, false, false}};
    std::optional<std::map<int, long>> packed;  // read once, when a per-span file is named
    std::string out;
    long line_shift = 0;  // lines before a packed section, for the next line number
    for (std::size_t at = 0; at < words.size();) {
        if (const std::optional<Match> match = match_at(words, at, forms)) {
            const std::string user = match->full ? user_base : user_name;
            // A span file OK is about to write is no section of the saved project yet.
            const int span = match->scratch ? 0 : span_of(match->extension);
            if (span != 0 && !packed) packed = packed_section_lines(user_base + ".tvx");
            const auto section = span != 0 ? packed->find(span) : std::map<int, long>::iterator{};
            if (span != 0 && section != packed->end()) {
                out += user + ".tvx, section " +
                       numbered_keyword(keyword::user_span_details_prefix, span);
                line_shift = section->second;
            } else {
                out += user + match->extension;
            }
            at += match->length;
            continue;
        }
        static const std::string kLine = "line ";
        if (line_shift != 0 && words.compare(at, kLine.size(), kLine) == 0 &&
            at + kLine.size() < words.size() &&
            std::isdigit(static_cast<unsigned char>(words[at + kLine.size()])) != 0) {
            std::size_t end = at + kLine.size();
            long line = 0;
            while (end < words.size() &&
                   std::isdigit(static_cast<unsigned char>(words[end])) != 0) {
                line = line * 10 + (words[end] - '0');
                ++end;
            }
            out += kLine + std::to_string(line + line_shift);
            line_shift = 0;
            at = end;
            continue;
        }
        // The span file's own line number stands in the name's clause; the project's own
        // "(line N)" and later lines are left as they are.
        if (words[at] == '(' || words[at] == '\r' || words[at] == '\n') line_shift = 0;
        out += words[at];
        ++at;
    }
    return out;
}

}  // namespace tavo
