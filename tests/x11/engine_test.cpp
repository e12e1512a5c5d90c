// The window engine on a real window manager: our own free-size clients end
// exactly on their slots, an xterm ends on its character cells and the
// engine's log says so. The 1280 × 800 screen has no panels: its visible
// frame is the whole screen, so with the default gap of 8 a half-screen slot
// fills (8, 8, 628, 784) or (644, 8, 628, 784).
#include <QFile>
#include <cmath>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/log.h"
#include "engine/window_manager.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

class EngineOnX11Test : public X11StateTest {
  protected:
    // One of our clients, its window element and its bundle identifier.
    struct Client {
        std::unique_ptr<TestClient> process;
        AXElement window;
        QString bundle;
    };

    Client start(std::unique_ptr<TestClient> process) {
        Client c{std::move(process), {}, {}};
        if (!c.process) return c;
        c.window = windowElement(c.process->pid(), c.process->window());
        waitUntil([&] {
            const auto app = Platform::current().apps().byPid(c.process->pid());
            if (app) c.bundle = app->bundleIdentifier;
            return !c.bundle.isEmpty();
        });
        return c;
    }

    Client ours(const char* klass, const char* position) {
        return start(TestClient::start({QStringLiteral("--class"), QString::fromUtf8(klass),
                                        QStringLiteral("--pos"), QString::fromUtf8(position),
                                        QStringLiteral("--size"), QStringLiteral("300x200")}));
    }

    // The engine over the running clients, with these slots on the screen.
    void startEngine(const QList<Slot>& slots) {
        state = std::make_unique<AppState>();
        state->refreshScreens();
        ASSERT_FALSE(state->screens().isEmpty());
        Workspace ws = state->library().active();
        const QString key = state->screens().first().layoutKey();
        bool found = false;
        for (ScreenLayout& layout : ws.screens) {
            if (layout.screenKey != key) continue;
            layout.slots = slots;
            found = true;
        }
        if (!found) {
            ScreenLayout layout;
            layout.screenKey = key;
            layout.slots = slots;
            ws.screens.append(layout);
        }
        state->save(ws);
        state->windows().start();
    }

    static Slot slot(const Rect& rect, const QStringList& apps, SlotMode mode = SlotMode::tabs) {
        Slot s = Slot::fresh(rect);
        s.apps = apps;
        s.mode = mode;
        return s;
    }

    // Waits until the window's frame is `expected`; the last frame read.
    std::string settlesAt(const AXElement& window, const Rect& expected) {
        std::optional<Rect> frame;
        waitUntil([&] {
            frame = AX::frame(window);
            return frame == expected;
        });
        return describe(frame);
    }
};

TEST_F(EngineOnX11Test, GridPlacesFreeClientsExactlyAndLogsTheXtermsCells) {
    Client left = ours("OrdivoLeft", "20,20");
    Client spare = ours("OrdivoSpare", "400,300");
    Client term = start(TestClient::startProgram(
        QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("80x24+200+100")}));
    for (const Client* c : {&left, &spare, &term}) {
        ASSERT_TRUE(c->window.isValid());
        ASSERT_FALSE(c->bundle.isEmpty());
    }
    const std::optional<Rect> spareBefore = AX::frame(spare.window);

    startEngine(
        {slot(Rect(0, 0, 0.5, 1), {left.bundle}), slot(Rect(0.5, 0, 0.5, 1), {term.bundle})});

    EXPECT_EQ(settlesAt(left.window, Rect(8, 8, 628, 784)), describe(Rect(8, 8, 628, 784)));
    // xterm keeps whole cells of 6 × 13 over a base of 4 × 4 inside
    // openbox's frame: the engine asks for the slot and logs what it got.
    const QList<std::uint32_t> e =
        x.cardinals(*ax().windowNumber(term.window), "_NET_FRAME_EXTENTS");
    ASSERT_EQ(e.size(), 4);
    const double w = 628 - e[0] - e[1] - 4, h = 784 - e[2] - e[3] - 4;
    const Rect cells(644, 8, e[0] + e[1] + 4 + std::floor(w / 6) * 6,
                     e[2] + e[3] + 4 + std::floor(h / 13) * 13);
    const QString line = QStringLiteral("coloca %1: pedido (644.0, 8.0, 628.0, 784.0) → quedó %2")
                             .arg(term.bundle, WindowManager::describe(cells));
    EXPECT_TRUE(waitUntil([&] { return test::logCount(line) > 0; }))
        << "no line «" << line.toStdString() << "» in\n"
        << test::logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(describe(AX::frame(term.window)), describe(cells));
    // A window of no slot is not touched.
    EXPECT_EQ(describe(AX::frame(spare.window)), describe(spareBefore));
}

TEST_F(EngineOnX11Test, StripPlacesFreeClientsExactly) {
    Client first = ours("OrdivoFirst", "20,20");
    Client second = ours("OrdivoSecond", "400,300");
    for (const Client* c : {&first, &second}) {
        ASSERT_TRUE(c->window.isValid());
        ASSERT_FALSE(c->bundle.isEmpty());
    }

    startEngine({slot(Rect(0, 0, 1, 1), {first.bundle, second.bundle}, SlotMode::strip)});

    // The viewport (8, 24, 1264, 768) under the strip's bar: the first
    // window at half its width, the second after the gap, narrowed to what
    // shows.
    EXPECT_EQ(settlesAt(first.window, Rect(8, 24, 632, 768)), describe(Rect(8, 24, 632, 768)));
    EXPECT_EQ(settlesAt(second.window, Rect(648, 24, 624, 768)), describe(Rect(648, 24, 624, 768)));
}

}  // namespace
}  // namespace ordivo::x11test
