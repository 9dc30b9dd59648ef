// The vehicle library dialog: its add, delete and rename with the name dialogs, the axle edit
// rule, the zero-intensity stop, and the vehicle file's export and import.
#include "editor/vehicle_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <functional>

#include "editor/properties_launchers.h"
#include "editor/vehicle_name_dialogs.h"
#include "editor_fixture.h"

namespace tavo::testing {
namespace {

// The two-span example on its loading pages with the library dialog open on "Single axle";
// the name dialogs take `typed` and press OK (nothing typed: Cancel).
struct Library {
    OpenedDialog d{file_text(kExampleFolder / "two_span.tvx"), {}, false};
    Properties_form& f = *d.form;
    std::vector<std::string> typed;  // one name per name dialog, in turn
    std::optional<std::string> file;  // the file dialogs' answer
    Vehicle_form* v = nullptr;

    Library()
    {
        EXPECT_TRUE(prepare_properties_launch(f, PropertiesLauncher::loading));
        f.show_sub_dialog = [this](QDialog& dialog) {
            if (auto* names = dynamic_cast<VehicleNameDialog*>(&dialog)) {
                if (typed.empty()) return;
                names->Text1->setText(QString::fromStdString(typed.front()));
                typed.erase(typed.begin());
                names->Command1_Click();
            }
        };
        f.View_vehicle_lib_Click();
        v = &f.vehicle_library_dialog();
        v->choose_file = [this](bool) { return file; };
    }
    std::string names() const
    {
        std::string out;
        for (int i = 0; i < v->Vehicle_name_combo->count(); ++i) {
            out += v->Vehicle_name_combo->itemText(i).toStdString() + ";";
        }
        return out;
    }
    std::string axles() const
    {
        std::string out;
        for (int r = 1; r < v->Vehicle_Axle_Grid->Rows(); ++r) {
            for (int c = 1; c <= 3; ++c) out += v->Vehicle_Axle_Grid->TextMatrix(r, c) + (c < 3 ? "," : ";");
        }
        return out;
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& m : d.messages.shown) out.push_back(m.text);
        return out;
    }
    void type_into(int row, int col, double value)
    {
        v->Vehicle_Axle_Grid->setCurrent(row, col);
        v->Vehicle_Axle_Grid_Click();
        v->msfltext_axle->setValue(value);
    }
};

TEST(VehicleLibrary, OpensOnTheFirstVehicle)
{
    Library l;
    EXPECT_EQ(l.names(), "Single axle;Tandem;");
    EXPECT_EQ(l.axles(), "0,300,100;");
    l.v->Vehicle_name_combo->setCurrentIndex(1);
    EXPECT_EQ(l.axles(), "0,250,80;1500,250,80;");
}

// Regression: Enter and Esc did nothing. OK is the only way out, so both press it, and an axle
// without a load keeps the dialog open as OK does.
TEST(VehicleLibrary, EnterAndEscPressOk)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        for (const bool unloaded : {false, true}) {
            SCOPED_TRACE(std::to_string(key) + (unloaded ? " unloaded axle" : ""));
            Library l;
            l.v->show();
            QApplication::setActiveWindow(l.v);
            if (unloaded) l.v->No_of_Axles->setCurrentIndex(1);
            l.v->Vehicle_name_combo->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(l.v->isVisible(), unloaded);
            EXPECT_EQ(l.messages().size(), unloaded ? 1u : 0u);
        }
    }
}

TEST(VehicleLibrary, AxleEditsFollowTheRule)
{
    Library l;
    l.v->No_of_Axles->setCurrentIndex(2);  // two new empty rows
    struct Row {
        int row, col;
        double value;
        bool accepted;
    } rows[] = {
        {1, 2, -1, false}, {1, 3, -5, false}, {1, 3, 0, false}, {1, 2, 0, true},
        {1, 1, -500, true}, {2, 3, 0, true},  {3, 3, 12.5, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.row) + "," + std::to_string(r.col) + " " + std::to_string(r.value));
        const std::string before = l.v->Vehicle_Axle_Grid->TextMatrix(r.row, r.col);
        const std::size_t shown = l.d.messages.shown.size();
        l.type_into(r.row, r.col, r.value);
        EXPECT_EQ(l.v->msfltext_axle_Validate(), r.accepted);
        EXPECT_EQ(l.d.messages.shown.size(), shown + (r.accepted ? 0 : 1));
        if (!r.accepted) {
            EXPECT_EQ(l.messages().back(), "Invalid value - please re-enter");
            EXPECT_EQ(l.v->Vehicle_Axle_Grid->TextMatrix(r.row, r.col), before);
        }
    }
    EXPECT_EQ(l.axles(), "-500,0,100;,,0;,,12.5;");

    // OK stops at the last axle without a load and puts the editor on its intensity.
    l.v->msfltext_axle->hide();
    l.v->Exit_button_Click();
    EXPECT_EQ(l.messages().back(), "Load intensity must be nonzero");
    EXPECT_EQ(l.v->Vehicle_Axle_Grid->Row(), 2);
    EXPECT_EQ(l.v->Vehicle_Axle_Grid->Col(), 3);
    EXPECT_FALSE(l.v->msfltext_axle->isHidden());
    // The stored values stay in the library.
    EXPECT_EQ(l.d.tables.vehicle_library.vehicles[0].axles.size(), 3u);
}

// Regression: a refused axle edit (an intensity of 0 over 100) left the editor showing 0 with
// the focus where the user was going, and Tab moved on without the check, dropping the edit.
// The cell keeps its old text, which the editor shows again selected for re-entry, and the
// focus stays in the editor on that cell (a click on another cell does not take it there).
TEST(VehicleLibrary, ARefusedEditKeepsTheOldTextAndTheFocusInTheEditor)
{
    Library l;
    l.v->show();
    QApplication::setActiveWindow(l.v);
    l.v->No_of_Axles->setCurrentIndex(1);  // a second axle, for Enter to move down to
    FlexGrid* grid = l.v->Vehicle_Axle_Grid;
    QuilpField* editor = l.v->msfltext_axle;
    struct Row {
        const char* name;
        std::function<void()> leave;
    } rows[] = {
        {"Tab", [&] { QTest::keyClick(editor->txtValue(), Qt::Key_Tab); }},
        {"Enter", [&] { QTest::keyClick(editor->txtValue(), Qt::Key_Return); }},
        {"a click on a button",
         [&] {
             QTest::mouseClick(static_cast<QWidget*>(l.v->Vehicle_change_name), Qt::LeftButton);
         }},
        {"a click on the axle count", [&] { l.v->No_of_Axles->setFocus(Qt::MouseFocusReason); }},
        {"a click on another cell",
         [&] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(1, 1)).center());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid->setCurrent(1, 3);
        l.v->Vehicle_Axle_Grid_Click();
        QTest::keyClicks(editor->txtValue(), "0");
        ASSERT_EQ(editor->txtValue()->text(), "0");
        const std::size_t shown = l.d.messages.shown.size();
        row.leave();
        QApplication::processEvents();
        ASSERT_EQ(l.d.messages.shown.size(), shown + 1);
        EXPECT_EQ(l.messages().back(), "Invalid value - please re-enter");
        EXPECT_EQ(grid->TextMatrix(1, 3), "100");
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Col(), 3);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->txtValue()->text(), "100");
        EXPECT_EQ(editor->txtValue()->selectedText(), "100");
        EXPECT_EQ(QApplication::focusWidget(), editor->txtValue());
        // Typing again replaces the old text.
        QTest::keyClicks(editor->txtValue(), "90");
        EXPECT_TRUE(l.v->msfltext_axle_Validate());
        EXPECT_EQ(grid->TextMatrix(1, 3), "90");
        grid->setTextMatrix(1, 3, "100");
    }
    // An accepted edit goes in as Tab moves on.
    grid->setCurrent(1, 2);
    l.v->Vehicle_Axle_Grid_Click();
    QTest::keyClicks(editor->txtValue(), "250");
    QTest::keyClick(editor->txtValue(), Qt::Key_Tab);
    EXPECT_EQ(grid->TextMatrix(1, 2), "250");
    EXPECT_EQ(grid->Col(), 3);
    l.v->hide();
}

// Regression: scrolling the axle grid only hid the editor; the edit goes in, the position column
// becomes current and the grid takes the focus. The dialog sits 500 twips up and left of the
// screen's centre.
TEST(VehicleLibrary, ScrollingTheAxlesStoresTheEditAndFocusesTheGrid)
{
    Library l;
    l.v->show();
    QApplication::setActiveWindow(l.v);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int offset = twips_to_pixels(500);
    EXPECT_EQ(l.v->pos(), screen.center() - l.v->rect().center() - QPoint(offset, offset));

    l.v->No_of_Axles->setCurrentIndex(19);  // 20 axles: more rows than the grid shows
    FlexGrid* grid = l.v->Vehicle_Axle_Grid;
    grid->setCurrent(2, 3);
    emit grid->Click();
    l.v->msfltext_axle->setValue(42);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(grid->TextMatrix(2, 3), "42");
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(l.v->msfltext_axle->isHidden());
    l.v->hide();
}

TEST(VehicleLibrary, AddChecksTheNameAndNeedsAnIntensity)
{
    Library l;
    // Empty is ignored; a name another vehicle has (blanks aside) or with a double quote is
    // refused and the dialog stays open; a name differing in letter case is a new one.
    l.typed = {"", "Tandem ", "\"Big\" lorry", "tandem"};
    for (int i = 0; i < 3; ++i) l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;");
    EXPECT_EQ(l.messages(), (std::vector<std::string>{kVehicleNameTakenText, kVehicleNameQuoteText}));
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;tandem;");
    EXPECT_EQ(l.v->Vehicle_name_combo->currentIndex(), 2);
    EXPECT_EQ(l.axles(), "0,,;");
    EXPECT_EQ(l.v->Vehicle_Axle_Grid->Col(), 2);
    EXPECT_FALSE(l.v->msfltext_axle->isHidden());

    // Leaving at once: axle 1 has no load.
    l.v->msfltext_axle->hide();
    l.v->Exit_button_Click();
    EXPECT_EQ(l.messages().back(), "Load intensity must be nonzero");
    l.type_into(1, 3, 40);
    l.v->Exit_button_Click();
    EXPECT_TRUE(l.v->isHidden());
    const LibraryVehicle added = l.d.tables.vehicle_library.vehicles[2];
    EXPECT_EQ(added.name, "tandem");
    ASSERT_EQ(added.axles.size(), 1u);
    EXPECT_EQ(added.axles[0].intensity, 40);
    EXPECT_EQ(l.f.Vehicle_combo->count(), 3);

    // Twenty vehicles: Add says so and opens no name dialog.
    while (l.d.tables.vehicle_library.vehicles.size() < 20) {
        l.d.tables.vehicle_library.vehicles.push_back(added);
        l.d.tables.vehicle_library.vehicles.back().name += std::to_string(l.d.tables.vehicle_library.vehicles.size());
    }
    l.v->refill_names();
    l.typed = {"One too many"};
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.messages().back(), "Only 20 vehicles allowed in this version of TAVO");
    EXPECT_EQ(l.typed.size(), 1u);
}

// Guards the 0 kN axle that reached the project: after "Load intensity must be nonzero" the name
// list opened anyway and another vehicle could be picked.
TEST(VehicleLibrary, TheNameListStaysShutWhileAnAxleHasNoLoad)
{
    Library l;
    l.v->No_of_Axles->setCurrentIndex(1);  // axle 2 without intensity
    QComboBox* names = l.v->Vehicle_name_combo;
    // A click: the focus comes first, then the press; one report for both.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(names, &focus);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), names->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(names, &press);
    EXPECT_EQ(l.messages(), std::vector<std::string>{"Load intensity must be nonzero"});
    EXPECT_FALSE(names->view()->isVisible());
    save_refusal_pictures(*l.v, "zero kN axle", l.messages().back());
    // The keys that would pick another vehicle do nothing but report again.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(names, &down);
    EXPECT_EQ(names->currentIndex(), 0);
    EXPECT_EQ(l.messages().size(), 2u);
    EXPECT_EQ(l.v->Vehicle_Axle_Grid->Row(), 2);
    EXPECT_EQ(l.v->Vehicle_Axle_Grid->Col(), 3);
    // With the axle loaded the list works again.
    l.type_into(2, 3, 50);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(names, &again);
    EXPECT_EQ(names->currentIndex(), 1);
    EXPECT_EQ(l.messages().size(), 2u);
}

// Guards the names that lost a project's tail ("END" stopped packing and unpacking) and the
// two vehicles the writer made one ("A,B" was written "A B", "Мост" and "Брод" both "????").
TEST(VehicleLibrary, ANameThatIsAWordOfTheFileOrTheSameOnceWrittenIsRefused)
{
    Library l;
    l.typed = {"END", "user_span_details_1", "A B"};
    for (int i = 0; i < 3; ++i) l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;");
    EXPECT_EQ(l.messages(),
              (std::vector<std::string>{kVehicleNameFileWordText, kVehicleNameFileWordText}));
    save_refusal_pictures(*l.v, "vehicle named END", l.messages().front());
    l.type_into(1, 2, 300);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.type_into(1, 3, 40);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.v->msfltext_axle->hide();
    l.typed = {"A,B", "Tandem\t"};
    l.v->Create_New_Vehicle_Click();
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;");
    EXPECT_EQ(l.messages().back(), kVehicleNameTakenText);
    EXPECT_EQ(l.messages().size(), 4u);
    save_refusal_pictures(*l.v, "A,B beside A B", l.messages().back());

    // Names in another script: refused naming the characters, by Add and by Rename alike.
    l.typed = {"Мост", "橋 2", "Мост"};
    l.v->Create_New_Vehicle_Click();
    l.v->Create_New_Vehicle_Click();
    l.v->Vehicle_change_name_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;");
    EXPECT_EQ(l.messages()[4],
              "Vehicle names cannot hold \"М\", \"о\", \"с\", \"т\" (the project file cannot "
              "store them as typed) - please choose a new name");
    EXPECT_EQ(l.messages()[5],
              "Vehicle names cannot hold \"橋\" (the project file cannot store them as typed) - "
              "please choose a new name");
    EXPECT_EQ(l.messages()[6], l.messages()[4]);
    save_refusal_pictures(*l.v, "vehicle named in another script", l.messages()[4]);
    // The code page's own letters are names as typed.
    l.typed = {"Pont Neuf \u00e9\u20ac"};
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;Pont Neuf \u00e9\u20ac;");
    EXPECT_EQ(l.messages().size(), 7u);
    l.type_into(1, 2, 300);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.type_into(1, 3, 40);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.v->msfltext_axle->hide();

    // Renaming to a word of the file is refused as well.
    l.typed = {"Vehicles"};
    l.v->Vehicle_change_name_Click();
    EXPECT_EQ(l.messages().back(), kVehicleNameFileWordText);
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;Pont Neuf \u00e9\u20ac;");

    // And so is an imported one.
    l.d.scratch.write("in.csv", "END_VEHICLES\r\n0,300,100\r\n");
    l.file = (l.d.scratch.path() / "in.csv").string();
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.messages().back(), kImportedNameFileWordText);
    l.d.scratch.write("in.csv", "Мост\r\n0,300,100\r\n");
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.messages().back(),
              "Vehicle names cannot hold \"М\", \"о\", \"с\", \"т\" (the project file cannot "
              "store them as typed) - please modify name in file");
    EXPECT_EQ(l.names(), "Single axle;Tandem;A B;Pont Neuf \u00e9\u20ac;");
}

// Regression: a comma typed in a name was taken and written as a blank ("HGV, 44t" became
// "HGV  44t" after OK and in the file), and blanks and tabs around a name were stored with it.
TEST(VehicleLibrary, ACommaTypedInANameIsRefusedNamingItAndTheEndsAreTrimmed)
{
    Library l;
    l.typed = {"HGV, 44t"};
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;");
    const std::string refusal =
        "Vehicle names cannot hold \",\" (the project file cannot store them as typed) - please "
        "choose a new name";
    EXPECT_EQ(l.messages(), std::vector<std::string>{refusal});
    save_refusal_pictures(*l.v, "vehicle name with a comma", refusal);
    l.typed = {"\t HGV 44t\t"};
    l.v->Create_New_Vehicle_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;HGV 44t;");
    l.type_into(1, 2, 300);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.type_into(1, 3, 40);
    ASSERT_TRUE(l.v->msfltext_axle_Validate());
    l.v->msfltext_axle->hide();
    l.typed = {"HGV,40t"};
    l.v->Vehicle_change_name_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;HGV 44t;");
    EXPECT_EQ(l.messages().back(), refusal);
    EXPECT_EQ(l.messages().size(), 2u);
}

TEST(VehicleLibrary, DeleteAndRenameReachEveryLoadCase)
{
    Library l;
    // Case 1 shown; case 3 also uses "Single axle".
    LoadCaseTable& table = l.d.tables.load_case_table;
    table.editor_load_case_count = 3;
    table.cases[3].vehicle_count = 1;
    table.cases[3].entries[1] = {"Single axle", "700"};
    l.f.loading_cases_tab->setTabs(3);

    l.typed = {"Tandem", "Axle"};  // the first is another vehicle's name
    l.v->Vehicle_change_name_Click();
    EXPECT_EQ(l.messages().back(), kVehicleNameTakenText);
    EXPECT_EQ(l.names(), "Single axle;Tandem;");
    l.v->Vehicle_change_name_Click();
    EXPECT_EQ(l.names(), "Axle;Tandem;");
    EXPECT_EQ(l.f.Load_Vehicle_grid->TextMatrix(1, 1), "Axle");
    EXPECT_EQ(table.cases[2].entries[2].name, "Axle");
    EXPECT_EQ(table.cases[3].entries[1].name, "Axle");
    l.v->Vehicle_change_name_Click();  // Cancel
    EXPECT_EQ(l.names(), "Axle;Tandem;");

    // Deleting the first vehicle shows the one left, and every use of it is emptied.
    l.v->Delete_Vehicle_Click();
    EXPECT_EQ(l.names(), "Tandem;");
    EXPECT_EQ(l.axles(), "0,250,80;1500,250,80;");
    EXPECT_EQ(l.f.Load_Vehicle_grid->TextMatrix(1, 1), "");
    EXPECT_EQ(table.cases[2].entries[1].name, "Tandem");
    EXPECT_EQ(table.cases[2].entries[2].name, "");
    EXPECT_EQ(table.cases[3].entries[1].name, "");
    ASSERT_EQ(l.d.tables.vehicle_library.vehicles.size(), 1u);
    l.v->Delete_Vehicle_Click();
    EXPECT_EQ(l.messages().back(), "Must have at least one loading vehicle!");
    EXPECT_EQ(l.names(), "Tandem;");
}

TEST(VehicleLibrary, ExportAndImportAVehicleFile)
{
    Library l;
    const std::filesystem::path csv = l.d.scratch.path() / "truck.csv";
    l.typed = {"Truck 3 axles"};
    l.v->Create_New_Vehicle_Click();
    l.v->msfltext_axle->hide();  // the cells are filled directly below
    l.v->No_of_Axles->setCurrentIndex(2);
    const double cells[3][3] = {{0, 300, 100}, {1200, 300, 100}, {2400.5, 300, 75}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) l.v->Vehicle_Axle_Grid->setTextMatrix(r, c, editor_number_text(cells[r - 1][c - 1]));
    }
    l.file = csv.string();
    l.v->Vehicle_to_file_Click();
    EXPECT_EQ(file_text(csv), "Truck 3 axles\r\n0,300,100\r\n1200,300,100\r\n2400.5,300,75\r\n");

    // Over an existing file: Cancel keeps it; a write that fails keeps the old file and says so.
    l.v->Vehicle_Axle_Grid->setTextMatrix(3, 3, "80");
    l.d.messages.answers = {MessageAnswer::cancel};
    l.v->Vehicle_to_file_Click();
    EXPECT_EQ(l.messages().back(), "Overwrite existing file?");
    EXPECT_NE(file_text(csv).find("2400.5,300,75\r\n"), std::string::npos);
    const std::filesystem::path locked = l.d.scratch.path() / "locked.csv";
    std::filesystem::create_directory(locked);
    l.d.scratch.write("locked.csv/inside.txt", "kept");
    l.file = locked.string();
    l.v->Vehicle_to_file_Click();
    EXPECT_EQ(l.messages().back().rfind("Error saving vehicle file - check file not in use!", 0), 0u);
    EXPECT_EQ(file_text(locked / "inside.txt"), "kept");

    // Import: the same name again adds nothing; after the vehicle is deleted it comes back whole.
    l.file = csv.string();
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.messages().back(), "Vehicle name already exists - please modify name in file");
    EXPECT_EQ(l.names(), "Single axle;Tandem;Truck 3 axles;");
    l.v->Delete_Vehicle_Click();
    l.v->Vehicle_name_combo->setCurrentIndex(1);
    // A file's name with a comma, which the project file cannot hold, is refused naming it.
    l.d.scratch.write("comma.csv", "\"Truck, 3 axles\"\r\n0,300,100\r\n");
    l.file = (l.d.scratch.path() / "comma.csv").string();
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.messages().back(),
              "Vehicle names cannot hold \",\" (the project file cannot store them as typed) - "
              "please modify name in file");
    EXPECT_EQ(l.names(), "Single axle;Tandem;");
    l.file = csv.string();
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.names(), "Single axle;Tandem;Truck 3 axles;");
    EXPECT_EQ(l.v->Vehicle_name_combo->currentIndex(), 2);
    const LibraryVehicle& truck = l.d.tables.vehicle_library.vehicles[2];
    ASSERT_EQ(truck.axles.size(), 3u);
    EXPECT_EQ(truck.axles[2].position, 2400.5);
    EXPECT_EQ(truck.axles[2].intensity, 75);
}

TEST(VehicleLibrary, ImportAddsOnlyAWhollyValidFile)
{
    Library l;
    const std::size_t before = l.d.tables.vehicle_library.vehicles.size();
    struct Row {
        const char* name;
        std::string bytes;
        const char* message;
        const char* added;  // the name added, or nothing
    } rows[] = {
        {"last axle short", "Lorry\r\n0,300,100\r\n1200,300\r\n", "Vehicle file has invalid format!", nullptr},
        {"empty line after the axles", "Lorry\r\n0,300,100\r\n\r\n", "Vehicle file has invalid format!", nullptr},
        {"empty file", "", "Vehicle file has invalid format!", nullptr},
        // Kept in the project's code page, shown as text.
        {"Windows-1252 name", "Camion \xE9l\xE9phant\r\n0,300,100\r\n", nullptr, "Camion \xE9l\xE9phant"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        l.d.messages.shown.clear();
        l.d.scratch.write("in.csv", row.bytes);
        l.file = (l.d.scratch.path() / "in.csv").string();
        l.v->Vehicle_from_File_Click();
        if (row.message != nullptr) {
            EXPECT_EQ(l.messages(), std::vector<std::string>{row.message});
            EXPECT_EQ(l.d.tables.vehicle_library.vehicles.size(), before);
        } else {
            EXPECT_TRUE(l.messages().empty());
            ASSERT_EQ(l.d.tables.vehicle_library.vehicles.size(), before + 1);
            EXPECT_EQ(l.d.tables.vehicle_library.vehicles.back().name, row.added);
            EXPECT_EQ(l.v->Vehicle_name_combo->currentText(), QString::fromLatin1(row.added));
        }
        EXPECT_EQ(l.v->Vehicle_name_combo->count(), static_cast<int>(l.d.tables.vehicle_library.vehicles.size()));
    }

    // The vehicle being edited is stored first: an axle without a load stops the import.
    l.v->Vehicle_Axle_Grid->setTextMatrix(1, 3, "");
    l.d.scratch.write("in.csv", "Van\r\n0,300,20\r\n");
    l.v->Vehicle_from_File_Click();
    EXPECT_EQ(l.messages().back(), "Load intensity must be nonzero");
    EXPECT_EQ(l.names().find("Van"), std::string::npos);
}

}  // namespace
}  // namespace tavo::testing
