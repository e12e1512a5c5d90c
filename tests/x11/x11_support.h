#pragma once

// Helpers of the X11 tests: a raw connection that plays the other programs
// of the session (a pager that moves windows, switches desktops), our own
// test client as a process, and waiting for a condition with a bound.
#include <xcb/xcb.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/accessibility.h"
#include "platform/geometry.h"

namespace ordivo::x11test {

// Turns the Qt event loop until `done` holds, checking it every few
// milliseconds; false when `timeoutMs` passed first. The bound only decides
// how long a failing test waits, never whether it passes.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// A connection of its own to the test's X server.
class XConnection {
  public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool ok() const;
    xcb_connection_t* raw() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);

    // A 32-bit client message to the root, as pagers send them.
    void sendToRoot(xcb_window_t window, const char* type, std::array<std::uint32_t, 5> data);
    // A ConfigureWindow request on a client, as the client itself would
    // make it; empty fields are left out.
    void configure(xcb_window_t window, std::optional<Point> position, std::optional<Size> size);
    void switchDesktop(int desktop);
    void moveToDesktop(xcb_window_t window, int desktop);
    void iconify(xcb_window_t window);
    void activate(xcb_window_t window);

    // The client window's own rectangle in root coordinates.
    std::optional<Rect> clientRect(xcb_window_t window);
    // A property of 32-bit values (CARDINAL, WINDOW, ...); empty when absent.
    QList<std::uint32_t> cardinals(xcb_window_t window, const char* property);
    // Whether the window is mapped and all its ancestors are.
    bool viewable(xcb_window_t window);
    // Waits until the server has handled everything sent so far.
    void sync();
    // A key of the platform's key codes pressed or released through XTEST,
    // as a keyboard would; `chord` holds `held` around one tap of `code`.
    void key(int code, bool down);
    void chord(std::initializer_list<int> held, int code);

  private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// The platform's key codes of the keys the tests type through
// `XConnection::key`; Xvfb's default map has them at their evdev positions.
namespace keys {
inline constexpr int kV = 9, kB = 11, kReturn = 36, kK = 40, kEscape = 53, kOption = 58,
                     kControl = 59;
}  // namespace keys

// The desktop-entry id of the test client started with this window class.
QString clientEntryId(const QString& klass);
// Writes a desktop entry in $XDG_DATA_HOME/applications for each window
// class, starting our test client with that class, so that a workspace can
// open it; false when one could not be written.
bool writeClientEntries(const QStringList& classes);

// One of our own test clients (tests/x11/test_client.cpp) or any other X
// client, as a child process; killed with the object.
class TestClient {
  public:
    // Starts the test client with these options and waits until its window
    // is mapped; null when it did not come up.
    static std::unique_ptr<TestClient> start(const QStringList& options);
    // Starts any program; its window is found through its pid.
    static std::unique_ptr<TestClient> startProgram(const QString& program,
                                                    const QStringList& arguments);
    ~TestClient();

    std::int32_t pid() const;
    // The X window id; 0 for programs other than the test client.
    std::uint32_t window() const { return window_; }
    // A line for the test client's stdin ("title TEXT", "quit").
    void command(const QString& line);
    // The lines it printed after its window id ("button 4", ...).
    QStringList output();
    // Waits for the process to end.
    bool waitFinished(int timeoutMs = 10000);

  private:
    QProcess process_;
    std::uint32_t window_ = 0;
    QByteArray output_;
};

// The accessibility element of a client's window: the window of `pid` whose
// window number is `window` (any of its windows when 0), once the
// accessibility service lists it; an invalid element after the timeout.
AXElement windowElement(std::int32_t pid, std::uint32_t window, int timeoutMs = 10000);

// A picture of the screen to look at, where ORDIVO_X11_SHOT names a file:
// NAME.png becomes NAME-WHAT.png. Nothing otherwise.
void shoot(const char* what);

// A rectangle as the tests print it.
std::string describe(const Rect& r);
std::string describe(const std::optional<Rect>& r);

}  // namespace ordivo::x11test

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace ordivo::x11test {

// A real platform on the test's X server, installed for the test, and a
// connection of the test's own.
class X11Test : public ::testing::Test {
  protected:
    std::unique_ptr<RealPlatform> platform;
    std::unique_ptr<PlatformScope> scope;
    XConnection x;

    // Installs the platform; fails the test when the X11 backend is not in
    // use or never trusts the window manager.
    void startPlatform(RealPlatformOptions options = {});
    void TearDown() override;
    Accessibility& ax() { return Platform::current().ax(); }
};

}  // namespace ordivo::x11test

namespace ordivo {
class AppState;
}

namespace ordivo::x11test {

// The platform started for each test, with an empty log, and room for the
// application state a test makes; the state goes before the platform.
class X11StateTest : public X11Test {
  protected:
    std::unique_ptr<AppState> state;

    ~X11StateTest() override;
    void SetUp() override;
    void TearDown() override;
};

}  // namespace ordivo::x11test
