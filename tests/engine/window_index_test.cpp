/*
 * Checks the list of windows a user can switch to and the list of installed applications, against
 * simulated desktops and against desktop entries in temporary folders. WindowIndexTest sets up two
 * monitors; its tests open windows through add or addElsewhere, pass the monitors to
 * WindowIndex::all and look items up by window number. Other tests put such items in order, focus
 * them, or build the list on two threads at once. InstalledAppsTest points XDG_DATA_DIRS at its
 * own folders before it writes entries and lists them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

#include "app/screens.h"
#include "engine/window_index.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using WindowIndex::Item;

namespace {

// Two monitors; the left one has an ordinary desktop, a full-screen one and
// a second ordinary one, and shows the first.
class WindowIndexTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    // Refers into platform, so platform has to be declared first.
    sim::Desktop& desk = platform.desktop();
    std::int64_t leftOne = 0, leftFull = 0, leftTwo = 0, rightOne = 0;

    void SetUp() override {
        const std::uint32_t left = addScreen(QStringLiteral("Izquierda"), Rect(0, 0, 1440, 900));
        const std::uint32_t right = addScreen(QStringLiteral("Derecha"), Rect(1440, 0, 1920, 1080));
        leftOne = desk.addDesktop(left, {0, QStringLiteral("L1"), 0, false});
        leftFull = desk.addDesktop(left, {0, QStringLiteral("LF"), sim::fullScreenType, false});
        leftTwo = desk.addDesktop(left, {0, QStringLiteral("L2"), 0, false});
        rightOne = desk.addDesktop(right, {0, QStringLiteral("R1"), 0, false});
    }

    std::uint32_t addScreen(const QString& name, const Rect& frame) {
        sim::ScreenSetup s;
        s.name = name;
        s.frame = frame;
        s.uuid = QStringLiteral("UUID-") + name;
        return desk.addScreen(s);
    }

    // What callers build on the main thread from the screens.
    static QList<WindowIndex::Monitor> monitors() {
        QList<WindowIndex::Monitor> out;
        for (const Screen& s : Screens::current()) out.append({s.key, s.name, s.space});
        return out;
    }

    std::int32_t launch(const QString& name, ActivationPolicy policy = ActivationPolicy::Regular) {
        sim::AppSetup setup;
        setup.bundleIdentifier = QStringLiteral("org.example.") + name;
        setup.name = name;
        setup.policy = policy;
        setup.bundleLocation = QStringLiteral("/apps/%1.desktop").arg(name);
        return desk.launch(setup);
    }

    // A window on the left monitor's shown desktop unless the setup says
    // otherwise.
    std::uint32_t add(std::int32_t pid, const QString& title,
                      const std::function<void(sim::WindowSetup&)>& tweak = {}) {
        sim::WindowSetup setup;
        setup.title = title;
        setup.frame = Rect(100, 100, 800, 600);
        if (tweak) tweak(setup);
        // The number is asked of the simulated desktop, not of accessibility, so it is there too
        // for windows made with numberReadable off.
        return *desk.windowNumber(desk.addWindow(pid, setup));
    }

    // A window on a desktop not shown. Accessibility lists only the windows
    // of the desktops shown; the simulated one lists them all, so this one's
    // number cannot be read through it, which is the same to the index.
    std::uint32_t addElsewhere(std::int32_t pid, const QString& title, std::int64_t desktop) {
        return add(pid, title, [desktop](sim::WindowSetup& s) {
            s.desktop = desktop;
            s.numberReadable = false;
        });
    }

    static QList<std::uint32_t> ids(const QList<Item>& items) {
        QList<std::uint32_t> out;
        for (const Item& item : items) out.append(item.id);
        return out;
    }
    // The result points into the list passed in and is good only while that list lives; null means
    // that the window was left out.
    static const Item* find(const QList<Item>& items, std::uint32_t id) {
        for (const Item& item : items) {
            if (item.id == id) return &item;
        }
        return nullptr;
    }
};

TEST_F(WindowIndexTest, OnlyWindowsMoreThanAHundredPointsEachWayAtLayerZeroAreListed) {
    const std::int32_t pid = launch(QStringLiteral("Editor"));
    struct Case {
        // Both sides must be over 100, without rounding: 100 fails on either side and 100.5
        // passes. The two windows of 800 × 600 fail by their layer alone.
        double width;
        double height;
        int layer;
        bool listed;
    } cases[] = {
        {100, 300, 0, false},  {300, 100, 0, false}, {101, 101, 0, true},
        {100.5, 800, 0, true}, {800, 600, 3, false}, {800, 600, 25, false},
    };
    QList<std::uint32_t> expected;
    QList<std::uint32_t> numbers;
    for (const Case& c : cases) {
        numbers.append(add(pid, QStringLiteral("w"), [&c](sim::WindowSetup& s) {
            s.frame = Rect(100, 100, c.width, c.height);
            s.layer = c.layer;
        }));
        // Each new window opens on top, so the one added last comes first.
        if (c.listed) expected.prepend(numbers.last());  // front to back
    }
    EXPECT_EQ(ids(WindowIndex::all(monitors())), expected);
}

TEST_F(WindowIndexTest, LeavesOutWhatCannotBeSwitchedTo) {
    const std::int32_t editor = launch(QStringLiteral("Editor"));
    const std::int32_t accessory = launch(QStringLiteral("Menu"), ActivationPolicy::Accessory);
    const std::int32_t background = launch(QStringLiteral("Agent"), ActivationPolicy::Prohibited);
    // Our own process, even were it an ordinary application.
    desk.appSetup(desk.ownPid())->policy = ActivationPolicy::Regular;

    const std::uint32_t kept = add(editor, QStringLiteral("main.c"));
    // Each of these breaks one rule and otherwise keeps the defaults, so none is dropped for
    // another's reason. The ghost shows the limit of what addElsewhere relies on: an unreadable
    // number is accepted on a desktop out of sight, but not on one that is shown.
    const QList<std::uint32_t> dropped = {
        add(desk.ownPid(), QStringLiteral("Ordivo")),
        add(accessory, QStringLiteral("menu")),
        add(background, QStringLiteral("agent")),
        add(editor, QStringLiteral("minimised"), [](auto& s) { s.minimized = true; }),
        add(editor, QStringLiteral("dialog"),
            [](auto& s) { s.subrole = QStringLiteral("AXDialog"); }),
        add(editor, QStringLiteral("palette"),
            [](auto& s) { s.subrole = QStringLiteral("AXFloatingWindow"); }),
        add(editor, QStringLiteral("no subrole"), [](auto& s) { s.subrole.clear(); }),
        add(editor, QStringLiteral("no desktop"), [](auto& s) { s.desktop = 0; }),
        // On a shown desktop but unknown to accessibility: not a real window.
        add(editor, QStringLiteral("ghost"), [](auto& s) { s.numberReadable = false; }),
    };
    const QList<Item> items = WindowIndex::all(monitors());
    EXPECT_EQ(ids(items), QList<std::uint32_t>{kept});
    for (std::uint32_t n : dropped) EXPECT_EQ(find(items, n), nullptr) << n;
}

TEST_F(WindowIndexTest, JoinsTheWindowServerWithAccessibilityAndLabelsThePlace) {
    const std::int32_t pid = launch(QStringLiteral("Editor"));
    // On a shown desktop, so it has an accessibility element and is listed under the application's
    // name although it has no title.
    const std::uint32_t untitled = add(pid, QString());
    const std::uint32_t onRight = add(pid, QStringLiteral("derecha"), [this](auto& s) {
        s.frame = Rect(1600, 100, 800, 600);
        s.desktop = rightOne;
    });
    const std::uint32_t second = addElsewhere(pid, QStringLiteral("informe"), leftTwo);
    const std::uint32_t full = addElsewhere(pid, QStringLiteral("vídeo"), leftFull);
    // Untitled windows out of sight: one per application and desktop.
    const std::uint32_t blankA = addElsewhere(pid, QString(), leftTwo);
    // Same application and desktop as blankA but opened later, so it is in front and is the one
    // kept; blankFull is on another desktop and stays as well.
    const std::uint32_t blankB = addElsewhere(pid, QString(), leftTwo);
    const std::uint32_t blankFull = addElsewhere(pid, QString(), leftFull);

    const QList<Item> items = WindowIndex::all(monitors());
    EXPECT_EQ(ids(items),
              (QList<std::uint32_t>{blankFull, blankB, full, second, onRight, untitled}))
        << "front to back; the older untitled window on L2 is left out";
    EXPECT_EQ(find(items, blankA), nullptr);

    const Item& shown = *find(items, untitled);
    EXPECT_EQ(shown.title, QStringLiteral("Editor"));
    EXPECT_EQ(shown.place, QStringLiteral("Izquierda · escritorio 1"));
    EXPECT_EQ(shown.appName, QStringLiteral("Editor"));
    EXPECT_EQ(shown.appPath, QStringLiteral("/apps/Editor.desktop"));
    EXPECT_EQ(shown.pid, pid);
    ASSERT_TRUE(shown.element.has_value());
    EXPECT_EQ(desk.windowNumber(*shown.element), untitled);

    EXPECT_EQ(find(items, onRight)->place, QStringLiteral("Derecha · escritorio 1"));
    EXPECT_TRUE(find(items, onRight)->element.has_value());

    const Item& hidden = *find(items, second);
    EXPECT_EQ(hidden.title, QStringLiteral("informe"));
    // This is the third desktop added to the left monitor, yet it is number 2, since the
    // full-screen one before it is not counted.
    EXPECT_EQ(hidden.place, QStringLiteral("Izquierda · escritorio 2"));
    // The window's number cannot be read through accessibility, so no element can be matched to
    // it.
    EXPECT_FALSE(hidden.element.has_value());
    // A full-screen desktop has no number.
    EXPECT_EQ(find(items, full)->place, QStringLiteral("Izquierda"));
    EXPECT_EQ(find(items, blankB)->title, QStringLiteral("Editor"));
    EXPECT_EQ(find(items, blankFull)->place, QStringLiteral("Izquierda"));

    // Without the desktop functions no window has a known desktop.
    desk.setPrivateFunctionsAvailable(false);
    // Windows with an unknown desktop are dropped, like the one on desktop 0 in the test before,
    // so the list is empty rather than without labels.
    EXPECT_TRUE(WindowIndex::all(monitors()).isEmpty());
}

TEST_F(WindowIndexTest, AMonitorWithoutANameLeavesNoEmptyFieldInThePlace) {
    const std::int32_t pid = launch(QStringLiteral("XCalc"));
    const std::uint32_t shown = add(pid, QStringLiteral("calc"));
    const std::uint32_t hidden = addElsewhere(pid, QStringLiteral("otra"), leftTwo);
    const std::uint32_t full = addElsewhere(pid, QStringLiteral("grande"), leftFull);
    QList<WindowIndex::Monitor> unnamed = monitors();
    // monitors() builds a new list, so only this copy loses its names. The separator must go with
    // the name, and a full-screen desktop, having no number either, is left with an empty place.
    for (WindowIndex::Monitor& m : unnamed) m.name.clear();
    const QList<Item> items = WindowIndex::all(unnamed);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(find(items, shown)->place, QStringLiteral("escritorio 1"));
    EXPECT_EQ(find(items, hidden)->place, QStringLiteral("escritorio 2"));
    EXPECT_EQ(find(items, full)->place, QString());
}

TEST_F(WindowIndexTest, AsksEachApplicationForItsWindowsOnceAndBriefly) {
    const std::int32_t pid = launch(QStringLiteral("Editor"));
    for (int i = 0; i < 3; ++i) add(pid, QStringLiteral("w%1").arg(i));
    desk.recordWrites(true);
    // Launching and adding windows may have read already, so only the difference counts: 1 + 9 =
    // 10 reads for three windows.
    const std::uint64_t before = desk.axReads;
    EXPECT_EQ(WindowIndex::all(monitors()).size(), 3);
    // One window list, then per window its subrole, minimised state and title.
    EXPECT_EQ(desk.axReads - before, 1u + 3u * 3u);
    const AXElement app = platform.ax().application(pid);
    // The short timeout on the application element limits how long one that does not answer can
    // hold up the whole list.
    EXPECT_EQ(desk.messagingTimeouts.value(app), 0.25);
}

TEST_F(WindowIndexTest, SortedFollowsTheOrderAndPutsUnknownNumbersLast) {
    QList<Item> items;
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) {
        Item item;
        item.id = id;
        items.append(item);
    }
    // In the second case 9 matches no item and is skipped, the repeated 3 keeps its first place,
    // and 2 and 4, not named in the order, follow as they stood.
    struct Case {
        QList<std::uint32_t> order;
        QList<std::uint32_t> expected;
    } cases[] = {
        {{}, {1, 2, 3, 4}},
        {{3, 9, 1, 3}, {3, 1, 2, 4}},
        {{4, 3, 2, 1}, {4, 3, 2, 1}},
        {{7, 8}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(WindowIndex::sorted(items, c.order)), c.expected) << c.order.size();
    }
}

TEST_F(WindowIndexTest, FocusUnhidesThenFrontsRaisesOrAtLeastFrontsTheApplication) {
    const std::int32_t pid = launch(QStringLiteral("Editor"));
    const std::uint32_t number = add(pid, QStringLiteral("main.c"));
    // Opened later, so it covers the window to be focused and the check on zOrder means something.
    add(pid, QStringLiteral("otra"));
    // The item is copied out before the temporary list goes away at the end of the statement.
    const Item item = *find(WindowIndex::all(monitors()), number);
    desk.setHidden(pid, true);

    // Empties the record after reading it, so each check sees just the calls since the one before.
    const auto calls = [this] {
        QStringList out;
        for (const sim::AXCall& c : desk.axCalls) out.append(c.name);
        desk.axCalls.clear();
        return out;
    };
    desk.recordWrites(true);
    WindowIndex::focus(item);
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("AXHidden"), QStringLiteral("AXFrontmost"),
                                    QStringLiteral("AXMain"), QStringLiteral("AXRaise")}));
    EXPECT_FALSE(desk.appSetup(pid)->hidden);
    EXPECT_EQ(desk.zOrder().first(), *item.element);

    // Stands for a window on a desktop out of sight: without an element the window itself cannot
    // be raised, and bringing its application to the front is what remains. AXHidden is absent
    // this time, the application having been shown again by the first call.
    Item elsewhere = item;
    elsewhere.element.reset();
    WindowIndex::focus(elsewhere);
    EXPECT_EQ(calls(), QStringList{QStringLiteral("AXFrontmost")});
}

// Builds the window list on two threads at once (the catalog and the agent
// server may both list) while the main thread keeps changing the desktop.
// New applications keep coming, so the listers keep adding records of their
// own too; the sanitizer build catches what is not guarded.
TEST_F(WindowIndexTest, ListsOffTheMainThreadWhileTheDesktopChanges) {
    const std::int32_t pid = launch(QStringLiteral("Editor"));
    add(pid, QStringLiteral("fijo"));
    const QList<WindowIndex::Monitor> screens = monitors();
    std::atomic<bool> stop{false};
    std::atomic<int> listings{0};
    const auto lister = [&] {
        while (!stop.load()) {
            for (const Item& item : WindowIndex::all(screens)) {
                // A window can be listed between its opening without a title and setTitle below;
                // the application's name must stand in for the title even then.
                if (item.title.isEmpty()) ADD_FAILURE() << "untitled item " << item.id;
            }
            ++listings;
        }
    };
    std::thread first(lister);
    std::thread second(lister);
    QList<std::int32_t> running;
    // Goes on past 1000 rounds if the listers are slow, so that at least four listings finish
    // while the desktop is changing.
    for (int i = 0; i < 1000 || listings.load() < 4; ++i) {
        running.append(launch(QStringLiteral("App%1").arg(i)));
        const AXElement w = desk.addWindow(running.last(), {});
        desk.setTitle(w, QStringLiteral("t%1").arg(i));
        desk.setMinimized(w, i % 3 == 0);
        desk.moveWindow(w, Rect(50 + i % 40, 60, 500, 400));
        desk.switchToDesktop(i % 2 ? leftTwo : leftOne);
        if (i % 2) desk.closeWindow(w);
        // The oldest application still running is ended every fiftieth round, so far more are
        // started than stopped and the listers keep meeting new ones.
        if (i % 50 == 49) desk.terminate(running.takeFirst());
        platform.clock().advance(0);
    }
    // Must come before the joins, since the listers loop until they see it; the threads in turn
    // must be joined before their std::thread objects are destroyed.
    stop = true;
    first.join();
    second.join();
    EXPECT_GE(listings.load(), 4);
}

class InstalledAppsTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    QTemporaryDir system;
    // Read when the fixture is constructed, before SetUp replaces the variable.
    QByteArray previous = qgetenv("XDG_DATA_DIRS");

    void SetUp() override {
        // The relative path between the two real folders has to be passed over without ending the
        // search, as the entries in the folder after it are still expected.
        qputenv("XDG_DATA_DIRS", (system.path() + QStringLiteral("/one:relative/share:") +
                                  system.path() + QStringLiteral("/two"))
                                     .toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", previous); }

    QString home() const { return platform.paths().dataHome() + QStringLiteral("/applications"); }
    QString one() const { return system.path() + QStringLiteral("/one/applications"); }
    QString two() const { return system.path() + QStringLiteral("/two/applications"); }

    static QString write(const QString& folder, const QString& file, const QString& body) {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + file;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
        return path;
    }
    static QString entry(const char* name, const char* extra = "") {
        const QString n = QString::fromUtf8(name);
        // Only %1 to %3 are filled in; arg leaves %U as text, a field code of Exec lines. The
        // extra lines come last and still belong to the main group.
        return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\nIcon=%2\n%3")
            .arg(n, n.toLower(), QString::fromUtf8(extra));
    }
};

TEST_F(InstalledAppsTest, ListsWhatALauncherShowsFirstFolderDecidingEachName) {
    const QString editor = write(home(), QStringLiteral("editor.desktop"), entry("Editor"));
    // Same file name as the user's entry, so it is left out although its Name differs: the file
    // name decides, not the title.
    write(one(), QStringLiteral("editor.desktop"), entry("Editor del sistema"));
    // The user's hidden entry takes the system's one off the list.
    write(home(), QStringLiteral("player.desktop"), entry("Player", "Hidden=true\n"));
    write(one(), QStringLiteral("player.desktop"), entry("Player"));
    // From here to deep.desktop each entry has one reason not to appear: NoDisplay, a Type other
    // than Application, no Exec line, another file ending, a subfolder.
    write(one(), QStringLiteral("settings.desktop"), entry("Settings", "NoDisplay=true\n"));
    write(one(), QStringLiteral("site.desktop"),
          QStringLiteral("[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n"));
    write(one(), QStringLiteral("broken.desktop"),
          QStringLiteral("[Desktop Entry]\nType=Application\nName=Broken\n"));
    write(one(), QStringLiteral("notes.txt"), entry("Notes"));
    write(one() + QStringLiteral("/nested"), QStringLiteral("deep.desktop"), entry("Deep"));
    // A leading dot does not keep an entry off the list, although QDir leaves such files out
    // unless asked for them.
    const QString dot = write(one(), QStringLiteral(".dot.desktop"), entry("Dot"));
    const QString zeta = write(two(), QStringLiteral("zeta.desktop"), entry("Zeta"));
    // Escapes decoded, blanks around "=" dropped, the last of a repeated key.
    const QString viewer =
        write(two(), QStringLiteral("viewer.desktop"),
              QStringLiteral("[Desktop Entry]\nType = Application\nName=Visor\nExec=viewer\n"
                             "Name = Visor\\sde\\tfotos\\\\\nIcon=/opt/visor\\s1.png\n"));
    // The Name under Desktop Action New must not replace Alpha: the last of a repeated key wins
    // only inside the main group.
    const QString alpha =
        write(two(), QStringLiteral("alpha.desktop"),
              QStringLiteral("[Desktop Entry]\nName=Alpha\nType=Application\n"
                             "Icon=/opt/alpha.png\nExec=alpha\n[Desktop Action New]\nName=Otra\n"));

    using App = WindowIndex::InstalledApp;
    // Folders come in search order and the entries of the last one alphabetically, though zeta was
    // written first. The list as a whole is not sorted by name: Dot stands before Alpha.
    EXPECT_EQ(WindowIndex::installedApps(),
              (QList<App>{
                  {editor, QStringLiteral("Editor"), QStringLiteral("editor")},
                  {dot, QStringLiteral("Dot"), QStringLiteral("dot")},
                  {alpha, QStringLiteral("Alpha"), QStringLiteral("/opt/alpha.png")},
                  {viewer, QStringLiteral("Visor de\tfotos\\"), QStringLiteral("/opt/visor 1.png")},
                  {zeta, QStringLiteral("Zeta"), QStringLiteral("zeta")}}));
}

}  // namespace
