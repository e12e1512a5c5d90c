/*
 * Lets a test act as the other programs of an X session while the platform under test runs in the
 * same process. Requests and synthetic keys go out over a separate xcb connection, test programs
 * run as child processes that report on stdout, and accessibility elements are looked up through
 * the current platform. Nearly all waiting goes through one helper that keeps the Qt event loop
 * turning, so the platform, the child processes and the condition all advance on the calling
 * thread. The fixtures start the platform before any application state exists and take them down
 * in the opposite order.
 */
#include "x11/x11_support.h"

#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/log.h"
#include "platform/platform.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keymap.h"

namespace ordivo::x11test {

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // A condition that already holds returns here without turning the event loop, so no pending
    // event is delivered in that case.
    if (done()) return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    bool met = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The condition is evaluated before the deadline is looked at, so one that comes true on
        // the last tick still counts. It runs again on every tick, so side effects in it repeat.
        met = done();
        if (met || deadline.hasExpired()) loop.quit();
    });
    tick.start(5);
    loop.exec();
    return met;
}

// ---- XConnection --------------------------------------------------------------

XConnection::XConnection() {
    c_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    // On failure root_ stays 0, and the destructor can still disconnect.
    if (xcb_connection_has_error(c_) == 0) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
}

XConnection::~XConnection() {
    xcb_disconnect(c_);
}

bool XConnection::ok() const {
    return xcb_connection_has_error(c_) == 0;
}

xcb_atom_t XConnection::atom(const char* name) {
    // The 0 means the atom is created when the server does not know the name yet, so asking for an
    // unused property gives a valid atom and then an empty property.
    const auto cookie = xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

void XConnection::sendToRoot(xcb_window_t window, const char* type,
                             std::array<std::uint32_t, 5> data) {
    x11::sendClientMessageToRoot(c_, root_, window, atom(type), data);
    xcb_flush(c_);
}

void XConnection::configure(xcb_window_t window, std::optional<Point> position,
                            std::optional<Size> size) {
    std::uint16_t mask = 0;
    // The server reads the values packed in the order of the mask bits: x, y, width, height. With
    // only a size given, the width must land in values[0], which is why n advances only for fields
    // that are present.
    std::uint32_t values[4];
    int n = 0;
    if (position) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        // Going through a signed integer keeps negative coordinates: -20 is sent as 0xFFFFFFEC,
        // which the server reads back as -20.
        values[n++] = std::uint32_t(std::int32_t(position->x));
        values[n++] = std::uint32_t(std::int32_t(position->y));
    }
    if (size) {
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[n++] = std::uint32_t(size->width);
        values[n++] = std::uint32_t(size->height);
    }
    xcb_configure_window(c_, window, mask, values);
    xcb_flush(c_);
}

void XConnection::switchDesktop(int desktop) {
    sendToRoot(root_, "_NET_CURRENT_DESKTOP", {std::uint32_t(desktop), XCB_CURRENT_TIME, 0, 0, 0});
}

void XConnection::moveToDesktop(xcb_window_t window, int desktop) {
    // Desktops count from 0, so 1 is the second one. The 2 is the EWMH source indication for a
    // pager, meaning a direct action of the user.
    sendToRoot(window, "_NET_WM_DESKTOP", {std::uint32_t(desktop), 2, 0, 0, 0});
}

void XConnection::iconify(xcb_window_t window) {
    // ICCCM: WM_CHANGE_STATE with IconicState (3).
    sendToRoot(window, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});
}

void XConnection::activate(xcb_window_t window) {
    sendToRoot(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
}

std::optional<Rect> XConnection::clientRect(xcb_window_t window) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    // The geometry's own x and y are relative to the parent, which is the manager's frame once the
    // window is reparented. The origin is therefore translated to the root, and only the size
    // comes from the geometry.
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    std::optional<Rect> out;
    if (g && t) out = Rect(t->dst_x, t->dst_y, g->width, g->height);
    std::free(g);
    std::free(t);
    return out;
}

bool XConnection::viewable(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

QList<std::uint32_t> XConnection::cardinals(xcb_window_t window, const char* property) {
    // The length is counted in 32-bit units, so at most 64 values come back and a longer property
    // is cut there.
    const auto cookie =
        xcb_get_property(c_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c_, cookie, nullptr);
    QList<std::uint32_t> out;
    // An absent property has format 0, so it gives an empty list, as do properties of 8 or 16
    // bits.
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i) out.append(v[i]);
    }
    std::free(reply);
    return out;
}

void XConnection::sync() {
    // The server handles one connection's requests in order, so a reply to this cheap query proves
    // the earlier ones were processed. The window manager may still not have reacted to them.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void XConnection::key(int code, bool down) {
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *x11::positionalKeycode(code),
                        XCB_CURRENT_TIME, root_, 0, 0, 0);
    sync();
}

void XConnection::chord(std::initializer_list<int> held, int code) {
    for (int h : held) key(h, true);
    key(code, true);
    key(code, false);
    for (int h : held) key(h, false);
}

// ---- TestClient ---------------------------------------------------------------

QString clientEntryId(const QString& klass) {
    return QStringLiteral("org.ordivo.test.") + klass;
}

bool writeClientEntries(const QStringList& classes) {
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    if (!QDir().mkpath(folder)) return false;
    for (const QString& klass : classes) {
        QFile entry(folder + QLatin1Char('/') + clientEntryId(klass) + QStringLiteral(".desktop"));
        if (!entry.open(QIODevice::WriteOnly)) return false;
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                   "Exec=%2 --class %1 --size 300x200\nStartupWMClass=%1\n")
                        .arg(klass, QStringLiteral(ORDIVO_X11_CLIENT))
                        .toUtf8());
    }
    return true;
}

std::unique_ptr<TestClient> TestClient::start(const QStringList& options) {
    std::unique_ptr<TestClient> client(new TestClient);
    client->process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->process_.start(QStringLiteral(ORDIVO_X11_CLIENT), options);
    if (!client->process_.waitForStarted(10000)) return nullptr;
    QByteArray line;
    const bool mapped = waitUntil([&] {
        // The first line may arrive in pieces, so the bytes accumulate until a newline. A process
        // that dies early ends the wait too, instead of using up the timeout.
        line += client->process_.readAll();
        return line.contains('\n') || client->process_.state() != QProcess::Running;
    });
    bool ok = false;
    const qsizetype end = line.indexOf('\n');
    // Whatever arrived along with the id is kept for output(): "4194305\nbutton 4\n" gives window
    // 4194305 and leaves "button 4\n".
    client->output_ = line.mid(end + 1);
    client->window_ = line.left(end).trimmed().toUInt(&ok);
    if (!mapped || !ok) return nullptr;
    return client;
}

std::unique_ptr<TestClient> TestClient::startProgram(const QString& program,
                                                     const QStringList& arguments) {
    std::unique_ptr<TestClient> client(new TestClient);
    client->process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->process_.start(program, arguments);
    if (!client->process_.waitForStarted(10000)) return nullptr;
    return client;
}

TestClient::~TestClient() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

std::int32_t TestClient::pid() const {
    return std::int32_t(process_.processId());
}

void TestClient::command(const QString& line) {
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(10000);
}

// Each call returns all lines since the start, not just new ones. An unfinished last line is held
// back: "button 4\nbut" gives only "button 4".
QStringList TestClient::output() {
    output_ += process_.readAll();
    const qsizetype end = output_.lastIndexOf('\n');
    QStringList lines;
    if (end < 0) return lines;
    for (const QByteArray& l : output_.left(end).split('\n')) lines.append(QString::fromUtf8(l));
    return lines;
}

bool TestClient::waitFinished(int timeoutMs) {
    return waitUntil([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
}

// ---- Elements -----------------------------------------------------------------

AXElement windowElement(std::int32_t pid, std::uint32_t window, int timeoutMs) {
    AXElement found;
    waitUntil(
        [&] {
            const AXResult<AXValue> list = Platform::current().ax().copyAttribute(
                Platform::current().ax().application(pid), QStringLiteral("AXWindows"));
            // A failed or still empty list only means another try on the next tick, since the
            // application may not be registered yet.
            if (!list.succeeded()) return false;
            const auto* elements = std::get_if<AXElementList>(&*list.value);
            if (!elements) return false;
            for (const AXElement& e : *elements) {
                const std::optional<std::uint32_t> number =
                    Platform::current().ax().windowNumber(e);
                if (window == 0 || number == window) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void shoot(const char* what) {
    QString shot = qEnvironmentVariable("ORDIVO_X11_SHOT");
    if (shot.isEmpty()) return;
    waitUntil([] { return false; }, 800);  // lets the manager frame and paint
    // A path without ".png" stays unchanged, so successive pictures would overwrite the same file.
    shot.replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(QLatin1String(what)));
    QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
}

std::string describe(const Rect& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

std::string describe(const std::optional<Rect>& r) {
    return r ? describe(*r) : std::string("?");
}

}  // namespace ordivo::x11test

namespace ordivo::x11test {

// A failed assertion only returns from this function, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void X11Test::startPlatform(RealPlatformOptions options) {
    ASSERT_TRUE(x.ok()) << "no X server at DISPLAY";
    platform = std::make_unique<RealPlatform>(options);
    scope = std::make_unique<PlatformScope>(*platform);
    ASSERT_EQ(platform->desktopBackend(), QStringLiteral("x11"))
        << platform->desktopUnavailableReason().toStdString();
    ASSERT_TRUE(waitUntil([this] { return ax().isTrusted(); }));
}

void X11Test::TearDown() {
    // The scope refers to the platform, so it has to go first.
    scope.reset();
    platform.reset();
}

// Defined here because the header only forward-declares AppState, and destroying the unique_ptr
// needs the complete type.
X11StateTest::~X11StateTest() = default;

void X11StateTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(startPlatform());
    // Removed once the platform is up, so lines logged during its start do not enter the counts a
    // test makes.
    QFile::remove(Log::filePath());
}

void X11StateTest::TearDown() {
    state.reset();
    X11Test::TearDown();
}

}  // namespace ordivo::x11test
