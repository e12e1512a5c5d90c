/*
 * Checks WindowShots::capture on a simulated desktop: the pixel size of each picture, which
 * windows are left out, and when the window list is read again. The fixture launches one
 * application, adds windows to it and runs the virtual clock so that the pictures arrive. A
 * listing outlives the call that made it, so the order of captures within a test matters, and the
 * listings helper counts the reads between steps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "finding/window_shots.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

class WindowShotsTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    // Refers into platform, so it has to be declared after it.
    sim::Desktop& desk = platform.desktop();
    std::int32_t pid = 0;

    static sim::AppSetup app(const QString& bundle) {
        sim::AppSetup setup;
        setup.bundleIdentifier = bundle;
        return setup;
    }
    void SetUp() override { pid = desk.launch(app(QStringLiteral("org.example.Editor"))); }

    std::uint32_t screen(double scale) {
        sim::ScreenSetup s;
        s.frame = Rect(0, 0, 1920, 1080);
        s.scale = scale;
        return desk.addScreen(s);
    }
    std::uint32_t add(const Size& size) {
        sim::WindowSetup w;
        w.frame = Rect(Point{10, 10}, size);
        return *desk.windowNumber(desk.addWindow(pid, w));
    }
    // The callback writes to a local by reference, so it has to run before this returns;
    // runPending sees to that. If no answer came, the expectation fails and an empty result is
    // returned.
    WindowShots::Shots capture(const QList<std::uint32_t>& windows, std::optional<double> maxWidth,
                               bool freshList) {
        std::optional<WindowShots::Shots> out;
        WindowShots::capture(windows, maxWidth, freshList,
                             [&out](const WindowShots::Shots& shots) { out = shots; });
        EXPECT_FALSE(out.has_value()) << "the pictures come on a later turn";
        platform.clock().runPending();
        EXPECT_TRUE(out.has_value());
        return out.value_or(WindowShots::Shots());
    }
    // Listings of every window since the last call.
    std::uint64_t listings() {
        // Each call moves the mark, so calling it and ignoring the result simply restarts the
        // count.
        const std::uint64_t since = desk.windowListReads - seen_;
        seen_ = desk.windowListReads;
        return since;
    }
    std::uint64_t seen_ = 0;
};

TEST_F(WindowShotsTest, CapturesAtTheMainScreensScaleWithinTheWidthLimit) {
    // The width limit is in pixels and can only lower the factor: 520 / 1000 gives 0.52, while 520
    // / 200 would give 2.6 and is held at the screen's scale of 2.
    struct Case {
        Size window;
        std::optional<double> maxWidth;
        std::optional<double> scale;  // none: no screen at all
        QSize pixels;
    } cases[] = {
        {{1000, 601}, 520, 2, {520, 312}},  // factor 0.52, 312.52 truncated
        {{200, 100}, 520, 2, {400, 200}},   // never enlarged past the scale
        {{1000, 601}, std::nullopt, 2, {2000, 1202}},
        {{300, 200}, std::nullopt, 1, {300, 200}},
        {{300, 200}, std::nullopt, std::nullopt, {600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        // The desktop is shared by the cases, so earlier screens must go for this case's scale, or
        // the lack of a screen, to decide the size. With no screen the factor is 2: 300x200
        // becomes 600x400.
        desk.clearScreens();
        if (c.scale) screen(*c.scale);
        const std::uint32_t window = add(c.window);
        const WindowShots::Shots shots = capture({window}, c.maxWidth, true);
        ASSERT_TRUE(shots.contains(window));
        EXPECT_EQ(shots.value(window).size(), c.pixels);
    }
}

TEST_F(WindowShotsTest, ListsWindowsAgainWhenAskedOrWhenOneIsUnknown) {
    screen(2);
    const std::uint32_t first = add({400, 300});
    EXPECT_TRUE(capture({}, 520, false).isEmpty());
    EXPECT_EQ(listings(), 0u) << "nothing asked, nothing listed";
    // Asking for a fresh list reads it even with no window to capture, which is how the first
    // window becomes known for the next step.
    EXPECT_TRUE(capture({}, 520, true).isEmpty());
    EXPECT_EQ(listings(), 1u);

    EXPECT_EQ(capture({first}, 520, false).keys(), QList<std::uint32_t>{first});
    EXPECT_EQ(listings(), 0u) << "known from the last listing";

    // Added after the last listing, so its number is still unknown; 4242 belongs to no window at
    // all.
    const std::uint32_t second = add({400, 300});
    EXPECT_EQ(capture({second, 4242}, 520, false).keys(), QList<std::uint32_t>{second});
    EXPECT_EQ(listings(), 1u) << "an unknown number lists again; one still missing is left out";
}

TEST_F(WindowShotsTest, LeavesOutWhatCannotBeCapturedAndKeepsTheLastListing) {
    screen(2);
    const std::uint32_t kept = add({400, 300});
    const std::uint32_t failing = add({400, 300});
    // A window without width yields no picture.
    const std::uint32_t flat = add({0, 300});
    const AXElement closing = desk.addWindow(pid, {});
    const std::uint32_t closed = *desk.windowNumber(closing);
    desk.failingCaptures.insert(failing);
    // Lists while the closing window is still open, so its number is known but the window is gone
    // by the time it is captured.
    capture({}, std::nullopt, true);
    desk.closeWindow(closing);

    EXPECT_EQ(capture({kept, failing, flat, closed}, std::nullopt, false).keys(),
              QList<std::uint32_t>{kept});

    // Without the permission the listing fails: the old one stays, and the
    // pictures themselves are refused.
    listings();
    desk.capturePermission = false;
    const std::uint32_t later = add({400, 300});
    // Both reasons to list apply here, the request and the unknown window, yet the refused attempt
    // adds nothing to the count of reads.
    EXPECT_TRUE(capture({kept, later}, std::nullopt, true).isEmpty());
    EXPECT_EQ(listings(), 0u);
    desk.capturePermission = true;
    // Had the refusal emptied the listing, this window would be unknown and the count below would
    // be 1.
    EXPECT_EQ(capture({kept}, std::nullopt, false).keys(), QList<std::uint32_t>{kept});
    EXPECT_EQ(listings(), 0u) << "the listing from before the refusal still serves";
}

TEST_F(WindowShotsTest, ADesktopOfItsOwnStartsWithNothingKnown) {
    screen(2);
    const std::uint32_t window = add({400, 300});
    capture({window}, std::nullopt, true);
    {
        sim::SimPlatform elsewhere;
        sim::Desktop& desk2 = elsewhere.desktop();
        const std::int32_t theirs = desk2.launch(app(QStringLiteral("org.example.Other")));
        sim::WindowSetup w;
        // The same number on both desktops: a listing carried over from the first would wrongly
        // pass for this window.
        w.number = window;
        desk2.addWindow(theirs, w);
        std::optional<WindowShots::Shots> out;
        WindowShots::capture({window}, std::nullopt, false,
                             [&out](const WindowShots::Shots& shots) { out = shots; });
        elsewhere.clock().runPending();
        EXPECT_EQ(desk2.windowListReads, 1u) << "the other desktop's windows are listed first";
        ASSERT_TRUE(out.has_value());
        // An 800x600 frame at the factor 2 used without a screen; the first desktop's 400x300
        // window would give 800x600.
        EXPECT_EQ(out->value(window).size(), QSize(1600, 1200)) << "its own frame, no screen";
    }
    // With the second platform gone, captures reach the first desktop again: 400x300 at scale 2.
    EXPECT_EQ(capture({window}, std::nullopt, false).value(window).size(), QSize(800, 600));
}

}  // namespace
