#include "controls/numeric_field/quilp_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "field_recorder.h"

namespace quilp {
namespace {

using Events = std::vector<std::string>;
using testing::FieldRecorder;

struct Shown {
    QString text;
    QString title;
};

class QuilpFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        saved_hook_ =
            QuilpField::setMessageHook([this](QWidget*, const QString& text, const QString& title) {
                shown_.push_back({text, title});
            });
    }
    void TearDown() override
    {
        QuilpField::setMessageHook(saved_hook_);
        QLocale::setDefault(saved_locale_);
    }

    static void type(QuilpField& f, const char* keys) { QTest::keyClicks(f.txtValue(), keys); }
    static QString text(const QuilpField& f) { return f.txtValue()->text(); }

    std::vector<Shown> shown_;

private:
    QLocale saved_locale_;
    QuilpField::MessageHook saved_hook_;
};

// Regression: a typed value outside the limits used to be replaced by the limit without a word
// ("-500" became 0); it is reported and kept as typed, for the host to refuse.
TEST_F(QuilpFieldTest, OutOfRangeTypingIsReportedAndKeptAsTyped)
{
    struct Row {
        double minimum;
        const char* keys;
        const char* text;
        double value;
        int bad_values;
    };
    const std::vector<Row> rows{
        {0, "1500", "1500", 1500, 1},  // the fourth key leaves the range
        {0, "-500", "-500", -500, 3},  // every key after the minus is below the minimum
        {1, "0", "0", 0, 1},
        {0, "999", "999", 999, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        QuilpField f;
        f.setMinValue(row.minimum);
        FieldRecorder r(f);
        type(f, row.keys);
        EXPECT_EQ(text(f), row.text);
        EXPECT_EQ(f.value(), row.value);
        EXPECT_EQ(r.count("BadValue"), row.bad_values);
        EXPECT_EQ(r.count("Change"), static_cast<int>(std::string(row.keys).size()));
        EXPECT_EQ(f.in_range(), row.bad_values == 0);
    }
    QuilpField f;
    type(f, "-500");
    EXPECT_EQ(f.range_message(), "-500 is not allowed here: enter a value from 0 to 1000.");
    f.txtValue()->clear();
    f.setMinValue(1);
    EXPECT_FALSE(f.in_range());
    EXPECT_EQ(f.range_message(), "An empty value is not allowed here: enter a value from 1 to 1000.");
    f.setBlank(true);  // blanked by its host and still empty: nothing to refuse
    EXPECT_TRUE(f.in_range());
}

// Regression: "1e5" typed into a field used to give 15 with no word; the refused "e" now says
// what may be typed.
TEST_F(QuilpFieldTest, RefusedCharacterSaysWhatMayBeTyped)
{
    QWidget window;
    auto* f = new QuilpField(&window);
    f->setMaxValue(15);
    window.show();
    QToolTip::hideText();
    type(*f, "1e5");
    EXPECT_EQ(text(*f), "15");
    EXPECT_EQ(QToolTip::text(), "Only a number can be typed here: digits, one \".\" and a leading \"-\".");
    QToolTip::hideText();
}

TEST_F(QuilpFieldTest, TypedKeysUnderEnglishAndGermanLocales)
{
    struct Row {
        QLocale::Language language;
        const char* keys;
        const char* text;
        double value;
        int bad_keys;
    };
    const std::vector<Row> rows{
        {QLocale::English, "2.5", "2.5", 2.5, 0},   {QLocale::German, "2,5", "2,5", 2.5, 0},
        {QLocale::English, "2.5.", "2.5", 2.5, 1},  {QLocale::German, "2,5,", "2,5", 2.5, 1},
        {QLocale::German, "2.5", "25", 25.0, 1},    {QLocale::English, "2,5", "25", 25.0, 1},
        {QLocale::English, "12ab3", "123", 123, 2}, {QLocale::English, "1-", "1", 1.0, 1},
        {QLocale::English, "-5", "-5", -5.0, 0},    {QLocale::English, "--5", "-5", -5.0, 1},
        {QLocale::English, " 5+e", "5", 5.0, 3},    {QLocale::German, "-,5", "-,5", -0.5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.keys << " " << int(row.language));
        QLocale::setDefault(QLocale(row.language));
        QuilpField f;
        f.setMinValue(-100);
        FieldRecorder r(f);
        type(f, row.keys);
        EXPECT_EQ(text(f), row.text);
        EXPECT_EQ(f.value(), row.value);
        EXPECT_EQ(r.count("BadKey"), row.bad_keys);
        EXPECT_EQ(r.count("BadValue"), 0);
    }
}

TEST_F(QuilpFieldTest, MinusOnlyAtTheStartAndOnlyOnce)
{
    QuilpField f;
    f.setMinValue(-100);
    FieldRecorder r(f);
    type(f, "5-");
    EXPECT_EQ(r.count("BadKey"), 1);
    EXPECT_EQ(text(f), "5");

    r.clear();
    QTest::keyClick(f.txtValue(), Qt::Key_Home);
    QTest::keyClick(f.txtValue(), '-');
    EXPECT_EQ(r.events, (Events{"KeyDown 36 0", "KeyDown 189 0", "KeyPress 45", "Change"}));
    EXPECT_EQ(text(f), "-5");
    EXPECT_EQ(f.value(), -5.0);

    r.clear();
    QTest::keyClick(f.txtValue(), Qt::Key_Home);
    QTest::keyClick(f.txtValue(), '-');
    EXPECT_EQ(r.checks(), (Events{"BadKey"}));
    EXPECT_EQ(text(f), "-5");
}

TEST_F(QuilpFieldTest, PastedTextsAreCheckedWhole)
{
    struct Row {
        const char* pasted;
        Events checks;
        const char* text;
        double value;
    };
    const std::vector<Row> rows{
        {"12ab", {"BadValue 2", "Change", "Change"}, "7", 7.0},
        {"1,000", {"Change"}, "1,000", 1.0},  // digit grouping is numeric, the parse stops at it
        {"2000", {"BadValue 1", "Change"}, "2000", 2000.0},
        {"-3", {"BadValue 1", "Change"}, "-3", -3.0},
        {"  42 ", {"Change"}, "  42 ", 42.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pasted);
        QuilpField f;
        f.setValue(7);
        FieldRecorder r(f);
        QApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        f.txtValue()->selectAll();
        f.txtValue()->paste();
        EXPECT_EQ(r.checks(), row.checks);
        EXPECT_EQ(text(f), row.text);
        EXPECT_EQ(f.value(), row.value);
    }
}

// A pasted text that is not numeric returns to the last value, even one left by a partial entry
// below the minimum; the value outside the limits is reported and kept.
TEST_F(QuilpFieldTest, NonNumericTextAfterAPartialEntryReturnsToIt)
{
    QuilpField f;
    f.setMinValue(1);
    type(f, "-");
    FieldRecorder r(f);
    f.txtValue()->setText("abc");
    EXPECT_EQ(r.checks(), (Events{"BadValue 2", "BadValue 1", "Change", "Change"}));
    EXPECT_EQ(text(f), "0");
    EXPECT_FALSE(f.in_range());
}

TEST_F(QuilpFieldTest, KeysTheFilterPassesOrRefuses)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Events seen;  // KeyPress and BadKey, in order
    };
    const std::vector<Row> rows{
        {Qt::Key_Backspace, {}, {"KeyPress 8"}},
        {Qt::Key_Return, {}, {"KeyPress 13"}},
        {Qt::Key_A, {}, {"BadKey", "KeyPress 0"}},
        {Qt::Key_Space, {}, {"BadKey", "KeyPress 0"}},
        {Qt::Key_Escape, {}, {"BadKey", "KeyPress 0"}},
        {Qt::Key_C, Qt::ControlModifier, {"BadKey", "KeyPress 0"}},
        {Qt::Key_X, Qt::ControlModifier, {"BadKey", "KeyPress 0"}},
        {Qt::Key_V, Qt::ControlModifier, {"BadKey", "KeyPress 0"}},
        {Qt::Key_Left, {}, {}},
        {Qt::Key_Delete, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QuilpField f;
        f.setValue(58);
        QApplication::clipboard()->setText("9");
        if (row.modifiers == Qt::ControlModifier) {
            f.txtValue()->selectAll();
        } else {
            f.txtValue()->setCursorPosition(1);
        }
        FieldRecorder r(f);
        QTest::keyClick(f.txtValue(), row.key, row.modifiers);
        Events seen;
        for (const std::string& e : r.events) {
            if (e.rfind("KeyPress", 0) == 0 || e == "BadKey") seen.push_back(e);
        }
        EXPECT_EQ(seen, row.seen);
        // Refused shortcuts neither copy nor cut nor paste.
        if (row.modifiers == Qt::ControlModifier) {
            EXPECT_EQ(text(f), "58");
            EXPECT_EQ(QApplication::clipboard()->text(), "9");
        }
    }
}

// Regression: Ctrl+A was refused as a control character, so what was typed next went after the
// text (1000 became 10002000). It selects the text, as select-all does in any text box, and is
// no character: the host sees no KeyPress and nothing is refused.
TEST_F(QuilpFieldTest, CtrlASelectsTheTextSoTypingReplacesIt)
{
    QuilpField f;
    f.setMaxValue(10000);
    f.setValue(1000);
    f.txtValue()->setCursorPosition(4);
    FieldRecorder r(f);
    QTest::keyClick(f.txtValue(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.txtValue()->selectedText(), "1000");
    for (const std::string& e : r.events) EXPECT_EQ(e.rfind("KeyDown", 0), 0u) << e;
    type(f, "2000");
    EXPECT_EQ(text(f), "2000");
    EXPECT_EQ(f.value(), 2000.0);
}

// The text box's context menu copies the text and pastes through the change check: a pasted
// text that is not a number is refused and the text returns to the last value.
TEST_F(QuilpFieldTest, ContextMenuCopyAndPasteGoThroughTheCheck)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* f = new QuilpField(&dialog);
    layout->addWidget(f);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    f->txtValue()->setFocus();
    f->setValue(25);
    f->txtValue()->selectAll();
    // Runs the menu's entry whose caption starts with `entry` ("&Copy").
    const auto run_menu = [f](const QString& entry) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                f->txtValue()->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f->txtValue(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(entry)) chosen = action;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isEnabled());
        chosen->trigger();
        menu->close();
    };
    QApplication::clipboard()->clear();
    run_menu(QStringLiteral("&Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "25");

    struct Row {
        const char* pasted;
        Events checks;
        const char* text;
    } rows[] = {
        {"12ab", {"BadValue 2", "Change", "Change"}, "25"},
        {"300", {"Change"}, "300"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pasted);
        f->txtValue()->selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
        FieldRecorder r(*f);
        run_menu(QStringLiteral("&Paste"));
        EXPECT_EQ(r.checks(), row.checks);
        EXPECT_EQ(text(*f), row.text);
    }
    EXPECT_EQ(QApplication::focusWidget(), f->txtValue());
}

// Regression: the context menu named Ctrl+Z, Ctrl+X, Ctrl+C and Ctrl+V beside its commands, keys
// that type control characters the field refuses; only select-all's key is named there.
TEST_F(QuilpFieldTest, ContextMenuNamesOnlyTheKeyTheFieldTakes)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* f = new QuilpField(&dialog);
    layout->addWidget(f);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    f->txtValue()->setFocus();
    f->setValue(25);
    f->txtValue()->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                            f->txtValue()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f->txtValue(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList named;  // entries with a key after the tab
    QStringList commands;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        commands << action->text().section(QLatin1Char('\t'), 0, 0);
        if (action->text().contains(QLatin1Char('\t'))) named << action->text();
    }
    menu->close();
    for (const char* command : {"&Undo", "Cu&t", "&Copy", "&Paste", "Select All"}) {
        EXPECT_TRUE(commands.contains(QLatin1String(command))) << command;
    }
    ASSERT_EQ(named.size(), 1) << named.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(named.front().section(QLatin1Char('\t'), 1),
              QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText));
}

// Enter passes the filter and a refused Escape types nothing: both still reach the dialog that
// holds the field, for its default and cancel buttons.
TEST_F(QuilpFieldTest, EnterAndEscapeStillReachTheDialog)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* field = new QuilpField(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        QTest::keyClicks(field->txtValue(), "12");
        QTest::keyClick(field->txtValue(), key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(field->value(), 12.0);
    }
}

TEST_F(QuilpFieldTest, ShiftInsertStillPastesAndTheCheckCatchesIt)
{
    QuilpField f;
    f.setValue(5);
    FieldRecorder r(f);
    QApplication::clipboard()->setText("x");
    QTest::keyClick(f.txtValue(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(r.checks(), (Events{"BadValue 2", "Change", "Change"}));
    EXPECT_EQ(text(f), "5");
}

TEST_F(QuilpFieldTest, HostChangesToKeyCodesTakeEffect)
{
    QLocale::setDefault(QLocale(QLocale::German));
    QuilpField f;
    f.setMinValue(-100);
    // A host that types the decimal separator for the period, drops the digit 9, ignores
    // backspace and turns the left arrow into Home.
    QObject::connect(&f, &QuilpField::KeyPress, &f, [](qint16& ascii) {
        if (ascii == 0) ascii = u',';
        if (ascii == u'9') ascii = 0;
    });
    QObject::connect(&f, &QuilpField::KeyDown, &f, [](qint16& code, qint16&) {
        if (code == 8) code = 0;
        if (code == 37) code = 36;
    });
    FieldRecorder r(f);
    type(f, "29.5");
    EXPECT_EQ(text(f), "2,5");
    EXPECT_EQ(f.value(), 2.5);
    EXPECT_EQ(r.count("BadKey"), 1);  // the period, before the host's substitution
    QTest::keyClick(f.txtValue(), Qt::Key_Backspace);
    EXPECT_EQ(text(f), "2,5");
    QTest::keyClick(f.txtValue(), Qt::Key_Left);
    QTest::keyClick(f.txtValue(), '-');
    EXPECT_EQ(text(f), "-2,5");
}

TEST_F(QuilpFieldTest, ValueSetterClampsAndShows)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double kMax = std::numeric_limits<double>::max();
    struct Row {
        double minimum, maximum, set, value;
        const char* text;
    };
    const std::vector<Row> rows{
        {0, 1000, 2000, 1000, "1000"},
        {0, 1000, -5, 0, "0"},
        {0, 1000, nan, 0, "0"},
        {0, 1000, inf, 1000, "1000"},
        {-10, 10, -inf, -10, "-10"},
        {0, 1000, 2.5, 2.5, "2.5"},
        {0, 1, 1.0 / 3.0, 0.333333333333333, "0.333333333333333"},
        // The largest double must not read back from its text as infinity.
        {0, kMax, kMax, 1.79769313486231e308, "1.79769313486231e+308"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        QuilpField f;
        f.setMinValue(row.minimum);
        f.setMaxValue(row.maximum);
        FieldRecorder r(f);
        f.setValue(row.set);
        EXPECT_EQ(f.value(), row.value);
        EXPECT_EQ(text(f), row.text);
        EXPECT_EQ(r.checks(), (Events{"Change"}));  // no BadValue
        EXPECT_EQ(r.notified, (std::vector<QString>{"Value"}));
    }
    QLocale::setDefault(QLocale(QLocale::German));
    QuilpField f;
    f.setValue(2.5);
    EXPECT_EQ(text(f), "2,5");
}

TEST_F(QuilpFieldTest, LimitSettersRefuseCrossingWithAMessage)
{
    QuilpField f;
    f.setValue(2);
    FieldRecorder r(f);

    f.setMinValue(5);  // accepted; value and text are not re-checked
    EXPECT_EQ(f.minValue(), 5.0);
    EXPECT_EQ(f.value(), 2.0);
    EXPECT_EQ(text(f), "2");
    EXPECT_EQ(r.notified, (std::vector<QString>{"MinValue"}));
    EXPECT_TRUE(shown_.empty());

    r.clear();
    f.setMinValue(2000);
    f.setMaxValue(1);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].text, "Minimum cannot exceed Maximum!");
    EXPECT_EQ(shown_[1].text, "Maximum cannot be less than Minimum!");
    EXPECT_EQ(shown_[0].title, "Quilp_Lib");
    EXPECT_EQ(f.minValue(), 5.0);
    EXPECT_EQ(f.maxValue(), 1000.0);
    EXPECT_EQ(r.notified, (std::vector<QString>{"Range"}));

    r.clear();
    f.setMaxValue(5);  // equality is accepted on both sides
    f.setMinValue(5);
    EXPECT_EQ(f.maxValue(), 5.0);
    EXPECT_EQ(r.notified, (std::vector<QString>{"MaxValue", "Range", "MinValue"}));

    // Limits that are not finite numbers are ignored without a message.
    r.clear();
    f.setMinValue(std::numeric_limits<double>::quiet_NaN());
    f.setMaxValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.minValue(), 5.0);
    EXPECT_EQ(f.maxValue(), 5.0);
    EXPECT_EQ(shown_.size(), 2u);
    EXPECT_TRUE(r.notified.empty());
    EXPECT_TRUE(r.events.empty());
}

TEST_F(QuilpFieldTest, BlankEmptiesTheTextAndFalseLeavesIt)
{
    QuilpField f;
    f.setValue(25);
    FieldRecorder r(f);
    f.setBlank(true);
    EXPECT_EQ(text(f), "");
    EXPECT_EQ(f.value(), 0.0);
    EXPECT_TRUE(f.blank());
    EXPECT_EQ(r.checks(), (Events{"Change"}));
    EXPECT_EQ(r.notified, (std::vector<QString>{"Blank"}));

    r.clear();
    f.setBlank(false);
    EXPECT_EQ(text(f), "");
    EXPECT_FALSE(f.blank());
    EXPECT_TRUE(r.checks().empty());
}

TEST_F(QuilpFieldTest, EnabledAndAppearanceShowOnTheTextBox)
{
    QuilpField f;
    FieldRecorder r(f);
    ASSERT_TRUE(f.setProperty("Enabled", false));
    EXPECT_FALSE(f.fieldEnabled());
    EXPECT_FALSE(f.txtValue()->isEnabled());
    EXPECT_TRUE(f.isEnabled());  // QWidget's own state is untouched
    EXPECT_EQ(f.txtValue()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Button));
    f.setFieldEnabled(true);
    EXPECT_TRUE(f.txtValue()->isEnabled());
    EXPECT_EQ(f.txtValue()->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Active, QPalette::Base));

    EXPECT_TRUE(f.txtValue()->hasFrame());
    f.setAppearance(0);
    EXPECT_FALSE(f.txtValue()->hasFrame());
    f.setAppearance(2);
    EXPECT_TRUE(f.txtValue()->hasFrame());
    EXPECT_EQ(r.notified, (std::vector<QString>{"Enabled", "Enabled", "Appearance", "Appearance"}));
}

TEST_F(QuilpFieldTest, QtPropertiesCarryTheStoredNames)
{
    QuilpField f;
    EXPECT_EQ(f.property("Range"), QVariant::fromValue<qint16>(1000));
    EXPECT_FALSE(f.setProperty("Range", 5));  // read-only
    ASSERT_TRUE(f.setProperty("MaxValue", 50.0));
    ASSERT_TRUE(f.setProperty("Value", 75.0));
    EXPECT_EQ(f.property("Value").toDouble(), 50.0);
    EXPECT_EQ(f.property("MinValue").toDouble(), 0.0);
    EXPECT_EQ(f.property("Appearance"), QVariant::fromValue<qint16>(1));
    EXPECT_EQ(f.property("Blank"), QVariant(false));
}

// A text that is not a number is reported and left; so is an empty field whose 0 lies outside
// its limits: nothing is replaced by a limit, the host refuses the value.
TEST_F(QuilpFieldTest, FocusLossReportsWithoutCorrecting)
{
    struct Row {
        const char* text;
        double min;
        double max;
        Events checks;
    };
    const std::vector<Row> rows{{"12ab", 0, 1000, {"BadValue 2"}},
                                {"-", 0, 1000, {}},
                                {"", 0, 1000, {}},
                                {"5", 0, 1000, {}},
                                {"", 1, 100000, {"BadValue 1"}},
                                {"-", 1, 100000, {"BadValue 1"}},
                                {"", -50, -10, {"BadValue 1"}},
                                {"", -1.57, 1000, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.min));
        QuilpField f;
        f.setMinValue(row.min);
        f.setMaxValue(row.max);
        {
            // A text the change check never saw (as an input method might leave it); a fresh
            // field holds 0 whatever its limits, as an emptied one does.
            const QSignalBlocker quiet(f.txtValue());
            f.txtValue()->setText(row.text);
        }
        FieldRecorder r(f);
        QFocusEvent lost(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.txtValue(), &lost);
        EXPECT_EQ(r.checks(), row.checks);
        EXPECT_EQ(text(f), row.text);
    }
}

}  // namespace
}  // namespace quilp
