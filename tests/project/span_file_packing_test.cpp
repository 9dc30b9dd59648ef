#include "project/span_file_packing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const fs::path kPackingFixtures = fs::path(TAVO_FIXTURES_DIR) / "packing";

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fixture(const std::string& name)
{
    return file_text(kPackingFixtures / name);
}

// The project fixture without its final "END" line.
std::string body_of(const std::string& project)
{
    const std::string end = "END\r\n";
    EXPECT_TRUE(project.ends_with(end));
    return project.substr(0, project.size() - end.size());
}

// A folder of its own for the files one test writes, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("tavo_packing_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path base(const std::string& stem = "temp") const { return path_ / stem; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const { return file_text(path_ / name); }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename());
        return out;
    }

private:
    fs::path path_;
};

void expect_file_error(const std::function<void()>& call)
{
    try {
        call();
        ADD_FAILURE() << "no error raised";
    } catch (const TavoError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::file) << e.what();
    }
}

// The working copy of a five-span project whose spans 2 and 5 are user-defined, with their
// per-span files beside it.
void stage_two_user_spans(const ScratchFolder& dir)
{
    dir.write("temp.tvx", fixture("two_user_spans.tvx"));
    dir.write("temp.tv2", fixture("two_user_spans.tv2"));
    dir.write("temp.tv5", fixture("two_user_spans.tv5"));
}

void expect_packed_fixture(const ScratchFolder& dir)
{
    const std::string expected = fixture("two_user_spans_packed.tvx");
    const std::string actual = dir.read("temp.tvx");
    if (actual != expected) {
        const fs::path out = fs::path(TAVO_BINARY_DIR) / "two_user_spans_packed.actual.tvx";
        std::ofstream(out, std::ios::binary) << actual;
        ADD_FAILURE() << "packed project differs from the reviewed fixture; actual text in " << out;
    }
}

TEST(SpanFilePacking, PackThenUnpackGivesTheFilesBackByteForByte)
{
    ScratchFolder dir;
    stage_two_user_spans(dir);

    pack_span_geometry_files(dir.base(), ".tvx");
    expect_packed_fixture(dir);  // sections of spans 2 and 5, in that order, then "END"
    EXPECT_EQ(dir.read("temp.tv2"), fixture("two_user_spans.tv2"));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"temp.tvx", "temp.tv2", "temp.tv5"}));

    // Opening a project: the old span files are gone before the copy is unpacked.
    fs::remove(dir / "temp.tv2");
    fs::remove(dir / "temp.tv5");
    unpack_span_geometry_files(dir.base());
    EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));
    EXPECT_EQ(dir.read("temp.tv2"), fixture("two_user_spans.tv2"));
    EXPECT_EQ(dir.read("temp.tv5"), fixture("two_user_spans.tv5"));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"temp.tvx", "temp.tv2", "temp.tv5"}));
}

TEST(SpanFilePacking, PackingAgainReplacesSectionsInsteadOfDuplicatingThem)
{
    ScratchFolder dir;
    stage_two_user_spans(dir);
    pack_span_geometry_files(dir.base(), ".tvx");
    pack_span_geometry_files(dir.base(), ".tvx");  // a second save without an open between
    expect_packed_fixture(dir);

    // Span 2 refitted, span 5's file gone: span 2's section follows its file, span 5's stays.
    dir.write("temp.tv2", "0 0\r\n1 2 3 4 5\r\n");
    fs::remove(dir / "temp.tv5");
    pack_span_geometry_files(dir.base(), ".tvx");
    EXPECT_EQ(dir.read("temp.tvx"), body_of(fixture("two_user_spans.tvx")) +
                                        "USER_SPAN_DETAILS_2\r\n0 0\r\n1 2 3 4 5\r\n"
                                        "USER_SPAN_DETAILS_5\r\n" +
                                        fixture("two_user_spans.tv5") + "END\r\n");
}

TEST(SpanFilePacking, RepeatedSectionsOfOneSpanCollapseToTheLaterOne)
{
    // What a packer that appended on every save left behind.
    const std::string body = body_of(fixture("two_user_spans.tvx"));
    const std::string twice =
        body + "USER_SPAN_DETAILS_2\r\n1 1\r\nUSER_SPAN_DETAILS_2\r\n2 2\r\nEND\r\n";

    ScratchFolder dir;
    dir.write("temp.tvx", twice);
    unpack_span_geometry_files(dir.base());
    EXPECT_EQ(dir.read("temp.tv2"), "2 2\r\n");
    EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));

    dir.write("temp.tvx", twice);
    dir.write("temp.tv1", "3 3\r\n");
    pack_span_geometry_files(dir.base(), ".tvx");
    EXPECT_EQ(dir.read("temp.tvx"),
              body + "USER_SPAN_DETAILS_1\r\n3 3\r\nUSER_SPAN_DETAILS_2\r\n2 2\r\nEND\r\n");
}

TEST(SpanFilePacking, NothingToPackOrUnpackLeavesTheFolderUntouched)
{
    // LF line ends and no "END" line: any rewrite would show in the bytes.
    const std::string loose = "SYSTEMDATA\n0,0,0\nOPTIONAL PARAMETERS";
    struct Case {
        const char* name;
        std::string project_name;
        std::string project;
        std::string other_file;  // a file beside it that must not be taken for a span file
        std::function<void(const fs::path&)> call;
    };
    const std::vector<Case> cases = {
        {"pack without span files", "temp.tvx", fixture("two_user_spans.tvx"), "temp.tv0",
         [](const fs::path& b) { pack_span_geometry_files(b, ".tvx"); }},
        {"pack without END", "temp.tvx", loose, "temp.tv7",
         [](const fs::path& b) { pack_span_geometry_files(b, ".tvx"); }},
        {"dat pack ignores tv files", "temp.dat", loose, "temp.tv1",
         [](const fs::path& b) { pack_span_geometry_files(b, ".dat"); }},
        {"unpack without sections", "temp.tvx", loose, "temp.tv1",
         [](const fs::path& b) { unpack_span_geometry_files(b); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        dir.write(c.project_name, c.project);
        dir.write(c.other_file, "0 0\r\n");
        const auto written = fs::last_write_time(dir / c.project_name);
        c.call(dir.base());
        EXPECT_EQ(dir.read(c.project_name), c.project);
        EXPECT_EQ(fs::last_write_time(dir / c.project_name), written);
        EXPECT_EQ(dir.names(), (std::set<std::string>{c.project_name, c.other_file}));
    }
}

TEST(SpanFilePacking, OldDatProjectTakesItsDaFiles)
{
    ScratchFolder dir;
    const std::string project = fixture("two_user_spans.tvx");
    dir.write("bridge.dat", project);
    dir.write("bridge.da1", "1 1\r\n");
    dir.write("bridge.da3", "3 3\r\n");
    dir.write("bridge.tv2", "not this\r\n");

    pack_span_geometry_files(dir.base("bridge"), ".dat");
    EXPECT_EQ(dir.read("bridge.dat"), body_of(project) +
                                          "USER_SPAN_DETAILS_1\r\n1 1\r\n"
                                          "USER_SPAN_DETAILS_3\r\n3 3\r\nEND\r\n");
    EXPECT_EQ(dir.names(),
              (std::set<std::string>{"bridge.dat", "bridge.da1", "bridge.da3", "bridge.tv2"}));
}

TEST(SpanFilePacking, ReadingEndsAtTheEndLineOrAtTheEndOfTheFile)
{
    ScratchFolder dir;
    dir.write("temp.tvx", "SYSTEMDATA\r\nEND\r\nUSER_SPAN_DETAILS_2\r\nafter the end\r\n");
    dir.write("temp.tv1", "0 0\r\n");
    pack_span_geometry_files(dir.base(), ".tvx");
    EXPECT_EQ(dir.read("temp.tvx"), "SYSTEMDATA\r\nUSER_SPAN_DETAILS_1\r\n0 0\r\nEND\r\n");
    fs::remove(dir / "temp.tv1");

    dir.write("temp.tvx", "SYSTEMDATA\r\nOPTIONAL PARAMETERS");
    dir.write("temp.tv4", "0 0\n1 2 3 4 5\n");  // LF ends come back as CR LF
    pack_span_geometry_files(dir.base(), ".tvx");
    EXPECT_EQ(
        dir.read("temp.tvx"),
        "SYSTEMDATA\r\nOPTIONAL PARAMETERS\r\nUSER_SPAN_DETAILS_4\r\n0 0\r\n1 2 3 4 5\r\nEND\r\n");
}

// Regression: a comment line reading END ended the unpacking there, and the project was refused
// for a missing span file. The comment's lines are the comment's, whatever they read; packing
// keeps them too.
TEST(SpanFilePacking, LinesOfTheCommentAreTheComments)
{
    ScratchFolder dir;
    const std::string project =
        "SYSTEMDATA\r\nJOB_COMMENTS\r\n{\\rtf1 a\r\nEND\r\nUSER_SPAN_DETAILS_3\r\n}\r\n"
        "END_JOB_COMMENTS\r\n";
    dir.write("temp.tvx", project + "END\r\n");
    dir.write("temp.tv2", "0 0\r\n");
    pack_span_geometry_files(dir.base(), ".tvx");
    const std::string packed = project + "USER_SPAN_DETAILS_2\r\n0 0\r\nEND\r\n";
    EXPECT_EQ(dir.read("temp.tvx"), packed);
    fs::remove(dir / "temp.tv2");
    unpack_span_geometry_files(dir.base());
    EXPECT_EQ(dir.read("temp.tvx"), project + "END\r\n");
    EXPECT_EQ(dir.read("temp.tv2"), "0 0\r\n");
}

// Regression: a packed project cut inside or after its sections was completed with "END" and
// its last span written from the points that were left.
TEST(SpanFilePacking, AProjectCutShortInsideItsSectionsIsRefusedAndNothingWritten)
{
    struct Row {
        const char* project;
        const char* refusal;
    };
    const Row rows[] = {
        {"SYSTEMDATA\r\nUSER_SPAN_DETAILS_3\r\n0 0\r\n\r\n1 2 3 4 5",
         "the file ends early, in section USER_SPAN_DETAILS_3: no END line (line 5)"},
        {"SYSTEMDATA\r\nUSER_SPAN_DETAILS_1\r\n0 0\r\nUSER_SPAN_DETAILS_2\r\n0 0\r\n1 2 3 4",
         "the file ends early, in section USER_SPAN_DETAILS_2: no END line (line 6)"},
        {"SYSTEMDATA\r\nUSER_SPAN_DETAILS_1\r\n0 0\r\n1 2 3 4 5\r\n",
         "the file ends early, in section USER_SPAN_DETAILS_1: no END line (line 4)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.project);
        ScratchFolder dir;
        dir.write("temp.tvx", row.project);
        try {
            unpack_span_geometry_files(dir.base());
            ADD_FAILURE() << "unpacked";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::file);
            EXPECT_EQ(std::string(e.what()), row.refusal);
        }
        EXPECT_EQ(dir.names(), std::set<std::string>{"temp.tvx"});
        EXPECT_EQ(dir.read("temp.tvx"), row.project);
    }
}

TEST(SpanFilePacking, MalformedSectionHeaderIsReportedAndChangesNothing)
{
    // Span 0 would overwrite the displaced-geometry file, "" and "/" name no span file, 12
    // would be cut to span 1, 9 is beyond the model's spans.
    const std::vector<std::string> headers = {
        "USER_SPAN_DETAILS_",   "USER_SPAN_DETAILS_0", "USER_SPAN_DETAILS_9",
        "USER_SPAN_DETAILS_12", "USER_SPAN_DETAILS_x", "USER_SPAN_DETAILS_/",
    };
    for (const auto& header : headers) {
        SCOPED_TRACE(header);
        ScratchFolder dir;
        const std::string project = "SYSTEMDATA\r\n" + header + "\r\n0 0\r\nEND\r\n";
        dir.write("temp.tvx", project);
        expect_file_error([&] { unpack_span_geometry_files(dir.base()); });
        EXPECT_EQ(dir.names(), std::set<std::string>{"temp.tvx"});

        dir.write("temp.tv1", "0 0\r\n");
        expect_file_error([&] { pack_span_geometry_files(dir.base(), ".tvx"); });
        EXPECT_EQ(dir.read("temp.tvx"), project);
        EXPECT_EQ(dir.names(), (std::set<std::string>{"temp.tvx", "temp.tv1"}));
    }
}

// Regression: a section placed after a span section went into the span's file, where nothing
// reads it (a finite masonry strength lost without a word); text after "END" was dropped; a
// malformed header was reported with the scratch copy's path and no line.
TEST(SpanFilePacking, WhatTheReadersRefuseIsRefusedNamingItsLineAndNothingWritten)
{
    const std::string head = "SYSTEMDATA\r\nOPTIONAL PARAMETERS\r\nUSER_SPAN_DETAILS_1\r\n0 0\r\n";
    struct Row {
        const char* name;
        std::string project;
        const char* refusal;
    };
    const Row rows[] = {
        {"a section after a span section",
         head + "MASONRY_STRENGTH\r\n12,0,15.9,.2\r\nEND_MASONRY_STRENGTH\r\nEND\r\n",
         "USER_SPAN_DETAILS_1: \"MASONRY_STRENGTH\" is not a line of numbers (the section "
         "MASONRY_STRENGTH stands after USER_SPAN_DETAILS_1, which holds the span's joints only "
         "and must come last, just before END) (line 5)"},
        {"a word in a span section", head + "1 2 x4 4 5\r\nEND\r\n",
         "USER_SPAN_DETAILS_1: \"1 2 x4 4 5\" is not a line of numbers (a span section holds the "
         "span's joints only) (line 5)"},
        {"a section after END", head + "END\r\nBACKING\r\n300\r\nEND_BACKING\r\n",
         "BACKING after END: END closes the project file, so no section may follow it (line 6)"},
        {"text after END", head + "END\r\n\x1A\r\nnote\x01\r\n",
         "text after END: \"note\\x01\" (END closes the project file, so nothing may follow it) "
         "(line 7)"},
        {"a header of span 19", head + "USER_SPAN_DETAILS_19\r\n0 0\r\nEND\r\n",
         "not a span section header: \"USER_SPAN_DETAILS_19\" (valid: USER_SPAN_DETAILS_ and one "
         "span number from 1 to 8) (line 5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder dir;
        dir.write("temp.tvx", row.project);
        try {
            unpack_span_geometry_files(dir.base());
            ADD_FAILURE() << "unpacked";
        } catch (const TavoError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::file);
            EXPECT_EQ(std::string(e.what()), row.refusal);
        }
        EXPECT_EQ(dir.names(), std::set<std::string>{"temp.tvx"});
        EXPECT_EQ(dir.read("temp.tvx"), row.project);
    }
    // Without sections the readers, which know the items, refuse what follows "END".
    ScratchFolder dir;
    const std::string unpacked = "SYSTEMDATA\r\nEND\r\n\r\n  loadcase_data \r\n";
    dir.write("temp.tvx", unpacked);
    unpack_span_geometry_files(dir.base());
    EXPECT_EQ(dir.read("temp.tvx"), unpacked);
}

// What an old editor leaves after "END" (blank lines, the end-of-file byte Ctrl-Z, on the END
// line or after it) is no part of the project: it unpacks as the file without it.
TEST(SpanFilePacking, BlankLinesAndCtrlZAfterEndAreNoPartOfTheProject)
{
    const std::string packed = fixture("two_user_spans_packed.tvx");
    const std::string without_end = packed.substr(0, packed.size() - 5);
    for (const std::string& project : {packed + "\r\n  \t\r\n", without_end + "END\x1A",
                                       packed + "\x1A", without_end + "end \x1A\r\n\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(project.substr(without_end.size())));
        ScratchFolder dir;
        dir.write("temp.tvx", project);
        unpack_span_geometry_files(dir.base());
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));
        EXPECT_EQ(dir.read("temp.tv5"), fixture("two_user_spans.tv5"));
    }
}

TEST(SpanFilePacking, SpanFileLineThatWouldEndItsSectionIsRefused)
{
    for (const std::string line : {"END", "USER_SPAN_DETAILS_3"}) {
        SCOPED_TRACE(line);
        ScratchFolder dir;
        stage_two_user_spans(dir);
        dir.write("temp.tv5", "0 0\r\n" + line + "\r\n1 2 3 4 5\r\n");
        expect_file_error([&] { pack_span_geometry_files(dir.base(), ".tvx"); });
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));
    }
}

TEST(SpanFilePacking, FailedWriteLeavesTheOldFilesWhole)
{
    // A folder standing where a file must go makes the write fail even for root, who
    // would write into a read-only folder regardless.
    {
        SCOPED_TRACE("pack: the project's scratch file cannot be made");
        ScratchFolder dir;
        stage_two_user_spans(dir);
        fs::create_directory(dir / "temp.tvx.new");
        expect_file_error([&] { pack_span_geometry_files(dir.base(), ".tvx"); });
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));
    }
    {
        SCOPED_TRACE("unpack: a span file cannot be replaced");
        ScratchFolder dir;
        dir.write("temp.tvx", fixture("two_user_spans_packed.tvx"));
        fs::create_directory(dir / "temp.tv5");
        expect_file_error([&] { unpack_span_geometry_files(dir.base()); });
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans_packed.tvx"));
        EXPECT_FALSE(fs::exists(dir / "temp.tv5.new"));

        fs::remove(dir / "temp.tv5");  // the project still holds span 5: a retry completes
        unpack_span_geometry_files(dir.base());
        EXPECT_EQ(dir.read("temp.tv5"), fixture("two_user_spans.tv5"));
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans.tvx"));
    }
    {
        SCOPED_TRACE("unpack: the project's scratch file cannot be made");
        ScratchFolder dir;
        dir.write("temp.tvx", fixture("two_user_spans_packed.tvx"));
        fs::create_directory(dir / "temp.tvx.new");
        expect_file_error([&] { unpack_span_geometry_files(dir.base()); });
        EXPECT_EQ(dir.read("temp.tvx"), fixture("two_user_spans_packed.tvx"));
    }
    {
        SCOPED_TRACE("the folder is a regular file");
        ScratchFolder dir;
        dir.write("plain", "x");
        expect_file_error([&] { unpack_span_geometry_files(dir / "plain" / "temp"); });
        pack_span_geometry_files(dir / "plain" / "temp", ".tvx");  // no span files: nothing
        EXPECT_EQ(dir.read("plain"), "x");
    }
    {
        SCOPED_TRACE("pack: span files but no project");
        ScratchFolder dir;
        dir.write("temp.tv1", "0 0\r\n");
        expect_file_error([&] { pack_span_geometry_files(dir.base(), ".tvx"); });
        EXPECT_EQ(dir.names(), std::set<std::string>{"temp.tv1"});
    }
}

}  // namespace
}  // namespace tavo
