// The monitors card: what each monitor's row says of the layout the active
// workspace keeps for it, and what the strip and design buttons do to the
// application state and the windows.
#include "settings/monitors_card.h"

#include <QLabel>
#include <QTest>

#include "app/app_state_fixture.h"
#include "app/editor/mirror_buttons.h"
#include "app/editor/template_menu.h"
#include "style/app_icon_row.h"
#include "style/glass_button.h"
#include "style/look.h"

namespace ordivo::test {
namespace {

// Builds a monitor for the model tests. The desktop is optional because it decides the key a
// layout is found under: "A" with desktop "D1" looks for "A@D1", while "B" without one looks for
// plain "B".
Screen screenOf(const QString& key, const Rect& frame, const Rect& visible,
                std::optional<QString> space) {
    Screen screen;
    screen.key = key;
    screen.name = QStringLiteral("Pantalla ") + key;
    screen.display.frame = frame;
    screen.display.visibleFrame = visible;
    screen.space = std::move(space);
    return screen;
}

// The rectangle is in fractions of the screen, so Rect(0.5, 0, 0.5, 1) is the right half.
Slot slotWith(const Rect& rect, const QStringList& apps) {
    Slot slot = Slot::fresh(rect);
    slot.apps = apps;
    return slot;
}

TEST(MonitorsCardModelTest, CaptionDropsFractionsAndNamesTheKind) {
    // Sizes are cut, not rounded: 2560.9 reads 2560, where rounding would give 2561. A strip names
    // its kind in place of a count, and only a count of 1 takes the singular, so 0 reads
    // "casillas".
    const struct {
        Rect frame;
        bool strip;
        qsizetype slots;
        const char* expected;
    } cases[] = {
        {Rect(0, 0, 800, 600.5), false, 3, "800 × 600 · 3 casillas"},
        {Rect(0, 0, 2560.9, 1440), true, 1, "2560 × 1440 · cinta"},
        {Rect(0, 0, 1920, 1080), false, 0, "1920 × 1080 · 0 casillas"},
        {Rect(0, 0, 1920, 1080), false, 1, "1920 × 1080 · 1 casilla"},
    };
    for (const auto& c : cases) {
        // The expected texts hold the multiplication sign and the middle dot, so their bytes have
        // to be read as UTF-8.
        EXPECT_EQ(MonitorsCardModel::caption(c.frame, c.strip, c.slots),
                  QString::fromUtf8(c.expected));
    }
}

TEST(MonitorsCardModelTest, MiniatureIsSeventyHighAtTheVisibleShape) {
    // The width is 70 times the shape's ratio: 70 × 1600 / 1000 = 112.
    EXPECT_EQ(MonitorsCardModel::miniatureSize(Rect(0, 0, 1600, 1000)), QSizeF(112, 70));
    // A visible height of 1 point or less counts as 1, never a division by 0.
    EXPECT_EQ(MonitorsCardModel::miniatureSize(Rect(0, 0, 300, 0)), QSizeF(70 * 300, 70));
    // Dividing by the real 0.5 would give a width of 42000 instead of 21000.
    EXPECT_EQ(MonitorsCardModel::miniatureSize(Rect(0, 0, 300, 0.5)), QSizeF(70 * 300, 70));
}

// The row reads the layout under the monitor's key and desktop; the full
// frame gives the caption's size, the visible frame the miniature's shape.
TEST(MonitorsCardModelTest, RowsReadTheLayoutOfTheShownDesktop) {
    Workspace workspace = Workspace::fresh();
    ScreenLayout grid;
    grid.screenKey = QStringLiteral("A@D1");
    // "ed" sits in two slots, so the list of bundles can show that repeats are kept.
    grid.slots = {slotWith(Rect(0, 0, 0.5, 1), {QStringLiteral("ed"), QStringLiteral("term")}),
                  slotWith(Rect(0.5, 0, 0.5, 1), {}),
                  slotWith(Rect(0.5, 0.5, 0.5, 0.5), {QStringLiteral("ed")})};
    ScreenLayout strip;
    strip.screenKey = QStringLiteral("B");
    strip.slots = {slotWith(Rect(0, 0, 1, 1), {QStringLiteral("web")})};
    strip.makeStrip();
    ScreenLayout elsewhere;
    // Monitor C is shown on desktop D3 and so looks for "C@D3"; this layout must not be taken for
    // it just because the monitor matches.
    elsewhere.screenKey = QStringLiteral("C@OTHER");
    elsewhere.slots = {slotWith(Rect(0, 0, 1, 1), {QStringLiteral("mail")})};
    workspace.screens = {grid, strip, elsewhere};

    const QList<MonitorsCardModel::Row> rows = MonitorsCardModel::rows(
        workspace, {screenOf(QStringLiteral("A"), Rect(0, 0, 800, 600.5), Rect(0, 0, 800, 560),
                             QStringLiteral("D1")),
                    screenOf(QStringLiteral("B"), Rect(800, 0, 1000, 1000),
                             Rect(800, 0, 1000, 1000), std::nullopt),
                    screenOf(QStringLiteral("C"), Rect(1800, 0, 700, 700), Rect(1800, 0, 700, 700),
                             QStringLiteral("D3"))});
    // Stops the test here on a wrong count, since the checks below index the rows directly.
    ASSERT_EQ(rows.size(), 3);

    EXPECT_EQ(rows[0].caption, QStringLiteral("800 × 600 · 3 casillas"));
    EXPECT_FALSE(rows[0].strip);
    ASSERT_EQ(rows[0].slots.size(), 3u);
    EXPECT_TRUE(rows[0].slots[0].hasApps);
    EXPECT_FALSE(rows[0].slots[1].hasApps);
    EXPECT_EQ(rows[0].slots[1].rect, Rect(0.5, 0, 0.5, 1));
    // Slot after slot, each slot's own order, repeats kept.
    EXPECT_EQ(rows[0].bundles,
              (QStringList{QStringLiteral("ed"), QStringLiteral("term"), QStringLiteral("ed")}));
    // The visible frame gives 70 × 800 / 560 = 100; the full height of 600.5 would give about 93.
    EXPECT_EQ(rows[0].miniature, QSizeF(100, 70));

    EXPECT_TRUE(rows[1].strip);
    EXPECT_EQ(rows[1].caption, QStringLiteral("1000 × 1000 · cinta"));

    // Its layout belongs to another desktop: an empty grid.
    EXPECT_FALSE(rows[2].strip);
    EXPECT_TRUE(rows[2].slots.empty());
    EXPECT_TRUE(rows[2].bundles.isEmpty());
    EXPECT_EQ(rows[2].caption, QStringLiteral("700 × 700 · 0 casillas"));
}

class MonitorsCardTest : public AppStateTest {
  protected:
    std::unique_ptr<MonitorsSettingsCard> card;

    // The count is the total including the monitor already on the desk, so addScreens(3) adds two
    // and addScreens(1) adds none.
    void addScreens(int count) {
        for (int i = 1; i < count; ++i) {
            sim::ScreenSetup screen;
            screen.name = QStringLiteral("Lateral %1").arg(i);
            screen.uuid = QStringLiteral("SCREEN-%1").arg(i);
            // Steps of 1920 with a width of 1280 keep the monitors apart and in order from left to
            // right: the first added one spans 1920 to 3200, the second starts at 3840.
            screen.frame = Rect(1920.0 * i, 0, 1280, 1024);
            const std::uint32_t id = desk.addScreen(screen);
            desk.addDesktop(id, sim::DesktopSetup{1, QStringLiteral("DESK-%1").arg(i), 0, false});
        }
        platform.clock().runPending();
    }
    MonitorsSettingsCard& makeCard() {
        card = std::make_unique<MonitorsSettingsCard>(*state);
        // Gives the card the height its rows ask for at once, so the controls have room before a
        // test clicks on them.
        card->resize(552, card->sizeHint().height());
        return *card;
    }
    void TearDown() override {
        // The card was built over the state, so it has to go before the base class tears down.
        card.reset();
        AppStateTest::TearDown();
    }
};

TEST_F(MonitorsCardTest, DividersGoBetweenRowsOnly) {
    // Monitors are added and never taken away within the test, so the single one has to come
    // first.
    for (int monitors : {1, 3}) {
        SCOPED_TRACE(monitors);
        if (monitors == 3) addScreens(3);
        launchState();
        makeCard();
        EXPECT_EQ(card->monitorRows().size(), monitors);
        EXPECT_EQ(card->dividerCount(), monitors - 1);
        // Rows left to right, each under its own monitor's name.
        EXPECT_EQ(card->monitorRows().front()->nameLabel()->text(), QStringLiteral("Monitor"));
        EXPECT_EQ(card->title(), QStringLiteral("Monitores y grids"));
        // The next round launches a new state that sees the added monitors; the card goes first
        // because it refers to the old one.
        card.reset();
        state.reset();
    }
}

// The strip button turns the grid into a strip and back, and the row
// follows: caption, template and mirror buttons, prominence and help.
TEST_F(MonitorsCardTest, StripButtonFlipsTheLayoutAndTheRowFollows) {
    const std::int32_t editor = launch(QStringLiteral("com.example.editor"), QStringLiteral("a"));
    const std::int32_t web = launch(QStringLiteral("com.example.web"), QStringLiteral("b"));
    // One monitor with two slots, one application in each, written before the state is launched so
    // that it starts from this layout.
    seed({{QStringLiteral("com.example.editor"), QStringLiteral("com.example.web")}});
    launchState();
    // Lets the windows settle into their slots, so the frames taken next are a sound base for
    // comparison.
    advance(1);
    const Rect editorInGrid = frameOf(editor);
    const Rect webInGrid = frameOf(web);
    makeCard();
    card->show();
    MonitorRow* row = card->monitorRows().front();
    EXPECT_EQ(row->captionLabel()->text(), QStringLiteral("1920 × 1080 · 2 casillas"));
    EXPECT_FALSE(row->templateMenu()->isHidden());
    EXPECT_FALSE(row->mirrorButtons()->isHidden());
    EXPECT_FALSE(row->stripButton()->glassStyle().prominent);
    EXPECT_EQ(row->stripButton()->toolTip(), QStringLiteral("Ventanas en fila que no se achican"));

    QTest::mouseClick(row->stripButton(), Qt::LeftButton);
    advance(1);
    EXPECT_TRUE(state->activeWorkspace().layout(layoutKey())->isStrip());
    // A count of exactly 1 shows that one click made one change, not a flip there and back.
    EXPECT_EQ(logCount(QStringLiteral("Monitor: modo cinta")), 1);
    row = card->monitorRows().front();
    EXPECT_EQ(row->captionLabel()->text(), QStringLiteral("1920 × 1080 · cinta"));
    EXPECT_TRUE(row->templateMenu()->isHidden());
    EXPECT_TRUE(row->mirrorButtons()->isHidden());
    EXPECT_TRUE(row->stripButton()->glassStyle().prominent);
    EXPECT_EQ(row->stripButton()->toolTip(), QStringLiteral("Volver a su grid"));
    // The windows left their slots for the strip's row.
    EXPECT_NE(frameOf(editor), editorInGrid);
    EXPECT_NE(frameOf(web), webInGrid);

    QTest::mouseClick(row->stripButton(), Qt::LeftButton);
    advance(1);
    EXPECT_FALSE(state->activeWorkspace().layout(layoutKey())->isStrip());
    EXPECT_EQ(logCount(QStringLiteral("Monitor: modo grid")), 1);
    EXPECT_EQ(row->captionLabel()->text(), QStringLiteral("1920 × 1080 · 2 casillas"));
    EXPECT_FALSE(row->templateMenu()->isHidden());
    // The very same frames return, so the strip must have kept the grid's slots and their
    // applications rather than starting a new grid.
    EXPECT_EQ(frameOf(editor), editorInGrid);
    EXPECT_EQ(frameOf(web), webInGrid);
}

// The row's buttons act on the monitor as the row showed it: a strip button
// pressed on a row drawn as a grid asks for a strip, whatever happened since.
TEST_F(MonitorsCardTest, StripButtonAsksForTheOppositeOfWhatTheRowShowed) {
    seed({{QStringLiteral("com.example.editor")}});
    launchState();
    makeCard();
    MonitorRow* row = card->monitorRows().front();
    // A copy by value, which still tells what the row showed when the state changes afterwards.
    const MonitorsCardModel::Row shown = row->row();
    // Made a strip behind the card's back, without a redraw in between.
    const QSignalBlocker quiet(state.get());
    state->setScreenMode(state->screens().front(), true);
    ASSERT_FALSE(shown.strip);
    // The row showed a grid, so the click asks for a strip, which the layout already is. A button
    // that flipped the current mode would turn it back into a grid here.
    QTest::mouseClick(row->stripButton(), Qt::LeftButton);
    EXPECT_TRUE(state->activeWorkspace().layout(layoutKey())->isStrip())
        << "still a strip, not flipped back";
}

TEST_F(MonitorsCardTest, IconsShowOnlyWhereSlotsHoldApplications) {
    // Repeats count: "a" and "b" plus another "a" make 3 icons. The last case has 4 + 3 = 7
    // applications but shows 6, so the row has an upper limit.
    const struct {
        QList<QStringList> slotApps;
        int icons;  // -1: no row at all
    } cases[] = {
        {{{}, {}}, -1},
        {{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("a")}}, 3},
        {{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
          {QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}},
         6},
    };
    for (const auto& c : cases) {
        // The placeholder only fixes the number of slots; the loop below then gives each slot the
        // case's own list, which may be empty.
        WorkspaceLibrary library = seed({QStringList(c.slotApps.size(), QStringLiteral("x"))});
        ScreenLayout layout = library.items.front().screens.front();
        for (int i = 0; i < c.slotApps.size(); ++i) layout.slots[i].apps = c.slotApps[i];
        // The layout was edited as a copy, so it has to be put back before saving, and the saved
        // library has to be in place before the state is launched.
        library.items.front().screens = {layout};
        WorkspaceStore::save(library);
        launchState();
        makeCard();
        AppIconRow* icons = card->monitorRows().front()->icons();
        if (c.icons < 0) {
            // Without applications the icon row is not created at all, rather than left empty.
            EXPECT_EQ(icons, nullptr);
        } else {
            ASSERT_NE(icons, nullptr);
            EXPECT_EQ(icons->icons().size(), c.icons);
        }
        card.reset();
        state.reset();
    }
}

TEST_F(MonitorsCardTest, DesignButtonWaitsForTrustAndOpensTheEditor) {
    // Withdrawn before the launch, so the button starts out disabled and the change to enabled can
    // be seen.
    desk.setTrusted(false);
    launchState();
    makeCard();
    GlassButton* design = card->designButton();
    EXPECT_EQ(design->text(), QStringLiteral("Diseñar en pantalla"));
    EXPECT_TRUE(design->glassStyle().prominent);
    EXPECT_FALSE(design->isEnabled());
    // Trust arrives while the card is open.
    desk.setTrusted(true);
    // The button is enabled only after the clock has moved, which gives the application time to
    // notice the new trust.
    advance(1);
    EXPECT_TRUE(design->isEnabled());

    card->show();
    QTest::mouseClick(design, Qt::LeftButton);
    EXPECT_EQ(state->mode(), AppState::Mode::grid);
    EXPECT_EQ(logCount(QStringLiteral("modo: off → grid")), 1);
    // Already in the editor: nothing changes, nothing is logged.
    QTest::mouseClick(design, Qt::LeftButton);
    EXPECT_EQ(state->mode(), AppState::Mode::grid);
    // Counts by the common start of the mode messages, so a change to any mode would raise it
    // above the one logged by the first click.
    EXPECT_EQ(logCount(QStringLiteral("modo: ")), 1);
}

TEST_F(MonitorsCardTest, TintFollowsTheAccentPalette) {
    launchState();
    makeCard();
    EXPECT_EQ(card->tint(), Look::palette(QStringLiteral("quentar")).accent);
    // The look is shared and the card is not told directly or rebuilt, so its tint has to follow
    // the current accent.
    Look::shared().setAccentID(QStringLiteral("orange"));
    EXPECT_EQ(card->tint(), Look::palette(QStringLiteral("orange")).accent);
    // An id that names no palette: the first one.
    Look::shared().setAccentID(QStringLiteral("plaid"));
    EXPECT_EQ(card->tint(), Look::palettes().front().palette.accent);
}

TEST_F(MonitorsCardTest, HoverGrowsTheMiniatureAndLeavingShrinksIt) {
    seed({{QStringLiteral("a"), QStringLiteral("b")}});
    launchState();
    makeCard();
    card->show();
    MonitorRow* row = card->monitorRows().front();
    const QSize resting = row->miniature()->size();
    // Sent straight to the row, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    QVariantAnimation& grow = row->hoverTransition();
    // Jumps to the end of the animation, where the final scale is exact and no waiting is needed.
    grow.setCurrentTime(grow.duration());
    EXPECT_DOUBLE_EQ(row->scale(), MonitorsCardModel::hoverScale);
    EXPECT_GT(row->miniature()->width(), resting.width());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    // The end time must now mean a scale of 1.0, so leaving has to give the transition a new end
    // value. Merely running it backward would show the grown scale at this time.
    grow.setCurrentTime(grow.duration());
    EXPECT_DOUBLE_EQ(row->scale(), 1.0);
    // Exact equality shows that the size is worked out from the scale and does not drift from one
    // hover to the next.
    EXPECT_EQ(row->miniature()->size(), resting);
}

}  // namespace
}  // namespace ordivo::test
