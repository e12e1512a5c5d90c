// Pictures of windows and displays on a real X server: a covered window's
// picture is the one it had uncovered, a window off screen has none, a part
// of the display has the screen's pixels, and leaving a window out of a
// display picture shows what it covers.
#include <functional>
#include <memory>

#include "platform/x11/x11_capture.h"
#include "x11/capture_support.h"

namespace ordivo::x11test {
namespace {

TEST_F(Capture, CoveredWindowKeepsItsPicture) {
    const Patterned p = patterned();
    ASSERT_TRUE(p.client);
    const std::uint32_t w = p.client->window();
    const QRect frame = p.frame, client = p.inside, inPicture = p.inPicture();
    ASSERT_FALSE(client.isEmpty());
    ASSERT_NE(frame, client) << "the window manager gives the client a frame";
    const QImage uncovered = framedPicture(p);
    ASSERT_TRUE(showsPattern(uncovered, inPicture)) << "the picture is the whole frame";

    std::unique_ptr<TestClient> covering = cover();
    ASSERT_TRUE(covering);
    // The screen shows the cover where the client was.
    const QImage screen =
        displayPicture(client, {}, [](const QImage& i) { return allOf(i, kBlue); });
    ASSERT_TRUE(allOf(screen, kBlue)) << "the second client covers the first";

    const QImage covered = windowPicture(w, frame.size(), [](const QImage&) { return true; });
    ASSERT_EQ(covered.size(), frame.size());
    EXPECT_EQ(covered.copy(inPicture), uncovered.copy(inPicture));

    // At another size: the picture scaled, the quarters still where they were.
    const QImage half = windowPicture(w, frame.size() / 2, [](const QImage&) { return true; });
    ASSERT_EQ(half.size(), frame.size() / 2);
    const QPoint redMiddle = (inPicture.topLeft() + QPoint(50, 40)) / 2;
    EXPECT_EQ(half.pixel(redMiddle), kRed);
}

TEST_F(Capture, WindowOffScreenHasNoPicture) {
    struct Case {
        const char* name;
        std::function<void(XConnection&, std::uint32_t)> hide;
    };
    const Case cases[] = {
        {"minimised", [](XConnection& x, std::uint32_t w) { x.iconify(w); }},
        {"on another desktop", [](XConnection& x, std::uint32_t w) { x.moveToDesktop(w, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestClient> client = TestClient::start(kPattern);
        ASSERT_TRUE(client);
        const std::uint32_t w = client->window();
        const QImage shown =
            windowPicture(w, QSize(50, 50), [](const QImage& i) { return !i.isNull(); });
        ASSERT_FALSE(shown.isNull());
        c.hide(x, w);
        const QImage hidden =
            windowPicture(w, QSize(50, 50), [](const QImage& i) { return i.isNull(); });
        EXPECT_TRUE(hidden.isNull());
    }
    // A window that does not exist.
    EXPECT_TRUE(
        windowPicture(0x7ffffff, QSize(50, 50), [](const QImage&) { return true; }).isNull());
}

TEST_F(Capture, DisplayPartHasTheScreenPixels) {
    std::unique_ptr<TestClient> patterned = TestClient::start(kPattern);
    ASSERT_TRUE(patterned);
    const QRect client = clientOf(patterned->window());
    // A margin of the frame and the screen around the client.
    const QRect around = client.adjusted(-8, -8, 8, 8);
    const QImage picture = displayPicture(around, {}, [&](const QImage& i) {
        return showsPattern(i, client.translated(-around.topLeft()));
    });
    EXPECT_TRUE(showsPattern(picture, client.translated(-around.topLeft())));
    EXPECT_EQ(picture.size(), around.size());
    // A display that does not exist.
    QImage unknown(1, 1, QImage::Format_RGB32);
    capture().captureDisplay(99, Rect(0, 0, 10, 10), QSize(10, 10), {},
                             [&](const QImage& i) { unknown = i; });
    EXPECT_TRUE(waitUntil([&] { return unknown.isNull(); }));

    // Both ways of reading the server give the same pixels, large or small.
    // The screen may change between two reads (a client repaints, the
    // window manager redraws a frame): a pair that differs is read again.
    std::shared_ptr<x11::Grabber> grabber = x11::Grabber::open();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasSharedMemory()) << "the test server has MIT-SHM";
    for (const QRect& r : {QRect(0, 0, 1280, 800), client}) {
        bool same = false;
        for (int attempt = 0; attempt < 5 && !same; ++attempt) {
            grabber->useSharedMemory(true);
            const QImage shared = grabber->area(r, {});
            grabber->useSharedMemory(false);
            const QImage plain = grabber->area(r, {});
            ASSERT_FALSE(plain.isNull());
            same = shared == plain;
        }
        EXPECT_TRUE(same) << r.width() << "x" << r.height();
    }
}

TEST_F(Capture, SharedSegmentGoesBackAndComesAgain) {
    std::unique_ptr<TestClient> patterned = TestClient::start(kPattern);
    ASSERT_TRUE(patterned);
    const QRect client = clientOf(patterned->window());
    std::shared_ptr<x11::Grabber> grabber = x11::Grabber::open();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasSharedMemory()) << "the test server has MIT-SHM";
    const QRect screen(0, 0, 1280, 800);
    const std::size_t screenBytes = std::size_t(screen.width()) * screen.height() * 4;
    for (int pass = 0; pass < 2; ++pass) {
        const QImage picture = grabber->area(screen, {});
        ASSERT_FALSE(picture.isNull()) << "pass " << pass;
        EXPECT_GE(grabber->sharedBytes(), screenBytes) << "pass " << pass;
        EXPECT_TRUE(showsPattern(picture, client) ||
                    waitUntil([&] { return showsPattern(grabber->area(screen, {}), client); }))
            << "pass " << pass;
        grabber->releaseShared();
        EXPECT_EQ(grabber->sharedBytes(), 0u) << "pass " << pass;
    }
    grabber->releaseShared();  // none to give back: nothing happens
    EXPECT_EQ(grabber->sharedBytes(), 0u);
}

TEST_F(Capture, ExcludedWindowShowsWhatItCovers) {
    std::unique_ptr<TestClient> patterned = TestClient::start(kPattern);
    ASSERT_TRUE(patterned);
    const QRect client = clientOf(patterned->window());
    const QRect inPicture(QPoint(0, 0), client.size());
    ASSERT_TRUE(showsPattern(
        displayPicture(client, {}, [&](const QImage& i) { return showsPattern(i, inPicture); }),
        inPicture));
    std::unique_ptr<TestClient> covering = cover();
    ASSERT_TRUE(covering);
    ASSERT_TRUE(
        allOf(displayPicture(client, {}, [](const QImage& i) { return allOf(i, kBlue); }), kBlue));

    const QImage without =
        displayPicture(client, {covering->window()}, [](const QImage&) { return true; });
    EXPECT_TRUE(showsPattern(without, inPicture));
    // Listing a window that shows nowhere in the part changes nothing.
    std::unique_ptr<TestClient> elsewhere =
        TestClient::start({QStringLiteral("--pos"), QStringLiteral("900,500"),
                           QStringLiteral("--size"), QStringLiteral("100x100")});
    ASSERT_TRUE(elsewhere);
    EXPECT_TRUE(allOf(
        displayPicture(client, {elsewhere->window()}, [](const QImage&) { return true; }), kBlue));
}

}  // namespace
}  // namespace ordivo::x11test
