// The user's guide: installed beside the program as written, every link and picture it names
// present, every page of the Properties dialog and every window of the program described (the
// pages as the dialog itself lists them, the windows as the sources declare them), and the
// messages and ranges it states the program's own.
#include <gtest/gtest.h>

#include <QDialog>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/report_commands.h"
#include "app/solver_menu.h"
#include "editor/editor_fixture.h"
#include "editor/properties_launchers.h"
#include "editor/tab_set.h"
#include "project/limits.h"
#include "project/value_limits.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGuideSource = fs::path(TAVO_SOURCE_DIR) / "guide";
const fs::path kGuideInstalled = fs::path(TAVO_BINARY_DIR) / "bin" / "guide";

std::vector<fs::path> guide_files(const std::set<std::string>& extensions)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kGuideSource)) {
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) > 0) {
            files.push_back(fs::relative(entry.path(), kGuideSource));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> pages() { return guide_files({".html"}); }

// The text of an HTML fragment without its tags, entities for the few the guide uses
// replaced, blanks collapsed.
std::string plain_text(const std::string& html)
{
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), " ");
    for (const auto& [entity, ch] : std::map<std::string, std::string>{
             {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}}) {
        std::size_t at = 0;
        while ((at = text.find(entity, at)) != std::string::npos) text.replace(at, entity.size(), ch);
    }
    text = std::regex_replace(text, std::regex("\\s+"), " ");
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Texts of every heading of every page.
std::vector<std::string> headings()
{
    std::vector<std::string> found;
    const std::regex heading("<h[1-4][^>]*>([\\s\\S]*?)</h[1-4]>");
    for (const fs::path& page : pages()) {
        const std::string html = file_text(kGuideSource / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), heading);
             it != std::sregex_iterator(); ++it) {
            found.push_back(plain_text((*it)[1].str()));
        }
    }
    return found;
}

TEST(Guide, IsInstalledBesideTheProgramAsWritten)
{
    const auto files = guide_files({".html", ".css", ".png"});
    ASSERT_FALSE(files.empty());
    ASSERT_TRUE(fs::is_regular_file(kGuideInstalled / "index.html"));
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::is_regular_file(kGuideInstalled / file));
        EXPECT_TRUE(file_text(kGuideInstalled / file) == file_text(kGuideSource / file));
    }
}

// Every link and picture leads to a file of the guide (and to an anchor on it when one is
// named); nothing needs a network; every page is reachable from the index.
// Statements the guide once made that the program does not bear out: View Changes lists
// sections, not values; backing restrains only with the passive-zone box ticked; the dialog
// keeps a project's spandrel walls; the engine's settling does not follow the tolerance.
TEST(Guide, ClaimsFoundFalseStayCorrected)
{
    const std::pair<const char*, const char*> false_claims[] = {
        {"details.html", "lists the values that differ"},
        {"analysis.html", "taken as a stiff restraint on the blocks it reaches"},
        {"geometry.html", "backing restrains the haunches it reaches.</td>"},
        {"analysis.html", "made or changed"},
        {"limits.html", "made or changed"},
        {"analysis.html", "ten-millionth of itself when that is tighter than the tolerance"},
        {"main_window.html", "shows the hinges as the joints that open, without marks"},
    };
    for (const auto& [page, claim] : false_claims) {
        const std::string html = file_text(kGuideSource / page);
        // Line breaks of the source are blanks to a reader.
        std::string words;
        for (const char c : html) words += c == '\n' ? ' ' : c;
        EXPECT_EQ(words.find(claim), std::string::npos) << page << ": " << claim;
    }
}

// Where a web page cannot be opened, the guide gives its address to type in by hand.
TEST(Guide, GivesTheWebAddressesTheProgramOpens)
{
    const std::string messages = file_text(kGuideSource / "messages.html");
    const std::size_t row = messages.find("Unable to open web browser");
    ASSERT_NE(row, std::string::npos);
    const std::string meaning = messages.substr(row, messages.find("</tr>", row) - row);
    for (const std::string_view address : {kSupportPageAddress, kHomePageAddress}) {
        EXPECT_NE(meaning.find("<code>" + std::string(address) + "</code>"), std::string::npos)
            << address;
    }
}

TEST(Guide, EveryLinkAndPictureItNamesExists)
{
    const std::regex reference("(href|src)=\"([^\"]*)\"");
    const std::regex anchor("id=\"([^\"]+)\"");
    std::map<fs::path, std::set<std::string>> anchors;
    for (const fs::path& page : pages()) {
        const std::string html = file_text(kGuideSource / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), anchor);
             it != std::sregex_iterator(); ++it) {
            anchors[page].insert((*it)[1].str());
        }
    }
    std::set<fs::path> linked_from_index;
    for (const fs::path& page : pages()) {
        const std::string html = file_text(kGuideSource / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[2].str();
            SCOPED_TRACE(page.string() + ": " + target);
            ASSERT_FALSE(target.empty());
            EXPECT_EQ(target.find("://"), std::string::npos) << "the guide is read offline";
            const std::size_t hash = target.find('#');
            const fs::path file =
                hash == 0 ? page
                          : (page.parent_path() / target.substr(0, hash)).lexically_normal();
            ASSERT_TRUE(fs::is_regular_file(kGuideSource / file));
            if (hash != std::string::npos) {
                EXPECT_EQ(anchors[file].count(target.substr(hash + 1)), 1U);
            }
            if (page == "index.html") linked_from_index.insert(file);
        }
    }
    for (const fs::path& page : pages()) {
        if (page != "index.html") {
            EXPECT_EQ(linked_from_index.count(page), 1U) << page;
        }
    }
    // Every picture in the folder is shown somewhere.
    std::string all;
    for (const fs::path& page : pages()) all += file_text(kGuideSource / page);
    for (const fs::path& picture : guide_files({".png"})) {
        EXPECT_NE(all.find("src=\"" + picture.generic_string() + "\""), std::string::npos)
            << picture;
    }
}

// The captions of the shown tabs of the Properties dialog under every launcher, the wizard and the
// analysis options, numbers taken off ("Span 1" is "Span").
std::set<std::string> properties_page_captions()
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    std::set<std::string> captions;
    auto collect = [&captions](Properties_form& f) {
        for (const TabSet* set : f.findChildren<TabSet*>()) {
            if (set->isHidden()) continue;
            for (int t = 0; t < set->Tabs(); ++t) {
                if (!set->TabVisible(t)) continue;
                captions.insert(std::regex_replace(set->TabCaption(t), std::regex(" [0-9]+$"), ""));
            }
        }
    };
    for (const PropertiesLauncher launcher :
         {PropertiesLauncher::geometry, PropertiesLauncher::materials, PropertiesLauncher::loading,
          PropertiesLauncher::block_properties, PropertiesLauncher::constraints,
          PropertiesLauncher::comments}) {
        EXPECT_TRUE(prepare_properties_launch(*d.form, launcher));
        collect(*d.form);
    }
    EXPECT_TRUE(prepare_analysis_options(*d.form));
    collect(*d.form);
    EXPECT_TRUE(prepare_new_bridge_wizard(*d.form));
    collect(*d.form);
    return captions;
}

TEST(Guide, EveryPropertiesPageHasItsHeading)
{
    const std::set<std::string> captions = properties_page_captions();
    ASSERT_GE(captions.size(), 10U);
    const std::vector<std::string> found = headings();
    for (const std::string& caption : captions) {
        const bool described = std::any_of(found.begin(), found.end(), [&](const std::string& h) {
            return h == caption || h.rfind(caption + " ", 0) == 0;
        });
        EXPECT_TRUE(described) << "no heading begins with the page caption \"" << caption << "\"";
    }
}

// The program's windows: every dialog and main window class of the sources, and the splash and
// welcome windows (the classes ending in "Frm"). Each has its section, marked with its class.
std::set<std::string> window_classes()
{
    const std::regex window_class(
        "class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(QDialog|QMainWindow|QWidget)\\b");
    std::set<std::string> classes;
    for (const char* folder : {"app", "editor"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(TAVO_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".h") continue;
            const std::string text = file_text(entry.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), window_class);
                 it != std::sregex_iterator(); ++it) {
                const std::string name = (*it)[1].str();
                const bool top_level = (*it)[2].str() != "QWidget" ||
                                       (name.size() > 3 && name.substr(name.size() - 3) == "Frm");
                if (top_level) classes.insert(name);
            }
        }
    }
    return classes;
}

TEST(Guide, EveryWindowOfTheProgramHasItsSection)
{
    const std::set<std::string> classes = window_classes();
    ASSERT_GE(classes.size(), 12U);
    std::string all;
    for (const fs::path& page : pages()) all += file_text(kGuideSource / page);
    for (const std::string& name : classes) {
        EXPECT_NE(all.find("data-window=\"" + name + "\""), std::string::npos)
            << "no section of the guide is marked data-window=\"" << name << "\"";
    }
}

// Every string literal of the program's sources, one per line; literals joined only by blanks, a
// '+' or the end of a call read as one, line-end escapes as blanks, blanks collapsed.
std::string program_texts()
{
    std::string all;
    for (const char* folder :
         {"app", "editor", "analysis", "solvers", "project", "output", "controls", "platform"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVO_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string code = file_text(entry.path());
            std::string literal;
            std::size_t i = 0;
            bool joinable = false;  // only blanks and '+' since the last literal
            while (i < code.size()) {
                const char c = code[i];
                if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
                    i = code.find('\n', i);
                    if (i == std::string::npos) break;
                } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
                    i = code.find("*/", i + 2);
                    if (i == std::string::npos) break;
                    i += 2;
                } else if (c == '\'') {
                    i = code.find('\'', i + (code[i + 1] == '\\' ? 3 : 2)) + 1;
                    joinable = false;
                } else if (c == '"') {
                    if (!joinable && !literal.empty()) {
                        all += plain_text(literal) + "\n";
                        literal.clear();
                    }
                    for (++i; i < code.size() && code[i] != '"'; ++i) {
                        if (code[i] != '\\') {
                            literal += code[i];
                            continue;
                        }
                        const char e = code[++i];
                        literal += e == 'n' || e == 'r' || e == 't' ? ' ' : e;
                    }
                    ++i;
                    joinable = true;
                } else {
                    if (!std::isspace(static_cast<unsigned char>(c)) && c != '+' && c != ')') {
                        joinable = false;
                    }
                    ++i;
                }
            }
            if (!literal.empty()) all += plain_text(literal) + "\n";
        }
    }
    return all;
}

// The messages the guide quotes (the cells of class "msg") are the program's own words: each
// part between the names and numbers the program fills in (in italics) and the line breaks is
// found as it stands in the sources.
TEST(Guide, EveryMessageItQuotesIsTheProgramsOwn)
{
    const std::string program = program_texts();
    ASSERT_NE(program.find("Do you want to save the current input file?"), std::string::npos);
    const std::regex cell("<td class=\"msg\">([\\s\\S]*?)</td>");
    const std::regex filled("<em>[\\s\\S]*?</em>|<br>|\\.\\.\\.");
    int checked = 0;
    for (const fs::path& page : pages()) {
        const std::string html = file_text(kGuideSource / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), cell);
             it != std::sregex_iterator(); ++it) {
            const std::string message = (*it)[1].str();
            for (auto part = std::sregex_token_iterator(message.begin(), message.end(), filled, -1);
                 part != std::sregex_token_iterator(); ++part) {
                const std::string words = plain_text(part->str());
                if (words.size() < 3) continue;
                ++checked;
                EXPECT_NE(program.find(words), std::string::npos)
                    << page.string() << ": \"" << words << "\" is not in the program";
            }
        }
    }
    EXPECT_GE(checked, 60);
}

// ---- Ranges: the guide states the program's table of valid values ----------------------------

const std::string kValuesBegin = "<!-- valid values: written from the program's table -->\n";
const std::string kValuesEnd = "<!-- end of valid values -->";

std::string html_escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    }
    return out;
}

// The cell that states a range, marked with the value's section and item in the project file.
std::string range_cell(const ValueRange& r)
{
    return "<td class=\"num\" data-section=\"" + std::string(r.section) + "\" data-item=\"" +
           html_escaped(r.item) + "\">" + range_text(r) + "</td>";
}

// The table of every value the project file holds, in file order, each once.
std::string valid_values_table()
{
    std::string rows = "<table>\n<tr><th>section</th><th>value</th><th>valid values</th></tr>\n";
    std::set<const ValueRange*> listed;
    for (const ValueRange* r : every_value_range()) {
        if (!listed.insert(r).second) continue;
        rows += "<tr><td>" + std::string(r->section) + "</td><td>" + html_escaped(r->item) +
                "</td>" + range_cell(*r) + "</tr>\n";
    }
    return rows + "</table>\n";
}

// The page as it must read: the table of valid values regenerated between its markers and every
// marked range cell restated from the table. Unknown marks are reported.
std::string page_with_program_ranges(const fs::path& page, std::string html)
{
    const std::size_t begin = html.find(kValuesBegin);
    if (begin != std::string::npos) {
        const std::size_t from = begin + kValuesBegin.size();
        const std::size_t to = html.find(kValuesEnd, from);
        if (to != std::string::npos) html.replace(from, to - from, valid_values_table());
    }
    const std::regex cell(
        "<td class=\"num\" data-section=\"([^\"]*)\" data-item=\"([^\"]*)\">[^<]*</td>");
    std::string out;
    std::size_t done = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), cell);
         it != std::sregex_iterator(); ++it) {
        out += html.substr(done, static_cast<std::size_t>(it->position()) - done);
        done = static_cast<std::size_t>(it->position() + it->length());
        const ValueRange* found = nullptr;
        for (const ValueRange* r : every_value_range()) {
            if (r->section == (*it)[1].str() && html_escaped(r->item) == (*it)[2].str()) found = r;
        }
        if (found == nullptr) {
            ADD_FAILURE() << page.string() << ": no value " << (*it)[1] << ", " << (*it)[2]
                          << " in the program's table";
            out += it->str();
        } else {
            out += range_cell(*found);
        }
    }
    return out + html.substr(done);
}

// Every range the guide states is the program's: a page that differs is written beside itself
// as PAGE.actual, for review and sh scripts/accept_outputs.sh. limits.html lists every value.
TEST(Guide, EveryRangeItStatesIsTheProgramsTable)
{
    int pages_with_ranges = 0;
    for (const fs::path& page : pages()) {
        const fs::path source = kGuideSource / page;
        const std::string html = file_text(source);
        const std::string expected = page_with_program_ranges(page, html);
        if (expected.find("data-section=") != std::string::npos) ++pages_with_ranges;
        const fs::path pending = source.string() + ".actual";
        std::error_code ec;
        if (expected == html) {
            fs::remove(pending, ec);
            continue;
        }
        std::ofstream(pending, std::ios::binary | std::ios::trunc) << expected;
        ADD_FAILURE() << page.string() << " states ranges other than the program's table of valid "
                      << "values; the page with the table's ranges is in " << pending.string()
                      << " (review it, then sh scripts/accept_outputs.sh)";
    }
    EXPECT_GE(pages_with_ranges, 5);
    const std::string limits = file_text(kGuideSource / "limits.html");
    ASSERT_NE(limits.find(kValuesBegin), std::string::npos);
    for (const ValueRange* r : every_value_range()) {
        EXPECT_NE(limits.find(range_cell(*r)), std::string::npos) << r->section << ", " << r->item;
    }
}

// The counts the guide states (cells marked data-count) are the program's limits, and the
// limits page states every one of them.
TEST(Guide, EveryCountItStatesIsTheProgramsLimit)
{
    const auto span = [](int low, int high) {
        return std::to_string(low) + " to " + std::to_string(high);
    };
    const std::map<std::string, std::string> counts = {
        {"spans", span(1, kEditorMaxSpans)},
        {"rings", span(1, kEditorMaxRingsPerSpan)},
        {"ring-blocks", "fewer than " + std::to_string(kModelRingAndSupportBlockLimit)},
        {"support-blocks", span(2, kEditorMaxSupportBlocks)},
        {"shape-points", span(kEditorMinShapePoints, kEditorMaxShapePoints)},
        {"profile-points", "up to " + std::to_string(kEditorMaxFillProfilePoints)},
        {"vehicles", span(1, kEditorMaxVehicles)},
        {"axles", span(1, kModelMaxAxlesPerVehicle)},
        {"load-cases", span(1, kEditorMaxLoadCases)},
        {"case-vehicles", span(1, kEditorMaxVehiclesPerLoadCase)},
        {"case-axles", "up to " + std::to_string(kModelMaxAxleLoadsPerLoadCase)}};
    const std::regex cell("<td class=\"num\" data-count=\"([^\"]*)\">([^<]*)</td>");
    for (const fs::path& page : pages()) {
        const std::string html = file_text(kGuideSource / page);
        std::set<std::string> stated;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), cell);
             it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1].str();
            stated.insert(name);
            ASSERT_EQ(counts.count(name), 1U) << page.string() << ": no count " << name;
            EXPECT_EQ((*it)[2].str(), counts.at(name)) << page.string() << ": " << name;
        }
        if (page != "limits.html") continue;
        for (const auto& [name, text] : counts) EXPECT_EQ(stated.count(name), 1U) << name;
    }
}

}  // namespace
}  // namespace tavo::testing
