// Saves killed at random moments: a child process saves the project in a loop and is killed
// with SIGKILL. After each kill the project file holds one whole version and the archive at
// most a cut last revision; the next save sets that aside, and then every revision is whole,
// listed and restorable. TAVO_SAVE_CRASH_KILLS sets the number of kills (a few by default).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "app/save_commands.h"
#include "support/fakes.h"
#include "support/save_checks.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using testing::file_text;

std::string version(int n)
{
    // A project the analysis reads (Save refuses any other), its comment long enough that a
    // kill often falls inside a write.
    std::string text =
        "SYSTEMDATA\r\n0,0,0\r\nMATERIALS\r\n20,20,18,20,0.6,0.5,0.6,0\r\nLOADDATA\r\n"
        "1,1,1250,300,0.524,1\r\nBRIDGEDATA\r\n1,2000,1000,0,1000,0\r\nSPANDATA_1\r\n"
        "5000,1250,1,998,998,1,1,40,215,999,999\r\nOPTIONAL PARAMETERS\r\nBACKFILL_OPTIONS\r\n"
        "1, 1, 0.524, 1\r\nEND_BACKFILL_OPTIONS\r\nJOB_DETAILS\r\nBridge " +
        std::to_string(n) +
        ",ELR,12,3m,A-B, J. Bloggs ,Org,Arch,Client,Addr\r\nEND_JOB_DETAILS\r\nJOB_COMMENTS\r\n"
        "{\\rtf1\\ansi\\pard\\f0\\fs20\r\n";
    for (int i = 0; i < 100; ++i) text += "\\par Inspection note " + std::to_string(i) + "\r\n";
    return text + "}\r\nEND_JOB_COMMENTS\r\nEND\r\n";
}

bool is_version(const std::string& text)
{
    for (int n = 0; n < 10; ++n) {
        if (text == version(n)) return true;
    }
    return false;
}

struct Saver {
    AnalysisSession session;
    testing::FakeMessageHost messages;
    testing::FakeSaveShell shell;
    SystemClock clock;
    SaveCommands commands{session, messages, shell, clock};

    Saver(const std::string& working, const std::string& user)
    {
        session.run_folders.working_folder = working;
        session.run_folders.working_stem = "temp";
        session.saved_project_location.saved_project_folder = user;
        session.saved_project_location.saved_project_name = "bridge";
    }
    bool save(const std::string& working, int n)
    {
        std::ofstream(working + "temp.tvx", std::ios::binary | std::ios::trunc) << version(n);
        return commands.Save_Click();
    }
};

[[noreturn]] void save_forever(const std::string& working, const std::string& user)
{
    Saver saver(working, user);
    for (int n = 1;; n = n % 9 + 1) saver.save(working, n);
}

int kills_wanted()
{
    const char* text = std::getenv("TAVO_SAVE_CRASH_KILLS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 6;
}

TEST(SaveCrash, KilledSavesLeaveWholeFilesAndTheNextSaveMendsTheArchive)
{
    testing::ScratchFolder scratch;
    const std::string working = scratch.folder("tvx42");
    const std::string user = scratch.folder("user");
    const fs::path archive = fs::path(user) / "bridge.arc";
    std::mt19937 random(35);
    // Kills fall anywhere in the first few saves of a child: the delay is drawn up to three
    // times what the last save took here.
    long save_us = 5000;

    int cut_revisions = 0;
    int scratch_files = 0;
    std::size_t revisions = 0;
    const int kills = kills_wanted();
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_forever(working, user);
        ::usleep(static_cast<useconds_t>(
            std::uniform_int_distribution<long>(0, 3 * save_us + 1000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // What the kill left: one whole project, revisions that are whole but perhaps the
        // last, and perhaps a scratch file.
        const fs::path project = fs::path(user) / "bridge.tvx";
        if (fs::exists(project)) EXPECT_TRUE(is_version(file_text(project)));
        for (const auto& entry : fs::directory_iterator(user)) {
            if (entry.path().filename().string().starts_with(".bridge.")) ++scratch_files;
        }
        const std::string text = file_text(archive);
        const bool cut = !text.empty() && !text.ends_with("\r\nEND\r\n");
        cut_revisions += cut ? 1 : 0;

        // The next save mends it all.
        Saver saver(working, user);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(saver.save(working, 0));
        save_us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        EXPECT_EQ(saver.messages.shown.size(), cut ? 1u : 0u);
        const std::size_t now = testing::expect_whole_save(user, "bridge", is_version,
                                                           scratch.path() / "restored.tvx");
        EXPECT_GT(now, revisions);
        revisions = now;
        if (::testing::Test::HasFailure()) break;
        if ((k + 1) % 25 == 0) {
            std::cout << "after " << k + 1 << " kills: revisions " << revisions
                      << ", cut revisions set aside " << cut_revisions
                      << ", scratch files left by kills " << scratch_files << std::endl;
        }
    }
    // The counts for the record.
    std::cout << "kills " << kills << ", revisions " << revisions << ", cut revisions set aside "
              << cut_revisions << ", scratch files left by kills " << scratch_files << "\n";
    ::testing::Test::RecordProperty("cut_revisions", cut_revisions);
    ::testing::Test::RecordProperty("scratch_files", scratch_files);
}

}  // namespace
}  // namespace tavo
