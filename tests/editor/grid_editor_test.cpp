// Every table of the program under every way of leaving a cell, judged by what OK writes into
// the project file: a typed value reaches its own cell and no other, a refused or emptied one
// never reaches the file, and Esc leaves the cell as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "editor/properties_launchers.h"
#include "editor/spandrel_frm.h"
#include "editor/vehicle_form.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

struct Cell {
    int row = 0;
    int col = 0;
    bool operator<(const Cell& o) const { return row != o.row ? row < o.row : col < o.col; }
};
using Cells = std::map<Cell, std::string>;

enum class Holder { properties, spandrel, library };

// One table: where it lives, and the cells each move of the key map reaches from `start`.
struct Table {
    const char* name;
    std::string file;
    std::filesystem::path source;
    PropertiesLauncher launcher;
    // Sets the dialog up in place of the launcher (the new-bridge wizard).
    std::function<bool(Properties_form&)> launch;
    Holder holder;
    std::function<void(Properties_form&)> show;  // brings the table's page up
    std::function<FlexGrid*(Properties_form&)> grid;
    // What a value stored into a cell amounts to, for the reference file.
    std::function<void(Properties_form&, Cell, const std::string&)> set;
    Cell start;
    Cell enter_from, enter_to;
    Cell tab_to, backtab_to, up_to, down_to, other;
    // Another page's tab, when the table lies on a tab set.
    std::function<void(Properties_form&)> click_other_tab;
    // The value typed first into a cell and the one typed after a move, both changes the
    // analysis takes (a profile's or a span's points must still rise and fall as points do).
    std::function<std::string(Cell)> first = [](Cell) { return std::string("123"); };
    std::function<std::string(Cell)> second = [](Cell) { return std::string("77"); };
};

void click_at(QWidget* widget, QPoint at)
{
    QWidget* child = widget->childAt(at);
    QWidget* target = child != nullptr ? child : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, at));
}

void click_cell(FlexGrid* grid, Cell c)
{
    const QModelIndex index = grid->model()->index(c.row, c.col);
    grid->scrollTo(index);
    click_at(grid->viewport(), grid->visualRect(index).center());
}

// A point of the grid's viewport that no cell covers.
std::optional<QPoint> empty_area(FlexGrid* grid)
{
    const QSize size = grid->viewport()->size();
    for (const QPoint p : {QPoint(4, size.height() - 3), QPoint(size.width() - 3, 4),
                           QPoint(size.width() - 3, size.height() - 3)}) {
        if (!grid->indexAt(p).isValid()) return p;
    }
    return std::nullopt;
}

// Typed as the user's keyboard types: each key into whatever holds the focus then.
void type(const std::string& text)
{
    for (const char c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the focus for " << text;
        QTest::keyClicks(focus, QString(QChar(c)));
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing holds the focus for a key";
    QTest::keyClick(focus, k, mods);
}

struct Session {
    FlexGrid* grid = nullptr;
    std::function<void()> ok;  // the OK of the dialog holding the table
    std::function<std::size_t()> messages;  // messages shown so far
};

// Opens `t`, runs `act` on it, presses OK (the sub-dialog's first, then the Properties
// dialog's) and returns what was written; "(not written)" when OK was refused.
std::string run(const Table& t, const std::function<void(Session&, Properties_form&)>& act)
{
    OpenedDialog d(t.file, t.source, false);
    Properties_form& f = *d.form;
    EXPECT_TRUE(t.launch ? t.launch(f) : prepare_properties_launch(f, t.launcher));
    f.show();
    QApplication::setActiveWindow(&f);
    t.show(f);
    // A message box the dialog opens itself is answered and counted.
    std::size_t boxes = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->close();
        }
    });
    answer.start(20);
    Session s;
    s.messages = [&] { return d.messages.shown.size() + boxes; };
    if (t.holder == Holder::properties) {
        s.grid = t.grid(f);
        s.ok = [&f] { QTest::mouseClick(f.Save_and_exit_button, Qt::LeftButton); };
        act(s, f);
    } else {
        f.show_sub_dialog = [&](QDialog& dialog) {
            if (t.holder == Holder::spandrel) {
                auto* sp = dynamic_cast<SpandrelFrm*>(&dialog);
                if (sp == nullptr) return;
                sp->show();
                QApplication::setActiveWindow(sp);
                s.ok = [sp] { QTest::mouseClick(sp->OKButton, Qt::LeftButton); };
            } else {
                auto* lib = dynamic_cast<Vehicle_form*>(&dialog);
                if (lib == nullptr) return;
                lib->show();
                QApplication::setActiveWindow(lib);
                s.ok = [lib] { QTest::mouseClick(lib->Exit_button, Qt::LeftButton); };
            }
            s.grid = t.grid(f);
            act(s, f);
            if (dialog.isVisible()) dialog.hide();
        };
        if (t.holder == Holder::spandrel) {
            f.Modify_spandrel_button_Click();
        } else {
            f.View_vehicle_lib_Click();
        }
        QApplication::setActiveWindow(&f);
        f.Save_and_exit_button_Click();
    }
    return f.closed ? d.working_text() : std::string("(not written)");
}

// The file OK writes with `cells` stored as the dialog stores them.
std::string reference(const Table& t, const Cells& cells)
{
    return run(t, [&](Session& s, Properties_form& f) {
        for (const auto& [cell, text] : cells) t.set(f, cell, text);
        s.ok();
    });
}

Table rings_table()
{
    Table t;
    t.name = "rings";
    t.file = file_text(kExampleFolder / "two_span.tvx");
    t.launcher = PropertiesLauncher::geometry;
    t.holder = Holder::properties;
    t.show = [](Properties_form& f) {
        for (int i = 0; i < f.Geometry_tab->Tabs(); ++i) {
            if (f.Geometry_tab->TabCaption(i) == "Span 2") f.Geometry_tab->setTab(i);
        }
    };
    t.grid = [](Properties_form& f) { return f.SpanRings[2]; };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.SpanRings[2]->setTextMatrix(c.row, c.col, v);
    };
    // Span 2: rings (40, 215) and (36, 215).
    t.start = {1, 2};
    t.enter_from = {2, 1};
    t.enter_to = {1, 2};
    t.tab_to = {2, 1};
    t.backtab_to = {1, 1};
    t.up_to = {1, 2};  // no row above
    t.down_to = {2, 2};
    t.other = {2, 1};
    t.click_other_tab = [](Properties_form& f) {
        click_at(f.Geometry_tab->bar(), f.Geometry_tab->bar()->tabRect(0).center());
    };
    return t;
}

Table points_table()
{
    Table t = rings_table();
    t.name = "user-defined points";
    t.file = fixture_text("user_span.tvx");
    t.source = kFixtures / "user_span.tvx";
    t.show = [](Properties_form& f) {
        for (int i = 0; i < f.Geometry_tab->Tabs(); ++i) {
            if (f.Geometry_tab->TabCaption(i) == "Span 1") f.Geometry_tab->setTab(i);
        }
    };
    t.grid = [](Properties_form& f) { return f.SpanUserShape[1]; };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.SpanUserShape[1]->setTextMatrix(c.row, c.col, v);
    };
    // Points (0, 0) locked, (2500, 1250), (5000, 0).
    t.start = {2, 2};
    t.enter_from = {3, 1};
    t.enter_to = {2, 2};  // the top of the y column below the locked origin
    t.tab_to = {3, 1};
    t.backtab_to = {2, 1};
    t.up_to = {2, 2};  // the origin row takes no value
    t.down_to = {3, 2};
    t.other = {3, 1};
    t.first = [](Cell c) { return std::string(c.col == 1 ? "5200" : "1300"); };
    t.second = [](Cell c) {
        return std::string(c.col == 2 ? (c.row == 2 ? "1200" : "50") : c.row == 2 ? "2400" : "5300");
    };
    return t;
}

Table block_table()
{
    Table t;
    t.name = "block weights";
    t.file = file_text(kExampleFolder / "two_span.tvx");
    t.launcher = PropertiesLauncher::block_properties;
    t.holder = Holder::properties;
    t.show = [](Properties_form&) {};
    t.grid = [](Properties_form& f) { return f.Block_char_grid; };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.Block_char_grid->setTextMatrix(c.row, c.col, v);
        f.tables().block_override_flags.set(static_cast<std::size_t>(c.row), c.col, 1);
    };
    t.start = {2, 4};
    t.enter_from = {2, 4};
    t.enter_to = {3, 4};
    t.tab_to = {2, 5};
    t.backtab_to = {2, 3};
    t.up_to = {1, 4};
    t.down_to = {3, 4};
    t.other = {4, 3};
    t.click_other_tab = [](Properties_form& f) {
        click_at(f.Advanced_tab->bar(), f.Advanced_tab->bar()->tabRect(1).center());
    };
    return t;
}

Table profile_table()
{
    Table t;
    t.name = "fill profile";
    t.file = file_text(kExampleFolder / "two_span.tvx");
    t.launcher = PropertiesLauncher::geometry;
    t.holder = Holder::spandrel;
    t.show = [](Properties_form&) {};
    t.grid = [](Properties_form& f) {
        return f.findChild<SpandrelFrm*>()->user_defined_profile_grid;
    };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.findChild<SpandrelFrm*>()->user_defined_profile_grid->setTextMatrix(c.row, c.col, v);
    };
    // Points (0, 2600), (7500, 2600), (15000, 2200); rows 4 to 20 empty.
    t.start = {2, 2};
    t.enter_from = {2, 1};
    t.enter_to = {3, 1};
    t.tab_to = {3, 1};
    t.backtab_to = {2, 1};
    t.up_to = {1, 2};
    t.down_to = {3, 2};
    t.other = {3, 1};
    t.first = [](Cell c) { return std::string(c.col == 1 ? "7000" : "2800"); };
    t.second = [](Cell c) {
        return std::string(c.col == 2 ? "2700" : c.row == 2 ? "7200" : "14000");
    };
    return t;
}

Table axle_table()
{
    Table t;
    t.name = "axles";
    t.file = file_text(kExampleFolder / "two_span.tvx");
    t.launcher = PropertiesLauncher::loading;
    t.holder = Holder::library;
    t.show = [](Properties_form& f) {
        Vehicle_form& lib = f.vehicle_library_dialog();
        lib.refill_names();
        lib.Vehicle_name_combo->setCurrentIndex(1);  // "Tandem", before the dialog opens
    };
    t.grid = [](Properties_form& f) { return f.vehicle_library_dialog().Vehicle_Axle_Grid; };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.vehicle_library_dialog().Vehicle_Axle_Grid->setTextMatrix(c.row, c.col, v);
    };
    // Tandem: (0, 250, 80) and (1500, 250, 80).
    t.start = {2, 2};
    t.enter_from = {2, 1};
    t.enter_to = {1, 2};
    t.tab_to = {2, 3};
    t.backtab_to = {2, 1};
    t.up_to = {1, 2};
    t.down_to = {2, 2};  // no row below
    t.other = {1, 3};
    return t;
}

Table load_case_table()
{
    Table t;
    t.name = "load-case vehicles";
    t.file = file_text(kExampleFolder / "two_span.tvx");
    t.launcher = PropertiesLauncher::loading;
    t.holder = Holder::properties;
    t.show = [](Properties_form& f) {
        click_at(f.loading_cases_tab->bar(), f.loading_cases_tab->bar()->tabRect(1).center());
    };
    t.grid = [](Properties_form& f) { return f.Load_Vehicle_grid; };
    t.set = [](Properties_form& f, Cell c, const std::string& v) {
        f.Load_Vehicle_grid->setTextMatrix(c.row, c.col, v);
    };
    // Case 2: Tandem at 2000, Single axle at 12000.
    t.start = {1, 2};
    t.enter_from = {1, 2};
    t.enter_to = {2, 2};
    t.tab_to = {2, 1};
    t.backtab_to = {1, 1};
    t.up_to = {1, 2};
    t.down_to = {2, 2};
    t.other = {2, 2};
    t.click_other_tab = [](Properties_form& f) {
        click_at(f.loading_cases_tab->bar(), f.loading_cases_tab->bar()->tabRect(0).center());
    };
    return t;
}

// The new-bridge wizard's loading pages, reached by Next, on the second case.
Table wizard_load_case_table()
{
    Table t = load_case_table();
    t.name = "wizard load-case vehicles";
    t.launch = [](Properties_form& f) {
        return fill_properties_form(f) && prepare_new_bridge_wizard(f);
    };
    t.show = [](Properties_form& f) {
        while (f.loading_cases_tab->isHidden() || f.loading_cases_tab->Tab() < 1) {
            if (!f.Forward_button->isEnabled()) break;
            f.Forward_button_Click();
        }
    };
    // Only the current page's tab is open in the wizard.
    t.click_other_tab = {};
    return t;
}

constexpr const char* kRefused = "9999999";

// What the user types into a cell reached by a move, and what the cell then holds: a number in
// a number column; in the vehicle column the first letter of the other vehicle (case 2 has the
// tandem in row 1 and the single axle in row 2).
std::pair<std::string, std::string> second_entry(const Table& t, Cell c)
{
    if (t.holder == Holder::properties && std::string(t.name).find("load-case") != std::string::npos &&
        c.col == 1) {
        return c.row == 1 ? std::pair<std::string, std::string>{"S", "Single axle"}
                          : std::pair<std::string, std::string>{"T", "Tandem"};
    }
    return {t.second(c), t.second(c)};
}

// One table per test, so that each stays short under the sanitizers.
const std::map<std::string, std::function<Table()>>& every_table()
{
    static const std::map<std::string, std::function<Table()>> tables{
        {"rings", rings_table},
        {"user_points", points_table},
        {"block_weights", block_table},
        {"fill_profile", profile_table},
        {"axles", axle_table},
        {"load_case_vehicles", load_case_table},
        {"wizard_load_case_vehicles", wizard_load_case_table},
    };
    return tables;
}

class EveryWayOfLeavingACell : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryWayOfLeavingACell, OkWritesTheTypedValueIntoItsOwnCellOnly)
{
    const Table t = every_table().at(GetParam())();
    struct Way {
        const char* name;
        // The move's target, null for a way that leaves the grid.
        std::function<std::optional<Cell>(const Table&)> target;
        std::function<void()> keys;
        Cell Table::*from = &Table::start;
    };
    const Way moves[] = {
        {"Enter", [](const Table& t) { return t.enter_to; }, [] { key(Qt::Key_Return); },
         &Table::enter_from},
        {"Tab", [](const Table& t) { return t.tab_to; }, [] { key(Qt::Key_Tab); }},
        {"Shift+Tab", [](const Table& t) { return t.backtab_to; },
         [] { key(Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Up", [](const Table& t) { return t.up_to; }, [] { key(Qt::Key_Up); }},
        {"Down", [](const Table& t) { return t.down_to; }, [] { key(Qt::Key_Down); }},
    };
    std::vector<std::string> failures;
    {
        const std::string unchanged = reference(t, {});
        ASSERT_NE(unchanged, "(not written)") << t.name;
        auto check = [&](const std::string& way, const std::string& got, const Cells& cells) {
            const std::string want = cells.empty() ? unchanged : reference(t, cells);
            EXPECT_NE(want, "(not written)") << t.name << " / " << way;
            if (got != want) failures.push_back(std::string(t.name) + " / " + way);
            EXPECT_EQ(got, want) << t.name << " / " << way;
        };
        // The moves: the typed value stays in its cell, the next one goes where the move went.
        for (const Way& w : moves) {
            SCOPED_TRACE(std::string(t.name) + " / " + w.name);
            const Cell from = t.*(w.from);
            const Cell to = *w.target(t);
            const auto [second, second_text] = second_entry(t, to);
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, from);
                type(t.first(from));
                w.keys();
                type(second);
                s.ok();
            });
            Cells cells{{from, t.first(from)}};
            cells[to] = second_text;
            check(w.name, got, cells);
        }
        {
            SCOPED_TRACE(std::string(t.name) + " / a click on another cell");
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, t.start);
                type(t.first(t.start));
                click_cell(s.grid, t.other);
                type(second_entry(t, t.other).first);
                s.ok();
            });
            check("a click on another cell", got,
                  {{t.start, t.first(t.start)}, {t.other, second_entry(t, t.other).second}});
        }
        {
            // What is typed after a click beside the cells goes into the highlighted cell.
            SCOPED_TRACE(std::string(t.name) + " / a click on the empty area, then typing");
            bool clicked = false;
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, t.start);
                type(t.first(t.start));
                if (const auto p = empty_area(s.grid)) {
                    clicked = true;
                    click_at(s.grid->viewport(), *p);
                    type(t.second(t.start));
                }
                s.ok();
            });
            check("a click on the empty area, then typing", got,
                  {{t.start, clicked ? t.second(t.start) : t.first(t.start)}});
        }
        if (t.click_other_tab) {
            SCOPED_TRACE(std::string(t.name) + " / a click on another tab");
            const std::string got = run(t, [&](Session& s, Properties_form& f) {
                click_cell(s.grid, t.start);
                type(t.first(t.start));
                t.click_other_tab(f);
                s.ok();
            });
            check("a click on another tab", got, {{t.start, t.first(t.start)}});
        }
        {
            SCOPED_TRACE(std::string(t.name) + " / OK");
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, t.start);
                type(t.first(t.start));
                s.ok();
            });
            check("OK", got, {{t.start, t.first(t.start)}});
        }
        {
            SCOPED_TRACE(std::string(t.name) + " / Esc");
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, t.start);
                type(t.first(t.start));
                key(Qt::Key_Escape);
                key(Qt::Key_Escape);  // a second Esc in a cell is no Cancel of the dialog
                s.ok();
            });
            check("Esc", got, {});
        }
        // A refused value and an emptied cell: one message, the editor back on its cell with
        // the value selected, the dialog's OK refusing it too; Esc then puts the cell back.
        struct Refusal {
            const char* name;
            const char* typed;
        } refusals[] = {{"a refused value", kRefused}, {"an emptied cell", ""}};
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(t.name) + " / " + r.name);
            bool back_on_cell = false;
            bool ok_refused = false;
            std::size_t shown = 0;
            const std::string got = run(t, [&](Session& s, Properties_form&) {
                click_cell(s.grid, t.start);
                auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(box, nullptr);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                type(r.typed);
                key(Qt::Key_Tab);
                QApplication::processEvents();
                back_on_cell = QApplication::focusWidget() == box && box->isVisible() &&
                               s.grid->Row() == t.start.row && s.grid->Col() == t.start.col &&
                               box->selectedText() == box->text();
                QWidget* window = s.grid->window();
                s.ok();
                QApplication::processEvents();
                ok_refused = window->isVisible();
                // One message for the move and one for the OK that refused it too.
                shown = s.messages();
                if (ok_refused) {
                    key(Qt::Key_Escape);
                    s.ok();
                }
            });
            EXPECT_TRUE(back_on_cell);
            EXPECT_TRUE(ok_refused);
            EXPECT_EQ(shown, 2u);
            if (!back_on_cell || !ok_refused || shown != 2u) {
                failures.push_back(std::string(t.name) + " / " + r.name + " (refusal)");
            }
            check(r.name, got, {});
        }
    }
    std::string list;
    for (const std::string& f : failures) list += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << "failing table / way:" << list;
}

INSTANTIATE_TEST_SUITE_P(GridEditor, EveryWayOfLeavingACell,
                         ::testing::Values("rings", "user_points", "block_weights", "fill_profile",
                                           "axles", "load_case_vehicles",
                                           "wizard_load_case_vehicles"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace tavo::testing

namespace tavo::testing {
namespace {

// Regression: a new vehicle row's untouched position and a profile point with only its x were
// stored as 0 (the vehicle at the left springing, a point at y = 0). The empty cell is refused
// when left and by OK, and an untouched row stays empty and writes nothing.
TEST(GridEditor, AnEmptyCellInAStartedRowIsRefusedAndAnUntouchedRowWritesNothing)
{
    struct Case {
        const char* name;
        Table table;
        std::function<void(Session&, Properties_form&)> start;  // leaves the editor on the cell
        std::string typed;  // typed after the refusals, then OK
        Cells cells;        // what OK then writes; none: the file as it was
        std::size_t refusals;
    };
    Table profile = profile_table();
    Table vehicles = load_case_table();
    vehicles.set = [](Properties_form& f, Cell c, const std::string& v) {
        if (f.no_of_vehicles->currentIndex() < 2) f.no_of_vehicles->setCurrentIndex(2);
        f.Load_Vehicle_grid->setTextMatrix(c.row, c.col, v);
    };
    const Case cases[] = {
        {"a new vehicle row's position", vehicles,
         [](Session& s, Properties_form& f) {
             f.no_of_vehicles->setCurrentIndex(2);
             click_cell(s.grid, {3, 1});
             type("S");
             key(Qt::Key_Tab);
             click_cell(s.grid, {1, 2});  // refused: the editor stays on (3, 2)
         },
         "5000", {{{3, 1}, "Single axle"}, {{3, 2}, "5000"}}, 1},
        {"a profile point's y after Tab", profile,
         [](Session& s, Properties_form&) {
             click_cell(s.grid, {4, 1});
             type("16000");
             key(Qt::Key_Tab);
             key(Qt::Key_Down);  // refused: another row
         },
         "2000", {{{4, 1}, "16000"}, {{4, 2}, "2000"}}, 1},
        {"a profile point's y never visited", profile,
         [](Session& s, Properties_form&) {
             click_cell(s.grid, {4, 1});
             type("16000");
             key(Qt::Key_Return);
         },
         "2000", {{{4, 1}, "16000"}, {{4, 2}, "2000"}}, 0},
        {"an untouched row", profile,
         [](Session& s, Properties_form&) {
             click_cell(s.grid, {5, 1});
             key(Qt::Key_Tab);
             key(Qt::Key_Tab);
         },
         "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t before_ok = 0;
        std::size_t after_ok = 0;
        bool open_on_empty = false;
        const std::string got = run(c.table, [&](Session& s, Properties_form& f) {
            c.start(s, f);
            QApplication::processEvents();
            before_ok = s.messages();
            s.ok();  // refused while a started row has an empty cell
            QApplication::processEvents();
            after_ok = s.messages();
            auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            open_on_empty = box != nullptr && box->text().isEmpty();
            type(c.typed);
            s.ok();
        });
        EXPECT_EQ(before_ok, c.refusals);
        if (!c.typed.empty()) {
            EXPECT_EQ(after_ok, before_ok + 1);
            EXPECT_TRUE(open_on_empty);
        }
        EXPECT_EQ(got, c.cells.empty() ? reference(c.table, {}) : reference(c.table, c.cells));
    }
}

}  // namespace
}  // namespace tavo::testing
