// The settings window on a real desktop: "Ajustes…" in the status panel's
// menu opens it framed and focused; its monitors card turns the screen into
// a strip and back and its gap slider moves the windows in their slots, each
// by real clicks, with the windows following at once.
#include <xcb/xtest.h>

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/defaults_keys.h"
#include "app/entry/ordivo_app.h"
#include "app/entry/status_item.h"
#include "app/screens.h"
#include "engine/window_manager.h"
#include "menu/onboarding_guide.h"
#include "platform/x11/x11_keymap.h"
#include "settings/appearance_card.h"
#include "settings/monitors_card.h"
#include "settings/setting_slider.h"
#include "settings/settings_view.h"
#include "style/glass_button.h"
#include "x11_support.h"

namespace ordivo::x11test {
namespace {

class SettingsX11Test : public X11StateTest {
  protected:
    struct Client {
        std::unique_ptr<TestClient> process;
        AXElement window;
        QString bundle;
    };

    Client ours(const char* klass, const char* position) {
        Client c{TestClient::start({QStringLiteral("--class"), QString::fromUtf8(klass),
                                    QStringLiteral("--pos"), QString::fromUtf8(position),
                                    QStringLiteral("--size"), QStringLiteral("300x200")}),
                 {},
                 {}};
        if (!c.process) return c;
        c.window = windowElement(c.process->pid(), c.process->window());
        waitUntil([&] {
            const auto app = Platform::current().apps().byPid(c.process->pid());
            if (app) c.bundle = app->bundleIdentifier;
            return !c.bundle.isEmpty();
        });
        return c;
    }

    void fake(std::uint8_t type, std::uint8_t detail, const QPoint& at = QPoint()) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        x.sync();
    }
    // A click as a user makes it: the pointer comes, is seen, presses, lets go.
    void click(QWidget* target, const QPoint& local, std::uint8_t button = 1) {
        fake(XCB_MOTION_NOTIFY, 0, target->mapToGlobal(local));
        ASSERT_TRUE(waitUntil([&] { return target->underMouse(); }));
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }

    // Scrolls the column so that the widget stands near the window's top,
    // well inside the screen whatever the window's height.
    static void bringIntoView(SettingsView* view, QWidget* widget) {
        QScrollArea* scroll = view->scrollArea();
        const int y = widget->mapTo(scroll->widget(), QPoint()).y();
        scroll->verticalScrollBar()->setValue(y - 160);
    }

    // Where the engine puts a slot's window with this gap, on the screen as
    // it is now (our status panel keeps a strip at the top for itself).
    static Rect cell(const Rect& slot, double gap) {
        return Screens::toAX(Screens::current().first().appKitFrame(slot, gap));
    }

    // Waits until the window stands where `expected` says, asked anew each
    // time (the work area settles when our panels take their places); the
    // frame and the place last seen, for the failure message.
    std::pair<std::string, std::string> settlesAt(const AXElement& window,
                                                  const std::function<Rect()>& expected) {
        std::optional<Rect> frame;
        Rect wanted;
        waitUntil([&] {
            frame = AX::frame(window);
            wanted = expected();
            return frame == wanted;
        });
        return {describe(frame), describe(wanted)};
    }
    std::pair<std::string, std::string> settlesIn(const AXElement& window, const Rect& slot,
                                                  double gap) {
        return settlesAt(window, [&] { return cell(slot, gap); });
    }
};

TEST_F(SettingsX11Test, AjustesOpensTheWindowWhoseCardsRearrangeRealWindows) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test server has no tray";
    Client left = ours("OrdivoLeft", "20,20");
    Client right = ours("OrdivoRight", "400,300");
    for (const Client* c : {&left, &right}) {
        ASSERT_TRUE(c->window.isValid());
        ASSERT_FALSE(c->bundle.isEmpty());
    }
    Defaults& defaults = Platform::current().defaults();
    defaults.set(Keys::onboardingDone, true);
    defaults.set(Keys::updateFeed, QString());
    state = std::make_unique<AppState>();
    state->start(StartupOptions{});
    ASSERT_FALSE(state->screens().isEmpty());
    // The way in first: its status panel keeps the top of the screen.
    OrdivoApp entry(*state, {QStringLiteral("ordivo")});
    StatusPanel* item = entry.statusPanel();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(waitUntil([&] { return x.clientRect(std::uint32_t(item->winId())).has_value(); }));
    ScreenLayout layout;
    layout.screenKey = state->screens().first().layoutKey();
    for (const auto& [rect, bundle] : {std::pair{Rect(0, 0, 0.5, 1), left.bundle},
                                       std::pair{Rect(0.5, 0, 0.5, 1), right.bundle}}) {
        Slot slot = Slot::fresh(rect);
        slot.apps = {bundle};
        layout.slots.append(slot);
    }
    state->setLayout(layout, true);
    const Rect leftHalf(0, 0, 0.5, 1), rightHalf(0.5, 0, 0.5, 1);
    const auto placed = [](const std::pair<std::string, std::string>& seen) {
        return seen.first == seen.second;
    };
    ASSERT_PRED1(placed, settlesIn(left.window, leftHalf, 8));
    ASSERT_PRED1(placed, settlesIn(right.window, rightHalf, 8));

    // The status panel's own menu, by a right click, then "Ajustes…".
    QWidget* face = item->contentView()->rootView();
    ASSERT_NO_FATAL_FAILURE(click(face, face->rect().center(), 3));
    QMenu* menu = entry.itemMenu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QAction* ajustes = menu->actions().front();
    ASSERT_EQ(ajustes->text(), QStringLiteral("Ajustes…"));
    ASSERT_NO_FATAL_FAILURE(click(menu, menu->actionGeometry(ajustes).center()));

    ASSERT_TRUE(
        waitUntil([&] { return entry.settingsWindow() && entry.settingsWindow()->isVisible(); }));
    QWidget* window = entry.settingsWindow();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); })) << "it takes the focus";
    const QList<std::uint32_t> frame =
        x.cardinals(std::uint32_t(window->winId()), "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4);
    EXPECT_GT(frame[2], 0u) << "the window manager gives it a title bar";
    shoot("settings-top");

    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    auto* monitors = qobject_cast<MonitorsSettingsCard*>(view->cards()[1]);
    auto* appearance = qobject_cast<AppearanceSettingsCard*>(view->cards()[3]);
    ASSERT_TRUE(monitors && appearance);

    // The monitor's strip button: both windows stand side by side in the
    // strip's row under its bar, and back in their cells with the grid.
    GlassButton* strip = monitors->monitorRows().front()->stripButton();
    bringIntoView(view, strip);
    ASSERT_NO_FATAL_FAILURE(click(strip, strip->rect().center()));
    ASSERT_TRUE(
        waitUntil([&] { return state->activeWorkspace().layout(layout.screenKey)->isStrip(); }));
    // The viewport is the whole work area inside the gap, under the bar.
    const auto inStrip = [&](bool second) {
        return [&, second] {
            const Rect viewport = cell(Rect(0, 0, 1, 1), 8);
            const Rect first(viewport.x(), viewport.y() + 16, viewport.width() / 2,
                             viewport.height() - 16);
            return second ? Rect(first.maxX() + 8, first.y(), viewport.maxX() - first.maxX() - 8,
                                 first.height())
                          : first;
        };
    };
    EXPECT_PRED1(placed, settlesAt(left.window, inStrip(false)));
    EXPECT_PRED1(placed, settlesAt(right.window, inStrip(true)));
    shoot("settings-strip");
    strip = monitors->monitorRows().front()->stripButton();
    ASSERT_NO_FATAL_FAILURE(click(strip, strip->rect().center()));
    EXPECT_PRED1(placed, settlesIn(left.window, leftHalf, 8));
    EXPECT_PRED1(placed, settlesIn(right.window, rightHalf, 8));

    // The gap slider's right end: 32 points between and around the slots.
    SettingSlider* gap = appearance->gapSlider();
    bringIntoView(view, gap);
    ASSERT_NO_FATAL_FAILURE(click(gap, QPoint(gap->width() - 2, gap->height() / 2)));
    EXPECT_TRUE(waitUntil([&] { return defaults.get(Keys::gap) == 32.0; }));
    EXPECT_PRED1(placed, settlesIn(left.window, leftHalf, 32));
    EXPECT_PRED1(placed, settlesIn(right.window, rightHalf, 32));
    shoot("settings-gap");

    // Escape closes it; "Ajustes…" brings the same window back, focused.
    const std::uint8_t escape = *x11::positionalKeycode(53);
    fake(XCB_KEY_PRESS, escape);
    fake(XCB_KEY_RELEASE, escape);
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "Escape left it open";
    entry.showSettings();
    EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }));
    EXPECT_EQ(entry.settingsWindow(), window);

    // Behind another window, "Ajustes…" brings it to the front again.
    x.activate(left.process->window());
    ASSERT_TRUE(waitUntil([&] { return !window->isActiveWindow(); }));
    entry.itemMenu()->actions().front()->trigger();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); })) << "left behind";
    EXPECT_EQ(entry.settingsWindow(), window);
}

// A step of the gap smaller than the engine's tolerance of a few points
// still moves the window onto its new cell, exactly, each step.
TEST_F(SettingsX11Test, EveryStepOfTheGapPlacesTheWindowExactly) {
    Client left = ours("OrdivoGapStep", "20,20");
    ASSERT_TRUE(left.window.isValid());
    ASSERT_FALSE(left.bundle.isEmpty());
    Defaults& defaults = Platform::current().defaults();
    defaults.set(Keys::onboardingDone, true);
    defaults.set(Keys::updateFeed, QString());
    defaults.set(Keys::gap, 8.0);
    state = std::make_unique<AppState>();
    state->start(StartupOptions{});
    ASSERT_FALSE(state->screens().isEmpty());
    const Rect leftHalf(0, 0, 0.5, 1);
    ScreenLayout layout;
    layout.screenKey = state->screens().first().layoutKey();
    Slot slot = Slot::fresh(leftHalf);
    slot.apps = {left.bundle};
    layout.slots.append(slot);
    state->setLayout(layout, true);
    const auto placed = [](const std::pair<std::string, std::string>& seen) {
        return seen.first == seen.second;
    };
    ASSERT_PRED1(placed, settlesIn(left.window, leftHalf, 8));
    for (double gap : {10.0, 12.0, 10.0, 8.0}) {
        defaults.set(Keys::gap, gap);
        EXPECT_PRED1(placed, settlesIn(left.window, leftHalf, gap)) << gap;
    }
}

}  // namespace
}  // namespace ordivo::x11test
