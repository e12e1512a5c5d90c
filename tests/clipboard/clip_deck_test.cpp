// The clip fan on the simulated desktop: when a shake or Ctrl+Alt+V opens
// it and where, how it follows the pointer and the scrolling, what a pick
// pastes, and what its cards and keys do.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/app_state_fixture.h"
#include "app/panels/floating_panel.h"
#include "clipboard/clip_card.h"
#include "clipboard/clip_deck_controller.h"
#include "clipboard/clip_deck_view.h"
#include "clipboard/clip_history.h"

using namespace ordivo;

namespace {

// Key codes as the simulated desktop takes them in injectKey and returns them in its posted
// events.
constexpr int kV = 9, kShift = 56, kInsert = 114;
// Mask for comparing posted keys. An event's flags may hold other bits as well, and the tests ask
// only about these four modifiers.
constexpr std::uint64_t kModifiers =
    ModifierFlag::shift | ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;

// Drives the deck from outside, the way a user would: input is injected into the simulated
// desktop, the test clock is moved on by hand, and the result is read from the deck, its panel,
// its model or the pasteboard. Since time passes only through the clock, delays can be checked to
// within hundredths of a second.
class ClipDeckTest : public test::AppStateTest {
  protected:
    void SetUp() override { launchState(); }
    ClipDeckController& deck() { return state->clipDeck(); }

    // Puts a text on the pasteboard as another application would. The second that follows gives
    // the history time to take it in, so each call adds one clip in front of the older ones.
    void copy(const QString& text) {
        desk.copyFromOtherApp({{PasteboardType::string, text.toUtf8()}});
        advance(1);
    }
    // Moves the pointer and runs the work that is due, so that a test can read the effect at once
    // without time passing.
    void pointAt(Point p) {
        desk.injectMouse(EventType::MouseMoved, p);
        platform.clock().runPending();
    }
    // Four quick strokes of 30 pt, the last one ending the shake at medium
    // sensitivity (low needs longer strokes).
    void shake(Point around = Point(960, 540)) {
        // Six points make five moves, with x going 945, 975, 945 and so on around the default
        // centre. The pointer ends 15 pt right of the centre.
        for (int i = 0; i < 6; ++i) {
            pointAt(Point(around.x + (i % 2 ? 15 : -15), around.y));
            advance(0.01);
        }
    }
    // Presses and releases, so that a second call is a new press and can toggle the fan.
    void ctrlAltV() {
        desk.injectKey(kV, true, ModifierFlag::control | ModifierFlag::option);
        desk.injectKey(kV, false, ModifierFlag::control | ModifierFlag::option);
        platform.clock().runPending();
    }
    // A scroll over this application's own windows; none when it was swallowed.
    std::optional<InputEvent> scrollAt(Point at, double dy, bool precise,
                                       int phase = EventPhase::changed,
                                       int momentum = EventPhase::none) {
        InputEvent e;
        e.type = EventType::ScrollWheel;
        e.location = at;
        e.scrollDeltaY = dy;
        e.hasPreciseScrollingDeltas = precise;
        // Only a precise device reports gesture phases, so a wheel line gets none whatever the
        // caller passed.
        e.phase = precise ? phase : EventPhase::none;
        e.momentumPhase = momentum;
        // Hands back the event if the application let it through, and nothing if the fan kept it.
        return desk.injectToOwnWindows(e);
    }
};

}  // namespace

// Each case sets up one obstacle, shakes, and then has everything undone, so the cases don't
// depend on their order.
TEST_F(ClipDeckTest, AShakeOpensTheFanOnlyWhenNothingElseHoldsThePointer) {
    struct Case {
        const char* why;
        std::function<void()> arrange;
        bool opens;
        // Whether the recognizer saw the strokes at all.
        bool fed = false;
    } cases[] = {
        {"all clear", [] {}, true},
        {"the grid editor is up", [this] { state->setMode(AppState::Mode::grid); }, false},
        {"the window overlay is up", [this] { state->setMode(AppState::Mode::windows); }, false},
        {"Accessibility is not trusted", [this] { state->setAxTrusted(false); }, false},
        {"the shake is turned off", [this] { platform.defaults().set(Keys::clipDeck, false); },
         false},
        {"a button is held",
         [this] { desk.injectMouse(EventType::LeftMouseDown, Point(900, 540)); }, false},
        {"the sensitivity is low (strokes of 30 pt are too short)",
         [this] { platform.defaults().set(Keys::clipShakeSensitivity, QStringLiteral("low")); },
         false, true},
    };
    // A shake without any clip opens nothing, so without this copy the refusing cases would pass
    // for the wrong reason.
    copy(QStringLiteral("algo"));
    for (const Case& c : cases) {
        c.arrange();
        shake();
        EXPECT_EQ(deck().isOpen(), c.opens) << c.why;
        if (!c.opens) {
            // legStart is set once the recognizer follows a stroke. Where the deck ignores the
            // pointer it must stay empty; at low sensitivity the strokes are followed and found
            // too short, so it is set although nothing opens.
            EXPECT_EQ(bool(deck().recognizer().legStart), c.fed) << c.why;
        }
        // Undoes whatever any of the cases may have changed, without asking which one ran: the
        // fan, the mode, the trust, both preferences and the held button. The second at the end
        // keeps these strokes apart from the next case's.
        deck().close();
        state->setMode(AppState::Mode::off);
        state->setAxTrusted(true);
        platform.defaults().remove(Keys::clipDeck.key());
        platform.defaults().remove(Keys::clipShakeSensitivity.key());
        desk.injectMouse(EventType::LeftMouseUp, Point(900, 540));
        advance(1);
    }
}

// The history is empty here. The shake is recognized but finds nothing to show, while the key
// opens the fan regardless, with its search field in place.
TEST_F(ClipDeckTest, AShakeNeedsAClipButTheKeyOpensAnEmptyFan) {
    shake();
    EXPECT_FALSE(deck().isOpen());
    EXPECT_FALSE(deck().recognizer().legStart) << "reset after firing";
    ctrlAltV();
    ASSERT_TRUE(deck().isOpen());
    EXPECT_EQ(deck().view()->field()->placeholderText(),
              QStringLiteral("Busca en lo que copiaste"));
    ctrlAltV();
    EXPECT_FALSE(deck().isOpen()) << "the key toggles";
}

// The two parts have three and two strokes of 60 pt. Counted together they would be more than the
// four a shake takes, so the fan stays closed only if the click discards the first three.
TEST_F(ClipDeckTest, AClickElsewhereBeforeTheLastStrokesStartsTheShakeAgain) {
    copy(QStringLiteral("algo"));
    // Three strokes, a click, then two more: neither part is a shake.
    for (int i = 0; i < 4; ++i) {
        pointAt(Point(i % 2 ? 990 : 930, 540));
        advance(0.01);
    }
    // The button is released again before the last strokes, so a held button can't be what stops
    // them.
    desk.injectMouse(EventType::RightMouseDown, Point(930, 540));
    desk.injectMouse(EventType::RightMouseUp, Point(930, 540));
    platform.clock().runPending();
    for (int i = 0; i < 3; ++i) {
        pointAt(Point(i % 2 ? 930 : 990, 540));
        advance(0.01);
    }
    EXPECT_FALSE(deck().isOpen());
}

// The fan is 640 x 400 and centred on the pointer: 960 - 320 = 640 and 540 - 200 = 340. Near an
// edge it is moved back in: at x 1910 the centred fan would start at 1590, but 1920 - 8 - 640 =
// 1272 is the furthest it may go. In the corner both coordinates would be negative and become 8.
TEST_F(ClipDeckTest, OpensAtThePointerKeptEightPointsInside) {
    struct Case {
        const char* why;
        Point pointer;
        Rect frame;
    } cases[] = {
        {"well inside", {960, 540}, Rect(640, 340, 640, 400)},
        {"10 pt from the right edge", {1910, 540}, Rect(1920 - 8 - 640, 340, 640, 400)},
        {"in the bottom-left corner", {2, 3}, Rect(8, 8, 640, 400)},
    };
    for (const Case& c : cases) {
        pointAt(c.pointer);
        deck().open();
        ASSERT_TRUE(deck().isOpen()) << c.why;
        // The window holds the fan's frame and the room of its cards around it.
        const QMargins room = ClipDeckView::cardsRoom;
        // y grows upwards on the screen, so the window's origin lies below the fan's by the bottom
        // margin, not the top one.
        EXPECT_EQ(deck().panel()->frame(),
                  Rect(c.frame.x() - room.left(), c.frame.y() - room.bottom(),
                       c.frame.width() + room.left() + room.right(),
                       c.frame.height() + room.top() + room.bottom()))
            << c.why;
        EXPECT_EQ(deck().panel()->shadowMargins(), room) << c.why;
        // The place is chosen on opening, so each case needs a fan that was closed before.
        deck().close();
    }
    pointAt(Point(960, 540));
    deck().open();
    FloatingPanel* panel = deck().panel();
    // The title and the window's settings are compared with fixed values, so that a change to the
    // panel's setup shows up here.
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Portapapeles"));
    EXPECT_EQ(panel->level(), 5);
    EXPECT_EQ(panel->collectionBehavior(), 337u);
    EXPECT_TRUE(panel->isVisible());
}

// Three trips of the pointer: one inside the margin, one out and back in time, and one that stays
// out past the 0.35 s.
TEST_F(ClipDeckTest, LeavingClosesOnlyWhenThePointerStaysOut) {
    pointAt(Point(960, 540));
    deck().open();
    // The panel is (640, 340)-(1280, 740); 40 pt around it still count as inside.
    pointAt(Point(1310, 540));
    advance(1);
    EXPECT_TRUE(deck().isOpen()) << "within the margin";

    // 1400 is 120 pt past the right edge at 1280, beyond the margin that ends at 1320.
    pointAt(Point(1400, 540));
    advance(0.2);
    pointAt(Point(960, 540));
    // 0.5 s have now passed since the pointer left. A countdown that coming back had not cancelled
    // would have closed the fan by now.
    advance(0.3);
    EXPECT_TRUE(deck().isOpen()) << "back within 0.35 s";

    // Leaving again starts a full new countdown: the fan is still open after 0.34 s and closed
    // after 0.36 s.
    pointAt(Point(1400, 540));
    advance(0.34);
    EXPECT_TRUE(deck().isOpen());
    advance(0.02);
    EXPECT_FALSE(deck().isOpen());
}

TEST_F(ClipDeckTest, AClickInAnotherApplicationClosesButOneOnTheFanDoesNot) {
    pointAt(Point(960, 540));
    deck().open();
    desk.injectMouse(EventType::LeftMouseDown, Point(960, 500));
    desk.injectMouse(EventType::LeftMouseUp, Point(960, 500));
    platform.clock().runPending();
    EXPECT_TRUE(deck().isOpen());
    // The press alone closes the fan; no release follows before the check.
    desk.injectMouse(EventType::LeftMouseDown, Point(100, 100));
    platform.clock().runPending();
    EXPECT_FALSE(deck().isOpen());
}

// The newest clip opens selected, the older ones fanned out to its right:
// the outermost card and the cards' shadows reach past the fan's frame, and
// the panel's window shows them whole, faded out before its edges. A click
// on such a card is the fan's; one in the empty room beside it is not.
TEST_F(ClipDeckTest, TheCardsPastTheFramesEdgeShowWholeAndTakeClicks) {
    for (int i = 0; i < 6; ++i) copy(QStringLiteral("clip %1").arg(i));
    pointAt(Point(960, 540));
    deck().open();
    ASSERT_TRUE(deck().isOpen());
    ClipDeckView* view = deck().view();
    // Jumps to the end of the opening animation, so that the cards are painted and hit where they
    // come to rest.
    view->fanMotion().setCurrentTime(view->fanMotion().duration());
    const QRect fan = view->area().toRect();
    ASSERT_EQ(fan, QRect(QPoint(48, 0), QSize(640, 400)));

    // Starts fully transparent, so that any alpha found later was painted by the view.
    QImage painted(view->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    // DrawChildren leaves out the window background, which would otherwise count as paint at the
    // edges.
    view->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    // The strongest alpha found on the window's left, right and bottom edges, and in one column
    // just past the fan's frame. The top is not measured, since the frame itself starts at y 0.
    int edge = 0, pastFrame = 0;
    for (int y = 0; y < painted.height(); ++y) {
        edge = std::max(
            {edge, qAlpha(painted.pixel(0, y)), qAlpha(painted.pixel(painted.width() - 1, y))});
        // QRect::right() is the last column inside, 48 + 640 - 1 = 687, so this reads column 699.
        pastFrame = std::max(pastFrame, qAlpha(painted.pixel(fan.right() + 12, y)));
    }
    for (int x = 0; x < painted.width(); ++x) {
        edge = std::max(edge, qAlpha(painted.pixel(x, painted.height() - 1)));
    }
    // Out of 255, 6 is about 2 %, too faint to look like a cut, while 40 is about 16 % and can
    // only come from something drawn there.
    EXPECT_LE(edge, 6) << "the window's edge cuts a card or its shadow";
    EXPECT_GE(pastFrame, 40) << "the outermost card shows past the fan's frame";

    // Screen space runs upwards from the window's bottom-left corner.
    const Rect window = deck().panel()->frame();
    const auto onScreen = [&](QPoint p) {
        return Point(window.minX() + p.x(), window.maxY() - p.y());
    };
    QPoint onCard;
    // Looks down column 699 for the first point that belongs to a card. A null QPoint is (0, 0),
    // which is not in that column, so it can stand for "none found".
    for (int y = 0; y < painted.height() && onCard.isNull(); ++y) {
        if (view->cardAt(QPointF(fan.right() + 12, y))) onCard = QPoint(fan.right() + 12, y);
    }
    ASSERT_FALSE(onCard.isNull());
    desk.injectMouse(EventType::LeftMouseDown, onScreen(onCard));
    desk.injectMouse(EventType::LeftMouseUp, onScreen(onCard));
    platform.clock().runPending();
    EXPECT_TRUE(deck().isOpen()) << "a click on the outermost card";
    // x 20 is inside the window but left of the frame, which starts at 48, and the cards fan out
    // to the right. Being inside the window is therefore not enough to count as the fan's.
    desk.injectMouse(EventType::LeftMouseDown, onScreen(QPoint(20, fan.center().y())));
    platform.clock().runPending();
    EXPECT_FALSE(deck().isOpen()) << "a click in the empty room beside the frame";
}

TEST_F(ClipDeckTest, ScrollingMovesOneCardPerThirtyPointsOrPerWheelLine) {
    for (int i = 0; i < 6; ++i) copy(QStringLiteral("clip %1").arg(i));
    pointAt(Point(960, 540));
    deck().open();
    const Point inside(960, 540);
    ClipDeckModel& model = deck().model();

    // 75 pt in three events: 30 are used up for each of two cards, and 15 are left over, counted
    // as positive towards older clips.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(scrollAt(inside, -25, true)) << "swallowed";
    EXPECT_EQ(model.index(), 2) << "-75 pt: two cards towards older clips";
    EXPECT_DOUBLE_EQ(deck().scrollAccum(), 15);
    scrollAt(inside, 0, true, EventPhase::ended);
    EXPECT_DOUBLE_EQ(deck().scrollAccum(), 0) << "the rest is dropped when the gesture ends";
    // 20 pt are too few for a card. With the 15 from before they would make 35 and move one, so
    // this also shows that the rest is gone.
    scrollAt(inside, -20, true);
    EXPECT_EQ(model.index(), 2);

    // The fingers have left the pad. As a live gesture, 200 pt would move at least six cards.
    scrollAt(inside, -200, true, EventPhase::none, EventPhase::changed);
    EXPECT_EQ(model.index(), 2) << "momentum moves nothing";

    scrollAt(inside, 1, false);
    EXPECT_EQ(model.index(), 1) << "a wheel line up goes to newer clips";
    // 300 pt are worth ten cards, but from index 1 of six clips only four are left to go.
    scrollAt(inside, -300, true, EventPhase::changed);
    EXPECT_EQ(model.index(), 5) << "kept at the last card";

    const std::optional<InputEvent> outside = scrollAt(Point(100, 100), -1, false);
    EXPECT_TRUE(outside) << "scrolls elsewhere pass on";
    EXPECT_EQ(model.index(), 5);
}

// The target is the application in front when the fan opens, not the one in front when a clip is
// picked.
TEST_F(ClipDeckTest, APickActivatesTheTargetAndPastesAfterADelay) {
    const std::int32_t editor = launch(QStringLiteral("org.ejemplo.editor"));
    const std::int32_t other = launch(QStringLiteral("org.ejemplo.otro"));
    copy(QStringLiteral("viejo"));
    copy(QStringLiteral("nuevo"));
    desk.activate(editor);
    pointAt(Point(960, 540));
    ctrlAltV();
    ASSERT_EQ(deck().target()->pid, editor);
    desk.activate(other);

    // Newest first, so the older text is at 1.
    const Clip old = deck().model().items().at(1);
    deck().pick(old);
    EXPECT_FALSE(deck().isOpen());
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("viejo"));
    EXPECT_EQ(desk.frontmostPid(), editor) << "given the front again";
    // The paste waits between 0.07 and 0.09 s after the pick: nothing is posted at the first time,
    // all of it at the second.
    advance(0.07);
    EXPECT_TRUE(desk.postedEvents.isEmpty());
    advance(0.02);
    // Shift+Insert: Ctrl+V is no paste in a terminal.
    ASSERT_EQ(desk.postedEvents.size(), 4);
    // Reduces an event to what matters for a paste: its type, its key and the four modifiers.
    const auto key = [](const InputEvent& e) {
        return std::tuple(e.type, e.keyCode, e.modifierFlags & kModifiers);
    };
    // The strokes are nested: Shift goes down first and up last, so Insert is pressed and released
    // while Shift is held.
    EXPECT_EQ(key(desk.postedEvents[0]),
              std::tuple(EventType::KeyDown, kShift, ModifierFlag::shift));
    EXPECT_EQ(key(desk.postedEvents[1]),
              std::tuple(EventType::KeyDown, kInsert, ModifierFlag::shift));
    EXPECT_EQ(key(desk.postedEvents[2]),
              std::tuple(EventType::KeyUp, kInsert, ModifierFlag::shift));
    // Shift is no longer held once it is released, so this last event carries no modifier.
    EXPECT_EQ(key(desk.postedEvents[3]), std::tuple(EventType::KeyUp, kShift, std::uint64_t(0)));
}

// In every case the picked text reaches the clipboard and no key is posted. Only the last case,
// where a paste was under way, leaves a line in the log.
TEST_F(ClipDeckTest, APickWithoutAPasteOnlyFillsTheClipboard) {
    const std::int32_t editor = launch(QStringLiteral("org.ejemplo.editor"));
    const std::int32_t other = launch(QStringLiteral("org.ejemplo.otro"));
    copy(QStringLiteral("texto"));
    struct Case {
        const char* why;
        std::function<void()> arrange;
        // After the pick.
        std::function<void()> meanwhile;
        // Who is in front at the end. In the first two cases the pick doesn't bring the target
        // forward; in the last it does, and the other application then takes the front back.
        std::int32_t front;
        QStringList log;
    } cases[] = {
        {"paste on pick turned off",
         [this] { platform.defaults().set(Keys::clipPasteOnPick, false); },
         {},
         other,
         {}},
        {"Ordivo itself was in front", [this] { desk.activate(desk.ownPid()); }, {}, other, {}},
        {"the target lost the front before the paste",
         {},
         [this, other] { desk.activate(other); },
         other,
         {QStringLiteral("abanico: org.ejemplo.editor ya no está al frente, queda en el "
                         "portapapeles")}},
    };
    for (const Case& c : cases) {
        desk.activate(editor);
        // Calling an empty std::function throws, and some cases leave one of the two steps out.
        if (c.arrange) c.arrange();
        // Opened after the case's setup, because this is when the target is noted: the editor, or
        // this application itself in the second case.
        deck().open();
        desk.activate(other);
        // Emptied so that the text found afterwards must come from the pick, not from the copy at
        // the start.
        platform.pasteboard().clearContents();
        // A fresh log for each case, so that the count below covers this pick alone.
        QFile::remove(Log::filePath());
        deck().pick(state->clipHistory().items().first());
        if (c.meanwhile) c.meanwhile();
        // Far longer than the paste's delay, so a paste that was still to come would have been
        // posted by now.
        advance(1);
        EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("texto")) << c.why;
        EXPECT_EQ(desk.frontmostPid(), c.front) << c.why;
        EXPECT_TRUE(desk.postedEvents.isEmpty()) << c.why;
        // The count rules out further lines, and the search that follows checks the wording.
        EXPECT_EQ(test::logCount(QStringLiteral("abanico: ")), c.log.size()) << c.why;
        for (const QString& line : c.log) EXPECT_TRUE(test::logLines().contains(line)) << c.why;
        platform.defaults().remove(Keys::clipPasteOnPick.key());
    }
}
