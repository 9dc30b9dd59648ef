// Saving and loading a field's settings through its property bag.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include "controls/numeric_field/quilp_field.h"
#include "field_recorder.h"

namespace quilp {
namespace {

using testing::FieldRecorder;

// Fixture. Each test runs under US English and with a message hook that fails the test as soon as
// any message is shown, so every limit conflict met while loading must be settled without a
// message. TearDown puts both back, because the default locale and the hook are process-wide.
class QuilpFieldStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() copies the current default locale, so it is saved here before it is replaced.
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // setMessageHook returns the hook it replaces, which is kept so TearDown can reinstall it.
        saved_hook_ = QuilpField::setMessageHook([](QWidget*, const QString&, const QString&) {
            ADD_FAILURE() << "no refusal expected";
        });
    }
    void TearDown() override
    {
        QuilpField::setMessageHook(saved_hook_);
        QLocale::setDefault(saved_locale_);
    }

private:
    QLocale saved_locale_;
    QuilpField::MessageHook saved_hook_;
};

TEST_F(QuilpFieldStoreTest, NewInstanceHasTheDefaultsAndStoresNothing)
{
    QuilpField f;
    EXPECT_EQ(f.value(), 0.0);
    EXPECT_EQ(f.minValue(), 0.0);
    EXPECT_EQ(f.maxValue(), 1000.0);
    EXPECT_TRUE(f.fieldEnabled());
    EXPECT_FALSE(f.blank());
    EXPECT_EQ(f.appearance(), 1);
    // With the default limits of 0 and 1000, range() is a qint16 of 1000; for other limits, other
    // tests find it invalid.
    EXPECT_EQ(f.range(), QVariant::fromValue<qint16>(1000));
    EXPECT_EQ(f.txtValue()->text(), "");

    QVariantMap bag{{"value", 3.0}};  // a stale entry of a default value goes
    f.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty());
}

TEST_F(QuilpFieldStoreTest, SaveThenLoadGivesTheSameField)
{
    QuilpField saved;
    saved.setMinValue(-5);
    saved.setMaxValue(50);
    saved.setValue(12.5);
    saved.setFieldEnabled(false);
    saved.setAppearance(0);
    QVariantMap bag;
    saved.WriteProperties(bag);
    // QVariantMap orders its keys, so this list is sorted. Blank is absent because false is its
    // default. Value is present because 12.5 differs from 0.
    EXPECT_EQ(bag.keys(), (QStringList{"Appearance", "Enabled", "MaxValue", "MinValue", "Value"}));

    // Loaded under another locale: the stored numbers do not depend on it.
    QLocale::setDefault(QLocale(QLocale::German));
    // The field is built after the switch to German, so its text uses the comma ("12,5") while the
    // stored 12.5 reads the same.
    QuilpField loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.minValue(), -5.0);
    EXPECT_EQ(loaded.maxValue(), 50.0);
    EXPECT_EQ(loaded.value(), 12.5);
    EXPECT_EQ(loaded.txtValue()->text(), "12,5");
    EXPECT_FALSE(loaded.fieldEnabled());
    EXPECT_FALSE(loaded.txtValue()->isEnabled());
    EXPECT_EQ(loaded.appearance(), 0);
    EXPECT_FALSE(loaded.txtValue()->hasFrame());
    EXPECT_FALSE(loaded.range().isValid());
    QVariantMap again;
    loaded.WriteProperties(again);
    // Writing the loaded field gives the bag it was read from, so reading and writing agree entry
    // for entry.
    EXPECT_EQ(again, bag);

    // A blank field keeps its empty text.
    QuilpField blank;
    blank.setValue(25);
    // Blanking resets the value to 0 (see the end of this test), so the bag keeps only Blank and
    // none of the 25.
    blank.setBlank(true);
    QVariantMap blank_bag;
    blank.WriteProperties(blank_bag);
    EXPECT_EQ(blank_bag, (QVariantMap{{"Blank", true}}));
    QuilpField reloaded;
    // The 9 is set first to show that a Value absent from the bag is loaded as its default 0.
    reloaded.setValue(9);
    reloaded.ReadProperties(blank_bag);
    EXPECT_TRUE(reloaded.blank());
    EXPECT_EQ(reloaded.txtValue()->text(), "");
    EXPECT_EQ(reloaded.value(), 0.0);
}

TEST_F(QuilpFieldStoreTest, StoredMinimumAloneLoadsWithTheOtherDefaults)
{
    // The host forms store names in lower case, numbers as numbers or as texts with ".".
    QLocale::setDefault(QLocale(QLocale::German));
    // A double and a text with "." both read as -1.57 under a German default, so stored texts are
    // read with "." whatever the locale. The lower-case key "minvalue" is still found.
    for (const QVariant& stored : {QVariant(-1.57), QVariant("-1.57")}) {
        SCOPED_TRACE(stored.toString().toStdString());
        QuilpField f;
        f.ReadProperties(QVariantMap{{"minvalue", stored}});
        EXPECT_EQ(f.minValue(), -1.57);
        EXPECT_EQ(f.maxValue(), 1000.0);
        EXPECT_EQ(f.value(), 0.0);
        EXPECT_EQ(f.txtValue()->text(), "0");
        EXPECT_EQ(f.appearance(), 1);
        EXPECT_TRUE(f.txtValue()->hasFrame());
        EXPECT_TRUE(f.txtValue()->isEnabled());
        // A fractional minimum leaves range() invalid.
        EXPECT_FALSE(f.range().isValid());
    }
}

TEST_F(QuilpFieldStoreTest, StoredValueIsClampedToTheStoredLimits)
{
    QuilpField f;
    // The stored Value of 20 is clamped to the stored maximum of 10 during the load.
    f.ReadProperties(QVariantMap{{"MaxValue", 10.0}, {"Value", 20.0}});
    EXPECT_EQ(f.value(), 10.0);
    EXPECT_EQ(f.txtValue()->text(), "10");
}

// Regression: a stored minimum above the maximum made every typed number bounce between the two
// limits until the stack ran out.
TEST_F(QuilpFieldStoreTest, StoredMinimumAboveMaximumRaisesTheMaximum)
{
    QuilpField f;
    // The stored minimum of 2000 lies above the default maximum of 1000. The maximum is raised to
    // 2000 and the value 0 is clamped up to it, with no message, since the fixture's hook would
    // fail the test.
    f.ReadProperties(QVariantMap{{"MinValue", 2000.0}});
    EXPECT_EQ(f.maxValue(), 2000.0);
    EXPECT_EQ(f.value(), 2000.0);
    EXPECT_EQ(f.txtValue()->text(), "2000");

    f.txtValue()->clear();
    FieldRecorder r(f);
    QTest::keyClick(f.txtValue(), '5');
    // Typing 5, below the minimum of 2000, gives one BadValue and then one Change. The text is
    // kept as typed, and the check does not loop between the limits.
    EXPECT_EQ(r.checks(), (std::vector<std::string>{"BadValue 1", "Change"}));
    EXPECT_EQ(f.txtValue()->text(), "5");
    EXPECT_FALSE(f.in_range());

    QuilpField g;
    // A stored maximum of 5 below a stored minimum of 10 gives way: the maximum becomes 10 and the
    // value 7 is clamped up to 10.
    g.ReadProperties(QVariantMap{{"MinValue", 10.0}, {"MaxValue", 5.0}, {"Value", 7.0}});
    EXPECT_EQ(g.minValue(), 10.0);
    EXPECT_EQ(g.maxValue(), 10.0);
    EXPECT_EQ(g.value(), 10.0);
}

TEST_F(QuilpFieldStoreTest, UnreadableEntriesKeepWhatTheFieldHad)
{
    QuilpField f;
    f.setMaxValue(500);
    f.setMinValue(-1);
    f.setValue(7);
    f.setFieldEnabled(false);
    f.setAppearance(0);
    // Each entry here cannot be read: texts that are not numbers, "maybe", 99999 (beyond the
    // qint16 range that Appearance reports in), an invalid QVariant and "nan". Each one leaves the
    // setting the field already had.
    f.ReadProperties(QVariantMap{{"MaxValue", "abc"},
                                 {"Value", "x"},
                                 {"Enabled", "maybe"},
                                 {"Appearance", 99999},
                                 {"Blank", QVariant()},
                                 {"MinValue", "nan"}});
    EXPECT_EQ(f.maxValue(), 500.0);
    EXPECT_EQ(f.minValue(), -1.0);
    EXPECT_EQ(f.value(), 7.0);
    EXPECT_EQ(f.txtValue()->text(), "7");
    EXPECT_FALSE(f.fieldEnabled());
    EXPECT_EQ(f.appearance(), 0);
    EXPECT_FALSE(f.blank());

    // Readable forms of the same entries; absent ones take their defaults.
    f.ReadProperties(QVariantMap{{"ENABLED", "True"}, {"appearance", 0.0}, {"blank", -1}});
    EXPECT_TRUE(f.fieldEnabled());
    EXPECT_TRUE(f.txtValue()->isEnabled());
    EXPECT_TRUE(f.blank());
    EXPECT_EQ(f.txtValue()->text(), "");
    // The -1 and 500 set earlier are replaced by the defaults 0 and 1000 because MinValue and
    // MaxValue are absent.
    EXPECT_EQ(f.minValue(), 0.0);
    EXPECT_EQ(f.maxValue(), 1000.0);
}

}  // namespace
}  // namespace quilp
