// The palette's entries and its panel, over an application state on the
// simulated desktop.
#include "finding/palette_controller.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_state_fixture.h"
#include "app/panels/floating_panel.h"
#include "captures/captures.h"
#include "finding/palette_view.h"
#include "finding/window_catalog.h"

namespace ordivo::test {
namespace {

constexpr std::uint64_t kControlOption = ModifierFlag::control | ModifierFlag::option;
constexpr int kK = 40;

// Titles in list order. The tests compare whole lists, so a missing, extra or misplaced entry
// fails alike.
QStringList titles(const QList<PaletteAction>& list) {
    QStringList out;
    for (const PaletteAction& action : list) out << action.title;
    return out;
}

// The same for the filtered list, which holds pointers to entries. The titles are copied, so the
// result stays valid when the model changes.
QStringList titles(const QList<const PaletteAction*>& list) {
    QStringList out;
    for (const PaletteAction* action : list) out << action->title;
    return out;
}

// Runs the palette on the state and simulated desktop of AppStateTest. A test first seeds
// workspaces if it needs its own, then launches the state; palette() and slotId() go through that
// state and cannot be used earlier. In seed(), each inner list stands for one workspace, with a
// slot for each application named in it.
class PaletteControllerTest : public AppStateTest {
  protected:
    PaletteController& palette() { return state->palette(); }

    // The index counts from zero within the active workspace's layout and must exist there. The id
    // is returned by value, so a test can keep it while the layout changes.
    QUuid slotId(int index) const {
        return state->activeWorkspace().layout(layoutKey())->slots.at(index).id;
    }
    // Pending work runs at once, so entries asked for next already see the new pointer position.
    void pointAt(Point location) {
        desk.injectMouse(EventType::MouseMoved, location);
        platform.clock().runPending();
    }
    // Sends press and release, so that a second call is a fresh press of the key and not a repeat
    // of one still held.
    void pressK() {
        desk.injectKey(kK, true, kControlOption);
        desk.injectKey(kK, false, kControlOption);
        platform.clock().runPending();
    }
    // Runs the entry with this title, failing when there is none.
    void run(const QList<PaletteAction>& list, const QString& title) {
        // Takes the first entry with exactly this title, shortcut text included, and lets its
        // effects settle before returning. A missing title is reported together with the titles
        // that were there, but the test goes on after it.
        for (const PaletteAction& action : list) {
            if (action.title != title) continue;
            action.run();
            platform.clock().runPending();
            return;
        }
        ADD_FAILURE() << "no entry " << title.toStdString() << " in "
                      << titles(list).join(QStringLiteral(" | ")).toStdString();
    }
    // What the open palette lists for its current query. It goes through the view, so a palette
    // has to be open.
    QStringList shown() { return titles(palette().view()->model().filtered()); }

    // The entries that close the list on an ordinary monitor, in their order. Only the first
    // depends on the state, through the active workspace's name.
    static QStringList general(const QString& workspace) {
        return {QStringLiteral("Nuevo espacio desde «%1»").arg(workspace),
                QStringLiteral("Acomodar ventanas"), QStringLiteral("Diseñar el grid"),
                QStringLiteral("Ver la guía de inicio"),
                QStringLiteral("Abrir la carpeta de capturas")};
    }
};

// With nothing docked, the slot offers to open each of the five companions. Once notes is docked,
// an entry to close it leads the list, ahead of the monitor's own, and the other four offer a
// change in place of opening.
TEST_F(PaletteControllerTest, CompanionEntriesFollowWhatIsDockedBesideTheSlot) {
    seed({{QStringLiteral("org.a"), QStringLiteral("org.b")}});
    launchState();
    const QUuid slot = slotId(0);
    const QString monitor = QStringLiteral("Convertir este monitor en cinta");
    const auto entries = [](const char* verb, const QStringList& names) {
        QStringList out;
        for (const QString& name : names) {
            out << QStringLiteral("%1 %2 a la derecha").arg(QLatin1String(verb), name);
        }
        return out;
    };
    const QStringList all{QStringLiteral("terminal"), QStringLiteral("notas"),
                          QStringLiteral("tareas"), QStringLiteral("capturas"),
                          QStringLiteral("ventanas")};

    EXPECT_EQ(titles(palette().actions(slot)),
              QStringList{monitor} + entries("Abrir", all) + general(QStringLiteral("W1")));

    state->openCompanion(Companion::notes, slot);
    QStringList others = all;
    // Removing the name keeps the order of the rest, and the palette has to keep it too.
    others.removeAll(QStringLiteral("notas"));
    EXPECT_EQ(titles(palette().actions(slot)),
              QStringList({QStringLiteral("Cerrar notas"), monitor}) +
                  entries("Cambiar a", others) + general(QStringLiteral("W1")));
    // Without a slot, no companion entries: the monitor under the pointer only.
    EXPECT_EQ(titles(palette().actions(std::nullopt)),
              QStringList{monitor} + general(QStringLiteral("W1")));
}

// The set-up has everything that would add entries on a grid: three workspaces to switch between
// and a docked companion. On a strip none of them may appear, so the lists are compared whole.
TEST_F(PaletteControllerTest, AStripMonitorGivesExactlyTheFourStripEntries) {
    seed({{QStringLiteral("org.a")}, {}, {}});
    launchState();
    const QUuid slot = slotId(0);
    state->openCompanion(Companion::notes, slot);
    state->setScreenMode(state->screens().constFirst(), true);
    ASSERT_TRUE(state->activeWorkspace().layout(layoutKey())->isStrip());
    // Read again after the switch to a strip, so the test does not assume that the slot keeps its
    // earlier id.
    const QUuid strip = slotId(0);
    const QStringList four{QStringLiteral("Siguiente ventana en la cinta  Ctrl+Alt+→"),
                           QStringLiteral("Ventana anterior en la cinta  Ctrl+Alt+←"),
                           QStringLiteral("Cambiar el ancho de esta ventana  Ctrl+Alt+R"),
                           QStringLiteral("Volver este monitor a grid")};
    // Whether the strip is the active slot or only under the pointer, and
    // whatever workspaces there are.
    pointAt(Point(960, 540));
    EXPECT_EQ(titles(palette().actions(strip)), four);
    EXPECT_EQ(titles(palette().actions(std::nullopt)), four);

    // The last entry is the way back. It works without a slot, on the monitor under the pointer.
    run(palette().actions(std::nullopt), four.last());
    EXPECT_FALSE(state->activeWorkspace().layout(layoutKey())->isStrip());
}

// The active workspace is left out of the entries but still counts in the numbering. With W2
// active, W1 keeps number 1 and W3 keeps number 3, so each number stays in step with the place in
// the library.
TEST_F(PaletteControllerTest, WorkspacesAreNumberedByTheirPlaceInTheLibrary) {
    const WorkspaceLibrary library = seed({{}, {}, {}});
    launchState();
    state->switchWorkspace(library.items[1].id);
    // No monitor under the pointer: no monitor entry either.
    pointAt(Point(-500, -500));
    EXPECT_EQ(titles(palette().actions(std::nullopt)),
              QStringList({QStringLiteral("Cambiar a «W1»  Ctrl+Alt+1"),
                           QStringLiteral("Cambiar a «W3»  Ctrl+Alt+3")}) +
                  general(QStringLiteral("W2")));

    // The entry acts on the third workspace itself, not on the third entry of the list.
    run(palette().actions(std::nullopt), QStringLiteral("Cambiar a «W3»  Ctrl+Alt+3"));
    EXPECT_EQ(state->library().activeID, library.items[2].id);
}

TEST_F(PaletteControllerTest, CommandsActThroughTheState) {
    seed({{QStringLiteral("org.a"), QStringLiteral("org.b"), QStringLiteral("org.c")}, {}});
    launchState();
    const QUuid slot = slotId(1);
    // A docked companion is a slot of its own in the same layout, tied to its neighbour through
    // companionOf. This looks for one tied to the test's slot, and gives nothing when there is
    // none.
    const auto docked = [&]() -> std::optional<Companion> {
        const ScreenLayout layout = *state->activeWorkspace().layout(layoutKey());
        for (const Slot& s : layout.slots) {
            if (s.companionOf == slot) return s.companion;
        }
        return std::nullopt;
    };
    // Entries kept past their controller do nothing.
    auto gone = std::make_unique<PaletteController>(*state);
    // Entries are values that can outlive the controller that made them, so running one has to
    // notice that it is gone. The mode staying off shows this, which is why the check comes before
    // the commands that change the mode.
    const QList<PaletteAction> kept = gone->actions(std::nullopt);
    gone.reset();
    run(kept, QStringLiteral("Acomodar ventanas"));
    EXPECT_EQ(state->mode(), AppState::Mode::off);

    // The rows build on each other and have to keep their order. Changing to terminal is offered
    // only because tareas was opened just before, and closing terminal needs that change. The new
    // workspace then becomes the active one, so the last row turns the monitor into a strip there
    // and not in W1.
    const struct {
        const char* title;
        std::function<bool()> done;
    } cases[] = {
        {"Acomodar ventanas", [&] { return state->mode() == AppState::Mode::windows; }},
        {"Diseñar el grid", [&] { return state->mode() == AppState::Mode::grid; }},
        {"Abrir tareas a la derecha", [&] { return docked() == Companion(Companion::tasks); }},
        {"Cambiar a terminal a la derecha",
         [&] { return docked() == Companion(Companion::terminal); }},
        {"Cerrar terminal", [&] { return !docked(); }},
        {"Nuevo espacio desde «W1»",
         [&] {
             // Two workspaces were seeded, so the new one is the third and is named after that
             // number.
             return state->library().items.size() == 3 &&
                    state->activeWorkspace().name == QStringLiteral("Espacio 3");
         }},
        {"Abrir la carpeta de capturas",
         [&] {
             // The whole list is compared, so this also shows that no earlier command opened
             // anything.
             return desk.openedUrls ==
                    QList<QUrl>{QUrl::fromLocalFile(Captures::shared().folder())};
         }},
        {"Convertir este monitor en cinta",
         [&] { return state->activeWorkspace().layout(layoutKey())->isStrip(); }},
    };
    for (const auto& c : cases) {
        // The entries are asked for again in each round, because their titles follow what the
        // previous command did.
        run(palette().actions(slot), QString::fromUtf8(c.title));
        EXPECT_TRUE(c.done()) << c.title;
    }
}

// Places are counted from 1 for the user: index 2 is shown as Casilla 3. An id that belongs to no
// slot is treated like no slot at all.
TEST_F(PaletteControllerTest, ContextNamesTheSlotsPlaceOnItsMonitor) {
    seed({{QStringLiteral("org.a"), QStringLiteral("org.b"), QStringLiteral("org.c")}});
    launchState();
    EXPECT_EQ(palette().context(slotId(2)), QStringLiteral("Casilla 3 · Monitor"));
    EXPECT_EQ(palette().context(slotId(0)), QStringLiteral("Casilla 1 · Monitor"));
    EXPECT_EQ(palette().context(std::nullopt), QStringLiteral("Sin casilla activa"));
    EXPECT_EQ(palette().context(QUuid::createUuid()), QStringLiteral("Sin casilla activa"));
}

TEST_F(PaletteControllerTest, WindowEntriesNameTheirApplicationAndPlace) {
    launchState();
    // Three variants of one window: complete, without place and application path, and without
    // application name. The subtitle joins the parts that are there with a dot, so an absent part
    // must not leave a separator behind.
    WindowIndex::Item placed;
    placed.title = QStringLiteral("Informe");
    placed.appName = QStringLiteral("Editor");
    placed.appPath = QStringLiteral("/apps/editor.desktop");
    placed.place = QStringLiteral("Monitor · escritorio 2");
    WindowIndex::Item nowhere = placed;
    nowhere.place.clear();
    nowhere.appPath.reset();
    // An application without a name leaves no empty field either.
    WindowIndex::Item nameless = placed;
    nameless.appName.clear();
    const QList<PaletteAction> list = palette().windowActions({placed, nowhere, nameless});
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].subtitle, QStringLiteral("Monitor · escritorio 2"));
    // The place has a dot of its own, so the full subtitle shows two: one from the join and one
    // from the place.
    EXPECT_EQ(list[0].subtitle, QStringLiteral("Editor · Monitor · escritorio 2"));
    EXPECT_EQ(list[0].appPath, QStringLiteral("/apps/editor.desktop"));
    EXPECT_EQ(list[0].symbol, QStringLiteral("macwindow"));
    EXPECT_EQ(list[1].subtitle, QStringLiteral("Editor"));
    // A window without an application path yields an entry without one, which then shows its
    // symbol.
    EXPECT_FALSE(list[1].appPath);
}

TEST_F(PaletteControllerTest, InstalledApplicationsOpenFromTheirEntries) {
    QTemporaryDir system;
    const QByteArray previous = qgetenv("XDG_DATA_DIRS");
    // Points the system-wide application folders at an empty directory, so that programs installed
    // on the machine running the test stay out of the list. The one expected entry comes from the
    // user's data folder below.
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    const QString folder = platform.paths().dataHome() + QStringLiteral("/applications");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/org.example.Notas.desktop");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Notas\nExec=notas\n");
    // Closing writes the buffered text out, so the entry file is complete when the applications
    // are read.
    file.close();
    // The simulated desktop has to know the application as well. The file makes it appear in the
    // list, and this record, under the same path and identifier, lets it start.
    sim::InstalledApp app;
    app.app.bundleIdentifier = QStringLiteral("org.example.Notas");
    app.app.name = QStringLiteral("Notas");
    app.app.bundleLocation = path;
    desk.install(app);
    launchState();

    const QList<PaletteAction> list = palette().appActions();
    // The variable is put back as soon as the list has been read, ahead of the checks on it, so a
    // failing check does not leave the change to later tests.
    qputenv("XDG_DATA_DIRS", previous);
    ASSERT_EQ(titles(list), QStringList{QStringLiteral("Notas")});
    EXPECT_EQ(list[0].subtitle, QStringLiteral("Abrir app"));
    EXPECT_EQ(list[0].appPath, path);
    list[0].run();
    // Starting an application takes effect over time, so the clock moves on before the running
    // ones are listed.
    advance(1);
    QStringList running;
    for (const RunningApplication& a : desk.runningApplications()) running << a.bundleIdentifier;
    EXPECT_TRUE(running.contains(QStringLiteral("org.example.Notas")))
        << running.join(u' ').toStdString();
}

TEST_F(PaletteControllerTest, OpensAboveTheMiddleOfThePointersMonitorAndTakesTheKeyboard) {
    seed({{QStringLiteral("org.a"), QStringLiteral("org.b")}});
    launchState();
    // Over the second slot, with no window focused: the slot under the pointer.
    pointAt(Point(1500, 540));
    palette().open();
    ASSERT_TRUE(palette().isOpen());
    FloatingPanel& panel = *palette().panel();
    const Rect visible = state->screens().constFirst().visibleFrame();
    // The glass, and around it the room of its shadow (screen space runs up).
    const Rect glass(visible.midX() - 262, visible.midY() - 192 + 0.12 * visible.height(), 524,
                     384);
    const QMargins room = PaletteView::shadowRoom();
    // As y grows upwards, the frame's origin is its lower left corner. It therefore moves down by
    // the bottom margin, and the top margin only adds to the height.
    const Rect expected(glass.x() - room.left(), glass.y() - room.bottom(),
                        glass.width() + room.left() + room.right(),
                        glass.height() + room.top() + room.bottom());
    EXPECT_TRUE(panel.frame().roughlyEquals(expected, 1));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Paleta"));
    EXPECT_EQ(panel.level(), 5);
    EXPECT_TRUE(panel.joinsAllDesktops());
    // Waits in real time, for up to 10 seconds, because becoming the key window does not follow
    // the simulated clock. The wait ends as soon as it is true.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isKey(); }, 10000));
    EXPECT_TRUE(palette().view()->searchField()->hasFocus());
    EXPECT_EQ(palette().view()->model().context(), QStringLiteral("Casilla 2 · Monitor"));
    EXPECT_EQ(titles(palette().view()->model().filtered()).first(),
              QStringLiteral("Convertir este monitor en cinta"));
}

// With no monitor to place it on, open() leaves both the flag and the panel empty. Code that calls
// it cannot count on a panel afterwards.
TEST_F(PaletteControllerTest, WithoutAMonitorNothingOpens) {
    launchState();
    desk.removeScreen(display);
    palette().open();
    EXPECT_FALSE(palette().isOpen());
    EXPECT_EQ(palette().panel(), nullptr);
}

TEST_F(PaletteControllerTest, FreshWindowsReachOnlyThePanelThatAskedForThem) {
    const std::int32_t editor = launch(QStringLiteral("org.editor"), QStringLiteral("informe"));
    launchState();
    // Fills the catalog before the second window exists, so its last list knows only informe. The
    // window added below can reach the palette only through a newer list.
    state->catalog().refresh();
    platform.clock().runPending();
    sim::WindowSetup late;
    late.title = QStringLiteral("presupuesto");
    desk.addWindow(editor, late);

    palette().open();
    // The query is typed before the new list arrives. When it does, the view must filter it by the
    // same query and leave the text alone.
    palette().view()->searchField()->setText(QStringLiteral("presupuesto"));
    EXPECT_TRUE(shown().isEmpty()) << "the catalog's last list is not listed again at once";
    platform.clock().runPending();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("presupuesto")});
    EXPECT_EQ(palette().view()->searchField()->text(), QStringLiteral("presupuesto"));

    // A list that arrives after the panel closed opens nothing.
    palette().open();
    // Closed before pending work has run, so the list asked for by open() is still on its way and
    // finds no panel to fill.
    palette().close();
    platform.clock().runPending();
    EXPECT_FALSE(palette().isOpen());
}

TEST_F(PaletteControllerTest, ControlAltKClosesAnOpenPaletteAndOpensAFreshOne) {
    launchState();
    pressK();
    ASSERT_TRUE(palette().isOpen());
    // Kept to tell the panels apart. It is still read after the palette has closed, so closing may
    // hide the panel but must not delete it straight away, and the comparison further down relies
    // on that too.
    const FloatingPanel* first = palette().panel();
    // Text left in the first palette, to show that the next one starts empty and does not take
    // over the old query.
    palette().view()->searchField()->setText(QStringLiteral("grid"));
    pressK();
    EXPECT_FALSE(palette().isOpen());
    EXPECT_FALSE(first->isVisible());
    pressK();
    ASSERT_TRUE(palette().isOpen());
    EXPECT_NE(palette().panel(), first);
    EXPECT_TRUE(palette().view()->searchField()->text().isEmpty());
}

TEST_F(PaletteControllerTest, ReturnFocusesTheChosenWindowAndEscapeRunsNothing) {
    const std::int32_t editor = launch(QStringLiteral("org.editor"), QStringLiteral("informe"));
    const std::int32_t browser = launch(QStringLiteral("org.browser"), QStringLiteral("inicio"));
    launchState();
    // The browser is in front at the start, so a change to the editor can only come from the
    // palette's entry.
    desk.activate(browser);
    state->catalog().refresh();
    platform.clock().runPending();

    palette().open();
    QTest::keyClicks(palette().view()->searchField(), QStringLiteral("inf"));
    // The query has already selected the editor's window when Escape is pressed. The browser
    // staying in front shows that closing does not run the selected entry.
    QTest::keyClick(palette().view()->searchField(), Qt::Key_Escape);
    platform.clock().runPending();
    EXPECT_FALSE(palette().isOpen());
    EXPECT_EQ(desk.frontmostPid(), browser);

    palette().open();
    QTest::keyClicks(palette().view()->searchField(), QStringLiteral("inf"));
    // The same query in a newly opened palette, now ended with Return. Focus has to move to the
    // editor after the palette has closed.
    QTest::keyClick(palette().view()->searchField(), Qt::Key_Return);
    platform.clock().runPending();
    EXPECT_FALSE(palette().isOpen());
    EXPECT_EQ(desk.frontmostPid(), editor);
}

}  // namespace
}  // namespace ordivo::test
