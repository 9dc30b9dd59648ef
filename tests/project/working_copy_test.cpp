/*
 * Tests make_working_copy, which brings a project's files under a working stem. The first test
 * checks that geometry files arrive byte for byte, that files an earlier project left under the
 * stem are removed, and that a missing project returns false. The second checks that a section
 * packed in the .tvx wins over a stale file beside it. Each test works in its own scratch folder.
 */
#include "project/working_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

const fs::path kFixtures(TAVO_FIXTURES_DIR);

void write(const fs::path& path, const std::string& text)
{
    // Binary mode keeps the "\r\n" exactly as given, so the platform's text-mode line ends cannot
    // alter the files.
    std::ofstream(path, std::ios::binary) << text;
}

// The text without its CR characters: unpacking writes CR LF whatever the source held.
std::string lines_of(const fs::path& path)
{
    std::string text = file_text(path);
    std::erase(text, '\r');
    return text;
}

TEST(WorkingCopy, BringsTheProjectsGeometryFilesAndDropsTheEarlierProjects)
{
    testing::ScratchFolder scratch;
    const fs::path working = scratch.folder("work");
    // What an earlier project left under the working stem.
    write(working / "temp.tv3", "old span\r\n");
    write(working / "temp.adl", "old profile\r\n");
    write(working / "temp.tv0", "old displaced geometry\r\n");

    // The stem already holds the files written above, so the copy must replace temp.adl and remove
    // the two files this project lacks.
    ASSERT_TRUE(make_working_copy(kFixtures / "geometry" / "profile", working / "temp"));
    EXPECT_EQ(file_text(working / "temp.tvx"), file_text(kFixtures / "geometry" / "profile.tvx"));
    EXPECT_EQ(file_text(working / "temp.adl"), file_text(kFixtures / "geometry" / "profile.adl"));
    EXPECT_EQ(file_text(working / "temp.adr"), file_text(kFixtures / "geometry" / "profile.adr"));
    EXPECT_FALSE(fs::exists(working / "temp.tv3"));
    EXPECT_FALSE(fs::exists(working / "temp.tv0"));

    ASSERT_TRUE(make_working_copy(kFixtures / "packing" / "two_user_spans", working / "temp"));
    EXPECT_EQ(lines_of(working / "temp.tv2"), lines_of(kFixtures / "packing" / "two_user_spans.tv2"));
    EXPECT_EQ(lines_of(working / "temp.tv5"), lines_of(kFixtures / "packing" / "two_user_spans.tv5"));
    // The first project's .adl must not survive the second copy into the same stem.
    EXPECT_FALSE(fs::exists(working / "temp.adl"));

    EXPECT_FALSE(make_working_copy(kFixtures / "no_such_project", working / "temp"));
}

TEST(WorkingCopy, APackedSectionWinsOverAFileBesideTheProject)
{
    testing::ScratchFolder scratch;
    const fs::path from = scratch.folder("from");
    const fs::path working = scratch.folder("work");
    fs::copy_file(kFixtures / "packing" / "two_user_spans_packed.tvx", from / "bridge.tvx");
    // A stale .tv2 beside the packed .tvx; the copy must take the packed section instead.
    write(from / "bridge.tv2", "a stale span file\r\n");

    ASSERT_TRUE(make_working_copy(from / "bridge", working / "temp"));
    EXPECT_EQ(lines_of(working / "temp.tv2"), lines_of(kFixtures / "packing" / "two_user_spans.tv2"));
    EXPECT_EQ(lines_of(working / "temp.tv5"), lines_of(kFixtures / "packing" / "two_user_spans.tv5"));
    // Unpacking only reads the source .tvx and must leave it unchanged.
    EXPECT_EQ(file_text(from / "bridge.tvx"),
              file_text(kFixtures / "packing" / "two_user_spans_packed.tvx"));
}

}  // namespace
}  // namespace tavo
