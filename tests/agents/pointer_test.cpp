// The Super+Alt-click pointer on the simulated desktop: which clicks it
// takes, the hit test, the records and their files, the element's
// description, the marks on the capture, the flash and the way to agents.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "agents/mcp_client.h"
#include "agents/ordivo_mcp.h"
#include "agents/point_flash.h"
#include "agents/pointer_controller.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "platform/sim/sim_platform.h"
#include "platform/window_layers.h"
#include "support/log_lines.h"

using namespace ordivo;
using namespace Qt::StringLiterals;

namespace {

// Super and Alt appear in the platform's flags as command and option. Tests add shift to this to
// send the record to the bubble, or control to spoil the chord.
constexpr std::uint64_t kChord = ModifierFlag::command | ModifierFlag::option;

sim::AppSetup appNamed(const QString& name, const QString& bundle) {
    sim::AppSetup app;
    app.name = name;
    app.bundleIdentifier = bundle;
    return app;
}

// Flashes are found among the application's top-level widgets by their window title, so other
// panels of ours, such as the "Abanico" one below, are not counted. The order is whatever Qt
// gives, so callers assert a size of 1 before they use first().
QList<FloatingPanel*> flashes() {
    QList<FloatingPanel*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<FloatingPanel*>(w);
        if (panel && panel->windowTitle() == QStringLiteral("Señalado")) out.append(panel);
    }
    return out;
}

// Deletes at once instead of waiting for the fade. The loop runs over a list of its own, so a
// panel leaving Qt's widget list does not disturb it.
void closeFlashes() {
    for (FloatingPanel* panel : flashes()) delete panel;
}

// One 1440 × 900 screen with one application, whose window holds a toolbar holding a button.
// Clicks, windows and elements are given in display coordinates, with y growing downwards from the
// top; FloatingPanel frames are in screen coordinates, with y growing upwards from the bottom.
struct PointerTest : ::testing::Test {
    sim::SimPlatform platform;
    // Both references point into `platform`, which therefore has to be declared before them.
    sim::Desktop& desk = platform.desktop();
    sim::VirtualMainLoop& clock = platform.clock();
    bool editing = false;
    // Declared after `platform` and `editing`, so it is destroyed before either: the controller
    // works on the platform and its callback reads the flag.
    std::unique_ptr<PointerController> pointer;
    std::int32_t notes = 0;
    AXElement window;
    AXElement toolbar;
    AXElement button;
    // Left-button events that went on to the applications.
    QList<EventType> passed;

    // The button's centre, display coordinates.
    const Point onButton{160, 155};

    void SetUp() override {
        sim::ScreenSetup screen;
        screen.frame = Rect(0, 0, 1440, 900);
        // Two pixels a point is why the 800 × 600 window gives a capture of 1600 × 1200.
        screen.scale = 2;
        desk.addDesktop(desk.addScreen(screen), sim::DesktopSetup{});
        notes = desk.launch(appNamed(u"Notas"_s, u"org.example.notas"_s));
        sim::WindowSetup w;
        w.title = QStringLiteral("Lista de la compra");
        w.frame = Rect(100, 100, 800, 600);
        window = desk.addWindow(notes, w);
        toolbar = desk.addElement(window, element({{"AXRole", QStringLiteral("AXToolbar")},
                                                   {"AXTitle", QStringLiteral("Barra")}},
                                                  Rect(100, 128, 800, 60)));
        // The button carries both a role and a role description, so the record shows which one
        // wins: its Role line reads "button", not "AXButton".
        button = desk.addElement(toolbar, element({{"AXRole", QStringLiteral("AXButton")},
                                                   {"AXRoleDescription", QStringLiteral("button")},
                                                   {"AXTitle", QStringLiteral("Guardar")}},
                                                  Rect(120, 140, 80, 30)));
        // A click the pointer swallows does not reach this monitor, so an empty `passed` after a
        // click means taken, and a press and release in it mean let through.
        platform.input().addGlobalMonitor(
            eventMask({EventType::LeftMouseDown, EventType::LeftMouseUp}),
            [this](const InputEvent& e) { passed.append(e.type); });
        // The callback is asked again for later clicks, so a test can flip `editing` after the
        // controller has started.
        pointer = std::make_unique<PointerController>([this] { return editing; });
        pointer->start();
        clock.runPending();
    }
    // Runs before the fixture's members are destroyed, so the flashes go while the platform still
    // exists, and none is left to be counted by the next test.
    void TearDown() override { closeFlashes(); }

    // Without `frame` the element has no rectangle of its own, which is enough where a test reads
    // only attributes and parents.
    static sim::ElementSetup element(std::initializer_list<std::pair<const char*, AXValue>> attrs,
                                     std::optional<Rect> frame = std::nullopt) {
        sim::ElementSetup s;
        for (const auto& [name, value] : attrs)
            s.attributes.insert(QString::fromLatin1(name), value);
        s.frame = frame;
        return s;
    }

    // A press and a release at `at` (display coordinates); the release with
    // `upFlags`. Runs what the clicks started.
    void click(Point at, std::uint64_t flags, std::uint64_t upFlags = 0) {
        // The press and the release take separate flags because the press alone decides: a release
        // belongs to the pointer when its press did, whatever keys are still down by then.
        desk.injectMouse(EventType::LeftMouseDown, desk.fromGlobal(at), flags);
        desk.injectMouse(EventType::LeftMouseUp, desk.fromGlobal(at), upFlags);
        clock.runPending();
    }
    // Sorted by name, so a comparison needs its expected list sorted too. A folder that does not
    // exist yet gives an empty list.
    QStringList files() const {
        return QDir(PointerController::dir()).entryList(QDir::Files, QDir::Name);
    }
};

// Each case sends a press with its own flags and a release without any. The two must share one
// fate: an application that got only half of the click would be left with a press that never ends
// or a release without a start.
TEST_F(PointerTest, TakesOnlyTheChordAndTheReleaseOfATakenPress) {
    struct Case {
        const char* name;
        std::uint64_t flags;
        bool editing;
        bool enabled;
        bool taken;
    } cases[] = {
        {"chord", kChord, false, true, true},
        {"chord with shift", kChord | ModifierFlag::shift, false, true, true},
        {"chord with control", kChord | ModifierFlag::control, false, true, false},
        {"super alone", ModifierFlag::command, false, true, false},
        {"no modifiers", 0, false, true, false},
        {"edit overlay up", kChord, true, true, false},
        {"pointer off", kChord, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        passed.clear();
        editing = c.editing;
        // Written while the controller is already running: the switch has to work for the next
        // click without another start().
        platform.defaults().set(Keys::pointer, c.enabled);
        // The modifiers are let go before the release.
        click(onButton, c.flags, 0);
        const QList<EventType> both{EventType::LeftMouseDown, EventType::LeftMouseUp};
        // (An empty list is compared by its size: Qt's own comparison of
        // two empty lists hands a null pointer to memcmp.)
        if (c.taken)
            EXPECT_TRUE(passed.isEmpty()) << passed.size();
        else
            EXPECT_EQ(passed, both);
        // A later plain release is never swallowed.
        passed.clear();
        // Checks that the memory of a taken press is used up by its own release. If it stayed set,
        // this release would vanish as well.
        desk.injectMouse(EventType::LeftMouseUp, desk.fromGlobal(onButton), 0);
        clock.runPending();
        EXPECT_EQ(passed, QList<EventType>{EventType::LeftMouseUp});
    }
}

// Ordivo's own panels must stay clickable even with the chord held, unless they ignore the mouse,
// in which case the click falls to what lies below them.
TEST_F(PointerTest, AClickOnOurOwnPanelGoesThroughAndIsLogged) {
    auto* panel = new FloatingPanel(Rect(100, 600, 200, 150), QStringLiteral("Abanico"), 5,
                                    FloatingPanel::allDesktopsBehavior);
    panel->orderFrontRegardless();
    // Screen (150, 650) is display (150, 250): inside the panel and the window.
    click(Point{150, 250}, kChord);
    EXPECT_EQ(passed, (QList<EventType>{EventType::LeftMouseDown, EventType::LeftMouseUp}));
    EXPECT_EQ(test::logCount(
                  QStringLiteral("señalar: clic dentro de «Abanico» de Ordivo, sigue de largo")),
              1);
    EXPECT_TRUE(pointer->items().isEmpty());
    // Once it ignores the mouse, the click is the pointer's.
    panel->setIgnoresMouseEvents(true);
    // Forgets the press and release of the first click, so the check below judges the second one
    // alone.
    passed.clear();
    click(Point{150, 250}, kChord);
    EXPECT_TRUE(passed.isEmpty());
    // Nothing else owns the panel. The checks above are EXPECTs, which do not leave the test
    // early, so this line is reached even when one fails.
    delete panel;
}

// Stacks windows of several kinds over one point and reads `hitTests`, the processes the desktop
// was asked about, in order. Our own window, the Dock, the window on layer 1000 and the nearly
// transparent one must be passed over without a question; the failing application must be asked
// and then left behind.
TEST_F(PointerTest, TheHitTestSkipsWhatCannotBePointedAtAndLogsWhatItTried) {
    const Point at{500, 400};
    // Launches the application but only returns its window, a 100-point square centred on the
    // click, so that a caller can change alpha or layer before adding it.
    const auto cover = [this, at](const QString& name, auto configure) {
        sim::AppSetup app = appNamed(name, u"org.example."_s + name.toLower());
        configure(app);
        const std::int32_t pid = desk.launch(app);
        sim::WindowSetup w;
        w.title = name;
        w.frame = Rect(at.x - 50, at.y - 50, 100, 100);
        return std::make_pair(pid, w);
    };
    // Front to back: the last added is in front.
    auto [failing, failingWindow] =
        cover(QStringLiteral("Roto"), [](sim::AppSetup& a) { a.elementAtPositionError = -25204; });
    desk.addWindow(failing, failingWindow);
    // A second window of the same process. The process is still asked once, so both `hitTests` and
    // the log line below name it a single time.
    desk.addWindow(failing, failingWindow);
    auto [faint, faintWindow] = cover(QStringLiteral("Tenue"), [](sim::AppSetup&) {});
    faintWindow.alpha = 0.1;
    desk.addWindow(faint, faintWindow);
    auto [high, highWindow] = cover(QStringLiteral("Alto"), [](sim::AppSetup&) {});
    highWindow.layer = 1000;
    desk.addWindow(high, highWindow);
    auto [dock, dockWindow] = cover(QStringLiteral("Dock"), [](sim::AppSetup& a) {
        a.bundleIdentifier = QStringLiteral("com.apple.dock");
    });
    desk.addWindow(dock, dockWindow);
    // Added last and so in front of the others, under our own process: the search has to go past
    // it to reach anything else.
    desk.addWindow(desk.ownPid(), failingWindow);
    // Nothing of Notas lies under the point either: its window is elsewhere.
    desk.moveWindow(window, Rect(900, 100, 300, 300));
    // Drops the questions asked so far, so the list holds those of the next click alone.
    desk.hitTests.clear();

    click(at, kChord);
    EXPECT_TRUE(passed.isEmpty()) << "swallowed although nothing was found";
    EXPECT_EQ(desk.hitTests, QList<std::int32_t>{failing});
    // The line carries the process number, the name and the error code of each application tried,
    // which is what tells a failing service from an empty spot.
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: nada bajo el puntero en 500,400; probé "
                                            "[\"%1 Roto (-25204)\"]")
                                 .arg(failing)),
              1);
    // The user gets a flash even when nothing was found, since the click was swallowed and would
    // otherwise seem lost.
    ASSERT_EQ(flashes().size(), 1);
    // A grey 32-point square on the click, grown by 4 on every side:
    // display (480, 380, 40, 40) is screen y 900 - 420.
    EXPECT_EQ(flashes().first()->frame(), Rect(480, 480, 40, 40));

    // An application below that answers is taken after the one that failed.
    closeFlashes();
    desk.moveWindow(window, Rect(100, 100, 800, 600));
    desk.hitTests.clear();
    click(at, kChord);
    // The order matters: the failing application lies in front and is asked first, and its error
    // moves the search on instead of ending it.
    EXPECT_EQ(desk.hitTests, (QList<std::int32_t>{failing, notes}));
    ASSERT_EQ(pointer->items().size(), 1);
    EXPECT_EQ(pointer->items().first().app, QStringLiteral("Notas"));
}

TEST_F(PointerTest, KeepsTheRecordWithItsMarkedCaptureInThePointingFolder) {
    click(onButton, kChord);
    ASSERT_EQ(pointer->items().size(), 1);
    const Pointed& p = pointer->items().first();
    EXPECT_EQ(p.app, QStringLiteral("Notas"));
    EXPECT_EQ(p.windowTitle, QStringLiteral("Lista de la compra"));
    EXPECT_EQ(p.frame, Rect(120, 140, 80, 30));
    EXPECT_EQ(p.click, onButton);
    // The Inside line stops short of the window, whose title already has a line of its own.
    EXPECT_EQ(p.summary(), QStringLiteral("App: Notas\nWindow: Lista de la compra\nRole: button\n"
                                          "Title: Guardar\nInside: Barra"));
    ASSERT_TRUE(p.image.has_value());
    EXPECT_TRUE(p.image->startsWith(PointerController::dir() + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(*p.image).fileName().contains(QRegularExpression(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$"))));
    // Read back from disk, so this checks the file that was written and not an image in memory.
    const QImage image(*p.image);
    // The 800-point window at 2 pixels a point, with the dot on the click.
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    // The click at (160, 155) is (60, 55) from the window's corner at (100, 100), hence pixel
    // (120, 110) at scale 2.
    EXPECT_EQ(image.pixelColor(2 * 60, 2 * 55).name(), PointFlash::takenColor().name());
    EXPECT_EQ(pointer->unread(), 1);
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: Notas, 1 sin ver")), 1);
    ASSERT_EQ(flashes().size(), 1);
    // The button grown by 4 points, in screen coordinates.
    EXPECT_EQ(flashes().first()->frame(), Rect(116, 900 - 174, 88, 38));
}

TEST_F(PointerTest, AWindowStandingForItsElementsIsKeptAndWhyIsLoggedOnce) {
    // The reason the desktop gives for answering with a whole window. It holds for both clicks,
    // but repeating it in the log for each would only add noise.
    desk.innerElementsNote = u"no hay bus de accesibilidad; se toma la ventana"_s;
    // The title bar: the service answers with the window itself.
    click(Point{500, 110}, kChord);
    click(Point{520, 110}, kChord);
    ASSERT_EQ(pointer->items().size(), 2);
    EXPECT_EQ(pointer->items().first().frame, Rect(100, 100, 800, 600));
    EXPECT_EQ(test::logCount(u"señalar: no hay bus de accesibilidad; se toma la ventana"_s), 1);
}

// Follows the list, the unread count and the folder together: dropping a record must also drop its
// image, and reading must clear the count without losing the records.
TEST_F(PointerTest, KeepsTheNewestSixRecordsAndSweepsTheFolder) {
    QDir().mkpath(PointerController::dir());
    // Two files that no record owns. Only the one the bubble says it is using may survive the
    // sweep.
    for (const char* name : {"stray.png", "bubble.png"}) {
        QFile f(PointerController::dir() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first function, which opens the bubble, stays empty because these clicks are made
    // without shift. The second names the image the bubble still shows.
    pointer->setBubbleLink(
        {{}, [] { return std::optional<QString>(QStringLiteral("bubble.png")); }});
    // Seven clicks for six places: "Lista 0" is pushed out and "Lista 1" becomes the oldest. The
    // title changes each time so that the records can be told apart.
    for (int i = 0; i < 7; ++i) {
        desk.setTitle(window, QStringLiteral("Lista %1").arg(i));
        click(onButton, kChord);
    }
    ASSERT_EQ(pointer->items().size(), PointerController::kept);
    EXPECT_EQ(pointer->items().first().windowTitle, QStringLiteral("Lista 1"));
    // The count follows the records that are kept: six, although seven clicks were made.
    EXPECT_EQ(pointer->unread(), 6);
    QStringList expected{QStringLiteral("bubble.png")};
    for (const Pointed& p : pointer->items()) expected.append(QFileInfo(*p.image).fileName());
    expected.sort();
    EXPECT_EQ(files(), expected);

    // With unread records, take() hands them over oldest first, says they are new and sets the
    // count to zero.
    const auto [all, fresh] = pointer->take();
    EXPECT_TRUE(fresh);
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all.last().windowTitle, QStringLiteral("Lista 6"));
    EXPECT_EQ(pointer->unread(), 0);
    // With nothing unread, take() repeats the latest record alone, and the false flag tells the
    // caller that it was given before.
    const auto [latest, again] = pointer->take();
    EXPECT_FALSE(again);
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest.first().windowTitle, QStringLiteral("Lista 6"));

    click(onButton, kChord);
    click(onButton, kChord);
    // The list is full again with six records, but only the two made since the last take() come
    // back.
    const auto [two, isNew] = pointer->take();
    EXPECT_TRUE(isNew);
    EXPECT_EQ(two.size(), 2);
}

// The flag is false here as it is for a repeated record, so a caller tells the two apart by the
// empty list.
TEST_F(PointerTest, TakeWithNoRecordsGivesNothing) {
    const auto [none, fresh] = pointer->take();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(fresh);
}

// The first click comes before any link is set and leaves only a log line; the second reaches the
// bubble. The checks at the end cover both: neither click is kept or counted as unread.
TEST_F(PointerTest, ShiftHandsTheRecordToTheBubbleWithoutKeepingIt) {
    click(onButton, kChord | ModifierFlag::shift);
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: la burbuja de preguntas no está disponible")),
              1);
    QList<Pointed> opened;
    pointer->setBubbleLink({[&opened](const Pointed& p) { opened.append(p); }, {}});
    click(onButton, kChord | ModifierFlag::shift);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().element.first(),
              qMakePair(QStringLiteral("Role"), QStringLiteral("button")));
    // The record goes out complete with its capture, although the pointer does not keep it.
    EXPECT_TRUE(opened.first().image.has_value());
    EXPECT_TRUE(pointer->items().isEmpty());
    EXPECT_EQ(pointer->unread(), 0);
    EXPECT_EQ(test::logLines().filter(QStringLiteral("sin ver")).size(), 0);
}

TEST_F(PointerTest, ABlockedApplicationIsNeitherCapturedNorKept) {
    // Renames the running application and leaves its bundle identifier alone, so it is the name
    // that matches the list, as it stands at the time of the click.
    desk.appSetup(notes)->name = QStringLiteral("Bitwarden");
    click(onButton, kChord);
    EXPECT_TRUE(passed.isEmpty());
    EXPECT_TRUE(pointer->items().isEmpty());
    // No capture may even be asked for; taking one and throwing it away would not pass.
    EXPECT_TRUE(desk.windowCaptures.isEmpty());
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: Bitwarden está en la lista de no capturar")),
              1);
    ASSERT_EQ(flashes().size(), 1);
}

// The record is still worth having without a picture. `image` must then be empty, not a path to a
// file that was never written.
TEST_F(PointerTest, AFailedCaptureKeepsTheRecordWithoutImage) {
    desk.failingCaptures.insert(*desk.windowNumber(window));
    click(onButton, kChord);
    ASSERT_EQ(pointer->items().size(), 1);
    EXPECT_FALSE(pointer->items().first().image.has_value());
    EXPECT_TRUE(files().isEmpty());
}

// The pairs come in a set order with Inside last, and an attribute without usable text gives no
// pair. The role falls back to AXRole when there is no description of it, 1.0 is written as "1", a
// local file becomes a plain path and a link stays percent-encoded. A point is neither text nor
// number, so it gives no Value.
TEST_F(PointerTest, DescribesTheElementInTheFixedOrder) {
    // 500 characters over the limit: the description keeps 2000 and adds an ellipsis to show the
    // cut.
    const QString longValue(2500, QLatin1Char('x'));
    struct Case {
        const char* name;
        sim::ElementSetup setup;
        QList<QPair<QString, QString>> pairs;
    } cases[] = {
        {"a checkbox's number",
         element({{"AXRole", QStringLiteral("AXCheckBox")}, {"AXValue", 1.0}}),
         {{u"Role"_s, u"AXCheckBox"_s}, {u"Value"_s, u"1"_s}, {u"Inside"_s, u"Barra"_s}}},
        {"text trimmed, blanks dropped, long values cut",
         element({{"AXRoleDescription", QStringLiteral(" text field\n")},
                  {"AXTitle", QStringLiteral("   ")},
                  {"AXValue", longValue},
                  {"AXSelectedText", QStringLiteral("xx")},
                  {"AXHelp", QStringLiteral("Type here")}}),
         {{u"Role"_s, u"text field"_s},
          {u"Value"_s, QString(2000, QLatin1Char('x')) + QStringLiteral("…")},
          {u"Selected text"_s, u"xx"_s},
          {u"Help"_s, u"Type here"_s},
          {u"Inside"_s, u"Barra"_s}}},
        {"a file",
         element({{"AXURL", QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))}}),
         {{u"File"_s, u"/tmp/a b.txt"_s}, {u"Inside"_s, u"Barra"_s}}},
        {"a link",
         element({{"AXDescription", QStringLiteral("Ayuda")},
                  {"AXURL", QUrl(QStringLiteral("https://example.com/a b"))}}),
         {{u"Description"_s, u"Ayuda"_s},
          {u"Link"_s, u"https://example.com/a%20b"_s},
          {u"Inside"_s, u"Barra"_s}}},
        {"a value of another kind",
         element({{"AXValue", Point{1, 2}}}),
         {{u"Inside"_s, u"Barra"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every element goes under the toolbar, which is why each expected list ends with "Barra".
        EXPECT_EQ(PointerController::describe(desk.addElement(toolbar, c.setup)), c.pairs);
    }
}

TEST_F(PointerTest, TheInsideWalkNamesSixAncestorsAtMost) {
    // Described B right inside the window, then A, then the element.
    const AXElement b = desk.addElement(window, element({{"AXRole", QStringLiteral("AXGroup")},
                                                         {"AXDescription", QStringLiteral("B")}}));
    // B is known by its description and A by its title: either will do as a name, and the nearest
    // ancestor comes first.
    const AXElement a = desk.addElement(b, element({{"AXTitle", QStringLiteral("A")}}));
    EXPECT_EQ(PointerController::describe(desk.addElement(a, element({}))),
              (QList<QPair<QString, QString>>{{u"Inside"_s, u"A ‹ B"_s}}));

    // Seven named ancestors and an unnamed one; the nearest name is 100 long.
    AXElement parent = window;
    // Builds from the outside in: 7 sits directly in the window and 1 directly around the element.
    for (int i = 7; i >= 1; --i) {
        const QString name = i == 1 ? QString(100, QLatin1Char('n')) : QString::number(i);
        parent = desk.addElement(parent, element({{"AXTitle", name}}));
        // The unnamed ancestor lies between 4 and 3. It is passed over without using up one of the
        // six places, so 6 still appears and only 7 is left out.
        if (i == 4) parent = desk.addElement(parent, element({{"AXTitle", QString()}}));
    }
    // The 100-letter name is cut to 80, here without an ellipsis.
    const QString expected =
        QStringList{QString(80, QLatin1Char('n')), u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}.join(
            QStringLiteral(" ‹ "));
    EXPECT_EQ(PointerController::describe(desk.addElement(parent, element({}))),
              (QList<QPair<QString, QString>>{{u"Inside"_s, expected}}));
}

// A tree that runs deep without names (or loops, as a broken one may) is
// walked only so far.
TEST_F(PointerTest, TheInsideWalkIsBounded) {
    AXElement parent = desk.addElement(window, element({{"AXTitle", QStringLiteral("Lejos")}}));
    // Puts the only name 2001 steps above the element, beyond where the walk gives up, so not even
    // an Inside pair results.
    for (int i = 0; i < 2000; ++i) parent = desk.addElement(parent, element({}));
    const AXElement deep = desk.addElement(parent, element({}));
    const std::uint64_t before = desk.axReads;
    EXPECT_TRUE(PointerController::describe(deep).isEmpty());
    // Climbing to the top would take at least one read for each of the 2000 levels, so staying
    // under 400 shows that the walk stopped early.
    EXPECT_LT(desk.axReads - before, 400U);
}

// The desktop's own bars lie over windows without being what is pointed at.
TEST_F(PointerTest, PassesOverTheDesktopsPanelsAndDocks) {
    const std::int32_t panel = desk.launch(appNamed(u"Panel"_s, u"org.example.panel"_s));
    sim::WindowSetup bar;
    bar.title = u"barra"_s;
    bar.frame = Rect(0, 140, 1440, 40);
    // The layer is what sets the bar apart. It covers display y 140 to 180 over the full width,
    // and so the click at y 155.
    bar.layer = WindowLayers::desktopPanel;
    const AXElement barWindow = desk.addWindow(panel, bar);
    // Gives the bar a button that would answer at the clicked point, so a wrong hit would show up
    // as a record of "Panel".
    desk.addElement(barWindow, element({{"AXRole", QStringLiteral("AXButton")},
                                        {"AXTitle", QStringLiteral("Reloj")}},
                                       Rect(0, 140, 1440, 40)));
    desk.hitTests.clear();
    click(onButton, kChord);
    ASSERT_EQ(pointer->items().size(), 1);
    EXPECT_EQ(pointer->items().last().app, u"Notas"_s);
    // The panel is ruled out before its process is asked, not after it has answered.
    EXPECT_FALSE(desk.hitTests.contains(panel));
}

TEST_F(PointerTest, MarksTheElementAndTheClickAtTheCapturesScale) {
    QImage capture(400, 200, QImage::Format_ARGB32_Premultiplied);
    capture.fill(Qt::white);
    // The window starts away from the origin, so marks drawn without subtracting its corner would
    // land in the wrong place. The scale follows from the sizes: 400 pixels for 200 points is 2.
    const Rect win(1000, 500, 200, 100);
    const QString orange = PointFlash::takenColor().name();
    const QString white = QColor(Qt::white).name();
    const auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).name(); };

    // Element at (50, 20) in the window, 40 × 30; click at (150, 70).
    const QImage small =
        PointerController::marked(capture, win, Rect(1050, 520, 40, 30), Point{1150, 570});
    ASSERT_EQ(small.size(), capture.size());
    // The frame's left edge lies at 2 × 50 − 6 = 94 px and is 6 px wide.
    for (int x : {92, 94, 96}) EXPECT_EQ(at(small, x, 70), orange) << x;
    // The 6-pixel stroke is centred on 94 and covers 91 to 97, so these two lie just outside it.
    // Row 70 is halfway down the element, which spans pixels 40 to 100, clear of the corners.
    for (int x : {90, 98}) EXPECT_EQ(at(small, x, 70), white) << x;
    // The dot, 28 px across, centred at (300, 140).
    for (int dx : {0, -12, 12}) EXPECT_EQ(at(small, 300 + dx, 140), orange) << dx;
    // The dot's radius is 14, so 12 pixels from the centre is still inside and 16 is outside.
    for (int dx : {-16, 16}) EXPECT_EQ(at(small, 300 + dx, 140), white) << dx;

    // An element of 80 % of the window or more gets the dot only.
    const QImage large =
        PointerController::marked(capture, win, Rect(1000, 500, 200, 80), Point{1150, 570});
    EXPECT_EQ(at(large, 300, 140), orange);
    EXPECT_EQ(at(large, 94, 70), white);
    // Looks down a whole column for the frame's horizontal edges. Steps of 4 cannot jump over a
    // stroke 6 pixels wide.
    for (int y = 0; y < 200; y += 4) EXPECT_EQ(at(large, 50, y), white) << y;

    // A window without width leaves the capture as it was.
    const QImage same =
        PointerController::marked(capture, Rect(0, 0, 0, 100), Rect(0, 0, 10, 10), Point{5, 5});
    // Zero width gives no scale to place the marks by, so nothing may be drawn.
    EXPECT_EQ(same, capture);
}

TEST_F(PointerTest, TheFlashFadesOutAndCloses) {
    // Larger than 240,000 square points: a 40-point square on the click.
    const QPointer<FloatingPanel> big =
        PointFlash::show(Rect(0, 0, 600, 401), Point{300, 200}, false);
    ASSERT_TRUE(big);
    // 600 × 401 is 240,600, just over the limit. The square around (300, 200) starts at (280,
    // 180); grown by 4 it is (276, 176, 48, 48), with its bottom edge at 224.
    EXPECT_EQ(big->frame(), Rect(276, 900 - 224, 48, 48));
    EXPECT_EQ(big->level(), FloatingPanel::screenSaverLevel);
    // A flash that took the mouse would count as one of our own panels, and a second click on the
    // same spot would pass through instead of pointing.
    EXPECT_TRUE(big->ignoresMouseEvents());
    QVariantAnimation* fade = PointFlash::fadeOf(big);
    ASSERT_NE(fade, nullptr);
    // Moves the animation by hand, so the test does not wait for real time. Half opacity is due at
    // 350 ms.
    fade->setCurrentTime(350);
    EXPECT_NEAR(big->windowOpacity(), 0.5, 0.02);
    fade->setCurrentTime(int(PointFlash::duration * 1000));
    // The flash closes through a deferred delete, which waits for an event loop that this test
    // does not run, so it is delivered here. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(big.isNull());
}

TEST_F(PointerTest, AnAgentGetsTheRecordAsTextAndImageOverTheServer) {
    // Has to be set before refresh(), which starts the server according to this setting.
    platform.defaults().set(Keys::mcpServer, true);
    MCPTools::Context tools;
    // The server knows nothing of the controller; this function is its only way to the records, so
    // a call to the tool also marks them as read.
    tools.takePointed = [this] { return pointer->take(); };
    // Port 0 leaves the choice of a free port to the system; the request below asks the server
    // which one it got.
    OrdivoMCP server(platform, tools, 0);
    server.refresh();
    ASSERT_TRUE(server.listening());

    click(onButton, kChord);
    const QByteArray reply = test::bodyOf(test::exchange(
        clock, server.port(),
        {test::post(
            "/mcp",
            R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_pointed","arguments":{}}})",
            server.token().toUtf8())}));
    // Missing keys give empty values along this chain, so an error reply ends as an empty array
    // and fails the size check, which prints the start of the reply.
    const QJsonArray content = QJsonDocument::fromJson(reply)
                                   .object()[QStringLiteral("result")]
                                   .toObject()[QStringLiteral("content")]
                                   .toArray();
    ASSERT_EQ(content.size(), 2) << reply.left(400).constData();
    EXPECT_EQ(content[0][QStringLiteral("type")], QStringLiteral("text"));
    EXPECT_TRUE(content[0][QStringLiteral("text")].toString().contains(
        QStringLiteral("App: Notas\nWindow: Lista de la compra\nRole: button\nTitle: Guardar")));
    EXPECT_EQ(content[1][QStringLiteral("type")], QStringLiteral("image"));
    // Decodes the image as an agent would. The size shows that the capture is sent at its full
    // resolution.
    const QImage sent = QImage::fromData(
        QByteArray::fromBase64(content[1][QStringLiteral("data")].toString().toLatin1()), "PNG");
    EXPECT_EQ(sent.size(), QSize(1600, 1200));
}

TEST_F(PointerTest, AFailedTapIsLoggedAndTriedAgainLater) {
    // A second controller beside the fixture's, which already got its tap in SetUp and is not
    // affected by the switch below.
    PointerController other;
    desk.setEventTapsAvailable(false);
    other.start();
    EXPECT_FALSE(other.hasTap());
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: no se pudo escuchar el clic")), 1);
    desk.setEventTapsAvailable(true);
    other.start();
    // With a tap in place another start() changes nothing. The count of 2 is one line from the
    // fixture's controller and one from this one; a repeated start that listened again would make
    // it 3.
    other.start();
    EXPECT_TRUE(other.hasTap());
    EXPECT_EQ(test::logCount(QStringLiteral("señalar: Super+Alt+clic listo")), 2);
}

}  // namespace
