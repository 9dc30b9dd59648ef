// The runner's pictures: --input-picture and --picture on the examples with the real engine
// library, read back as images.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kPictureRunner = std::string(TAVO_BINARY_DIR) + "/bin/analyse_project";
const std::string kPictureExamples = std::string(TAVO_FIXTURES_DIR) + "/../../examples/";
const std::string kPictureFixtures = std::string(TAVO_FIXTURES_DIR) + "/";

// The main window's drawing area at its opening size, which the runner draws at.
constexpr int kAreaWidth = 880;
constexpr int kAreaHeight = 500;
// A drawing of the bridge covers far more than this many pixels; a blank or nearly blank
// picture (a few stray marks) fewer.
constexpr int kLeastDrawnPixels = 2000;

struct PictureRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

struct PictureCount {
    int drawn = 0;    // pixels other than the white background
    int colours = 0;  // distinct colours
};

PictureCount count_pixels(const QImage& image)
{
    PictureCount count;
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            seen.insert(p);
            if (p != qRgb(255, 255, 255)) ++count.drawn;
        }
    }
    count.colours = static_cast<int>(seen.size());
    return count;
}

// Bounds of the black drawing below the road line (the longest black row), in pixels, leaving
// out level lines (the table road's ground lines beside the supports) where no other line meets
// them: a pixel counts when a black one lies above or below it.
struct DrawnBox {
    int left = 0, top = 0, right = -1, bottom = -1;
};

DrawnBox black_box_below_road(const QImage& image)
{
    auto black = [&](int x, int y) {
        return y >= 0 && y < image.height() && (image.pixel(x, y) & 0xffffffu) == 0u;
    };
    int road = 0;
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) run += black(x, y) ? 1 : 0;
        if (run > longest) {
            longest = run;
            road = y;
        }
    }
    DrawnBox box{image.width(), image.height(), -1, -1};
    for (int y = road + 2; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!black(x, y) || !(black(x, y - 1) || black(x, y + 1))) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

class AnalyseProjectPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("tavo_picture_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the runner with `arguments` (quoted for the shell) under the environment prefix `env`.
    PictureRun run(const std::string& arguments, const std::string& env = "",
                   const std::string& runner = kPictureRunner)
    {
        const fs::path out = dir_ / "out.txt";
        const fs::path err = dir_ / "err.txt";
        const std::string command = env + " '" + runner + "' " + arguments + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        PictureRun r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_text(out);
        r.err = read_text(err);
        return r;
    }

    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

    // The picture exists, has the drawing area's size and shows a drawing.
    static void expect_drawing(const fs::path& file)
    {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(fs::is_regular_file(file));
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), kAreaWidth);
        EXPECT_EQ(image.height(), kAreaHeight);
        const PictureCount count = count_pixels(image);
        EXPECT_GT(count.colours, 2);
        EXPECT_GT(count.drawn, kLeastDrawnPixels);
    }

    fs::path dir_;
};

TEST_F(AnalyseProjectPictureTest, EveryExampleGivesItsInputAndResultPictures)
{
    for (const std::string project :
         {kPictureExamples + "single_span.tvx", kPictureExamples + "two_span.tvx",
          kPictureFixtures + "template.tvx"}) {
        SCOPED_TRACE(project);
        const fs::path input = dir_ / "input.png";
        const fs::path result = dir_ / "result.png";
        fs::remove(input);
        fs::remove(result);
        const PictureRun r = run("--input-picture " + quoted(input) + " --picture " +
                                 quoted(result) + " " + quoted(project));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("critical "), std::string::npos) << r.out;
        // The plotter's error message would say that the drawing broke off.
        EXPECT_EQ(r.err.find("plotting"), std::string::npos) << r.err;
        expect_drawing(input);
        expect_drawing(result);
        // The mechanism moves the blocks: the two drawings differ.
        EXPECT_NE(QImage(QString::fromStdString(input.string())),
                  QImage(QString::fromStdString(result.string())));
    }
}

// A bridge on profile abutments: the table road draws the undisplaced blocks where the engine
// road does (it once started the chain at a fixed pen that fits no profile, 4 m low and 2.5 m
// to the left, both abutments outside the picture).
TEST_F(AnalyseProjectPictureTest, TableRoadDrawsProfileAbutmentsWhereTheEngineRoadDoes)
{
    const std::string project = kPictureFixtures + "geometry/profile.tvx";
    DrawnBox boxes[2];
    const int roads[2] = {10, 0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(roads[i]);
        const fs::path input = dir_ / ("input" + std::to_string(roads[i]) + ".png");
        const PictureRun r = run("--solver " + std::to_string(roads[i]) + " --input-picture " +
                                 quoted(input) + " " + quoted(project));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        expect_drawing(input);
        boxes[i] = black_box_below_road(QImage(QString::fromStdString(input.string())));
    }
    const DrawnBox& engine = boxes[0];
    const DrawnBox& table = boxes[1];
    // Both abutments inside the picture, clear of its edges.
    EXPECT_GT(engine.left, 10);
    EXPECT_LT(engine.bottom, kAreaHeight - 10);
    // Pixels a line width or two apart: the same blocks, drawn by two painters.
    constexpr int kSlack = 4;
    EXPECT_NEAR(table.left, engine.left, kSlack);
    EXPECT_NEAR(table.right, engine.right, kSlack);
    EXPECT_NEAR(table.top, engine.top, kSlack);
    EXPECT_NEAR(table.bottom, engine.bottom, kSlack);
}

// The graphics start only for a picture: without one a platform that cannot start (no display)
// does not matter; with one and no platform named, the offscreen one is taken.
TEST_F(AnalyseProjectPictureTest, GraphicsStartOnlyForAPicture)
{
    const std::string project = quoted(kPictureExamples + "single_span.tvx");
    const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY";

    const PictureRun plain = run(project, no_display + " QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_NE(plain.out.find("case 1 "), std::string::npos);

    const fs::path result = dir_ / "result.bmp";
    const PictureRun drawn =
        run("--picture " + quoted(result) + " " + project, no_display + " -u QT_QPA_PLATFORM");
    EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
    expect_drawing(result);
}

// The drawing code is a module beside the runner, loaded for pictures and reports only: a runner
// without it analyses as ever and refuses a picture or a report, saying why, writing nothing.
TEST_F(AnalyseProjectPictureTest, ARunnerWithoutItsPictureModuleRefusesOnlyPictures)
{
    const fs::path alone = dir_ / "alone";
    fs::create_directories(alone);
    const fs::path bin = fs::path(kPictureRunner).parent_path();
    fs::copy_file(bin / "analyse_project", alone / "analyse_project");
    fs::copy_file(bin / "libtavo_1_5.so", alone / "libtavo_1_5.so");
    const std::string runner = (alone / "analyse_project").string();
    const std::string project = quoted(kPictureExamples + "single_span.tvx");

    const PictureRun plain = run(project, "", runner);
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_NE(plain.out.find("case 1 "), std::string::npos);

    for (const std::string option : {"--picture", "--input-picture", "--report"}) {
        SCOPED_TRACE(option);
        const fs::path file = dir_ / (option.substr(2) + (option == "--report" ? ".rtf" : ".png"));
        const PictureRun r = run(option + " " + quoted(file) + " " + project, "", runner);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("analyse_project: the picture module could not be loaded: "),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(AnalyseProjectPictureTest, APictureThatCannotBeWrittenFailsTheRun)
{
    const std::string project = quoted(kPictureExamples + "single_span.tvx");
    struct Case {
        std::string arguments;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {"--picture " + quoted(dir_ / "no_folder" / "x.png") + " " + project, 1,
         "cannot write the picture"},
        {"--input-picture " + quoted(dir_ / "x.gif") + " " + project, 1,
         "cannot write the picture"},
        {"--picture", 2, "usage"},
        {project + " --input-picture", 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const PictureRun r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
