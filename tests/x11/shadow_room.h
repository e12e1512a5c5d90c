#pragma once

// The room a glass panel leaves around its glass for the shadow, read off
// the screen: a test client painted in four quarters stands behind the
// panel, and the pixels beside the glass and on the window's edges are
// compared with the same pixels before the panel opened.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "x11/x11_support.h"

namespace ordivo::x11test {

// The whole screen now.
inline QImage grabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Red, green, white and black quarters over most of the screen; null when
// the client did not come up.
inline std::unique_ptr<TestClient> startPattern() {
    return TestClient::start({QStringLiteral("--pos"), QStringLiteral("0,0"),
                              QStringLiteral("--size"), QStringLiteral("1280x760"),
                              QStringLiteral("--pattern")});
}

// Waits until the pattern shows on the screen and returns that picture;
// null after the timeout.
inline QImage patternOnScreen() {
    QImage before;
    const bool shown = waitUntil([&] {
        before = grabScreen();
        return before.pixelColor(100, 100) == QColor(Qt::red);
    });
    return shown ? before : QImage();
}

// Where the quarters meet on a picture of the screen: the red one's
// bottom-right corner, wherever the window manager put the client.
inline QPoint quartersMeet(const QImage& screen) {
    QPoint at(100, 100);
    while (at.x() + 1 < screen.width() && screen.pixelColor(at.x() + 1, at.y()) == Qt::red) {
        at.rx()++;
    }
    while (at.y() + 1 < screen.height() && screen.pixelColor(at.x(), at.y() + 1) == Qt::red) {
        at.ry()++;
    }
    return at + QPoint(1, 1);
}

// Expects the panel window `frame` (in Qt's coordinates) to leave its
// `glass` the whole room of the shadow, over the screen `before` it opened.
// Beside the glass the shadow darkens what is behind without hiding it: no
// channel that is dark behind lights up, none that is bright goes out. At
// the window's edge, over every quarter, nothing of the shadow is left:
// where the room is short the window's edge cuts the shadow off in a
// hard-edged band. Waits for the glass to show, then for the shadow to
// settle.
inline void expectWholeShadowRoom(const QImage& before, const QRect& frame, const QRect& glass) {
    ASSERT_FALSE(before.isNull());
    ASSERT_GT(frame.width(), glass.width());
    enum class Check { showsThrough, untouched };
    struct Probe {
        QPoint at;
        const char* where;
        Check check;
    };
    const QList<Probe> probes{
        {{glass.left() + 40, glass.top() - 4}, "above the glass", Check::showsThrough},
        {{glass.left() - 4, glass.top() + 40}, "left of the glass", Check::showsThrough},
        {{glass.right() + 4, glass.top() + 40}, "right of the glass", Check::showsThrough},
        {{glass.right() - 40, glass.bottom() + 4}, "below the glass", Check::showsThrough},
        {{glass.left() + 40, frame.top()}, "top edge", Check::untouched},
        {{frame.left(), glass.top() + 40}, "left edge, high", Check::untouched},
        {{frame.left(), glass.bottom() - 40}, "left edge, low", Check::untouched},
        {{frame.right(), glass.bottom() - 40}, "right edge, low", Check::untouched},
        {{glass.left() + 40, frame.bottom()}, "bottom edge, left", Check::untouched},
        {{glass.right() - 40, frame.bottom()}, "bottom edge, right", Check::untouched},
    };
    const auto fits = [&](const QImage& screen, const Probe& probe) {
        const QColor seen = screen.pixelColor(probe.at), behind = before.pixelColor(probe.at);
        for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
            const int now = (seen.*channel)(), was = (behind.*channel)();
            if (probe.check == Check::untouched && std::abs(now - was) > 12) return false;
            if (probe.check == Check::showsThrough &&
                ((was < 16 && now > 48) || (was > 240 && now < 100))) {
                return false;
            }
        }
        return true;
    };
    // The glass on the screen first: until then everything is as before.
    QImage screen;
    ASSERT_TRUE(waitUntil([&] {
        screen = grabScreen();
        return screen.pixelColor(glass.center()) != before.pixelColor(glass.center());
    })) << "the glass never showed";
    waitUntil([&] {
        screen = grabScreen();
        return std::all_of(probes.cbegin(), probes.cend(),
                           [&](const Probe& p) { return fits(screen, p); });
    });
    for (const Probe& probe : probes) {
        EXPECT_TRUE(fits(screen, probe))
            << probe.where << " at " << probe.at.x() << "," << probe.at.y() << ": "
            << screen.pixelColor(probe.at).name().toStdString() << " over "
            << before.pixelColor(probe.at).name().toStdString();
    }
}

}  // namespace ordivo::x11test
