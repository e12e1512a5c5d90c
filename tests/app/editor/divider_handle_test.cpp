/*
 * Checks the dividers between slots in three ways: the plain geometry of CanvasLogic, mouse events
 * sent to a DividerHandle, and DividerDrag called directly. A drag turns the travel across the
 * boundary into a fraction of the canvas and adds it to the position held since its first step.
 * Each step changes the shared AppState, and the start is forgotten only when the drag ends.
 */
#include "app/editor/divider_handle.h"

#include <QSignalSpy>

#include "app/editor/canvas_logic.h"
#include "app/editor/editor_fixture.h"

namespace ordivo::test {
namespace {

using Axis = ScreenLayout::Axis;
using Divider = ScreenLayout::Divider;
using Mode = AppState::Mode;

TEST(DividerGeometryTest, HandlesSpanTheirBoundary) {
    const QSizeF canvas(1600, 1000);
    // Half of a 1000-point-high screen; 40 points gives the 24-point minimum.
    const Divider half{Axis::vertical, 0.5, {0, 0.5}};
    // The boundary is 500 long and the handle stops 12 short of each end: 500 - 24 = 476. It is 28
    // thick and centred on x = 800, so it begins at 786.
    EXPECT_EQ(CanvasLogic::handleLength(half, canvas), 476);
    EXPECT_EQ(CanvasLogic::handleFrame(half, canvas), QRectF(786, 12, 28, 476));
    // The span of 0.04 is 40 long; 40 - 24 would leave 16, so the minimum applies, centred on the
    // middle of the span: 520 - 12 = 508.
    const Divider short_{Axis::vertical, 0.25, {0.5, 0.54}};
    EXPECT_EQ(CanvasLogic::handleLength(short_, canvas), 24);
    EXPECT_EQ(CanvasLogic::handleFrame(short_, canvas), QRectF(386, 508, 28, 24));

    // A 2 x 2 layout: the horizontal grip sits a quarter of its length left
    // of the crossing, clear of the vertical one.
    const Divider column{Axis::vertical, 0.5, {0, 1}};
    const Divider row{Axis::horizontal, 0.5, {0, 1}};
    EXPECT_EQ(CanvasLogic::handleFrame(row, canvas), QRectF(12, 486, 1576, 28));
    const QRectF up = CanvasLogic::gripRect(column, canvas);
    const QRectF across = CanvasLogic::gripRect(row, canvas);
    EXPECT_EQ(up, QRectF(793, 473, 14, 54));
    // The quarter is taken from the handle's 1576, not the canvas's 1600: 394. The grip is centred
    // on x = 406 and ends at 433, well before the vertical one at 793.
    EXPECT_EQ(across, QRectF(800 - 394 - 27, 493, 54, 14));
    EXPECT_FALSE(up.intersects(across));
}

TEST(DividerGeometryTest, DragFractionsComeFromTheCanvasAcrossTheBoundary) {
    const Divider column{Axis::vertical, 0.5, {0, 1}};
    const Divider row{Axis::horizontal, 0.25, {0, 1}};
    // Only the travel across the boundary counts: 100 / 2000 adds 0.05 here and the 40 downwards
    // is ignored. For the row, -50 / 1000 takes off 0.05.
    EXPECT_EQ(CanvasLogic::dragTarget(column, 0.5, {100, 40}, {2000, 1000}), 0.55);
    EXPECT_EQ(CanvasLogic::dragTarget(row, 0.25, {100, -50}, {2000, 1000}), 0.2);
    // No extent across the boundary: no fraction, not an infinite one.
    EXPECT_EQ(CanvasLogic::dragTarget(column, 0.5, {100, 0}, {0, 1000}), std::nullopt);
    // With no travel either, the division would be 0 / 0, which is not a number rather than
    // infinite.
    EXPECT_EQ(CanvasLogic::dragTarget(row, 0.5, {0, 0}, {2000, 0}), std::nullopt);
}

class DividerDragTest : public EditorTest {};

TEST_F(DividerDragTest, EveryStepIsSavedAndTheWindowsMoveOnRelease) {
    GridCanvas& canvas = canvasIn(Mode::grid);
    ASSERT_EQ(canvas.width(), 1920);
    ASSERT_EQ(canvas.handles().size(), 1);
    DividerHandle& handle = *canvas.handles().constFirst();
    EXPECT_EQ(handle.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(handle.accessibleName(), QStringLiteral("División vertical"));
    const Rect editorFrame = frameOf(editorPid);

    // Events go to the handle itself, which moves with the boundary: its
    // points are taken from one fixed place on the screen.
    const QPoint start = handle.mapToGlobal(handle.rect().center());
    auto at = [&](int dx) { return handle.mapFromGlobal(start + QPoint(dx, 7)); };
    QTest::mousePress(&handle, Qt::LeftButton, Qt::NoModifier, at(0));
    // Each dx is the whole travel since the press, so 96 gives 0.5 + 0.05 = 0.55. The saved width
    // of the left slot and the current x of the right one are both checked, which covers the two
    // sides of the boundary.
    for (const int dx : {32, 64, 96}) {
        SCOPED_TRACE(dx);
        QTest::mouseMove(&handle, at(dx));
        advance(1);
        const double expected = 0.5 + dx / 1920.0;
        EXPECT_NEAR(inFile().slots.at(0).rect.width(), expected, 1e-9);
        EXPECT_NEAR(current().slots.at(1).rect.x(), expected, 1e-9);
        EXPECT_EQ(handle.drag().dragStart(), 0.5);
        EXPECT_EQ(frameOf(editorPid), editorFrame);
        // The handle follows the boundary.
        EXPECT_NEAR(handle.geometry().center().x(), 1920 * expected, 1);
    }
    QTest::mouseRelease(&handle, Qt::LeftButton, Qt::NoModifier, at(96));
    advance(1);
    EXPECT_FALSE(handle.drag().dragStart());
    EXPECT_NEAR(frameOf(editorPid).width(), editorFrame.width() + 96, 1);
}

TEST_F(DividerDragTest, StepsAreMeasuredFromTheStartAndStopAtTheLimit) {
    canvasIn(Mode::grid);
    const Screen screen = state->screens().constFirst();
    DividerDrag drag;
    const QSizeF canvas(2000, 1000);
    // Travel counts from the start at 0.5, not from the step before: -200 gives 0.5 - 0.1 = 0.4,
    // where adding it to the held 0.92 would give 0.82. A travel of 1500 asks for 1.25 and stops
    // at 0.92.
    const struct {
        double dx, position;
    } steps[] = {{100, 0.55}, {1500, 0.92}, {1800, 0.92}, {-200, 0.4}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.dx);
        // The divider passed in already has the position of the last step, so the drag must rely
        // on the start it remembers.
        const Divider now = current().dividers().constFirst();
        drag.change(*state, screen, now, canvas, QPointF(step.dx, 0));
        EXPECT_NEAR(current().dividers().constFirst().position, step.position, 1e-9);
    }
    drag.end(*state);
    EXPECT_FALSE(drag.dragStart());
}

TEST_F(DividerDragTest, AZeroSizedCanvasLeavesTheLayoutAlone) {
    canvasIn(Mode::grid);
    const Screen screen = state->screens().constFirst();
    const ScreenLayout before = current();
    // Saving an equal layout would not show in current(), so the signal and the file's time are
    // watched as well.
    const QDateTime written = QFileInfo(WorkspaceStore::filePath()).lastModified();
    QSignalSpy saves(state.get(), &AppState::libraryChanged);
    DividerDrag drag;
    for (const QPointF travel : {QPointF(100, 0), QPointF(0, 0)}) {
        drag.change(*state, screen, before.dividers().constFirst(), QSizeF(0, 0), travel);
    }
    drag.end(*state);
    EXPECT_EQ(current(), before);
    EXPECT_TRUE(current().allNumbersFinite());
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(QFileInfo(WorkspaceStore::filePath()).lastModified(), written);
}

}  // namespace
}  // namespace ordivo::test
