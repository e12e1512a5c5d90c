// Pictures of windows and displays on a real X server: a covered window's
// picture is the one it had uncovered, a window off screen has none, a part
// of the display has the screen's pixels, and leaving a window out of a
// display picture shows what it covers.
#include <QImage>
#include <functional>
#include <memory>

#include "platform/x11/x11_capture.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

// The four quarters the test client paints with --pattern.
constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kWhite = 0xffffffff, kBlack = 0xff000000;
// The plain client's background.
constexpr QRgb kBlue = 0xff4a90d9;

const QStringList kPattern = {QStringLiteral("--pattern"), QStringLiteral("--pos"),
                              QStringLiteral("100,100"), QStringLiteral("--size"),
                              QStringLiteral("200x160")};

// Whether `image` shows the pattern in `client` (its rectangle inside the
// image): the middle of each quarter, and its corners.
bool showsPattern(const QImage& image, const QRect& client) {
    if (image.isNull() || !image.rect().contains(client)) return false;
    const int w = client.width() / 2, h = client.height() / 2;
    const struct {
        QPoint at;
        QRgb colour;
    } probes[] = {
        {{w / 2, h / 2}, kRed},
        {{w + w / 2, h / 2}, kGreen},
        {{w / 2, h + h / 2}, kWhite},
        {{w + w / 2, h + h / 2}, kBlack},
        {{0, 0}, kRed},
        {{client.width() - 1, 0}, kGreen},
        {{0, client.height() - 1}, kWhite},
        {{client.width() - 1, client.height() - 1}, kBlack},
    };
    for (const auto& p : probes) {
        if (image.pixel(client.topLeft() + p.at) != p.colour) return false;
    }
    return true;
}

bool allOf(const QImage& image, QRgb colour) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour) return false;
        }
    }
    return true;
}

class Capture : public X11Test {
  protected:
    void SetUp() override { startPlatform(); }

    ScreenCapture& capture() { return Platform::current().screenCapture(); }
    std::uint32_t display() { return Platform::current().displays().mainDisplay().value_or(0); }

    // Asks for pictures until one satisfies `good` (clients paint after
    // they map; the window manager redraws its frames): the last one.
    QImage until(const std::function<void(ScreenCapture::ImageHandler)>& ask,
                 const std::function<bool(const QImage&)>& good) {
        struct State {
            QImage last;
            bool pending = false, met = false;
        };
        auto state = std::make_shared<State>();
        waitUntil([&] {
            if (!state->pending && !state->met) {
                state->pending = true;
                ask([state, good](const QImage& image) {
                    state->last = image;
                    state->pending = false;
                    state->met = good(image);
                });
            }
            return state->met;
        });
        waitUntil([&] { return !state->pending; });
        return state->last;
    }
    QImage windowPicture(std::uint32_t window, QSize pixels,
                         const std::function<bool(const QImage&)>& good) {
        return until([&](auto handler) { capture().captureWindow(window, pixels, handler); }, good);
    }
    QImage displayPicture(const QRect& r, const QList<std::uint32_t>& excluding,
                          const std::function<bool(const QImage&)>& good) {
        const Rect source(r.x(), r.y(), r.width(), r.height());
        return until(
            [&](auto handler) {
                capture().captureDisplay(display(), source, r.size(), excluding, handler);
            },
            good);
    }

    // The outer frame of a client as the window list gives it (global
    // coordinates, which are the root's on the single screen of the test).
    QRect frameOf(std::uint32_t window) {
        for (const WindowInfo& w : Platform::current().windowServer().windowList(false)) {
            if (w.number == window) {
                return QRect(int(w.bounds.x()), int(w.bounds.y()), int(w.bounds.width()),
                             int(w.bounds.height()));
            }
        }
        return {};
    }
    // A plain client over the whole of the patterned one.
    std::unique_ptr<TestClient> cover() {
        std::unique_ptr<TestClient> client = TestClient::start({});
        if (client) x.configure(client->window(), Point{0, 0}, Size{700, 600});
        return client;
    }
    QRect clientOf(std::uint32_t window) {
        const std::optional<Rect> r = x.clientRect(window);
        return r ? QRect(int(r->x()), int(r->y()), int(r->width()), int(r->height())) : QRect();
    }
};

TEST_F(Capture, CoveredWindowKeepsItsPicture) {
    std::unique_ptr<TestClient> patterned = TestClient::start(kPattern);
    ASSERT_TRUE(patterned);
    const std::uint32_t w = patterned->window();
    ASSERT_TRUE(waitUntil([&] { return !frameOf(w).isEmpty(); }));
    const QRect frame = frameOf(w), client = clientOf(w);
    const QRect inPicture = client.translated(-frame.topLeft());
    ASSERT_FALSE(client.isEmpty());
    ASSERT_NE(frame, client) << "the window manager gives the client a frame";

    const QImage uncovered =
        windowPicture(w, frame.size(), [&](const QImage& i) { return showsPattern(i, inPicture); });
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
    const QPoint redMiddle = (client.topLeft() - frame.topLeft() + QPoint(50, 40)) / 2;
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

    // Both ways of reading the server give the same pixels, large or small.
    std::shared_ptr<x11::Grabber> grabber = x11::Grabber::open();
    ASSERT_TRUE(grabber);
    ASSERT_TRUE(grabber->hasSharedMemory()) << "the test server has MIT-SHM";
    for (const QRect& r : {QRect(0, 0, 1280, 800), client}) {
        grabber->useSharedMemory(true);
        const QImage shared = grabber->area(r, {});
        grabber->useSharedMemory(false);
        const QImage plain = grabber->area(r, {});
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(shared, plain) << r.width() << "x" << r.height();
    }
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
