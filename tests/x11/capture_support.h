#pragma once

// The X11 capture tests' fixture: a real platform on the test's server, the
// test client's pattern, and pictures asked for until they show something.
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

#include "x11/x11_support.h"

namespace ordivo::x11test {

// The four quarters the test client paints with --pattern.
inline constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kWhite = 0xffffffff,
                      kBlack = 0xff000000;
// The plain client's background.
inline constexpr QRgb kBlue = 0xff4a90d9;

inline const QStringList kPattern = {QStringLiteral("--pattern"), QStringLiteral("--pos"),
                                     QStringLiteral("100,100"), QStringLiteral("--size"),
                                     QStringLiteral("200x160")};

// Whether `image` shows the pattern in `client` (its rectangle inside the
// image): the middle of each quarter, and its corners.
inline bool showsPattern(const QImage& image, const QRect& client) {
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

inline bool allOf(const QImage& image, QRgb colour) {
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
    // The patterned client once the window manager framed it; no client
    // when it did not come up.
    struct Patterned {
        std::unique_ptr<TestClient> client;
        QRect frame, inside;  // root coordinates
        QRect inPicture() const { return inside.translated(-frame.topLeft()); }
    };
    Patterned patterned() {
        Patterned p{TestClient::start(kPattern), {}, {}};
        if (!p.client) return p;
        const std::uint32_t w = p.client->window();
        if (!waitUntil([&] { return !frameOf(w).isEmpty(); })) p.client.reset();
        p.frame = frameOf(w);
        p.inside = clientOf(w);
        return p;
    }
    // Its picture, once it shows the pattern.
    QImage framedPicture(const Patterned& p) {
        return windowPicture(p.client->window(), p.frame.size(),
                             [&](const QImage& i) { return showsPattern(i, p.inPicture()); });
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

}  // namespace ordivo::x11test
