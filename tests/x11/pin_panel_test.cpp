// Capture tools on a real X server, read back by another program: a pinned
// capture's words selected with the pointer and copied with Ctrl+C, and a
// capture copied whole.
#include <xcb/xtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "captures/capture_actions.h"
#include "captures/capture_files.h"
#include "captures/pin_panel.h"
#include "platform/x11/x11_keymap.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using x11::positionalKeycode;

class PinPanelTest : public X11Test {
  protected:
    QTemporaryDir dir;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }
    // The pinned panels are the process's: a panel a test leaves open would
    // stay on the screen, and maybe keep the keyboard, for the tests after it.
    void TearDown() override {
        for (PinPanel* panel : PinnedPanels::shared().open()) panel->close();
        waitUntil([] { return PinnedPanels::shared().open().isEmpty(); });
        X11Test::TearDown();
    }

    void fake(std::uint8_t type, std::uint8_t detail, QPoint at = {}) {
        xcb_test_fake_input(x.raw(), type, detail, XCB_CURRENT_TIME, x.root(), std::int16_t(at.x()),
                            std::int16_t(at.y()), 0);
        x.sync();
    }
    void key(int keyCode, bool down) {
        fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *positionalKeycode(keyCode));
    }
    xcb_window_t inputFocus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(x.raw(), xcb_get_input_focus(x.raw()), nullptr), &std::free);
        return reply ? reply->focus : 0;
    }
    // The middle of a word on screen.
    static QPoint onScreen(const PinView* view, const CaptureTools::Word& word, QSize picture) {
        const double sx = double(view->width()) / picture.width();
        const double sy = double(view->height()) / picture.height();
        const QPointF centre = QRectF(word.box).center();
        return view->mapToGlobal(QPoint(int(centre.x() * sx), int(centre.y() * sy)));
    }
    // The clipboard as another program reads it, in one of its types.
    static QByteArray clipboard(const QString& type = QStringLiteral("UTF8_STRING")) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"),
                     QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        // Our own process serves the selection: keep its loop turning.
        if (!waitUntil([&] { return xclip.state() == QProcess::NotRunning; })) return {};
        return xclip.readAllStandardOutput();
    }
};

TEST_F(PinPanelTest, SelectedWordsAreCopiedAndEscCloses) {
    const QString path = dir.filePath(QStringLiteral("Captura fijada.png"));
    const QImage picture =
        test::textPicture({QStringLiteral("Hola mundo"), QStringLiteral("Second line")});
    ASSERT_TRUE(picture.save(path));

    PinPanel* panel = PinnedPanels::shared().show(path);
    ASSERT_TRUE(panel);
    PinView* view = panel->view();
    ASSERT_TRUE(waitUntil([&] { return view->liveText().words().size() == 4; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return view->isVisible() && panel->isKey(); }));
    const auto& words = view->liveText().words();

    // From "mundo" on the first line to "Second" on the next.
    fake(XCB_MOTION_NOTIFY, 0, onScreen(view, words[1], picture.size()));
    fake(XCB_BUTTON_PRESS, 1);
    ASSERT_TRUE(waitUntil([&] { return view->liveText().text() == QStringLiteral("mundo"); }));
    fake(XCB_MOTION_NOTIFY, 0, onScreen(view, words[2], picture.size()));
    ASSERT_TRUE(
        waitUntil([&] { return view->liveText().text() == QStringLiteral("mundo\nSecond"); }));
    fake(XCB_BUTTON_RELEASE, 1);
    shoot("selected");

    // The keys go where the server's input focus is: the panel, once the
    // window manager has answered the click.
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == xcb_window_t(panel->winId()); }))
        << "focus on " << inputFocus();
    key(59, true);  // Control
    key(8, true);   // C
    key(8, false);
    key(59, false);
    ASSERT_TRUE(waitUntil([&] {
        return Platform::current().pasteboard().string() == QStringLiteral("mundo\nSecond");
    }));
    EXPECT_EQ(QString::fromUtf8(clipboard()), QStringLiteral("mundo\nSecond"));

    key(53, true);  // Escape
    key(53, false);
    EXPECT_TRUE(waitUntil([] { return PinnedPanels::shared().open().isEmpty(); }));
}

TEST_F(PinPanelTest, TheCloseButtonClosesOnlyItsPanel) {
    const QString path = dir.filePath(QStringLiteral("c.png"));
    ASSERT_TRUE(test::textPicture({QStringLiteral("Uno")}).save(path));
    PinPanel* first = PinnedPanels::shared().show(path);
    PinPanel* second = PinnedPanels::shared().show(path);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(waitUntil([&] { return first->isVisible() && second->isVisible(); }));
    // Side by side, so that the first one's button is not under the second.
    const QPoint moved = second->pos() + QPoint(0, second->height() + 20);
    second->move(moved);
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Rect> at = x.clientRect(std::uint32_t(second->winId()));
        return at && int(at->x()) == moved.x() && int(at->y()) == moved.y();
    }));
    QWidget* button = first->view()->closeButton();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    fake(XCB_MOTION_NOTIFY, 0, button->mapToGlobal(button->rect().center()));
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
    ASSERT_TRUE(waitUntil([&] { return PinnedPanels::shared().open().size() == 1; }));
    EXPECT_EQ(PinnedPanels::shared().open().first(), second);
}

TEST_F(PinPanelTest, ADragOffTheWordsMovesThePanel) {
    const QString path = dir.filePath(QStringLiteral("m.png"));
    ASSERT_TRUE(test::textPicture({QStringLiteral("Uno dos")}).save(path));
    PinPanel* panel = PinnedPanels::shared().show(path);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return !panel->view()->liveText().words().empty(); }, 60000));
    const auto server = [&] { return x.clientRect(std::uint32_t(panel->winId())); };
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && server(); }));
    const Rect before = *server();

    // Below the line of text the picture is blank.
    const QPoint start = panel->view()->mapToGlobal(QPoint(20, panel->height() - 12));
    fake(XCB_MOTION_NOTIFY, 0, start);
    fake(XCB_BUTTON_PRESS, 1);
    for (int step = 1; step <= 4; ++step)
        fake(XCB_MOTION_NOTIFY, 0, start + QPoint(20 * step, 15 * step));
    fake(XCB_BUTTON_RELEASE, 1);
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<Rect> now = server();
        return now && int(now->x() - before.x()) == 80 && int(now->y() - before.y()) == 60;
    })) << describe(server());
    EXPECT_TRUE(panel->view()->liveText().text().isEmpty());
}

TEST_F(PinPanelTest, ACopiedCaptureOffersItsFileAndItsPicture) {
    const QString path = dir.filePath(QStringLiteral("Captura copiada.png"));
    ASSERT_TRUE(test::textPicture({QStringLiteral("Uno")}, QSize(120, 80)).save(path));
    CaptureTools::copy(path);
    const QByteArray targets = clipboard(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_EQ(clipboard(QStringLiteral("text/uri-list")).trimmed(),
              QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(QImage::fromData(clipboard(QStringLiteral("image/png"))).size(), QSize(120, 80));
}

}  // namespace
}  // namespace ordivo::x11test
