#include "project/user_file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_files.h"

namespace tavo {
namespace {

// Working-copy names in refusals become the user's; names that only look alike, and the
// project file's own line numbers, stay as they are. Span 2 is packed into the user's project
// (its section header on line 5), span 1 is not.
TEST(UserFileWords, NamesTheUsersFilesAndCountsPackedSectionLinesInTheProject)
{
    testing::ScratchFolder user;
    user.write("bridge.tvx",
               "SYSTEMDATA\r\n0,0,0\r\nOPTIONAL PARAMETERS\r\nJOB_DETAILS\r\n"
               "USER_SPAN_DETAILS_2\r\n0 0\r\n1 2 3 4 5\r\nEND\r\n");
    const std::string u = user.folder() + "bridge";
    const std::string w = "/tmp/tvx7/temp";
    const std::pair<std::string, std::string> rows[] = {
        {"File not found: /tmp/tvx7/temp.tv1", "File not found: " + u + ".tv1"},
        {"File not found: /tmp/tvx7/temp_temp.adl", "File not found: " + u + ".adl"},
        {"SPANDATA span 1, per-span geometry file temp.tv1, line 4: 1E308 (line 14)",
         "SPANDATA span 1, per-span geometry file bridge.tv1, line 4: 1E308 (line 14)"},
        {"SPANDATA span 2, per-span geometry file temp.tv2, line 2: 1E308 (line 14)",
         "SPANDATA span 2, per-span geometry file bridge.tvx, section USER_SPAN_DETAILS_2, "
         "line 7: 1E308 (line 14)"},
        {"Unreadable file: /tmp/tvx7/temp.tv2\tthe file ends early, at line 3",
         "Unreadable file: " + u +
             ".tvx, section USER_SPAN_DETAILS_2\tthe file ends early, at "
             "line 8"},
        // What OK is about to write is no section of the saved project yet.
        {"per-span geometry file temp_temp.tv2, line 2",
         "per-span geometry file bridge.tv2, line 2"},
        // A packed span's name without a line of its own leaves the project's line alone.
        {"Cannot read file: /tmp/tvx7/temp.tv2 (line 9)",
         "Cannot read file: " + u + ".tvx, section USER_SPAN_DETAILS_2 (line 9)"},
        {"the project /tmp/tvx7/temp.tvx", "the project " + u + ".tvx"},
        {"vehicle \"attemp.tv1\" and /home/me/temp.tv1 and temp.tv10 and temp.tvz",
         "vehicle \"attemp.tv1\" and /home/me/temp.tv1 and temp.tv10 and temp.tvz"},
    };
    for (const auto& [words, expected] : rows) {
        EXPECT_EQ(user_file_words(words, w, u), expected) << words;
        EXPECT_EQ(user_file_words(words, w, ""), words) << "without a saved project";
    }
}

}  // namespace
}  // namespace tavo
