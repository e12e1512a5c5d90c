// The strip controller on a simulated desktop: scroll gestures with the
// rubber band and the curtain, wheel steps, arrows, and the curtain's life.
#include "engine/strip_controller.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>

#include "app/panels/floating_panel.h"
#include "engine/strip_arrow.h"
#include "engine/strip_curtain.h"
#include "engine_fixture.h"
#include "support/modifier_flags.h"

using namespace ordivo;
using namespace ordivo::test;
using namespace Qt::StringLiterals;

namespace {

// Long enough for a slide, its pause and its fade.
constexpr double kSettled = 1.0;

// One 1920 × 1080 screen with a strip of three half-width windows: viewport
// 1904 wide, windows 952 wide at 0, 960 and 1920, largest offset 968.
class StripControls : public EngineTest {
  protected:
    QUuid strip;
    QList<AXElement> wins;
    int scrollsSeen = 0;  // scroll events that reached other applications
    const Point over{960, 540};

    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        Slot s = slot(Rect(0, 0, 1, 1), {u"com.example.a"_s});
        s.mode = SlotMode::strip;
        strip = s.id;
        setSlots(0, {s});
        engine().onChange = [this] { state->strips().refresh(); };
        engine().start();
        const std::int32_t pid = launch(u"com.example.a"_s);
        for (const QString& title : {u"a"_s, u"b"_s, u"c"_s}) {
            wins.append(addWindow(pid, title));
            advance(1);
        }
        for (const AXElement& w : wins) engine().insertInStrip(win(w), strip, std::nullopt);
        engine().active.insert(strip, 0);
        engine().layout(strip, false);
        state->strips().refresh();
        advance(kSettled);
        Platform::current().input().addGlobalMonitor(eventMaskBit(EventType::ScrollWheel),
                                                     [this](const InputEvent&) { ++scrollsSeen; });
    }

    StripController& strips() { return state->strips(); }
    double offset() { return engine().stripOffset.value(strip); }
    double curtainOffset() { return strips().curtain() ? strips().curtain()->offset() : NAN; }
    QString key() { return state->screens().first().layoutKey(); }
    bool arrowShown(int direction) {
        const FloatingPanel* a = strips().arrow(key(), direction);
        return a && a->isVisible();
    }

    void fingers(double dx, int phase, std::uint64_t flags = kControlOption) {
        desk.injectScroll(over, dx, 0, phase, EventPhase::none, flags);
    }
    void momentum(double dx, int phase) {
        desk.injectScroll(over, dx, 0, EventPhase::none, phase, kControlOption);
    }
    void wheel(double dy) {
        InputEvent e;
        e.type = EventType::ScrollWheel;
        e.location = over;
        e.scrollDeltaY = dy;
        e.modifierFlags = kControlOption;
        desk.inject(e);
    }
};

}  // namespace

TEST_F(StripControls, AGestureRubberBandsPastBothEndsAndSettlesThere) {
    fingers(0, EventPhase::began);
    ASSERT_TRUE(strips().gestureUnderWay());
    ASSERT_TRUE(strips().curtainShown());
    EXPECT_DOUBLE_EQ(curtainOffset(), 0);
    // Fingers to the right pull the strip's start: 30 %, at most 140 points.
    fingers(200, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), -60);
    fingers(1000, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), -140);
    // Back inside, then past the end.
    fingers(-640, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), 500);
    fingers(-1000, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), 800);
    fingers(-2000, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), 1108);
    EXPECT_EQ(scrollsSeen, 0);  // the application under the pointer got nothing
    EXPECT_EQ(frameOf(wins[0]), Rect(8, 49, 952, 1023));  // the windows wait for the end

    fingers(0, EventPhase::ended);
    advance(0.07);
    EXPECT_TRUE(strips().gestureUnderWay());
    advance(0.02);
    EXPECT_FALSE(strips().gestureUnderWay());
    EXPECT_DOUBLE_EQ(offset(), 968);
    EXPECT_EQ(frameOf(wins[2]), Rect(960, 49, 952, 1023));  // already in place
    EXPECT_TRUE(strips().curtainShown());                   // springing back to the end
    advance(StripCurtain::slideDuration());
    EXPECT_DOUBLE_EQ(curtainOffset(), 968);
    advance(kSettled);
    EXPECT_FALSE(strips().curtainShown());
}

TEST_F(StripControls, WithMomentumTheGestureEndsWhenTheMomentumEnds) {
    fingers(0, EventPhase::began);
    fingers(-100, EventPhase::changed);
    fingers(0, EventPhase::ended);
    momentum(0, EventPhase::began);  // within the 0.08 s
    advance(0.5);
    ASSERT_TRUE(strips().gestureUnderWay());
    momentum(-50, EventPhase::changed);
    EXPECT_DOUBLE_EQ(curtainOffset(), 150);
    momentum(0, EventPhase::ended);
    EXPECT_FALSE(strips().gestureUnderWay());
    EXPECT_DOUBLE_EQ(offset(), 150);
    // Momentum left over once the gesture ended is still swallowed, other
    // scrolls pass.
    momentum(-5, EventPhase::changed);
    EXPECT_EQ(scrollsSeen, 0);
    desk.injectScroll(over, -5, 0, EventPhase::began, EventPhase::none, ModifierFlag::control);
    desk.injectScroll(Point{5000, 5000}, -5, 0, EventPhase::began, EventPhase::none,
                      kControlOption);
    advance(0);
    EXPECT_EQ(scrollsSeen, 2);
    EXPECT_FALSE(strips().gestureUnderWay());
}

TEST_F(StripControls, AWheelStepsOneWindowPerAccumulatedUnit) {
    wheel(-0.5);
    EXPECT_EQ(engine().active.value(strip), 0);
    wheel(-0.5);
    EXPECT_EQ(engine().active.value(strip), 1);
    advance(kSettled);
    wheel(-1);
    EXPECT_EQ(engine().active.value(strip), 2);
    advance(kSettled);
    EXPECT_DOUBLE_EQ(offset(), 968);
    wheel(2);
    EXPECT_EQ(engine().active.value(strip), 1);
    EXPECT_FALSE(strips().gestureUnderWay());
    advance(0);
    EXPECT_EQ(scrollsSeen, 0);
}

TEST_F(StripControls, ArrowsShowAwayFromTheEndsAndHideWhileEditing) {
    EXPECT_FALSE(arrowShown(-1));
    EXPECT_TRUE(arrowShown(+1));
    const FloatingPanel* right = strips().arrow(key(), +1);
    EXPECT_TRUE(right->frame().roughlyEquals(Rect(1920 - 44 - 6, 1055.0 / 2 - 22, 44, 44), 0.5));
    engine().setStripOffset(strip, 5000);
    advance(0);
    EXPECT_TRUE(arrowShown(-1));
    EXPECT_FALSE(arrowShown(+1));
    engine().setStripOffset(strip, 400);
    advance(0);
    EXPECT_TRUE(arrowShown(-1));
    EXPECT_TRUE(arrowShown(+1));
    state->setMode(AppState::Mode::grid);
    advance(0);
    EXPECT_EQ(strips().arrow(key(), -1), nullptr);
    state->setMode(AppState::Mode::off);
    advance(0);
    EXPECT_TRUE(arrowShown(-1));
    EXPECT_TRUE(arrowShown(+1));
}

// The click on an arrow steps the strip, which refreshes the arrows: the
// button under the pointer stays the same, lit, and steps on from there.
TEST_F(StripControls, AHoveredArrowKeepsItsHoverAcrossTheRefreshItsClickCauses) {
    auto button = [this] {
        return static_cast<StripArrow*>(strips().arrow(key(), +1)->contentView()->rootView());
    };
    const QPointer<StripArrow> right = button();
    const QPointF inside(StripArrow::side / 2.0, StripArrow::side / 2.0);
    QEnterEvent enter(inside, inside, inside);
    QCoreApplication::sendEvent(right, &enter);
    ASSERT_TRUE(right->hovered());
    const auto click = [&] {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, inside, inside, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(button(), &e);
        }
    };
    click();
    advance(kSettled);
    EXPECT_EQ(engine().active.value(strip), 1);
    ASSERT_TRUE(arrowShown(+1));
    ASSERT_EQ(button(), right.data());
    EXPECT_TRUE(right->hovered());
    click();
    advance(kSettled);
    EXPECT_EQ(engine().active.value(strip), 2);
    EXPECT_FALSE(arrowShown(+1));
}

TEST_F(StripControls, WithoutThePictureServiceThereIsNoCurtainAndWindowsMoveAtTheEnd) {
    desk.capturePermission = false;
    fingers(0, EventPhase::began);
    fingers(-500, EventPhase::changed);
    EXPECT_FALSE(strips().curtainShown());
    EXPECT_EQ(frameOf(wins[0]), Rect(8, 49, 952, 1023));
    fingers(0, EventPhase::ended);
    advance(0.1);
    EXPECT_DOUBLE_EQ(offset(), 500);
    EXPECT_FALSE(strips().curtainShown());
    // A step moves the windows directly.
    engine().stripStep(strip, 1);
    advance(0);
    EXPECT_DOUBLE_EQ(offset(), 968);
    EXPECT_EQ(frameOf(wins[2]), Rect(960, 49, 952, 1023));
    EXPECT_FALSE(strips().curtainShown());
}

TEST_F(StripControls, AStepSlidesTheCurtainOverWindowsAlreadyInPlace) {
    engine().activate(strip, 2);
    advance(0);
    ASSERT_TRUE(strips().curtainShown());
    EXPECT_EQ(frameOf(wins[2]), Rect(960, 49, 952, 1023));
    const StripCurtain* c = strips().curtain();
    ASSERT_EQ(c->items().size(), 3);
    EXPECT_DOUBLE_EQ(c->items()[2].x, 1920);
    advance(0.1);
    EXPECT_GT(c->offset(), 0);
    EXPECT_LT(c->offset(), 968);
    // The pictures arrived in place of the icons.
    for (const StripCurtain::Item& item : c->items()) EXPECT_FALSE(item.image.isNull());
    EXPECT_FALSE(c->background().isNull());
    advance(kSettled);
    EXPECT_FALSE(strips().curtainShown());
}

TEST_F(StripControls, ALateFadeLeavesTheNewerCurtainInPlace) {
    const int before = strips().generation();
    engine().activate(strip, 2);
    advance(0);
    EXPECT_EQ(strips().generation(), before + 1);
    // Into the first curtain's fade.
    advance(StripCurtain::slideDuration() + 0.06 + 0.07);
    ASSERT_TRUE(strips().curtainShown());
    ASSERT_LT(strips().curtain()->opacity(), 1);
    engine().activate(strip, 0);
    advance(0);
    EXPECT_EQ(strips().generation(), before + 2);
    const StripCurtain* newer = strips().curtain();
    advance(0.15);  // the old fade has ended
    EXPECT_EQ(strips().curtain(), newer);
    EXPECT_TRUE(newer->shown());
    advance(kSettled);
    EXPECT_FALSE(strips().curtainShown());
}

TEST_F(StripControls, ACurtainIsClearedWhenTheStripVanishesUnderTheFingers) {
    fingers(0, EventPhase::began);
    fingers(-300, EventPhase::changed);
    ASSERT_TRUE(strips().curtainShown());
    setSlots(0, {slot(Rect(0, 0, 1, 1))});  // the screen became a grid
    fingers(0, EventPhase::ended);
    advance(kSettled);
    EXPECT_FALSE(strips().gestureUnderWay());
    EXPECT_FALSE(strips().curtainShown());
}

TEST_F(StripControls, PicturesOfClosedWindowsAreDropped) {
    engine().activate(strip, 2);
    advance(0);
    advance(kSettled);
    EXPECT_EQ(strips().cachedPictures(), 3);
    desk.closeWindow(wins[1]);
    advance(kSettled);
    EXPECT_EQ(strips().cachedPictures(), 2);
}

// A long strip: a step pictures the tiles its slide draws, not the whole
// strip, and the cache keeps to its budget in bytes however far it goes.
TEST_F(StripControls, ASlidePicturesOnlyTheTilesItDrawsAndTheCacheKeepsItsBudget) {
    desk.capturePermission = false;
    const std::int32_t pid = launch(u"com.example.many"_s);
    for (int i = 0; i < 40; ++i) {
        engine().insertInStrip(win(addWindow(pid, QString::number(i))), strip, std::nullopt);
    }
    engine().activate(strip, 0);
    advance(kSettled);
    ASSERT_DOUBLE_EQ(offset(), 0);
    const std::optional<WindowManager::StripGeometry> g = engine().stripGeometry(strip);
    ASSERT_TRUE(g && g->wins.size() == 43);
    // The window numbers of the tiles at these places in the strip.
    const auto numbers = [&](std::initializer_list<int> tiles) {
        QList<std::uint32_t> result;
        for (const int i : tiles) result << *Platform::current().ax().windowNumber(g->wins[i].el);
        std::sort(result.begin(), result.end());
        return result;
    };
    const auto sorted = [](QList<std::uint32_t> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    desk.capturePermission = true;
    desk.windowCaptures.clear();
    engine().activate(strip, 2);
    advance(0.1);
    // From 0 to 968 with a 1904-point viewport: tiles 0 to 2 as it slides.
    EXPECT_EQ(sorted(desk.windowCaptures), numbers({0, 1, 2}));
    const StripCurtain* c = strips().curtain();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->items().size(), 43);
    // The new windows beyond are icons (the fixture's last two keep the
    // pictures cached before).
    for (int i = 0; i < 41; ++i) EXPECT_EQ(c->items()[i].image.isNull(), i > 2) << i;
    advance(kSettled);
    // The settle pictures what stands where the track came to rest.
    EXPECT_EQ(sorted(desk.windowCaptures.mid(3)), numbers({1, 2}));

    // Steps along the strip, then one slide across all of it.
    for (int i = 0; i < 40; ++i) {
        engine().stripStep(strip, 1);
        advance(kSettled);
        EXPECT_LE(strips().cachedPictureBytes(), strips().pictureBudget());
    }
    desk.windowCaptures.clear();
    engine().activate(strip, 0);
    advance(kSettled);
    EXPECT_LE(strips().cachedPictureBytes(), strips().pictureBudget());
    EXPECT_GT(strips().cachedPictures(), 1);
    EXPECT_LT(desk.windowCaptures.size(), 10);
}

// The strip's pictures come from the one capture service: at the main
// screen's scale, whatever the strip's screen is, and a settle that a newer
// step overtook takes none.
TEST_F(StripControls, PicturesComeFromTheCaptureServiceAndOnlyTheLastSettleTakesMore) {
    sim::ScreenSetup main;
    main.frame = Rect(1920, 0, 1280, 800);
    main.scale = 1;
    main.uuid = u"SCREEN-MAIN"_s;
    desk.setMainDisplay(desk.addScreen(main));
    desk.windowCaptures.clear();
    engine().activate(strip, 2);
    advance(0.1);
    engine().activate(strip, 0);
    advance(kSettled);
    // Each step pictured the three windows its slide crosses as it began;
    // the last settle the two shown at offset 0.
    EXPECT_EQ(desk.windowCaptures.size(), 8);
    engine().activate(strip, 1);
    advance(0.1);
    const StripCurtain* c = strips().curtain();
    ASSERT_TRUE(c);
    // One pixel a point, the main screen's scale, where the strip's screen
    // has 2: the windows are 1023 points tall.
    for (const StripCurtain::Item& item : c->items()) EXPECT_EQ(item.image.height(), 1023);
}

// The cache holds two screenfuls of pictures of the strip's screen at the
// scale pictures are taken at, within the cap, and empties with the last
// strip.
TEST_F(StripControls, ThePictureBudgetFollowsTheStripScreensAndGoesWithTheLastStrip) {
    // Two pixels a point: two screenfuls pass the cap.
    EXPECT_EQ(strips().pictureBudget(), StripController::largestPictureBudget);
    sim::ScreenSetup main;
    main.frame = Rect(1920, 0, 1280, 800);
    main.scale = 1;
    main.uuid = u"SCREEN-MAIN"_s;
    desk.setMainDisplay(desk.addScreen(main));
    state->refreshScreens();
    // One pixel a point: the strip's visible 1920 × 1055, twice; the other
    // screen shows no strip.
    const qsizetype budget = qsizetype(2) * 1920 * 1055 * 4;
    EXPECT_EQ(strips().pictureBudget(), budget);
    const std::int32_t pid = launch(u"com.example.more"_s);
    for (int i = 0; i < 6; ++i) {
        engine().insertInStrip(win(addWindow(pid, QString::number(i))), strip, std::nullopt);
    }
    // 952 × 1023 pictures: four fit.
    for (int i = 0; i < 8; ++i) {
        engine().stripStep(strip, 1);
        advance(kSettled);
        EXPECT_LE(strips().cachedPictureBytes(), budget) << i;
    }
    EXPECT_EQ(strips().cachedPictures(), 4);

    setSlots(0, {slot(Rect(0, 0, 1, 1))});  // the screen became a grid
    state->strips().refresh();
    advance(0);
    EXPECT_EQ(strips().pictureBudget(), 0);
    EXPECT_EQ(strips().cachedPictures(), 0);
    EXPECT_EQ(strips().cachedPictureBytes(), 0);
}

namespace {
class StripCurtainLife : public EngineTest {};
}  // namespace

// A curtain ordered out is never shown again: it lets go of its pictures,
// and pictures that arrive for it later are not kept.
TEST_F(StripCurtainLife, ACurtainOrderedOutHoldsNoPictures) {
    addScreen(Rect(0, 0, 1920, 1080));
    makeState();
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    StripCurtain curtain(Rect(0, 0, 800, 600), {{0, 400, picture, {}}, {408, 400, QImage(), {}}},
                         picture, 0);
    curtain.update({{1, picture}}, QImage());
    ASSERT_FALSE(curtain.items()[1].image.isNull());
    curtain.orderOut();
    EXPECT_FALSE(curtain.shown());
    for (const StripCurtain::Item& item : curtain.items()) EXPECT_TRUE(item.image.isNull());
    EXPECT_TRUE(curtain.background().isNull());
    curtain.update({{0, picture}}, picture);
    EXPECT_TRUE(curtain.items()[0].image.isNull());
    EXPECT_TRUE(curtain.background().isNull());
}

namespace {
class StripTap : public EngineTest {};
}  // namespace

// A scroll tap that cannot be made is logged, and every refresh tries again
// until one is in.
TEST_F(StripTap, ATapThatCannotBeMadeIsLoggedAndTriedAgain) {
    addScreen(Rect(0, 0, 1920, 1080));
    makeState();
    const QString line = u"cinta: no se pudo escuchar el scroll (sin ⌃⌥ + dos dedos)"_s;
    const struct {
        bool tapsAvailable;
        int lines;
    } refreshes[] = {{false, 1}, {false, 2}, {true, 2}, {true, 2}};
    for (const auto& r : refreshes) {
        desk.setEventTapsAvailable(r.tapsAvailable);
        state->strips().refresh();
        advance(0);
        EXPECT_EQ(logCount(line), r.lines);
    }
}
