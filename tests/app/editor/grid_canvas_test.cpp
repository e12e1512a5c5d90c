/*
 * Checks the grid editor's canvas through mouse events and through the pixels it paints, followed
 * by the desktop's contrast setting, the icon row and the scale of tile contents. A click changes
 * the selection in AppState; a drag sets the drop target there and swaps the slots on release,
 * after which the saved file and the windows are compared. The pixel tests draw on a transparent
 * image, so the alpha they read comes from the canvas alone. Animations are put at their end by
 * hand, so no test waits for one.
 */
#include "app/editor/grid_canvas.h"

#include <QFile>
#include <QTemporaryDir>

#include "app/editor/canvas_logic.h"
#include "app/editor/divider_handle.h"
#include "app/editor/editor_fixture.h"
#include "platform/desktop_contrast.h"
#include "style/app_icon_row.h"

namespace ordivo::test {
namespace {

using Mode = AppState::Mode;

TEST_F(EditorTest, ClicksSelectAndShiftClicksToggle) {
    GridCanvas& canvas = canvasIn(Mode::grid);
    const QUuid a = slotID(0), b = slotID(1);
    const QPoint scrim(4, 4);  // inside the gap along the edge
    // Each step starts from the selection the one before it left. A plain click on the only
    // selected slot empties the selection (step 3, counted from 0), but with {a, b} selected a
    // plain click on `a` keeps just {a} (step 6).
    const struct {
        std::optional<QUuid> on;  // none: the scrim
        bool shift;
        QSet<QUuid> after;
    } steps[] = {
        {a, false, {a}}, {b, true, {a, b}}, {a, true, {b}},
        {b, false, {}},  {b, false, {b}},   {a, true, {a, b}},
        {a, false, {a}}, {b, true, {a, b}}, {std::nullopt, false, {}},
    };
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(n++);
        const QPoint at = step.on ? centreOf(canvas, *step.on).toPoint() : scrim;
        QTest::mouseClick(&canvas, Qt::LeftButton, step.shift ? Qt::ShiftModifier : Qt::NoModifier,
                          at);
        EXPECT_EQ(state->selectedSlots(), step.after);
    }

    // A companion slot shows its symbol but is still named by its number.
    state->fillSlot(Companion::notes, b);
    EXPECT_EQ(canvas.accessibleElement(b)->accessibleName(), QStringLiteral("Casilla 2"));

    // In windows mode nothing reacts, and the selection stays.
    state->setSelectedSlots({a});
    GridCanvas& shown = canvasIn(Mode::windows);
    // In grid mode this plain click would replace {a} with {b}, so an unchanged selection shows
    // that the click was ignored.
    QTest::mouseClick(&shown, Qt::LeftButton, Qt::NoModifier, centreOf(shown, b).toPoint());
    EXPECT_EQ(state->selectedSlots(), QSet<QUuid>{a});
}

TEST_F(EditorTest, DraggingATileOntoAnotherSwapsTheSlots) {
    GridCanvas& canvas = canvasIn(Mode::grid);
    const QUuid a = slotID(0), b = slotID(1);
    const ScreenLayout before = current();
    const Rect editorFrame = frameOf(editorPid), browserFrame = frameOf(browserPid);
    // Two equal frames would make the swap at the end impossible to see.
    ASSERT_NE(editorFrame, browserFrame);
    ASSERT_EQ(canvas.handles().size(), 1);
    const QPointF from = centreOf(canvas, a);

    // Less than 8 points is no move.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // The button stays down until the release further on, so this short move and the long one
    // after it belong to the same drag.
    QTest::mouseMove(&canvas, (from + QPointF(7, 0)).toPoint());
    EXPECT_FALSE(canvas.moving());
    EXPECT_FALSE(state->dropTarget());

    // Over the other slot: lifted, handles gone, the other slot is the target.
    QTest::mouseMove(&canvas, centreOf(canvas, b).toPoint());
    EXPECT_EQ(canvas.moving(), a);
    EXPECT_TRUE(canvas.tile(a)->lifted());
    EXPECT_EQ(state->dropTarget(), b);
    EXPECT_TRUE(canvas.handles().isEmpty());
    EXPECT_EQ(canvas.companionControl(a), nullptr);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, centreOf(canvas, b).toPoint());
    advance(1);

    EXPECT_FALSE(canvas.moving());
    EXPECT_FALSE(state->dropTarget());
    EXPECT_EQ(canvas.handles().size(), 1);
    const ScreenLayout saved = inFile();
    // The slots keep their indexes and exchange rectangles: index 0 now has the old place of index
    // 1. Each window follows its slot, so the editor ends up in the browser's former frame.
    EXPECT_EQ(saved.slots.at(0).rect, before.slots.at(1).rect);
    EXPECT_EQ(saved.slots.at(1).rect, before.slots.at(0).rect);
    EXPECT_EQ(frameOf(editorPid), browserFrame);
    EXPECT_EQ(frameOf(browserPid), editorFrame);
}

TEST_F(EditorTest, ATileDroppedOffEverySlotGoesBackAndSwapsNothing) {
    GridCanvas& canvas = canvasIn(Mode::grid);
    const QUuid a = slotID(0);
    const ScreenLayout before = current();
    const QPointF from = centreOf(canvas, a);
    const QRectF home = canvas.tile(a)->targetRect();
    // Its own place, then the gap between the two slots.
    const QPointF gap(home.right() + 4, home.center().y());
    for (const QPointF to : {from + QPointF(20, 0), gap}) {
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        // This step is about 14 points long, past the limit of 8, so the tile is surely being
        // moved before it reaches the drop point.
        QTest::mouseMove(&canvas, (from + QPointF(10, 10)).toPoint());
        QTest::mouseMove(&canvas, to.toPoint());
        EXPECT_FALSE(state->dropTarget());
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to.toPoint());
        EXPECT_EQ(current(), before);
        // It glides home.
        QVariantAnimation& glide = canvas.tile(a)->rectTween().animation();
        // Setting the time to the full duration gives the end value at once. rect() is where the
        // tile is drawn during the glide, and targetRect() is where it comes to rest.
        glide.setCurrentTime(glide.duration());
        EXPECT_EQ(canvas.tile(a)->rect(), home);
    }
}

// Without a compositing manager the grid panel takes the outline of what its
// canvas paints at half opacity or more (the window system shows nothing
// fainter): the resting lines, the drop target and the scrim must reach it,
// while the windows still show through the tiles in windows mode.
TEST_F(EditorTest, WithoutACompositorLinesTargetAndScrimStayInTheOutline) {
    platform.compositing().setComposited(false);
    GridCanvas& canvas = canvasIn(Mode::windows);
    // Only DrawChildren is passed, which leaves out the window background that render() draws by
    // default; that background could add opacity the canvas did not paint.
    const auto painted = [](GridCanvas& shown) {
        QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        shown.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const auto kept = [](const QImage& image, QPointF at) {
        // Half of 255 is 127.5, so 128 is the first alpha value at half opacity or more.
        return qAlpha(image.pixel(at.toPoint())) >= 128;
    };
    const QRectF first = canvas.tile(slotID(0))->targetRect();
    const QRectF second = canvas.tile(slotID(1))->targetRect();
    QImage image = painted(canvas);
    // Half a point inside the left edge falls on the line, while 40 points in is the middle part
    // of the tile, where the window has to show through.
    EXPECT_TRUE(kept(image, QPointF(first.left() + 0.5, first.center().y()))) << "resting line";
    EXPECT_FALSE(kept(image, QPointF(first.left() + 40, first.center().y()))) << "a window";

    state->setDropTarget(slotID(1));
    // The tile has one animation for the target and one for the highlight. Both are put at their
    // end, or the pixel would be read in the middle of a fade.
    for (QVariantAnimation* step : {&canvas.tile(slotID(1))->targetTween().animation(),
                                    &canvas.tile(slotID(1))->highlightTween().animation()}) {
        step->setCurrentTime(step->duration());
    }
    image = painted(canvas);
    EXPECT_TRUE(kept(image, QPointF(second.left() + 6, second.center().y()))) << "drop target";
    EXPECT_FALSE(kept(image, QPointF(second.left() + 40, second.center().y())));
    state->setDropTarget(std::nullopt);

    EXPECT_TRUE(kept(painted(canvasIn(Mode::grid)), QPointF(4, 4))) << "the scrim";
}

// A stand-in for gsettings that prints `output` for the high-contrast key
// and fails for anything else.
QString fakeGsettings(const QTemporaryDir& dir, const QString& output) {
    // `output` is a shell command such as "echo true", not the text itself. It becomes the last
    // line of the script, so its exit code is also the script's. Calls with the same directory
    // overwrite one file.
    const QString path = dir.filePath(QStringLiteral("gsettings"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(
        QStringLiteral("#!/bin/sh\n"
                       "[ \"$*\" = \"get org.gnome.desktop.a11y.interface high-contrast\" ] "
                       "|| exit 1\n%1\n")
            .arg(output)
            .toUtf8());
    // Closing writes out what is buffered, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(DesktopContrastTest, OnlyTheDesktopsExplicitYesTurnsItOn) {
    QTemporaryDir dir;
    const struct {
        const char* what;
        QString script;  // empty: no gsettings at all
        bool expected;
    } cases[] = {
        {"high contrast on", QStringLiteral("echo true"), true},
        {"high contrast off", QStringLiteral("echo false"), false},
        {"no such schema", QStringLiteral("echo 'No such schema' >&2; exit 1"), false},
        {"no gsettings", QString(), false},
    };
    for (const auto& c : cases) {
        // A new Tools for each case keeps an earlier script from answering in the last one, where
        // no gsettings is set. A tool that fails or is not there counts as no high contrast.
        Tools tools;
        if (!c.script.isEmpty())
            tools.set(QStringLiteral("gsettings"), fakeGsettings(dir, c.script));
        EXPECT_EQ(desktopHighContrast(tools), c.expected) << c.what;
    }
}

TEST_F(EditorTest, TheDarkerScrimFollowsTheDesktopsHighContrast) {
    QTemporaryDir dir;
    // The answer is in place before the editor is turned on, so the canvas can find it from the
    // start.
    platform.tools().set(QStringLiteral("gsettings"),
                         fakeGsettings(dir, QStringLiteral("echo true")));
    GridCanvas& canvas = canvasIn(Mode::grid);
    EXPECT_TRUE(canvas.reduceTransparency());
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // An opacity of 0.6 is an alpha of 153, with 1 allowed for rounding. The pixel lies in the gap
    // along the edge, where no tile covers the scrim.
    EXPECT_NEAR(qAlpha(image.pixel(4, 4)), 0.6 * 255, 1) << "the darker scrim";
}

TEST(AppIconRowTest, ShowsAtMostSixIconsInItsCapsule) {
    sim::SimPlatform platform;
    QStringList nine;
    // The remainder gives only three different names for nine entries, so six icons in the row
    // also show that repeated applications are not merged.
    for (int i = 0; i < 9; ++i) nine.append(QStringLiteral("com.example.app%1").arg(i % 3));
    const AppIconRow row(nine, 28);
    EXPECT_EQ(row.icons().size(), 6);
    // 6 icons of 28 with 5 spacings of 6, margins of 10 and 6.
    EXPECT_EQ(row.sizeHint(), QSize(6 * 28 + 5 * 6 + 20, 28 + 12));
    // One icon has no spacing: 28 + 20 = 48 wide and 28 + 12 = 40 high.
    EXPECT_EQ(AppIconRow(QStringList{nine.first()}, 28).sizeHint(), QSize(48, 40));
}

TEST(CanvasLogicTest, TilesGrowTheirContentWithTheirSize) {
    // The scale grows more slowly than the tile: 1200 x 900 is at least four times 300 x 200 each
    // way, yet its content only doubles. The size in between gives 1.5, so the scale is not held
    // to whole numbers.
    EXPECT_EQ(CanvasLogic::tileScale({300, 200}), 1);
    EXPECT_EQ(CanvasLogic::tileScale({1200, 900}), 2);
    EXPECT_EQ(CanvasLogic::tileScale({1000, 630}), 1.5);
}

}  // namespace
}  // namespace ordivo::test
