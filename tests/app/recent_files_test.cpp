// The recent-file list: moves to the top, the settings file and the welcome rows.
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/test_files.h"

namespace tavo {
namespace {

using testing::file_text;

// Each entry's slot index comes from recent_file_count after that count is incremented, so the
// first entry sits at index 1 and index 0 is never written. The arrays therefore need
// entries.size() + 1 slots.
RecentFiles list_of(const std::vector<std::pair<std::string, std::string>>& entries)
{
    RecentFiles list;
    for (const auto& [name, folder] : entries) {
        const auto k = static_cast<std::size_t>(++list.recent_file_count);
        list.recent_file_names[k] = name;
        list.recent_file_folders[k] = folder;
    }
    return list;
}

// Each entry's folder and name are joined into one string in list order; every folder in these
// rows ends in a slash.
std::vector<std::string> names_and_folders(const RecentFiles& list)
{
    std::vector<std::string> out;
    for (int k = 1; k <= list.recent_file_count; ++k) {
        const auto s = static_cast<std::size_t>(k);
        out.push_back(list.recent_file_folders[s] + list.recent_file_names[s]);
    }
    return out;
}

TEST(RecentFiles, MoveToTop)
{
    struct Row {
        const char* name;
        RecentFiles before;
        std::string project;
        std::string folder;
        std::vector<std::string> after;
    };
    // An entry is matched by name alone: a known name in another folder replaces that entry. The
    // fifth distinct project drops the oldest, so at most four entries are kept.
    const Row rows[] = {
        {"first use", {}, "a", "/p/", {"/p/a"}},
        {"second of three moves up", list_of({{"a", "/p/"}, {"b", "/q/"}, {"c", "/r/"}}), "b",
         "/q/", {"/q/b", "/p/a", "/r/c"}},
        {"first stays first", list_of({{"a", "/p/"}, {"b", "/q/"}}), "a", "/p/",
         {"/p/a", "/q/b"}},
        {"fifth drops the fourth",
         list_of({{"a", "/p/"}, {"b", "/q/"}, {"c", "/r/"}, {"d", "/s/"}}), "e", "/t/",
         {"/t/e", "/p/a", "/q/b", "/r/c"}},
        {"same name in another folder takes the entry's place",
         list_of({{"a", "/p/"}, {"b", "/q/"}, {"c", "/r/"}}), "c", "/new/",
         {"/new/c", "/p/a", "/q/b"}},
        {"names are case-sensitive", list_of({{"a", "/p/"}}), "A", "/p/", {"/p/A", "/p/a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecentFiles list = row.before;
        move_to_top(list, row.project, row.folder);
        EXPECT_EQ(names_and_folders(list), row.after);
    }
    // The caption puts & before the slot number and .tvx after the name; a comma in the name is
    // kept.
    EXPECT_EQ(recent_file_caption(1, "bridge1"), "&1 bridge1.tvx");
    EXPECT_EQ(recent_file_caption(4, "a,b"), "&4 a,b.tvx");
}

TEST(RecentFiles, SettingsFileRoundTrip)
{
    testing::ScratchFolder scratch;
    const auto path = settings_file_path(scratch.folder());
    EXPECT_EQ(path, scratch.path() / "tavo.ini");
    // With no settings file yet, read_recent_files returns no list.
    EXPECT_FALSE(read_recent_files(path));

    const RecentFiles list = list_of({{"Smith, bridge", "/home/u/arches, old/"}, {"b", "/q/"}});
    write_recent_files(path, list);
    // Each slot is a name line followed by a folder line, and empty pairs fill the unused slots:
    // two entries and four empty lines make four slots. A comma or space is kept because each
    // value is a whole line.
    EXPECT_EQ(file_text(path),
              "Smith, bridge\r\n/home/u/arches, old/\r\nb\r\n/q/\r\n\r\n\r\n\r\n\r\n");
    const std::optional<RecentFiles> back = read_recent_files(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->recent_file_count, 2);
    EXPECT_EQ(names_and_folders(*back), names_and_folders(list));

    // A file that cannot be replaced raises and stays as it was.
    EXPECT_THROW(write_recent_files(scratch.path() / "gone" / "tavo.ini", list), TavoError);
}

TEST(RecentFiles, HandEditedFilesAreReadDensely)
{
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::string> entries;
    };
    // LF endings are read as well as CRLF. An empty pair is skipped and the later entries close
    // up. A name with no folder line is dropped. A repeated name keeps only its first entry.
    const Row rows[] = {
        {"gap in the middle", "a\r\n/p/\r\n\r\n\r\nc\r\n/r/\r\nd\r\n/s/\r\n", {"/p/a", "/r/c", "/s/d"}},
        {"gap first", "\n\nb\n/q/\n\n\n\n\n", {"/q/b"}},
        {"short file", "a\r\n/p/\r\nb\r\n", {"/p/a"}},
        {"same name twice", "a\r\n/p/\r\na\r\n/q/\r\n\r\n\r\n\r\n\r\n", {"/p/a"}},
        {"empty file", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScratchFolder scratch;
        scratch.write("tavo.ini", row.text);
        const std::optional<RecentFiles> list = read_recent_files(scratch.path() / "tavo.ini");
        ASSERT_TRUE(list);
        EXPECT_EQ(names_and_folders(*list), row.entries);
    }
}

TEST(RecentFiles, WelcomeRowsShowTheEndOfLongPaths)
{
    // A path of up to 57 characters is shown whole. A longer one becomes " ... " followed by its
    // last 53 characters, 58 in all.
    const std::string folder = "/home/engineer/projects/";  // 24 characters
    const std::string name33 = std::string(33, 'n');
    const std::string name34 = std::string(34, 'n');
    EXPECT_EQ(welcome_row_text(folder, name33), folder + name33);  // 57 characters
    const std::string long_row = welcome_row_text(folder, name34);  // 58 characters
    EXPECT_EQ(long_row, " ... " + (folder + name34).substr(5));
    EXPECT_EQ(long_row.size(), 58u);
    // Characters, not bytes: a path of accented letters is cut between them.
    std::string accented;
    // The name is 120 bytes but 60 characters, so "/" plus the name is 61 characters. Cutting by
    // bytes would split a two-byte letter.
    for (int k = 0; k < 60; ++k) accented += "\xC3\xA9";  // 60 x e-acute
    const std::string row = welcome_row_text("/", accented);
    std::string tail;
    for (int k = 0; k < 53; ++k) tail += "\xC3\xA9";
    EXPECT_EQ(row, " ... " + tail);
    // "/" plus 56 letters is 57 characters, so it is shown whole.
    EXPECT_EQ(welcome_row_text("/", accented.substr(0, 2 * 56)), "/" + accented.substr(0, 2 * 56));
}

}  // namespace
}  // namespace tavo
