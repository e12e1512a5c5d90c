/*
 * Checks the segmented picker, first its model and then the widget. GlassSegmentedModel matches a
 * bound value to an option and divides the row among the cells; GlassSegmented adds clicks,
 * keyboard focus, signals and the pill that marks the selected cell. A click slides the pill with
 * an animation, while a selection set from outside moves it at once. A bound value that matches no
 * option is allowed and leaves nothing selected.
 */
#include "style/glass_segmented.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

std::vector<GlassSegmentedModel::Option> modes() {
    return {{QStringLiteral("windows"), QStringLiteral("Ventanas"),
             QStringLiteral("macwindow.on.rectangle")},
            {QStringLiteral("grid"), QStringLiteral("Grid"), QStringLiteral("square.split.2x2")}};
}

struct SegmentedTest : ::testing::Test {
    sim::SimPlatform platform;
    GlassSegmented picker;
    // Options come first so that the selection finds its cell, and the fixed width gives the cells
    // the geometry that the pill is compared with.
    SegmentedTest() {
        picker.setOptions(modes());
        picker.setSelection(QStringLiteral("windows"));
        picker.resize(270, picker.sizeHint().height());
    }
};

}  // namespace

TEST(SegmentedModelTest, SelectionIsTheOptionWithTheBoundValue) {
    GlassSegmentedModel model;
    model.setOptions(modes());
    model.setSelection(QStringLiteral("off"));
    EXPECT_FALSE(model.selectedIndex()) << "a value no option has selects nothing";
    // A click returns the value to write, even when it is already selected. An index past the last
    // option, such as 2 here, returns nothing and leaves the selection alone.
    EXPECT_EQ(model.click(1), QVariant(QStringLiteral("grid")));
    EXPECT_EQ(model.selectedIndex(), 1);
    EXPECT_EQ(model.click(1), QVariant(QStringLiteral("grid")))
        << "clicking it again writes it again";
    EXPECT_FALSE(model.click(2));
    EXPECT_EQ(model.selectedIndex(), 1);
}

TEST(SegmentedModelTest, CellsShareTheRowEvenlyButKeepTheirLabels) {
    const struct {
        std::vector<qreal> natural;
        qreal available;
        std::vector<qreal> widths;
    } cases[] = {
        {{80, 60}, 260, {130, 130}},          // room for both: even halves
        {{200, 40, 40}, 300, {200, 50, 50}},  // the wide one keeps its width, the rest share
        {{80, 60}, 100, {80, 60}},            // too narrow: never below the label
        {{}, 100, {}},
    };
    // Cells wider than an even share keep their width and the others divide what is left. With 300
    // points for three cells the share is 100, so the 200 stays and the rest get (300 - 200) / 2 =
    // 50 each. With 100 points for 80 and 60 both keep their labels, and the row overflows to 140.
    for (const auto& c : cases) {
        EXPECT_EQ(GlassSegmentedModel::cellWidths(c.natural, c.available), c.widths);
    }
}

TEST_F(SegmentedTest, ClickSelectsAndSlidesThePill) {
    QSignalSpy activated(&picker, &GlassSegmented::activated);
    QSignalSpy changed(&picker, &GlassSegmented::selectionChanged);
    // The pill's rectangle is optional, so the test must stop here if it is missing, before it is
    // dereferenced.
    ASSERT_TRUE(picker.pillRect());
    EXPECT_EQ(*picker.pillRect(), QRectF(picker.cell(0)->geometry()));

    QTest::mouseClick(picker.cell(1), Qt::LeftButton);
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("grid")));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(picker.cell(1)->isChecked());
    EXPECT_FALSE(picker.cell(0)->isChecked());
    EXPECT_NE(*picker.pillRect(), QRectF(picker.cell(1)->geometry()))
        << "the pill slides, it does not jump";
    // The end of the slide, reached by setting its time rather than waiting.
    auto* slide = picker.findChild<QVariantAnimation*>();
    ASSERT_NE(slide, nullptr);
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(*picker.pillRect(), QRectF(picker.cell(1)->geometry()));

    // activated reports each click, selectionChanged only a new value, so just the first count
    // rises.
    QTest::mouseClick(picker.cell(1), Qt::LeftButton);
    EXPECT_EQ(activated.count(), 2) << "the same value is written again";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SegmentedTest, OutsideChangesMoveThePillAtOnceAndUnknownValuesHideIt) {
    picker.setSelection(QStringLiteral("grid"));
    EXPECT_EQ(*picker.pillRect(), QRectF(picker.cell(1)->geometry()));

    picker.setSelection(QStringLiteral("off"));
    EXPECT_FALSE(picker.pillRect());
    EXPECT_FALSE(picker.cell(0)->isChecked());
    EXPECT_FALSE(picker.cell(1)->isChecked());
    QTest::mouseClick(picker.cell(0), Qt::LeftButton);
    // With no pill shown there is no place to slide from, so it is at its final position right
    // after the click, without the animation being advanced.
    ASSERT_TRUE(picker.pillRect()) << "the pill appears under the clicked option";
    EXPECT_EQ(*picker.pillRect(), QRectF(picker.cell(0)->geometry()));
}

TEST_F(SegmentedTest, KeyboardMovesBetweenOptionsAndSelects) {
    picker.show();
    // Keyboard focus needs an active window; without one focusWidget() could be null, and the key
    // clicks below would have no target.
    QApplication::setActiveWindow(&picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.cell(0)->setFocus(Qt::TabFocusReason);
    // Keys go to whichever widget has the focus at that moment, so each step also depends on the
    // move before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), picker.cell(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), picker.cell(1)) << "stops at the last option";
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("windows"))) << "moving does not select";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("grid")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    // Return selects just as Space does; Left has moved the focus back to the first cell before
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(picker.selection(), QVariant(QStringLiteral("windows")));
    EXPECT_EQ(picker.cell(0)->accessibleName(), QStringLiteral("Ventanas"));
}
