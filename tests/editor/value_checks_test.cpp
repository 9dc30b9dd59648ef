// OK of the Properties dialog against the valid-value table and the analysis's dry run: a value
// the analysis cannot use is refused with a message and the cursor on its field, and whatever
// OK writes the analysis reads and builds. Ends with the seeded random-edit test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

#include "analysis/project_check.h"
#include "analysis/project_reader.h"
#include "analysis/reset.h"
#include "editor/project_file_writer.h"
#include "editor/properties_launchers.h"
#include "editor_fixture.h"
#include "project/value_limits.h"

namespace tavo::testing {
namespace {

namespace fs = std::filesystem;

// Guards the lost project: OK took a width of 0 or an angle above the vertical, the rebuild
// refused the working copy and Exit copied it over the project.
TEST(ValueChecks, OkRefusesAValueTheAnalysisCannotUseAndStaysOnItsField)
{
    struct Row {
        const char* name;
        std::function<QuilpField*(Properties_form&)> edit;  // returns the edited field
        std::string message;
        const char* page;
    };
    const Row rows[] = {
        {"width 0",
         [](Properties_form& f) {
             f.GlBridgeWidth->setValue(0);
             return f.GlBridgeWidth;
         },
         "Global: Bridge width must be more than 0 and at most 100000", "Global"},
        {"angle 1.6",
         [](Properties_form& f) {
             f.angabutcheck1[2]->setChecked(false);
             f.abutangtext2[2]->setValue(1.6);
             return f.abutangtext2[2];
         },
         "Span 2: Springing angle must be from -1.57 to 1.5707963", "Span 2"},
        {"no masonry weight",
         [](Properties_form& f) {
             f.Mas_unitwt->setValue(0);
             return f.Mas_unitwt;
         },
         "Masonry: Masonry unit weight must be more than 0 and at most 100", "Masonry"},
        // Values each in range that describe no bridge were written without a word.
        {"span of 1 mm under a rise of 1250 mm",
         [](Properties_form& f) {
             f.Spanspan[1]->setValue(1);
             f.SpanRise[1]->setValue(1250);
             return f.SpanRise[1];
         },
         "Span 1 cannot be built: rise (mm): 1250 (valid: at most half the span of 1 mm: a "
         "semicircle)",
         "Span 1"},
        {"rise of 50 m on a 5 m span",
         [](Properties_form& f) {
             f.Spanspan[2]->setValue(5000);
             f.SpanRise[2]->setValue(50000);
             return f.SpanRise[2];
         },
         "Span 2 cannot be built: rise (mm): 50000 (valid: at most half the span of 5000 mm: a "
         "semicircle)",
         "Span 2"},
        {"ring thicker than the intrados radius",
         [](Properties_form& f) {
             f.SpanRings[1]->setTextMatrix(1, 2, "9750");
             return f.Spanspan[1];
         },
         "Span 1 cannot be built: rings' thickness together (mm): 9750 (valid: at most the "
         "intrados radius, 5000 mm for this span and rise)",
         "Span 1"},
        {"pier 0 thick",
         [](Properties_form& f) {
             f.Pier_thick_top[1]->setValue(0);
             return f.Pier_thick_top[1];
         },
         "Pier 1: Thickness at top must be more than 0 and at most 50000", "Pier 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenedDialog d(fixture_text("two_span.tvx"), {}, false);
        const bool materials =
            std::string(row.page) == "Masonry" || std::string(row.page) == "Backfill";
        ASSERT_TRUE(prepare_properties_launch(
            *d.form, materials ? PropertiesLauncher::materials : PropertiesLauncher::geometry));
        d.form->show();
        const std::string before = d.working_text();
        QuilpField* field = row.edit(*d.form);
        d.form->Save_and_exit_button_Click();
        EXPECT_FALSE(d.form->closed);
        EXPECT_EQ(d.working_text(), before);
        EXPECT_EQ(d.host.dirty, 0);
        ASSERT_FALSE(d.messages.shown.empty());
        EXPECT_EQ(d.messages.shown.back().text, row.message);
        TabSet* tabs = materials ? d.form->Materials_tab : d.form->Geometry_tab;
        EXPECT_EQ(tabs->TabCaption(tabs->Tab()), row.page);
        EXPECT_EQ(d.form->focusWidget(), field->txtValue());
        save_refusal_pictures(*d.form, row.name, d.messages.shown.back().text);
    }
}

// Regression: a refused value left by a click on another tab was told while the tab strip
// already showed the other page, the dialog stayed there with the value kept on the page left,
// and OK's "Height must be from 0 to 50000" did not say which pier. The click is dropped with
// the refusal: the page stays, the field has the cursor back with its value selected.
TEST(ValueChecks, ARefusedValueKeepsItsPageWhenAnotherTabIsClicked)
{
    OpenedDialog d(fixture_text("two_span.tvx"), {}, false);
    Properties_form& f = *d.form;
    ASSERT_TRUE(prepare_properties_launch(f, PropertiesLauncher::geometry));
    f.show();
    QApplication::setActiveWindow(&f);
    TabSet* tabs = f.Geometry_tab;
    int pier = -1;
    for (int t = 0; t < tabs->Tabs(); ++t) {
        if (tabs->TabCaption(t) == "Pier 1") pier = t;
    }
    ASSERT_GE(pier, 0);
    tabs->setTab(pier);
    d.messages.shown.clear();  // what the opening said of the file's records
    QLineEdit* height = f.Pier_height[1]->txtValue();
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "60000");
    QTabBar* bar = tabs->bar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QApplication::processEvents();  // the focus goes back after the click
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_EQ(d.messages.shown[0].text,
              "Height: 60000 is not allowed here: enter a value from 0 to 50000.");
    EXPECT_EQ(tabs->Tab(), pier);
    EXPECT_EQ(bar->currentIndex(), pier);
    EXPECT_EQ(QApplication::focusWidget(), height);
    EXPECT_EQ(height->selectedText(), "60000");

    // A value the field takes but the analysis does not: OK names the page it is on.
    const std::string before = d.working_text();
    QTest::keyClicks(height, "5000");
    f.Pier_thick_top[1]->setValue(0);
    f.Save_and_exit_button_Click();
    EXPECT_FALSE(f.closed);
    EXPECT_EQ(d.working_text(), before);
    EXPECT_EQ(d.messages.shown.back().text,
              "Pier 1: Thickness at top must be more than 0 and at most 50000");
}

// What passes the fields but not the analysis (an axle 2 km wide from the library's tables) is
// read through the analysis reader before it replaces the working copy.
TEST(ValueChecks, OkReadsTheFileThroughTheAnalysisBeforeReplacingTheWorkingCopy)
{
    OpenedDialog d(file_text(kExampleFolder / "two_span.tvx"), {}, false);
    ASSERT_TRUE(prepare_properties_launch(*d.form, PropertiesLauncher::loading));
    d.form->show();
    const std::string before = d.working_text();
    ASSERT_FALSE(d.tables.vehicle_library.vehicles.empty());
    d.tables.vehicle_library.vehicles[0].axles[0].width = 2000000;
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    EXPECT_EQ(d.working_text(), before);
    ASSERT_FALSE(d.messages.shown.empty());
    const std::string& text = d.messages.shown.back().text;
    EXPECT_EQ(text.rfind(kAnalysisRefusalText, 0), 0u) << text;
    save_refusal_pictures(*d.form, "axle 2 km wide", text);
    EXPECT_NE(text.find("VEHICLES vehicle \"Single axle\", axle width (mm): 2000000"),
              std::string::npos)
        << text;
    // No scratch file is left behind.
    EXPECT_FALSE(fs::exists(d.scratch.path() / "temp_temp.tvx"));
}

// A right abutment 0 high cut into two blocks under a springing that dips below its top has
// no height for its lower block: OK says so, naming the support's height (it once said
// "division by zero").
TEST(ValueChecks, OkNamesTheHeightOfASupportTooLowForItsBlocks)
{
    OpenedDialog d(fixture_text("geometry/right_abutment_zero_high.tvx"), {}, false);
    ASSERT_TRUE(prepare_properties_launch(*d.form, PropertiesLauncher::geometry));
    d.form->show();
    const std::string before = d.working_text();
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    EXPECT_EQ(d.working_text(), before);
    ASSERT_FALSE(d.messages.shown.empty());
    const std::string& text = d.messages.shown.back().text;
    EXPECT_EQ(text.rfind(kAnalysisRefusalText, 0), 0u) << text;
    EXPECT_NE(text.find("PIERDATA support 1, height (mm): 0 (a support of 2 blocks must be "
                        "higher than the 20.3 mm its springing joint falls below its top)"),
              std::string::npos)
        << text;
}

// A detail the readers would take for an end marker would end JOB_DETAILS there; one in
// another script cannot be stored as typed.
TEST(ValueChecks, ADetailThatIsAWordOfTheFileIsRefused)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    d.form->setWindowTitle("Properties - Project Details");
    d.form->Detail_text_box[1]->setText("end_job_details");
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    ASSERT_FALSE(d.messages.shown.empty());
    EXPECT_EQ(d.messages.shown.back().text, kDetailFileWordText);
    // A bridge name in another script was written "????".
    d.form->Detail_text_box[1]->setText(QString::fromUtf8("Мост 1"));
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    EXPECT_EQ(d.messages.shown.back().text,
              "Project details cannot hold \"М\", \"о\", \"с\", \"т\" (the project file cannot "
              "store them as typed) - please change the text");
    EXPECT_EQ(d.form->focusWidget(), d.form->Detail_text_box[1]);
    // A comma was written as a blank: "Mill Lane, Upton" came back "Mill Lane  Upton".
    d.form->Detail_text_box[1]->setText("End of the line");
    d.form->Detail_text_box[4]->setText("Mill Lane, Upton");
    d.form->Save_and_exit_button_Click();
    EXPECT_FALSE(d.form->closed);
    EXPECT_EQ(d.messages.shown.back().text,
              "Project details cannot hold \",\" (the project file cannot store them as typed) - "
              "please change the text");
    EXPECT_EQ(d.form->focusWidget(), d.form->Detail_text_box[4]);
    d.form->Detail_text_box[4]->setText("Mill Lane; Upton");
    d.form->Save_and_exit_button_Click();
    EXPECT_TRUE(d.form->closed);
    EXPECT_NE(d.working_text().find(",Mill Lane; Upton,"), std::string::npos);
}

// A detail that began with a double quote was written without it ("\"Old\" Mill" came back
// "Old\" Mill"): it is refused on OK; a quote anywhere else comes back from both readers.
TEST(ValueChecks, ADetailBeginningWithADoubleQuoteIsRefused)
{
    struct Row {
        const char* typed;
        bool refused;
    };
    const Row rows[] = {
        {"\"Old\" Mill", true},   {"  \"Old Mill", true}, {"\"", true},
        {"Pont \"Neuf\"", false}, {"Old Mill\"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        OpenedDialog d(fixture_text("two_span.tvx"));
        d.form->setWindowTitle("Properties - Project Details");
        const std::string before = d.working_text();
        d.form->Detail_text_box[0]->setText(row.typed);
        d.form->Save_and_exit_button_Click();
        if (row.refused) {
            EXPECT_FALSE(d.form->closed);
            EXPECT_EQ(d.working_text(), before);
            ASSERT_FALSE(d.messages.shown.empty());
            EXPECT_EQ(d.messages.shown.back().text, kDetailLeadingQuoteText);
            EXPECT_EQ(d.form->focusWidget(), d.form->Detail_text_box[0]);
            continue;
        }
        ASSERT_TRUE(d.form->closed);
        OpenedDialog again(d.working_text());
        EXPECT_EQ(again.form->Detail_text_box[0]->text().toStdString(), row.typed);
        AnalysisSession s;
        s.model_file_location.model_file_folder = d.scratch.folder();
        s.model_file_location.model_file_stem = "temp";
        reset_analysis_state(s);
        read_project_for_analysis(s);
        EXPECT_EQ(trim_blanks(s.job_details.bridge_name), row.typed);
    }
}

// Details keep characters beyond Latin-1: "Pont €" came back as "Pont ?".
TEST(ValueChecks, DetailsAreWrittenAndReadInWindows1252)
{
    OpenedDialog d(fixture_text("two_span.tvx"));
    d.form->setWindowTitle("Properties - Project Details");
    d.form->Detail_text_box[0]->setText(QString::fromUtf8("Pont \xE2\x82\xAC \xC3\xA9t\xC3\xA9"));
    d.form->Save_and_exit_button_Click();
    ASSERT_TRUE(d.form->closed);
    EXPECT_NE(d.working_text().find("Pont \x80 \xE9t\xE9,"), std::string::npos);
    OpenedDialog again(d.working_text());
    EXPECT_EQ(again.form->Detail_text_box[0]->text().toStdString(),
              "Pont \xE2\x82\xAC \xC3\xA9t\xC3\xA9");
}

// Records no row of the dialog holds are listed when it opens, not dropped without a word.
TEST(ValueChecks, RecordsTheDialogCannotPlaceAreListedWhenItOpens)
{
    std::string text = fixture_text("two_span.tvx");
    const std::string glue = "GLUE_BLOCK_DETAILS\r\n";
    const std::size_t at = text.find(glue);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + glue.size(), "1,3,5,1,0,0\r\n");  // a ring span 1 lacks
    OpenedDialog d(text, {}, false);
    ASSERT_TRUE(prepare_properties_launch(*d.form, PropertiesLauncher::geometry));
    ASSERT_EQ(d.messages.shown.size(), 1u);
    const std::string& shown = d.messages.shown[0].text;
    EXPECT_EQ(shown.rfind(kUnplacedRecordsText, 0), 0u) << shown;
    EXPECT_NE(shown.find("1,3,5"), std::string::npos) << shown;
}

// ---- The seeded random-edit test ----------------------------------------------------------

const char* const kNonsense[] = {"abc", "-", "1e999", "..5", "-500", "99999999", "1,5", "0",
                                 "-0", "1.6", "+", "e3", " ", "1-1"};

// One random edit of the dialog: a numeric field (inside, at or beyond the edges of its
// limits, or typed nonsense), a ring cell, an automatic-angle box or the number of spans.
void random_edit(Properties_form& f, std::mt19937& rng, std::string& log)
{
    std::vector<QuilpField*> fields;
    for (QuilpField* field : f.findChildren<QuilpField*>()) {
        if (!field->objectName().startsWith(QStringLiteral("msfl"))) fields.push_back(field);
    }
    auto pick = [&rng](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int kind = static_cast<int>(pick(10));
    if (kind <= 5 && !fields.empty()) {
        QuilpField* field = fields[pick(fields.size())];
        const double lo = field->minValue();
        const double hi = field->maxValue();
        double v = 0;
        switch (pick(6)) {
        case 0: v = lo; break;
        case 1: v = hi; break;
        case 2: v = 0 >= lo && 0 <= hi ? 0 : lo; break;
        case 3: v = std::min(hi, 1.6); break;
        default: v = std::uniform_real_distribution<double>(lo, std::min(hi, lo + 100000))(rng);
        }
        log += field->objectName().toStdString() + "=" + std::to_string(v) + " ";
        field->setValue(v);
    } else if (kind == 6 && !fields.empty()) {
        QuilpField* field = fields[pick(fields.size())];
        const char* typed = kNonsense[pick(std::size(kNonsense))];
        log += field->objectName().toStdString() + " typed '" + typed + "' ";
        field->txtValue()->selectAll();
        QTest::keyClicks(field->txtValue(), QString::fromLatin1(typed));
        QTest::keyClick(field->txtValue(), Qt::Key_Tab);
    } else if (kind == 7) {
        const int span = 1 + static_cast<int>(pick(static_cast<std::size_t>(f.span_count())));
        FlexGrid* rings = f.SpanRings[span];
        const int row = 1 + static_cast<int>(pick(static_cast<std::size_t>(std::max(1, rings->Rows() - 1))));
        const int col = 1 + static_cast<int>(pick(2));
        const char* texts[] = {"0", "1", "-5", "40", "159", "160", "300", "abc", "", "215.5"};
        const char* text = texts[pick(std::size(texts))];
        log += "ring " + std::to_string(span) + "," + std::to_string(row) + "," +
               std::to_string(col) + "='" + text + "' ";
        if (row < rings->Rows()) rings->setTextMatrix(row, col, text);
    } else if (kind == 8) {
        const int span = 1 + static_cast<int>(pick(static_cast<std::size_t>(f.span_count())));
        log += "auto " + std::to_string(span) + " ";
        f.angabutcheck1[span]->setChecked(!f.angabutcheck1[span]->isChecked());
    } else {
        const int n = 1 + static_cast<int>(pick(3));
        log += "spans=" + std::to_string(n) + " ";
        f.GlSpans->setCurrentIndex(n - 1);
    }
}

const char* const kCaptions[] = {"Properties - Geometry", "Properties - Materials",
                                 "Properties - Loading Cases", "Advanced Properties",
                                 "Properties - Project Details"};

// What the OKs of a run came to: written, or refused with the first line of each message.
struct EditOutcomes {
    long written = 0;
    std::map<std::string, long> refusals;
};

// Runs `runs` OKs from `seed`: each either refused with a message (the working copy unchanged)
// or written to a file the analysis reads and builds. Returns the number of OKs run.
int run_random_edits(unsigned seed, int runs, EditOutcomes* outcomes = nullptr)
{
    const fs::path bases[] = {kExampleFolder / "single_span.tvx", kExampleFolder / "two_span.tvx",
                              kFixtures / "two_span.tvx", kFixtures / "editor_full.tvx"};
    std::mt19937 rng(seed);
    int done = 0;
    for (int run = 0; run < runs; ++run) {
        const fs::path& base = bases[rng() % std::size(bases)];
        OpenedDialog d(file_text(base), base);
        if (!d.filled) {
            ADD_FAILURE() << base << " does not open";
            return done;
        }
        d.form->setWindowTitle(kCaptions[rng() % std::size(kCaptions)]);
        std::string log = "seed " + std::to_string(seed) + " run " + std::to_string(run) + " " +
                          base.filename().string() + " " +
                          d.form->windowTitle().toStdString() + ": ";
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) random_edit(*d.form, rng, log);
        const std::string before = d.working_text();
        d.messages.shown.clear();
        d.form->Save_and_exit_button_Click();
        ++done;
        if (!d.form->closed) {
            EXPECT_FALSE(d.messages.shown.empty()) << log << "refused without a message";
            EXPECT_EQ(d.working_text(), before) << log;
            if (outcomes != nullptr && !d.messages.shown.empty()) {
                const std::string& text = d.messages.shown.front().text;
                ++outcomes->refusals[text.substr(0, text.find('\r'))];
            }
            continue;
        }
        if (outcomes != nullptr) ++outcomes->written;
        const std::optional<std::string> refusal =
            analysis_refusal(d.scratch.folder(), "temp");
        EXPECT_FALSE(refusal) << log << "wrote a file the analysis refuses: " << *refusal;
        if (refusal) return done;
    }
    return done;
}

TEST(ValueChecks, RandomEditsEitherRefuseOrWriteAFileTheAnalysisBuilds)
{
    for (unsigned seed : {1u, 2u, 3u, 5u, 8u}) run_random_edits(seed, 12);
}

// The long local run: TAVO_RANDOM_EDIT_SECONDS=1800 (and TAVO_RANDOM_EDIT_SEED to start
// elsewhere) runs seeds one after another for that long and prints the count of OKs.
TEST(ValueChecks, RandomEditsForAsLongAsAsked)
{
    const char* seconds = std::getenv("TAVO_RANDOM_EDIT_SECONDS");
    if (seconds == nullptr) GTEST_SKIP() << "set TAVO_RANDOM_EDIT_SECONDS for the long run";
    const char* first = std::getenv("TAVO_RANDOM_EDIT_SEED");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    unsigned seed = first != nullptr ? static_cast<unsigned>(std::atoi(first)) : 1000u;
    long oks = 0;
    EditOutcomes outcomes;
    while (std::chrono::steady_clock::now() < until && !HasFailure()) {
        oks += run_random_edits(seed++, 20, &outcomes);
    }
    std::printf("random edits: %ld OKs over seeds %s to %u: %ld written and read back by the "
                "analysis, refused:\n",
                oks, first != nullptr ? first : "1000", seed - 1, outcomes.written);
    for (const auto& [text, count] : outcomes.refusals) std::printf("%8ld  %s\n", count, text.c_str());
}

}  // namespace
}  // namespace tavo::testing
