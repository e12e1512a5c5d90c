// Instant desktop switching on a real X server with openbox (four
// desktops in one row): the shortcut openbox's configuration binds, sent
// through XTest as a keyboard would, moves the window manager to the
// neighbouring desktop and never reaches the window with the focus; keys
// that no configuration binds stay with that window.
#include <xcb/xtest.h>

#include <QTemporaryDir>

#include "app/defaults_keys.h"
#include "engine/native/instant_spaces.h"
#include "platform/desktop_preferences.h"
#include "platform/x11/x11_keymap.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

const std::uint8_t kControl = *positionalKeycode(59);
const std::uint8_t kLeft = *positionalKeycode(123);
const std::uint8_t kRight = *positionalKeycode(124);
const std::uint8_t kDown = *positionalKeycode(125);

class InstantSpacesTest : public X11Test {
  protected:
    xcb_window_t focus = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startPlatform());
        ASSERT_EQ(x.cardinals(x.root(), "_NET_NUMBER_OF_DESKTOPS"), QList<std::uint32_t>{4});
        ASSERT_EQ(desktop(), 0);
        // A window of the test's own that takes the keyboard focus and
        // tells which keys reached it.
        focus = xcb_generate_id(x.raw());
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, focus, x.root(), 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        // On every desktop, so that it keeps the focus through the switches.
        const std::uint32_t everyDesktop = 0xFFFFFFFF;
        xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, focus, x.atom("_NET_WM_DESKTOP"),
                            XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
        xcb_map_window(x.raw(), focus);
        x.sync();
        ASSERT_NO_FATAL_FAILURE(takeFocus());
    }

    void takeFocus() {
        ASSERT_TRUE(waitUntil([this] {
            xcb_set_input_focus(x.raw(), XCB_INPUT_FOCUS_POINTER_ROOT, focus, XCB_CURRENT_TIME);
            std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> r(
                xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr),
                &std::free);
            return r && r->focus == focus;
        }));
    }

    int desktop() {
        const QList<std::uint32_t> d = x.cardinals(x.root(), "_NET_CURRENT_DESKTOP");
        return d.isEmpty() ? -1 : int(d[0]);
    }

    void fake(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), 0, 0, 0);
        x.sync();
    }
    void controlWith(std::uint8_t key) {
        fake(XCB_KEY_PRESS, kControl);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        fake(XCB_KEY_RELEASE, kControl);
    }
    // Points openbox's announcement of its configuration at a file that
    // binds Control and the arrows to the desktops on either side (openbox
    // itself did not load it, so it holds no grab on them), and waits until
    // the preferences read it.
    void bindControlArrows(const QTemporaryDir& dir) {
        const QString rc = dir.filePath(QStringLiteral("rc.xml"));
        QFile file(rc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<openbox_config><keyboard>
  <keybind key="C-Left"><action name="GoToDesktop"><to>left</to></action></keybind>
  <keybind key="C-Right"><action name="GoToDesktop"><to>right</to></action></keybind>
</keyboard></openbox_config>)");
        file.close();
        const QByteArray path = rc.toUtf8();
        xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, x.root(), x.atom("_OB_CONFIG_FILE"),
                            x.atom("UTF8_STRING"), 8, std::uint32_t(path.size()), path.constData());
        x.sync();
        SystemPreferences& prefs = Platform::current().systemPreferences();
        prefs.synchronize(PreferenceNames::symbolicHotKeysDomain);
        ASSERT_TRUE(waitUntil([&] {
            const QVariantMap hotKeys =
                prefs
                    .value(PreferenceNames::symbolicHotKeysDomain, PreferenceNames::symbolicHotKeys)
                    .toMap();
            return hotKeys.value(QStringLiteral("81")).toMap().value(QStringLiteral("enabled")) ==
                   QVariant(true);
        }));
    }

    // The keys that reached the focused window so far.
    QList<std::uint8_t> keysSeen() {
        QList<std::uint8_t> keys;
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.raw())) {
            if ((e->response_type & 0x7F) == XCB_KEY_PRESS) {
                keys.append(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
            }
            std::free(e);
        }
        return keys;
    }
};

TEST_F(InstantSpacesTest, KeysTheWindowManagerDoesNotBindStayWithTheFocusedWindow) {
    // The test configuration of openbox binds no key to its desktops, and
    // no settings program publishes any binding.
    Platform::current().tools().unset(QStringLiteral("gsettings"));
    Platform::current().defaults().set(Keys::instantSpaces, true);
    InstantSpaces::refresh();
    EXPECT_EQ(test::logCount(QStringLiteral("escritorio instantáneo: taps listos")), 1);
    controlWith(kRight);
    controlWith(kLeft);
    QList<std::uint8_t> seen;
    ASSERT_TRUE(waitUntil([&] {
        seen += keysSeen();
        return seen.contains(kRight) && seen.contains(kLeft);
    }));
    EXPECT_EQ(desktop(), 0);
}

TEST_F(InstantSpacesTest, BoundControlArrowsMoveOneDesktopWithoutWrappingAndStayOurs) {
    QTemporaryDir dir;
    Platform::current().defaults().set(Keys::instantSpaces, true);
    InstantSpaces::refresh();
    // Bound after the feature came on: the change reaches it.
    ASSERT_NO_FATAL_FAILURE(bindControlArrows(dir));

    controlWith(kRight);
    ASSERT_TRUE(waitUntil([this] { return desktop() == 1; }));
    controlWith(kLeft);
    ASSERT_TRUE(waitUntil([this] { return desktop() == 0; }));
    // Nothing left of the first desktop: the next move starts from it.
    controlWith(kLeft);
    controlWith(kRight);
    ASSERT_TRUE(waitUntil([this] { return desktop() == 1; }));

    // A key of nobody's passes: once it arrives, the ones before it have too.
    ASSERT_NO_FATAL_FAILURE(takeFocus());
    controlWith(kRight);
    ASSERT_TRUE(waitUntil([this] { return desktop() == 2; }));
    controlWith(kDown);
    QList<std::uint8_t> seen;
    ASSERT_TRUE(waitUntil([&] {
        seen += keysSeen();
        return seen.contains(kDown);
    }));
    EXPECT_FALSE(seen.contains(kLeft));
    EXPECT_FALSE(seen.contains(kRight));

    // Off: the shortcut belongs to the focused window again.
    Platform::current().defaults().set(Keys::instantSpaces, false);
    InstantSpaces::refresh();
    controlWith(kRight);
    seen.clear();
    ASSERT_TRUE(waitUntil([&] {
        seen += keysSeen();
        return seen.contains(kRight);
    }));
    EXPECT_EQ(desktop(), 2);
}

}  // namespace
}  // namespace ordivo::x11test
