// Saves under faults: a window fake for the save commands, a fault plan that fails one chosen
// step of the file writes, and the check that a project and its archive are whole.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/save_commands.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "project/revision_archive.h"
#include "support/test_files.h"

namespace tavo::testing {

class FakeSaveShell final : public SaveShell {
public:
    std::vector<std::string> calls;
    std::int16_t dirty = 1;
    std::optional<std::string> save_choice;
    std::string caption;

    bool shows_hourglass() const override { return false; }
    std::int16_t dirty_flag() const override { return dirty; }
    void set_dirty_flag(std::int16_t value) override { dirty = value; }
    void set_caption(const std::string& text) override { caption = text; }
    void update_recent_files() override { calls.push_back("update_recent_files"); }
    void show_saved_notice(const std::string& text) override { calls.push_back(text); }
    std::optional<std::string> choose_save_file(const std::string&) override { return save_choice; }
    void set_summary_enabled(bool enabled) override
    {
        calls.push_back(enabled ? "summary on" : "summary off");
    }
    void VisProps2() override {}
    void show_closed_pointers() override {}
};

// Records the steps of the writes and fails the one numbered fail_at (from 0) with error.
class StepFaults final : public FileFaults {
public:
    int fail_at = -1;
    int error = ENOSPC;
    std::vector<std::string> steps;

    int fail(std::string_view step) override
    {
        steps.emplace_back(step);
        return static_cast<int>(steps.size()) - 1 == fail_at ? error : 0;
    }
};

// Steps of the archive append; every other step writes the project file.
inline bool is_archive_step(const std::string& step)
{
    static const std::set<std::string> archive_steps = {
        "open archive", "open side file", "set aside", "flush side file",
        "cut archive",  "append",         "flush archive"};
    return archive_steps.count(step) > 0;
}

// The revisions of an archive as its text holds them: each header line and what follows it up
// to the next header line.
struct ArchiveBlock {
    std::string header;
    std::string text;
};

inline std::vector<ArchiveBlock> archive_blocks(const std::string& archive)
{
    std::vector<ArchiveBlock> blocks;
    std::size_t start = 0;
    while (start < archive.size()) {
        std::size_t end = archive.find('\n', start);
        end = end == std::string::npos ? archive.size() : end + 1;
        const std::string line = archive.substr(start, end - start);
        if (line.starts_with("Archive")) {
            blocks.push_back({line, ""});
        } else if (!blocks.empty()) {
            blocks.back().text += line;
        }
        start = end;
    }
    return blocks;
}

// The archive holds only whole revisions, every one listed once under a stamp of its own,
// each (and the last one restored) a text is_version accepts; the project file, when there
// is one, is such a text too; no scratch file is left beside the project. Returns the number
// of revisions.
inline std::size_t expect_whole_save(const std::filesystem::path& folder, const std::string& name,
                                     const std::function<bool(const std::string&)>& is_version,
                                     const std::filesystem::path& restore_to)
{
    namespace fs = std::filesystem;
    const fs::path project = folder / (name + ".tvx");
    const fs::path archive = folder / (name + ".arc");
    if (fs::exists(project)) EXPECT_TRUE(is_version(file_text(project))) << file_text(project);
    const std::string text = file_text(archive);
    const std::vector<ArchiveBlock> blocks = archive_blocks(text);
    const std::vector<RevisionEntry> listed = list_revisions(archive);
    EXPECT_EQ(listed.size(), blocks.size());
    std::set<std::string> stamps;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::string body = blocks[i].text;
        // The empty line before the next header belongs to that one.
        if (i + 1 < blocks.size()) {
            EXPECT_TRUE(body.ends_with("END\r\n\r\n")) << "revision " << i + 1;
            body.resize(body.size() - 2);
        }
        EXPECT_TRUE(is_version(body)) << "revision " << i + 1 << ":\n" << body;
        if (i < listed.size()) stamps.insert(listed[i].stamp);
    }
    EXPECT_EQ(stamps.size(), listed.size()) << "stamps repeat";
    EXPECT_TRUE(blocks.empty() || text.starts_with("\r\nArchive: "));
    if (!listed.empty()) {
        EXPECT_EQ(restore_revision(archive, listed.back().stamp, restore_to),
                  RestoreOutcome::restored);
        EXPECT_TRUE(is_version(file_text(restore_to)));
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        EXPECT_FALSE(file.starts_with(scratch_name_prefix(project))) << "scratch left: " << file;
    }
    return listed.size();
}

}  // namespace tavo::testing
