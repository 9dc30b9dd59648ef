// Binding of the engine library by name: the built library from the program's folder with all
// its functions reached through the interface, and a missing or incomplete library refused
// once and for all without calling anything.
#include "solvers/engine_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kBinFolder = TAVO_BINARY_DIR "/bin";

// An empty folder of this test's own, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        path_ = fs::temp_directory_path() /
                ("tavo_engine_binding_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Polls until the background solve has ended; false at the hang guard (not a timing check).
bool wait_finished(EngineLibrary& e, std::int32_t& finished)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::int32_t current = 0, iterations = 0;
    for (;;) {
        e.TAVO_get_status(&finished, &current, &iterations);
        if (finished != 0) return true;
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One call of each of the 19 functions, by name, for the refusal test.
std::vector<std::pair<const char*, std::function<void(EngineLibrary&)>>> every_call()
{
    std::int32_t i = 1, j = 0, k = 0;
    double d[12] = {};
    return {
        {"close_bridge", [](EngineLibrary& e) { e.TAVO_close_bridge(); }},
        {"open_bridge",
         [](EngineLibrary& e) { e.TAVO_open_bridge(1, 10, 2, .01, 20, .6, 2, 2, .6, .6, 1); }},
        {"add_block",
         [](EngineLibrary& e) { e.TAVO_add_block(0, 0, 1, 1, 0, 1, 1, 1, 2, 0, 1, 2, 1, 1, 1); }},
        {"add_load", [](EngineLibrary& e) { e.TAVO_add_load(1, 0, 0, 90, 1, 1); }},
        {"add_bar_element", [](EngineLibrary& e) { e.TAVO_add_bar_element(0, 0, 1, 1, 0, 0, 1, 0); }},
        {"add_bar_element_by_block_nos",
         [](EngineLibrary& e) { e.TAVO_add_bar_element_by_block_nos(0, 0, 1, 1, 0, 2, 1, 0); }},
        {"add_contact_by_block_no",
         [](EngineLibrary& e) { e.TAVO_add_contact_by_block_no(1, 2, 0, 0, 1, 0, .6); }},
        {"add_constraint_by_block_no",
         [](EngineLibrary& e) { e.TAVO_add_constraint_by_block_no(1, 2, 10); }},
        {"search_for_contacts", [](EngineLibrary& e) { e.TAVO_search_for_contacts(); }},
        {"solve", [](EngineLibrary& e) { e.TAVO_solve(); }},
        {"get_status", [=](EngineLibrary& e) mutable { e.TAVO_get_status(&i, &j, &k); }},
        {"kill_analysis", [](EngineLibrary& e) { e.TAVO_kill_analysis(); }},
        {"get_load_factor", [](EngineLibrary& e) { e.TAVO_get_load_factor(1); }},
        {"get_analysis_details",
         [=](EngineLibrary& e) mutable { e.TAVO_get_analysis_details(&i, &j, &d[0], &k); }},
        {"get_max_block_displacement", [](EngineLibrary& e) { e.TAVO_get_max_block_displacement(1); }},
        {"get_displaced_block",
         [=](EngineLibrary& e) mutable {
             e.TAVO_get_displaced_block(1, 1, 0, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6],
                                        &d[7]);
         }},
        {"get_contact_details_by_contact_no",
         [=](EngineLibrary& e) mutable {
             double x[11] = {};
             e.TAVO_get_contact_details_by_contact_no(1, 1, 0, &d[0], &d[1], &d[2], &d[3], &j,
                                                      &x[0], &x[1], &x[2], &x[3], &x[4], &x[5],
                                                      &x[6], &x[7]);
         }},
        {"get_displaced_load",
         [=](EngineLibrary& e) mutable { e.TAVO_get_displaced_load(1, 1, 0, &j, &d[0], &d[1]); }},
        {"get_bar_element_status",
         [=](EngineLibrary& e) mutable { e.TAVO_get_bar_element_status(1, 1, &j, &k); }},
    };
}

// Every call raises a file error; available() stays false.
void expect_every_call_refused(DynamicEngineLibrary& e)
{
    const auto calls = every_call();
    ASSERT_EQ(calls.size(), 19u);
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call(e);
            ADD_FAILURE() << "call went through";
        } catch (const TavoError& err) {
            EXPECT_EQ(err.kind(), ErrorKind::file);
        }
        EXPECT_FALSE(e.available());
    }
}

// A 1 m x 2 m block of 10 kN on a fixed base under a 1 kN horizontal live load at its top
// tips at W B / (2 P H) = 2.5 (sliding needs 6). Every one of the 19 functions is reached and
// answers as the engine documents, so a pointer bound to the wrong symbol shows.
TEST(EngineBinding, BuiltLibraryFromTheProgramFolderRunsAnAnalysis)
{
    DynamicEngineLibrary e(kBinFolder);
    ASSERT_TRUE(e.available()) << e.failure();
    EXPECT_EQ(e.bound_from(), kBinFolder + "/" + kEngineLibraryFileName);
    EXPECT_EQ(e.failure(), "");

    ASSERT_EQ(e.TAVO_close_bridge(), 0);
    ASSERT_EQ(e.TAVO_open_bridge(1, 10.0, 2, 0.01, 20, 0.6, 2, 2, 0.6, 0.6, 1.0), 0);
    ASSERT_EQ(e.TAVO_add_block(-1, -1, 1, 2, -1, 1, 2, 0, 2, -1, 0, 2, 1, 2, 1), 0);
    ASSERT_EQ(e.TAVO_add_block(0, 0, 1, 1, 0, 1, 1, 2, 2, 0, 2, 2, 1, 1, 2), 0);
    ASSERT_EQ(e.TAVO_add_load(1, 0.0, 0.0, 90.0, 10.0, 1), 0);
    ASSERT_EQ(e.TAVO_add_load(1, 0.0, 1.0, 180.0, 1.0, 2), 0);
    // A bar of no capacity to the ground, and one between the blocks: they carry nothing.
    ASSERT_EQ(e.TAVO_add_bar_element(0.5, 0.0, 1, -0.5, 0.0, 0, 0.0, 0.0), 0);
    ASSERT_EQ(e.TAVO_add_bar_element_by_block_nos(0.5, 0.0, 2, -0.5, 0.0, 1, 0.0, 0.0), 0);
    ASSERT_EQ(e.TAVO_add_contact_by_block_no(2, 1, 0.0, 0.0, 1.0, 0.0, 0.6), 0);
    EXPECT_EQ(e.TAVO_add_constraint_by_block_no(2, 2, 10), 1);  // same block twice: refused
    EXPECT_EQ(e.TAVO_search_for_contacts(), 1);                  // never supported

    // Geometry answers before the solve.
    double x[4] = {}, y[4] = {};
    ASSERT_EQ(e.TAVO_get_displaced_block(1, 2, 0.0, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2],
                                         &x[3], &y[3]),
              0);
    EXPECT_EQ(x[2], 1.0);
    EXPECT_EQ(y[2], 2.0);

    ASSERT_EQ(e.TAVO_solve(), 0);
    std::int32_t finished = 0;
    ASSERT_TRUE(wait_finished(e, finished));
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(e.TAVO_get_load_factor(1), 2.5, 1e-7);
    EXPECT_EQ(e.TAVO_get_load_factor(2), TAVO_NO_SOLUTION);
    EXPECT_EQ(e.TAVO_kill_analysis(), 0);  // nothing running: a no-op

    std::int32_t iteration = 1, load_case = 0, status = -1;
    double factor = 0.0;
    ASSERT_EQ(e.TAVO_get_analysis_details(&iteration, &load_case, &factor, &status), 0);
    EXPECT_EQ(load_case, 1);
    EXPECT_NEAR(factor, 2.5, 1e-7);
    EXPECT_EQ(status, 1);

    EXPECT_GT(e.TAVO_get_max_block_displacement(1), 0.0);

    double unused = -1, length = 0, force = 0, position = 0, p[8] = {};
    std::int32_t state = -1;
    ASSERT_EQ(e.TAVO_get_contact_details_by_contact_no(1, 1, 0.0, &unused, &length, &force,
                                                       &position, &state, &p[0], &p[1], &p[2],
                                                       &p[3], &p[4], &p[5], &p[6], &p[7]),
              0);
    EXPECT_NEAR(length, 1.0, 1e-12);
    EXPECT_NEAR(force, 10.0, 1e-6);  // all the weight on the face
    EXPECT_NEAR(position, 0.0, 1e-6);  // on the tipping corner E2

    std::int32_t block = 0;
    double lx = 0, ly = 0;
    ASSERT_EQ(e.TAVO_get_displaced_load(1, 2, 0.0, &block, &lx, &ly), 0);
    EXPECT_EQ(block, 2);
    EXPECT_NEAR(lx, 0.5, 1e-12);
    EXPECT_NEAR(ly, 2.0, 1e-12);

    std::int32_t bar_status = -1, bar_block = -1;
    ASSERT_EQ(e.TAVO_get_bar_element_status(1, 2, &bar_status, &bar_block), 0);
    EXPECT_EQ(bar_block, 2);

    EXPECT_EQ(e.TAVO_close_bridge(), 0);
}

// The library absent from the program's folder and from the search path: the first call
// fails, every later call is refused without calling anything, and the binding is not tried
// again even once the file turns up. A fresh binding then takes it from the program's folder.
TEST(EngineBinding, MissingLibraryIsRefusedForGood)
{
    ScratchFolder folder;
    const std::string name = "libtavo_1_5_absent.so";  // on no search path
    DynamicEngineLibrary e(folder.path().string() + "/", name);

    try {
        e.TAVO_close_bridge();
        FAIL() << "the first call went through";
    } catch (const TavoError& err) {
        EXPECT_EQ(err.kind(), ErrorKind::file);
        EXPECT_NE(std::string(err.what()).find(name), std::string::npos) << err.what();
    }
    EXPECT_FALSE(e.available());
    EXPECT_EQ(e.bound_from(), "");
    EXPECT_NE(e.failure(), "");
    expect_every_call_refused(e);

    fs::create_symlink(kBinFolder + "/" + kEngineLibraryFileName, folder.path() / name);
    EXPECT_FALSE(e.available());
    EXPECT_THROW(e.TAVO_close_bridge(), TavoError);

    DynamicEngineLibrary again(folder.path().string(), name);
    ASSERT_TRUE(again.available()) << again.failure();
    EXPECT_EQ(again.bound_from(), (folder.path() / name).string());
    EXPECT_EQ(again.TAVO_close_bridge(), 0);
}

// A library that loads but lacks the engine's functions is not used at all.
TEST(EngineBinding, LibraryWithoutTheFunctionsIsRefused)
{
    ScratchFolder folder;
    DynamicEngineLibrary e(folder.path().string(), "libm.so.6");  // found on the search path
    EXPECT_FALSE(e.available());
    EXPECT_NE(e.failure().find("TAVO_close_bridge"), std::string::npos) << e.failure();
    EXPECT_NE(e.failure().find("TAVO_get_bar_element_status"), std::string::npos);
    EXPECT_EQ(e.bound_from(), "");
    expect_every_call_refused(e);
}

}  // namespace
}  // namespace tavo
