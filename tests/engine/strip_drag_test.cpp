// Strips (visibility, parking, widths, steps) and window drags (click,
// resize, reorder, free, assign, snap back).
#include "engine_fixture.h"
#include "support/app_ids.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {
// Runs the layout engine on a simulated desktop and compares window frames, active places and log
// lines with worked numbers. Strips builds one strip of three windows and drives it mostly through
// engine calls, while Drags builds two grid slots and plays mouse events against a window that the
// test moves itself. Frames are read after an advance of the clock, which lets pending engine work
// run. Frames count y from the top of the screen, pointer positions from the bottom.
const QString kC = u"com.example.c"_s;

// One 1920 × 1080 screen holding a strip of three half-width windows.
class Strips : public EngineTest {
  protected:
    QUuid strip;
    QList<AXElement> wins;
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        Slot s = slot(Rect(0, 0, 1, 1), {kAppA, kAppB, kC});
        s.mode = SlotMode::strip;
        strip = s.id;
        setSlots(0, {s});
        engine().start();
        for (const QString& bundle : {kAppA, kAppB, kC}) {
            wins.append(addWindow(launch(bundle), bundle.right(1)));
            advance(1);
        }
        // The tests count on the first window being active, so its place is set directly, whatever
        // the launches left, and the strip is laid out from there.
        engine().active.insert(strip, 0);
        engine().layout(strip, false);
        advance(0);
    }
};

}  // namespace

TEST_F(Strips, WindowsOutOfViewAreParkedBelowTheScreen) {
    // Viewport (8, 49, 1904, 1023); half width 952, gap 8: the third starts
    // at V + 2 × gap.
    EXPECT_EQ(frameOf(wins[0]), Rect(8, 49, 952, 1023));
    // The second window starts at 952 + 8 = 960 in the strip, x 968 on screen; the viewport ends
    // at 1912, so 944 points remain.
    EXPECT_EQ(frameOf(wins[1]), Rect(968, 49, 944, 1023));  // narrowed to what shows
    // 1079 leaves one point of the parked window on the 1080-point screen.
    EXPECT_EQ(frameOf(wins[2]), Rect(8, 1079, 952, 1023));
    const auto info = engine().stripInfo(strip);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->visible, QSet<int>({0, 1}));
}

TEST_F(Strips, ActivatingScrollsJustEnoughAndTheOffsetStaysInRange) {
    engine().activate(strip, 2);
    advance(0);
    // Right edge of the third at the viewport's right edge: 1920 + 952 − 1904.
    EXPECT_DOUBLE_EQ(engine().stripOffset.value(strip), 968);
    EXPECT_EQ(frameOf(wins[2]), Rect(960, 49, 952, 1023));
    EXPECT_EQ(frameOf(wins[0]), Rect(8, 1079, 952, 1023));
    engine().activate(strip, 0);
    advance(0);
    EXPECT_DOUBLE_EQ(engine().stripOffset.value(strip), 0);
    engine().setStripOffset(strip, 5000);
    advance(0);
    EXPECT_DOUBLE_EQ(engine().stripOffset.value(strip), 968);
    EXPECT_EQ(engine().active.value(strip), 2);  // the window most in view
    // A step past the last window stays on it instead of wrapping to the first.
    engine().stripStep(strip, 5);
    EXPECT_EQ(engine().active.value(strip), 2);
}

TEST_F(Strips, AScrollKeepsTheFrontWindowOnlyWhileItIsFullyInView) {
    // The first window is 952 points wide: at 0.5 points 951.5 of it show,
    // at 1.5 points 950.5 (its rounded frame would still be 951 wide).
    const std::int32_t other = win(wins[1]).pid;
    const std::int32_t first = win(wins[0]).pid;
    struct Case {
        double offset;
        std::int32_t front;
    } cases[] = {{0.5, other}, {1.5, first}};
    // The first window shows more than the second at both offsets (951.5 against 944.5, then 950.5
    // against 945.5), so the active place is 0 each time and only the front application tells the
    // cases apart.
    for (const Case& c : cases) {
        desk.activate(other);
        engine().setStripOffset(strip, c.offset);
        advance(0);
        EXPECT_EQ(desk.frontmostPid(), c.front) << c.offset;
        EXPECT_EQ(engine().active.value(strip), 0);
    }
}

TEST_F(Strips, AParkedWindowNeverLandsOnAMonitorBelow) {
    // Screen frames count y upwards, so −1080 puts this monitor under the first. In window
    // coordinates it covers 1080 to 2160, and a window parked at 1079 would show on it.
    addScreen(Rect(0, -1080, 1920, 1080), u"Abajo"_s);
    state->refreshScreens();
    engine().activate(strip, 1);
    advance(0);
    engine().activate(strip, 0);
    advance(0);
    const Rect parked = frameOf(wins[2]);
    EXPECT_GE(parked.y(), 2160);
    for (const Screen& screen : state->screens()) {
        EXPECT_FALSE(Screens::toAX(screen.frame()).intersects(parked)) << screen.name.toStdString();
    }
}

TEST_F(Strips, WidthCyclesAndIsWrittenBack) {
    engine().cycleStripWidth(strip);
    advance(0);
    EXPECT_DOUBLE_EQ(engine().stripWidths.value(wins[0].hash()), 2.0 / 3);
    // The saved widths go by place in the strip, the engine's by window; the untouched second
    // place is written too, as 0.5.
    const Slot saved = state->library().active().screens.first().slots.first();
    ASSERT_TRUE(saved.widths);
    EXPECT_DOUBLE_EQ(saved.widths->at(0), 2.0 / 3);
    EXPECT_DOUBLE_EQ(saved.widths->at(1), 0.5);
}

TEST_F(Strips, InsertingGoesAfterTheActiveWindowOrAtTheEnd) {
    const std::int32_t pid = launch(u"com.example.d"_s);
    const AXElement d = addWindow(pid, u"d"_s, Rect(100, 100, 300, 300));
    engine().insertInStrip(win(d), strip, std::nullopt);
    EXPECT_EQ(engine().stacks.value(strip).at(1).win->el, d);
    // The window is already in the strip, so this moves it: 99 is cut to the end, and the active
    // place 3 is the last of four, not of five.
    engine().insertInStrip(win(d), strip, 99);
    EXPECT_EQ(engine().stacks.value(strip).last().win->el, d);
    EXPECT_EQ(engine().active.value(strip), 3);
}

namespace {

// Two grid slots side by side on a 1920 × 1080 screen.
class Drags : public EngineTest {
  protected:
    QUuid left, right;
    AXElement w;
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        const Slot l = slot(Rect(0, 0, 0.5, 1), {kAppA});
        const Slot r = slot(Rect(0.5, 0, 0.5, 1));
        left = l.id;
        right = r.id;
        setSlots(0, {l, r});
        engine().start();
        w = addWindow(launch(kAppA), u"a"_s, Rect(100, 100, 800, 600));
        advance(1);
        // 8 + 948 + 8 puts the right slot at 964, and 964 + 948 leaves 8 at the edge. A fatal
        // failure here keeps the test body from running.
        ASSERT_EQ(frameOf(w), Rect(8, 33, 948, 1039));
    }
    // Drags the window by its title bar by (dx, dy) in accessibility points;
    // with `released`, the keys change to those before one more step and the
    // button-up.
    void drag(double dx, double dy, std::uint64_t flags, double dw = 0,
              std::optional<std::uint64_t> released = std::nullopt) {
        const Point start{400, 1080 - 40};
        desk.injectMouse(EventType::LeftMouseDown, start, flags);
        advance(0);
        const Rect f = frameOf(w);
        // The test moves the window itself, and does so before the dragged event, so that the new
        // frame is already there when the event is handled.
        desk.moveWindow(w, Rect(f.x() + dx, f.y() + dy, f.width() + dw, f.height()));
        // Pointer y grows upwards and frame y downwards, hence the minus: dy −30 takes the pointer
        // from 1040 to 1070, ten points under the top edge.
        const Point end{start.x + dx, start.y - dy};
        desk.injectMouse(EventType::LeftMouseDragged, end, flags);
        advance(0);
        if (released) {
            flags = *released;
            desk.injectMouse(EventType::LeftMouseDragged, end, flags);
            advance(0);
        }
        desk.injectMouse(EventType::LeftMouseUp, end, flags);
        // Shorter than the 0.08 s before a drop is applied, so a caller can still look at the
        // state in between.
        advance(0.05);
    }
};

}  // namespace

TEST_F(Drags, ShiftDropOnAnotherSlotReassignsTheWindow) {
    drag(900, 0, ModifierFlag::shift);
    EXPECT_EQ(state->dropTarget(), right);
    EXPECT_EQ(engine().slotOf(win(w)), left);  // not before 0.08 s
    advance(0.05);
    EXPECT_EQ(engine().slotOf(win(w)), right);
    EXPECT_EQ(frameOf(w), Rect(964, 33, 948, 1039));
    EXPECT_FALSE(state->dropTarget());
    EXPECT_EQ(
        logCount(u"arrastre: suelta com.example.a sobre casilla "_s +
                 right.toString(QUuid::WithoutBraces).toUpper().left(8) + u" (modo off, ⇧ true)"_s),
        1);
}

TEST_F(Drags, WithoutShiftOrWithAResizeTheWindowSnapsBack) {
    // Each case changes one thing in the drag that reassigns above: no Shift, a window 3 points
    // wider, which makes it a resize, Shift released before the button, or grid mode. The window
    // ends in the left slot again, so the next case starts from the same place.
    struct Case {
        std::uint64_t flags;
        double dw;
        std::optional<std::uint64_t> released;
        AppState::Mode mode;
    } cases[] = {
        {0, 0, std::nullopt, AppState::Mode::off},
        {ModifierFlag::shift, 3, std::nullopt, AppState::Mode::off},
        {ModifierFlag::shift, 0, 0, AppState::Mode::off},  // Shift let go mid-drag
        {ModifierFlag::shift, 0, std::nullopt, AppState::Mode::grid},
    };
    for (const Case& c : cases) {
        state->setMode(c.mode);
        drag(900, 0, c.flags, c.dw, c.released);
        EXPECT_FALSE(state->dragPreview());
        EXPECT_FALSE(state->dropTarget());
        advance(1);
        EXPECT_EQ(engine().slotOf(win(w)), left);
        EXPECT_EQ(frameOf(w), Rect(8, 33, 948, 1039));
    }
}

TEST_F(Drags, AClickChangesNothingAndClearsTheDropTarget) {
    state->setDropTarget(right);
    // One point each way counts as a click: the window is neither reassigned nor put back.
    drag(1, 1, 0);
    advance(0.1);
    EXPECT_FALSE(state->dropTarget());
    EXPECT_EQ(frameOf(w), Rect(9, 34, 948, 1039));
}

// The pointer ends at x 700, ten points from the top and so above the visible frame, which starts
// at 25. Half of 800 to its left gives x 300.
TEST_F(Drags, ShiftDropWhereNoSlotIsFreesTheWindowAtThePointer) {
    // The menu bar: on the screen, in no slot.
    drag(300, -30, ModifierFlag::shift);
    advance(0.1);
    EXPECT_FALSE(engine().slotOf(win(w)));
    // Its own 800 × 600 back, centred on the pointer (x 700), top kept in the
    // visible frame.
    EXPECT_EQ(frameOf(w), Rect(300, 25, 800, 600));
}

TEST_F(Drags, AnUnreadableFrameAtButtonDownStillEndsTheRecord) {
    desk.windowSetup(w)->positionReadable = false;
    state->setDropTarget(right);
    desk.injectMouse(EventType::LeftMouseDown, Point{400, 1040});
    advance(0);
    EXPECT_TRUE(engine().mouseDownWin);
    desk.injectMouse(EventType::LeftMouseUp, Point{400, 1040});
    advance(0.1);
    EXPECT_FALSE(engine().mouseDownWin);
    EXPECT_FALSE(state->dropTarget());
    desk.windowSetup(w)->positionReadable = true;
    // With the record gone and no button down, a move like this is undone.
    desk.moveWindow(w, Rect(500, 300, 948, 1039));
    advance(0.1);
    EXPECT_EQ(frameOf(w), Rect(8, 33, 948, 1039));  // put back
}

TEST_F(Strips, DraggingSidewaysReordersAndPullingAnEdgeSetsTheWidth) {
    const Point down{1400, 1080 - 60};
    desk.injectMouse(EventType::LeftMouseDown, down);
    advance(0);
    // The size stays 944 × 1023, so this is a move and not a pulled edge; the drop at x 300 lies
    // over the first window.
    desk.moveWindow(wins[1], Rect(918, 49, 944, 1023));
    desk.injectMouse(EventType::LeftMouseUp, Point{300, 1080 - 60});
    advance(0.1);
    EXPECT_EQ(stackOf(strip),
              QStringList({u"com.example.b:b"_s, u"com.example.a:a"_s, u"com.example.c:c"_s}));
    EXPECT_EQ(logCount(u"cinta: com.example.b del lugar 2 al 1"_s), 1);

    desk.injectMouse(EventType::LeftMouseDown, Point{400, 1080 - 60});
    advance(0);
    // The window is first in the strip now, and only its width changes: 100 of 1904 points is
    // about 5 %, which is raised to the least allowed, 15 %.
    desk.moveWindow(wins[1], Rect(8, 49, 100, 1023));
    desk.injectMouse(EventType::LeftMouseUp, Point{100, 1080 - 60});
    advance(0.1);
    EXPECT_NEAR(engine().stripWidths.value(wins[1].hash()), 0.15, 1e-9);
    EXPECT_EQ(logCount(u"cinta: ancho de com.example.b → 15 %"_s), 1);
}
