/*
 * Exercises a radio group, a spin edit and a screen-centring function through the state a user
 * would see. Tables of rows drive much of the checking, and where one control is walked through
 * its table, what a row leaves behind is the starting point of the next, so those rows can't be
 * reordered freely. The spin edit tests share a fixture that opens an active window and focuses
 * the control first, because typing, stepping and focus loss are what they measure. The centring
 * test is plain arithmetic on rectangles and needs no window.
 */
#include "TQuietSpinEdit.h"
#include "TRadioGroup.h"
#include "TScreenCentre.h"
#include "TSpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The parent owns the returned group, so callers keep it on their stack and delete nothing. The
// fixed 200 by 90 size is what the layout test measures the items against.
TRadioGroup* ThreeItems(QWidget& parent)
{
    auto* group = new TRadioGroup(&parent);
    group->setGeometry(0, 0, 200, 90);
    group->SetItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    return group;
}

// Reads the buttons themselves instead of asking ItemIndex(), so a group whose index and visible
// mark disagree is caught. Gives -1 when no button is checked, the same value ItemIndex() uses for
// no selection.
int CheckedButton(const TRadioGroup& group)
{
    for (int index = 0; index < group.Count(); ++index) {
        if (group.Button(index)->isChecked())
            return index;
    }
    return -1;
}

TEST(RadioGroup, SetItemIndexClampsAndClicksOnEverySelection)
{
    struct TRow
    {
        int Set;
        int Shown;
        int Clicks; // Click signals of this step
    };
    // One group walked through the rows in order: each starts where the last ended.
    const TRow rows[] = {
        {0, 0, 1}, {0, 0, 0},   {2, 2, 1},   {7, 2, 0}, {-3, -1, 0},
        {5, 2, 1}, {-1, -1, 0}, {-1, -1, 0}, {1, 1, 1}, {-100, -1, 0},
    };
    // Tracing some rows: 7 is pulled down to 2, which the row before already selected, so no click
    // follows. -3 clears the selection silently, and 5 then lands on 2 again but from -1, so it
    // does click.
    QWidget parent;
    TRadioGroup* group = ThreeItems(parent);
    EXPECT_EQ(group->ItemIndex(), -1);
    QSignalSpy clicks(group, &TRadioGroup::Click);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Set);
        clicks.clear();
        group->SetItemIndex(row.Set);
        EXPECT_EQ(group->ItemIndex(), row.Shown);
        EXPECT_EQ(CheckedButton(*group), row.Shown);
        EXPECT_EQ(clicks.count(), row.Clicks);
    }
}

TEST(RadioGroup, AUsersChoiceSelectsAndClicks)
{
    QWidget parent;
    TRadioGroup* group = ThreeItems(parent);
    parent.show();
    // Cleared before the spy exists, so the counts below belong to the mouse alone.
    group->SetItemIndex(-1);
    QSignalSpy clicks(group, &TRadioGroup::Click);
    // The point near the left edge hits the indicator; without one QTest aims at the centre of the
    // button, which may lie beyond a short caption.
    QTest::mouseClick(group->Button(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(group->Button(2), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(CheckedButton(*group), 2);
    EXPECT_EQ(clicks.count(), 2);

    // An empty group holds nothing, whatever is asked.
    TRadioGroup empty(&parent);
    empty.SetItemIndex(3);
    EXPECT_EQ(empty.ItemIndex(), -1);
}

TEST(RadioGroup, ItemsLieInsideTheBoxBelowItsCaption)
{
    QWidget parent;
    TRadioGroup* group = ThreeItems(parent);
    const int caption = group->fontMetrics().height();
    int lastTop = -1;
    for (int index = 0; index < group->Count(); ++index) {
        const QRect place = group->Button(index)->geometry();
        // Equivalent to top >= caption: an item may start right under the caption line but not
        // within it.
        EXPECT_GT(place.top(), caption - 1);
        EXPECT_GT(place.top(), lastTop);
        EXPECT_LE(place.bottom(), group->height());
        EXPECT_LE(place.right(), group->width());
        lastTop = place.top();
    }
}

// A spin edit ranged 1 to 100 and a second field to move the focus to. FWindow owns both, so the
// raw pointers are valid for the length of one test.
class SpinEdit : public testing::Test
{
protected:
    void SetUp() override
    {
        FSpin = new TQuietSpinEdit(&FWindow);
        FSpin->setRange(1, 100);
        FSpin->setValue(75);
        FOther = new QLineEdit(&FWindow);
        FOther->move(0, 40);
        FWindow.show();
        FWindow.activateWindow();
        // Focus is given only in an active window, so the wait comes before setFocus(); a failure
        // here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        FSpin->setFocus();
    }

    QLineEdit* Edit() const { return FSpin->findChild<QLineEdit*>(); }
    // Replaces the whole text key by key, sending the keys to the spin edit and not to its inner
    // line edit, so the control's own key handling takes part. Clearing must not beep, even on an
    // empty field: after "x" has left nothing, "3 0" still expects one beep, for the space.
    void Type(const QString& text)
    {
        Edit()->selectAll();
        QTest::keyClick(FSpin, Qt::Key_Backspace);
        for (const QChar character : text) {
            if (character.unicode() < 0x80) {
                QTest::keyClicks(FSpin, QString(character));
                continue;
            }
            // Outside ASCII QTest knows no key; the event carries the character alone.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(FSpin, &press);
        }
    }

    QWidget FWindow;
    TQuietSpinEdit* FSpin = nullptr;
    QLineEdit* FOther = nullptr;
};

TEST_F(SpinEdit, ValuesSetFromCodeArePulledIntoTheRange)
{
    const std::pair<int, int> rows[] = {{0, 1}, {-7, 1}, {1, 1}, {50, 50}, {100, 100}, {150, 100}};
    for (const auto& [set, shown] : rows) {
        FSpin->setValue(set);
        EXPECT_EQ(FSpin->value(), shown) << set;
    }
}

TEST_F(SpinEdit, ArrowKeysStepByOneWithinTheRange)
{
    FSpin->setValue(99);
    QTest::keyClick(FSpin, Qt::Key_Up);
    EXPECT_EQ(FSpin->value(), 100);
    QTest::keyClick(FSpin, Qt::Key_Up);
    EXPECT_EQ(FSpin->value(), 100);
    FSpin->setValue(2);
    QTest::keyClick(FSpin, Qt::Key_Down);
    QTest::keyClick(FSpin, Qt::Key_Down);
    EXPECT_EQ(FSpin->value(), 1);
}

TEST_F(SpinEdit, TypingTakesDigitsSignsAndTheSeparatorAndBeepsAtTheRest)
{
    struct TRow
    {
        const char* Typed;
        const char* Shown;
        int Beeps;
    };
    // The full-width nine is a digit to Unicode, yet it must be refused like a letter. A refused
    // key drops out alone: "4a2" leaves "42".
    const TRow rows[] = {
        {"42", "42", 0},  {"+7", "+7", 0}, {"-5", "-5", 0},  {"1.5", "1.5", 0},
        {"4a2", "42", 1}, {"x", "", 1},    {"3 0", "30", 1}, {"９", "", 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Typed);
        FSpin->FBeeps = 0;
        Type(QString::fromUtf8(row.Typed));
        EXPECT_EQ(Edit()->text(), QString::fromUtf8(row.Shown));
        EXPECT_EQ(FSpin->FBeeps, row.Beeps);
    }
}

TEST_F(SpinEdit, TypedTextReadsWithinTheRangeAndIsPulledInAtFocusLoss)
{
    struct TRow
    {
        const char* Typed;
        int Read;          // the value while the text still stands
        const char* After; // the text once the focus has gone
    };
    // Reading clamps at once, so "150" reads 100 while the field still shows 150. Text without a
    // usable number, such as "-" or "", reads as the minimum 1.
    const TRow rows[] = {
        {"42", 42, "42"},  {"150", 100, "100"}, {"0", 1, "1"}, {"-5", 1, "1"},
        {"+60", 60, "60"}, {"1.5", 1, "1"},     {"-", 1, "1"}, {"", 1, "1"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Typed);
        // The row before left the focus on FOther, so it has to be fetched back before typing.
        FSpin->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FSpin->hasFocus(); }, 2000));
        Type(QString::fromUtf8(row.Typed));
        EXPECT_EQ(FSpin->value(), row.Read);
        FOther->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FOther->hasFocus(); }, 2000));
        EXPECT_EQ(Edit()->text(), QString::fromUtf8(row.After));
        // Losing the focus rewrites the text to match the value; the value itself must not move.
        EXPECT_EQ(FSpin->value(), row.Read);
    }
}

TEST(ScreenCentre, TheClientAreaLiesInTheMiddleOfItsScreen)
{
    struct TRow
    {
        QSize Client;
        QRect Screen;
        QPoint TopLeft;
    };
    // Each corner is the screen's origin plus half the spare room, rounded down: (1280 - 427) / 2
    // gives 426, and the second screen gives 1280 + 746 = 2026. An oversized client gets a
    // negative offset, (1280 - 1500) / 2 = -110.
    const TRow rows[] = {
        {{427, 300}, {0, 0, 1280, 800}, {426, 250}},
        {{298, 226}, {0, 0, 1280, 800}, {491, 287}},
        {{298, 226}, {0, 0, 1281, 801}, {491, 287}},      // the odd pixel goes right and down
        {{427, 300}, {1280, 0, 1920, 1080}, {2026, 390}}, // a second screen to the right
        {{427, 300}, {0, -768, 1024, 768}, {298, -534}},  // one above the first
        {{1500, 900}, {0, 0, 1280, 800}, {-110, -50}},    // larger than the screen: centred too
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(TScreenCentre::Centred(row.Client, row.Screen), QRect(row.TopLeft, row.Client))
            << row.Screen.x() << "," << row.Screen.y();
    }
}

} // namespace
