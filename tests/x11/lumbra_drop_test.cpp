// The Lumbra drop panel on a real window manager: Ctrl+Alt+B opens it over
// a client window and takes the keyboard, Ctrl+V sends the copied file to
// a local server, and the panel closes itself after the success.
#include <xcb/xtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/app_state.h"
#include "app/hotkey.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "clipboard/lumbra.h"
#include "clipboard/lumbra_drop_controller.h"
#include "clipboard/lumbra_drop_view.h"
#include "platform/x11/x11_keymap.h"
#include "support/http_server.h"
#include "x11/shadow_room.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

using keys::kB;
using keys::kControl;
using keys::kOption;
using keys::kV;

class LumbraDropX11Test : public X11StateTest {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable("ORDIVO_TEST_WM") == QLatin1String("fluxbox")) {
            GTEST_SKIP() << "fluxbox may pass the focus on after we take it";
        }
        ASSERT_NO_FATAL_FAILURE(X11StateTest::SetUp());
        client = TestClient::start({QStringLiteral("--title"), QStringLiteral("editor"),
                                    QStringLiteral("--size"), QStringLiteral("500x400")});
        ASSERT_NE(client, nullptr);
        state = std::make_unique<AppState>();
        state->refreshScreens();
        Hotkey::registerKeys();
        x.activate(client->window());
        ASSERT_TRUE(waitUntil([&] {
            return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0) == client->window();
        }));
    }
    void TearDown() override {
        client.reset();
        X11StateTest::TearDown();
    }

    std::uint32_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    void chord(std::initializer_list<int> held, int code) { x.chord(held, code); }
    // Opens the panel with its keys and waits until it has the keyboard.
    void openWithKeys() {
        chord({kControl, kOption}, kB);
        LumbraDropController& drop = state->lumbraDrop();
        ASSERT_TRUE(waitUntil([&] {
            return drop.isOpen() && inputFocus() == drop.panel()->winId();
        })) << "open "
            << drop.isOpen() << ", focus " << inputFocus();
    }

    std::unique_ptr<TestClient> client;
};

TEST_F(LumbraDropX11Test, CtrlVSendsTheCopiedFileAndThePanelCloses) {
    test::HttpServer server;
    QFile credentials(Lumbra::credentialsPath());
    QDir().mkpath(QFileInfo(credentials).path());
    ASSERT_TRUE(credentials.open(QIODevice::WriteOnly));
    credentials.write(QStringLiteral("LUMBRA_URL=%1\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t\n")
                          .arg(server.base())
                          .toUtf8());
    credentials.close();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Año 1.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("contenido");
    file.close();
    Pasteboard& board = Platform::current().pasteboard();
    board.clearContents();
    ASSERT_TRUE(board.writeFileUrls({QUrl::fromLocalFile(file.fileName())}));

    LumbraDropController& drop = state->lumbraDrop();
    chord({kControl, kOption}, kB);
    ASSERT_TRUE(waitUntil([&] { return drop.isOpen() && inputFocus() == drop.panel()->winId(); }))
        << "open " << drop.isOpen() << ", focus " << inputFocus();
    // A picture to look at, once the window manager has shown the panel.
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 1000);
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }

    chord({kControl}, kV);
    ASSERT_TRUE(waitUntil([&] { return !server.requests.isEmpty(); }))
        << "status " << int(drop.model().status().kind);
    EXPECT_EQ(server.requests[0].body, "contenido");
    EXPECT_EQ(server.requests[0].headers.value("x-file-name"), "A_o 1.txt");
    EXPECT_TRUE(
        waitUntil([&] { return drop.model().status() == LumbraDropModel::Status::done(1); }));
    EXPECT_TRUE(waitUntil([&] { return !drop.isOpen(); }));
    EXPECT_TRUE(waitUntil([&] {
        return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0) == client->window();
    })) << "the keyboard went back to the window that had it";
}

// The glass stands 340 by 230 on the pointer, and the panel's window
// around it leaves the whole room of its shadow: the window behind shows
// through that room, and the shadow has faded out where the window ends,
// with or without a compositing manager.
TEST_F(LumbraDropX11Test, TheWindowBehindShowsAroundTheGlass) {
    const std::unique_ptr<TestClient> behind = startPattern();
    ASSERT_TRUE(behind);
    x.activate(behind->window());
    ASSERT_TRUE(waitUntil(
        [&] { return x.cardinals(x.root(), "_NET_ACTIVE_WINDOW").value(0) == behind->window(); }));
    const QImage before = patternOnScreen();
    ASSERT_FALSE(before.isNull()) << "the window behind was never painted";
    // The pointer where the quarters meet: the glass lies over all four.
    const QPoint middle = quartersMeet(before);
    xcb_test_fake_input(x.raw(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(),
                        std::int16_t(middle.x()), std::int16_t(middle.y()), 0);
    x.sync();
    ASSERT_NO_FATAL_FAILURE(openWithKeys());
    const QRect frame = ScreenSpace::toQt(state->lumbraDrop().panel()->frame());
    const QRect glass = frame.marginsRemoved(LumbraDropView::shadowRoom());
    EXPECT_EQ(glass, QRect(middle - QPoint(170, 115), QSize(340, 230)))
        << "glass at " << glass.x() << "," << glass.y() << ", " << glass.width() << "x"
        << glass.height() << " for the pointer at " << middle.x() << "," << middle.y();
    expectWholeShadowRoom(before, frame, glass);
    shoot("lumbra-drop-over-window");
}

}  // namespace
}  // namespace ordivo::x11test
