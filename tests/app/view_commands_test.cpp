// The drawing view's commands in the offscreen main window over a driver that counts the
// redraws it is asked for and notes the view as each one began.
#include "app/view_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/real_analysis_driver.h"
#include "support/fakes.h"
#include "tests/support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// One request of the central procedure and the view as it began.
struct Redraw {
    std::int16_t mode;
    double zoom_factor;
    double centre_x;
    double centre_y;
    double load_case;
    double magnification;
    std::int16_t redraw_in_progress;
};

class CountingDriver final : public AnalysisDriver {
public:
    AnalysisSession* session = nullptr;
    std::vector<Redraw> redraws;
    void run_analysis_step(std::int16_t& mode) override
    {
        const ViewState& v = session->view_state;
        redraws.push_back({mode, v.zoom_factor, v.view_centre_x, v.view_centre_y,
                           session->current_load_case, v.displacement_magnification,
                           v.redraw_in_progress});
        if (mode == -1) session->analysis_load_cases.load_case_count = 12;
    }
    std::int32_t close_engine_bridge(EngineExitHost&) override { return 0; }
};

struct ViewWindow {
    tavo::testing::ScratchFolder scratch;
    testing::FakeMessageHost messages;
    testing::FakeFolderHost folders;
    NullEventPump events;
    CountingDriver driver;
    std::function<void(MagnifyFrm&)> on_magnify;
    std::unique_ptr<MainFrm> frm;

    explicit ViewWindow(std::string program_folder = {})
    {
        MainFrmSeams seams;
        seams.messages = &messages;
        seams.folders = &folders;
        seams.events = &events;
        seams.end_program = [] {};
        seams.choose_project_file = [](const std::string&) { return std::nullopt; };
        seams.show_magnify_modal = [this](MagnifyFrm& f) {
            if (on_magnify) on_magnify(f);
        };
        seams.program_folder = program_folder.empty() ? scratch.folder("program") : program_folder;
        frm = std::make_unique<MainFrm>(seams);
        RunFolders& run = frm->session().run_folders;
        run.settings_folder = scratch.folder("settings");
        run.working_folder = scratch.folder("temp/tvx42");
        run.working_stem = "temp";
        run.start_up_directory = fs::current_path().string();
        driver.session = &frm->session();
        frm->set_analysis_driver(&driver);
        frm->Form_Load();
        frm->show();
    }

    // Opens the two-span example and forgets the redraws of the opening.
    void open()
    {
        std::int16_t have_path = 1;
        std::string path = (fs::path(TAVO_FIXTURES_DIR) / ".." / ".." / "examples" / "two_span.tvx")
                               .lexically_normal();
        frm->open_project_file(have_path, path);
        driver.redraws.clear();
    }
    // The states at the end of an analysis: results on screen, Analyse disabled.
    void show_results()
    {
        frm->apply_menu_state(MenuState::model_loaded);
        frm->apply_menu_state(MenuState::results_present);
        frm->menu_item(MainFrmControl::AnalysisGo)->setEnabled(false);
        driver.redraws.clear();
    }
    ViewState& view() { return frm->session().view_state; }
    void click(Qt::MouseButton button, QPoint at = {40, 40})
    {
        QTest::mousePress(frm->Picture1(), button, {}, at);
        QTest::mouseRelease(frm->Picture1(), button, {}, at);
    }
};

TEST(ViewCommands, EachToggleRedrawsOnceInTheModeOfTheShownDrawing)
{
    const ViewMenuItem items[] = {ViewMenuItem::shextforce,    ViewMenuItem::shliveloads,
                                  ViewMenuItem::shconstraints, ViewMenuItem::shcontacts,
                                  ViewMenuItem::Revealcent,    ViewMenuItem::Revealringsep,
                                  ViewMenuItem::shthrust,      ViewMenuItem::sh_hinges};
    for (bool results : {false, true}) {
        SCOPED_TRACE(results ? "results shown" : "input shown");
        ViewWindow w;
        w.open();
        if (results) w.show_results();
        for (ViewMenuItem item : items) {
            QAction* a = w.frm->view_item(item);
            ASSERT_NE(a, nullptr);
            a->setEnabled(true);
            const bool before = a->isChecked();
            w.driver.redraws.clear();
            a->trigger();
            EXPECT_NE(a->isChecked(), before);
            ASSERT_EQ(w.driver.redraws.size(), 1u);
            EXPECT_EQ(w.driver.redraws[0].mode, results ? 2 : -2);
            EXPECT_EQ(w.driver.redraws[0].zoom_factor, 2.0);
            EXPECT_EQ(w.driver.redraws[0].redraw_in_progress, 1);
            EXPECT_EQ(w.view().redraw_in_progress, 0);
        }
    }

    // No model: only the tick changes, and the next drawing reads it.
    ViewWindow w;
    QAction* contacts = w.frm->view_item(ViewMenuItem::shcontacts);
    contacts->trigger();
    EXPECT_TRUE(contacts->isChecked());
    EXPECT_TRUE(w.driver.redraws.empty());
}

TEST(ViewCommands, LoadCaseBoxAndSpinnerSelectACaseWithOneRedrawEach)
{
    ViewWindow w;
    w.open();
    QLineEdit* text = w.frm->Text1();
    QSpinBox* spinner = w.frm->UpDown1();
    ASSERT_EQ(spinner->maximum(), 12);
    w.view().view_centre_x = 0;
    w.frm->hscroll1()->setRange(-100, 100);

    struct Step {
        const char* typed;  // nullptr: the spinner steps up
        const char* shown;
        double load_case;
        std::size_t redraws;
    };
    const Step steps[] = {
        {"2", "2", 2, 1},     {"2", "2", 2, 0},   // the case already shown
        {"1.5", "2", 2, 0},                       // rounds to the case shown
        {"2.5", "2", 2, 0},                       // halves to even
        {"3.5", "4", 4, 1},   {"99", "1", 1, 1},  // above the number of cases
        {"abc", "1", 1, 0},   {"/home/x", "1", 1, 0}, {"0", "1", 1, 0},
        {"", "", 1, 0},  // emptied: nothing changes
        {nullptr, "2", 2, 1}, {"9", "9", 9, 1},       {nullptr, "10", 10, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed != nullptr ? s.typed : "spinner up");
        w.driver.redraws.clear();
        if (s.typed != nullptr) {
            text->setText(QString::fromLatin1(s.typed));
        } else {
            spinner->stepUp();
        }
        EXPECT_EQ(text->text().toStdString(), s.shown);
        if (*s.shown != '\0') EXPECT_EQ(spinner->value(), std::stoi(s.shown));
        EXPECT_EQ(w.frm->session().current_load_case, s.load_case);
        ASSERT_EQ(w.driver.redraws.size(), s.redraws);
        if (s.redraws == 1) {
            EXPECT_EQ(w.driver.redraws[0].mode, -2);
            EXPECT_EQ(w.driver.redraws[0].zoom_factor, 2.0);
            EXPECT_EQ(w.driver.redraws[0].load_case, s.load_case);
        }
    }

    // With results on screen the case is drawn as a result, at the scroll bars' centre.
    w.show_results();
    w.view().redraw_in_progress = 1;
    w.frm->hscroll1()->setValue(30);
    w.view().redraw_in_progress = 0;
    spinner->stepDown();
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, 2);
    EXPECT_EQ(w.driver.redraws[0].centre_x, 1500.0);
}

TEST(ViewCommands, MenuStatesResetTheBoxAndOpeningShowsTheCaseDrawn)
{
    ViewWindow w;
    w.open();
    w.frm->Text1()->setText(QStringLiteral("3"));
    ASSERT_EQ(w.frm->session().current_load_case, 3.0);
    w.driver.redraws.clear();
    w.frm->VisProps3();
    EXPECT_EQ(w.frm->Text1()->text(), QStringLiteral("1"));
    EXPECT_EQ(w.frm->UpDown1()->maximum(), 1);
    EXPECT_EQ(w.frm->session().current_load_case, 1.0);
    EXPECT_TRUE(w.driver.redraws.empty());

    // The end of an analysis shows its case in both the box and the spinner.
    w.frm->session().current_load_case = 5.0;
    w.frm->set_load_case_maximum(12);
    EXPECT_EQ(w.frm->Text1()->text(), QStringLiteral("5"));
    EXPECT_EQ(w.frm->UpDown1()->value(), 5);
    EXPECT_TRUE(w.driver.redraws.empty());
}

TEST(ViewCommands, ZoomToolArmsDisarmsAndZoomsOnTheClickedPoint)
{
    ViewWindow w;
    w.open();
    QAction* zoom_in = w.frm->menu_item(MainFrmControl::zoom_in);
    QAction* zoom_out = w.frm->menu_item(MainFrmControl::Zoom_out);
    ASSERT_TRUE(zoom_in->isEnabled());
    ASSERT_EQ(w.view().picture_pointer, kPointerCrosshair);

    zoom_in->trigger();
    EXPECT_EQ(w.view().picture_pointer, kPointerCustom);
    EXPECT_EQ(w.frm->Picture1()->mouse_pointer(), kPointerCustom);
    EXPECT_EQ(w.view().zoom_factor, 1.0);
    zoom_in->trigger();
    EXPECT_EQ(w.view().picture_pointer, kPointerCrosshair);
    EXPECT_EQ(w.view().zoom_factor, 1.0);
    w.frm->toolbar_button(16)->trigger();
    EXPECT_EQ(w.view().picture_pointer, kPointerCustom);
    EXPECT_EQ(w.view().zoom_factor, 4.0);
    EXPECT_TRUE(w.driver.redraws.empty());

    // The click: a user scale of one pixel a millimetre puts pixel (125, 175) at x 125, y
    // -175; centred on the nearest 50 mm, halves to even.
    w.frm->Picture1()->surface().scale(0, 0, w.frm->Picture1()->width(),
                                       -w.frm->Picture1()->height());
    w.frm->toolbar_button(16)->trigger();  // disarm
    w.frm->toolbar_button(15)->trigger();  // arm zoom in
    w.view().zoom_level = 1.0;
    w.click(Qt::LeftButton, {125, 175});
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, -2);
    EXPECT_EQ(w.driver.redraws[0].zoom_factor, 1.0);
    EXPECT_EQ(w.driver.redraws[0].centre_x, 100.0);
    EXPECT_EQ(w.driver.redraws[0].centre_y, -200.0);
    EXPECT_EQ(w.view().zoom_level, 2.0);
    // One shot: the pointer is the cross again and a further click does nothing.
    EXPECT_EQ(w.view().picture_pointer, kPointerCrosshair);
    w.click(Qt::LeftButton);
    EXPECT_EQ(w.driver.redraws.size(), 1u);

    // A zoom out click also wakes the magnification window's hidden "Zoom in".
    zoom_out->trigger();
    w.click(Qt::LeftButton);
    EXPECT_EQ(w.view().zoom_level, 1.0);
    ASSERT_NE(w.frm->view_commands().magnify_frm(), nullptr);
    EXPECT_TRUE(w.frm->view_commands().magnify_frm()->Command1()->isEnabled());

    // Zoom all disarms the tool and fits the input.
    zoom_in->trigger();
    w.driver.redraws.clear();
    w.frm->menu_item(MainFrmControl::zoom_all)->trigger();
    EXPECT_EQ(w.view().picture_pointer, kPointerCrosshair);
    EXPECT_EQ(w.view().zoom_level, 1.0);
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, -1);

    // Nothing while an analysis shows the hourglass.
    w.frm->set_mouse_pointers(kPointerHourglass);
    w.driver.redraws.clear();
    zoom_in->trigger();
    w.frm->menu_item(MainFrmControl::zoom_all)->trigger();
    EXPECT_EQ(w.view().picture_pointer, kPointerHourglass);
    EXPECT_TRUE(w.driver.redraws.empty());
}

TEST(ViewCommands, ScrollBarsPanWithTheVerticalGuard)
{
    ViewWindow w;
    w.open();
    QScrollBar* h = w.frm->hscroll1();
    QScrollBar* v = w.frm->vscroll1();
    // The vertical bar holds its values negated: its top is the larger y.
    w.view().redraw_in_progress = 1;
    h->setRange(-1000, 1000);
    v->setRange(-1000, 1000);
    h->setValue(0);
    v->setValue(0);
    w.view().redraw_in_progress = 0;
    w.view().view_centre_x = 7;
    w.view().view_centre_y = 9;

    h->setValue(700);
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, -2);
    EXPECT_EQ(w.driver.redraws[0].centre_x, 35000.0);
    EXPECT_EQ(w.driver.redraws[0].centre_y, 0.0);
    EXPECT_EQ(w.driver.redraws[0].zoom_factor, 2.0);

    // Moving the vertical bar down lowers the centre; the horizontal 35 m stays as it was.
    w.view().view_centre_x = 7;
    v->setValue(20);
    ASSERT_EQ(w.driver.redraws.size(), 2u);
    EXPECT_EQ(w.driver.redraws[1].centre_x, 7.0);
    EXPECT_EQ(w.driver.redraws[1].centre_y, -1000.0);

    // While a redraw sets the bars nothing is redrawn.
    w.view().redraw_in_progress = 1;
    h->setValue(5);
    v->setValue(5);
    w.view().redraw_in_progress = 0;
    EXPECT_EQ(w.driver.redraws.size(), 2u);
}

// The plotter's vertical bar has its Min at the top and above its Max; Qt holds it negated.
TEST(ViewCommands, PlotterScrollRangesHoldOnTheVerticalBar)
{
    QScrollBar horizontal(Qt::Horizontal);
    QScrollBar vertical(Qt::Vertical);
    QtScrollBars bars(horizontal, vertical);
    for (ScrollBarId id : {ScrollBarId::horizontal, ScrollBarId::vertical}) {
        const bool v = id == ScrollBarId::vertical;
        // A fit sets Max, then Min; a redraw widens and sets the value.
        bars.set_scroll_max(id, v ? -30 : 90);
        bars.set_scroll_min(id, v ? 80 : -20);
        bars.set_scroll_value(id, 12);
        EXPECT_EQ(bars.scroll_max(id), v ? -30 : 90);
        EXPECT_EQ(bars.scroll_min(id), v ? 80 : -20);
        EXPECT_EQ(bars.scroll_value(id), 12);
    }
    // The vertical bar's top is the larger y.
    EXPECT_EQ(vertical.minimum(), -80);
    EXPECT_EQ(vertical.value(), -12);
}

TEST(ViewCommands, ResizeKeepsTheMinimumAndRedrawsFitted)
{
    ViewWindow w;
    w.open();
    const QSize minimum = w.frm->minimumSize();
    EXPECT_EQ(minimum, QSize(533, 400));  // 8000 x 6000 twips
    w.frm->resize(333, 267);              // 5000 x 4000 twips
    EXPECT_EQ(w.frm->size(), minimum);

    w.driver.redraws.clear();
    w.frm->resize(1000, 700);
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, -1);
    EXPECT_EQ(w.driver.redraws[0].redraw_in_progress, 1);
    // The drawing has the new size before it is fitted.
    EXPECT_EQ(w.frm->Picture1()->surface().width(), w.frm->Picture1()->width());

    w.show_results();
    w.frm->resize(900, 650);
    ASSERT_EQ(w.driver.redraws.size(), 1u);
    EXPECT_EQ(w.driver.redraws[0].mode, 1);

    // No model: no redraw.
    ViewWindow empty;
    empty.driver.redraws.clear();
    empty.frm->resize(800, 600);
    EXPECT_TRUE(empty.driver.redraws.empty());
}

TEST(ViewCommands, RightClickCopiesTheDrawingAndTheStatusComesBack)
{
    ViewWindow w;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // No project: nothing copied, pointer and status alone.
    w.frm->set_status_text("before");
    QTest::mousePress(w.frm->Picture1(), Qt::RightButton);
    EXPECT_TRUE(clipboard->image().isNull());
    EXPECT_EQ(w.frm->status_text(), "before");
    QTest::mouseRelease(w.frm->Picture1(), Qt::RightButton);

    w.open();
    w.frm->set_status_text("Failure load factor = 2.5");
    QTest::mousePress(w.frm->Picture1(), Qt::RightButton);
    const QImage copied = clipboard->image();
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), w.frm->Picture1()->surface().image().size());
    EXPECT_EQ(w.frm->status_text(), kCopiedToClipboardStatus);
    EXPECT_EQ(w.view().picture_pointer, kPointerCustom);
    QTest::mouseRelease(w.frm->Picture1(), Qt::RightButton);
    EXPECT_EQ(w.frm->status_text(), "Failure load factor = 2.5");
    EXPECT_EQ(w.view().picture_pointer, kPointerCrosshair);
}

TEST(ViewCommands, ReadOutMeasuresFromSpanOnesLeftSpringing)
{
    ViewWindow w;
    ViewCommands& view = w.frm->view_commands();
    QLabel* label = view.Label1();
    label->setText(QStringLiteral("stale"));
    view.Picture1_MouseMove(0, 0, 10.0, 10.0);
    EXPECT_TRUE(label->text().isEmpty());  // no model

    w.open();
    SpringingCorners& corners = w.frm->session().springing_corners;
    corners.springing_inner_left_x.redim({{0, 1}, {0, 1}});
    corners.springing_inner_left_y.redim({{0, 1}, {0, 1}});
    corners.springing_inner_left_x(1, 1) = -300.0;
    corners.springing_inner_left_y(1, 1) = 100.0;
    view.Picture1_MouseMove(0, 0, 1925.0, 40.0);
    EXPECT_EQ(label->text().toStdString(), "x: 2220, y:-60");  // 222.5 and -6: halves to even
    // The right button held alone leaves the read-out as it is.
    view.Picture1_MouseMove(2, 0, 0.0, 0.0);
    EXPECT_EQ(label->text().toStdString(), "x: 2220, y:-60");
    // Through the drawing's own mouse events, in its user scale.
    QTest::mouseMove(w.frm->Picture1(), {30, 40});
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("x:"))) << label->text().toStdString();

    // Regression: Close left the last read-out over the closed window.
    w.frm->menu_item(MainFrmControl::Closefile)->trigger();
    EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
}

TEST(ViewCommands, MagnifyWindowSliderScalesTheMechanism)
{
    ViewWindow w;
    w.open();
    w.show_results();
    w.view().displacement_magnification = 30.0;
    int slider_at_open = -1;
    w.on_magnify = [&](MagnifyFrm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Magnify displacements"));
        slider_at_open = f.Slider1()->value();
        EXPECT_TRUE(w.driver.redraws.empty());  // placing the slider draws nothing
        f.Slider1()->setValue(0);
        f.Slider1()->setValue(20);
        f.Command3()->click();
    };
    w.frm->menu_item(MainFrmControl::viewcontrol)->trigger();
    EXPECT_EQ(slider_at_open, 54);
    ASSERT_EQ(w.driver.redraws.size(), 2u);
    EXPECT_EQ(w.driver.redraws[0].mode, 2);
    EXPECT_EQ(w.driver.redraws[0].magnification, 0.0);
    EXPECT_EQ(w.driver.redraws[1].magnification, 4.0);
    EXPECT_EQ(w.driver.redraws[1].zoom_factor, 2.0);
    EXPECT_EQ(w.frm->view_commands().magnify_frm(), nullptr);  // unloaded by Close

    // Opened again it reads the magnification afresh; automatic keeps the slider's place.
    w.view().displacement_magnification = 0.25;
    w.driver.redraws.clear();
    w.frm->menu_item(MainFrmControl::viewcontrol)->trigger();
    EXPECT_EQ(slider_at_open, 5);
    w.view().displacement_magnification = -1.0;
    w.driver.redraws.clear();
    w.frm->menu_item(MainFrmControl::viewcontrol)->trigger();
    EXPECT_EQ(slider_at_open, 0);

    // Its hidden "Zoom in" steps the level and gives up at level 4.
    w.on_magnify = [](MagnifyFrm&) {};
    w.frm->menu_item(MainFrmControl::viewcontrol)->trigger();
    MagnifyFrm* f = w.frm->view_commands().magnify_frm();
    ASSERT_NE(f, nullptr);
    w.view().zoom_level = 1.0;
    for (int press = 1; press <= 3; ++press) f->Command1()->click();
    EXPECT_EQ(w.view().zoom_level, 4.0);
    EXPECT_FALSE(f->Command1()->isEnabled());
    EXPECT_EQ(w.view().zoom_factor, 1.0);
}

TEST(ViewCommands, CursorFilesComeFromTheProgramFolderElseStandardCursors)
{
    tavo::testing::ScratchFolder folder;
    const std::string program = folder.folder("bin");
    EXPECT_EQ(load_tool_cursor(program, ToolCursor::magnify).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(load_tool_cursor(program, ToolCursor::select).shape(), Qt::DragCopyCursor);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(QString::fromStdString(program + "magnify.cur"), "PNG"));
    EXPECT_EQ(load_tool_cursor(program, ToolCursor::magnify).shape(), Qt::BitmapCursor);
    // A file that is no picture falls back as well.
    std::ofstream(fs::path(program) / "select.cur") << "not a cursor";
    EXPECT_EQ(load_tool_cursor(program, ToolCursor::select).shape(), Qt::DragCopyCursor);
}

}  // namespace
}  // namespace tavo
