/*
 * Checks the accessibility helpers against a simulated desktop: listing windows, reading typed
 * attributes and frames, moving windows and finding the focused one. A test launches applications,
 * adds windows with chosen limits or unreadable attributes, calls a helper and compares what it
 * returns or what the window became. The desktop records writes from SetUp on, so the order of the
 * calls made while moving can be checked too.
 */
#include <gtest/gtest.h>

#include "app/ax.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

class AXTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    sim::Desktop& desktop = platform.desktop();

    void SetUp() override { desktop.recordWrites(true); }

    // The title given here replaces the one in the setup, which is taken by value, so a test can
    // reuse one setup for several windows.
    AXElement window(std::int32_t pid, const QString& title, sim::WindowSetup setup = {}) {
        setup.title = title;
        return desktop.addWindow(pid, setup);
    }
    QStringList titles(const AXElementList& list) {
        QStringList out;
        for (const AXElement& e : list) {
            // A title that cannot be read still takes its place in the list as a question mark, so
            // the order and the number of windows stay visible.
            out << AX::attribute<QString>(e, QStringLiteral("AXTitle"))
                       .value_or(QStringLiteral("?"));
        }
        return out;
    }
    // The writes the helpers made, as "name=value" for Booleans and names
    // for the rest.
    QStringList writes() {
        QStringList out;
        for (const sim::AXCall& c : desktop.axCalls) {
            // Without a value, or with one that is not Boolean, the pointer is null and the name
            // stands alone.
            const bool* b = c.value ? std::get_if<bool>(&*c.value) : nullptr;
            out << (b ? c.name + (*b ? QStringLiteral("=true") : QStringLiteral("=false"))
                      : c.name);
        }
        return out;
    }
};

}  // namespace

TEST_F(AXTest, WindowsListsStandardUnminimisedWindowsInTheApplicationsOrder) {
    const auto pid = desktop.launch({});
    sim::WindowSetup minimised;
    minimised.minimized = true;
    sim::WindowSetup unreadable;
    unreadable.minimized = true;
    unreadable.minimizedReadable = false;
    sim::WindowSetup dialog;
    dialog.subrole = QStringLiteral("AXDialog");
    sim::WindowSetup panel;
    panel.subrole = QStringLiteral("AXFloatingWindow");
    window(pid, QStringLiteral("back"));
    window(pid, QStringLiteral("minimised"), minimised);
    window(pid, QStringLiteral("unreadable"), unreadable);
    window(pid, QStringLiteral("dialog"), dialog);
    window(pid, QStringLiteral("panel"), panel);
    window(pid, QStringLiteral("front"));
    // The newest window is in front, so the order is the reverse of creation. The window whose
    // minimised state cannot be read is listed although it is minimised: only a state that was
    // read as true leaves a window out.
    EXPECT_EQ(titles(AX::windows(pid)),
              (QStringList{QStringLiteral("front"), QStringLiteral("unreadable"),
                           QStringLiteral("back")}));
    EXPECT_TRUE(AX::windows(4242).isEmpty()) << "no such process";

    desktop.appSetup(pid)->windowsReadable = false;
    EXPECT_TRUE(AX::windows(pid).isEmpty());
    // Made readable again first, so that the missing permission alone explains the next empty
    // list.
    desktop.appSetup(pid)->windowsReadable = true;
    desktop.setTrusted(false);
    EXPECT_TRUE(AX::windows(pid).isEmpty());
}

TEST_F(AXTest, AttributeChecksTheType) {
    const auto pid = desktop.launch({});
    const AXElement w = window(pid, QStringLiteral("notes"));
    EXPECT_EQ(AX::attribute<QString>(w, QStringLiteral("AXTitle")), QStringLiteral("notes"));
    // A value of another type gives nothing; it is not converted.
    EXPECT_EQ(AX::attribute<bool>(w, QStringLiteral("AXTitle")), std::nullopt);
    EXPECT_EQ(AX::attribute<QString>(w, QStringLiteral("AXNoSuchThing")), std::nullopt);
    const std::optional<AXValue> raw = AX::attribute<AXValue>(w, QStringLiteral("AXMinimized"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::get<bool>(*raw), false);
    // The parent read from the window and the application asked for by process id are obtained
    // separately and must compare equal.
    EXPECT_EQ(AX::attribute<AXElement>(w, QStringLiteral("AXParent")),
              platform.ax().application(pid));
}

TEST_F(AXTest, FrameNeedsPositionAndSize) {
    const auto pid = desktop.launch({});
    sim::WindowSetup setup;
    setup.frame = Rect(10, 20, 300, 200);
    const AXElement w = window(pid, QStringLiteral("w"), setup);
    EXPECT_EQ(AX::frame(w), Rect(10, 20, 300, 200));
    // One half is made unreadable at a time: a frame with just a position or just a size is not
    // returned in part.
    desktop.windowSetup(w)->sizeReadable = false;
    EXPECT_EQ(AX::frame(w), std::nullopt);
    desktop.windowSetup(w)->sizeReadable = true;
    desktop.windowSetup(w)->positionReadable = false;
    EXPECT_EQ(AX::frame(w), std::nullopt);
    desktop.closeWindow(w);
    EXPECT_EQ(AX::frame(w), std::nullopt);
}

TEST_F(AXTest, SetFrameSwitchesEnhancedUserInterfaceOffOnlyWhileMoving) {
    // The attribute is written only where it was true, and is then restored as the last step.
    // Where it is false or absent the helper does not touch it. The position is written on both
    // sides of the size, so a shift caused by resizing does not remain.
    struct Case {
        std::optional<bool> enhanced;
        QStringList writes;
    } cases[] = {
        {true,
         {QStringLiteral("AXEnhancedUserInterface=false"), QStringLiteral("AXPosition"),
          QStringLiteral("AXSize"), QStringLiteral("AXPosition"),
          QStringLiteral("AXEnhancedUserInterface=true")}},
        {false,
         {QStringLiteral("AXPosition"), QStringLiteral("AXSize"), QStringLiteral("AXPosition")}},
        {std::nullopt,
         {QStringLiteral("AXPosition"), QStringLiteral("AXSize"), QStringLiteral("AXPosition")}},
    };
    for (const Case& c : cases) {
        sim::AppSetup app;
        app.enhancedUserInterface = c.enhanced;
        const auto pid = desktop.launch(app);
        const AXElement w = window(pid, QStringLiteral("w"));
        // Drops what launching and adding the window recorded, leaving the writes of the move
        // alone.
        desktop.axCalls.clear();
        AX::setFrame(w, Rect(8, 33, 708, 859), pid);
        EXPECT_EQ(writes(), c.writes);
        EXPECT_EQ(AX::frame(w), Rect(8, 33, 708, 859));
        EXPECT_EQ(AX::attribute<bool>(platform.ax().application(pid),
                                      QStringLiteral("AXEnhancedUserInterface")),
                  c.enhanced);
    }
}

TEST_F(AXTest, SetFrameLeavesWhatTheWindowRefuses) {
    const auto pid = desktop.launch({});
    sim::WindowSetup setup;
    setup.frame = Rect(0, 0, 500, 500);
    setup.minimumSize = Size{400, 300};
    const AXElement small = window(pid, QStringLiteral("small"), setup);
    // The size asked for is below the minimum, so 200 by 200 becomes 400 by 300, while the
    // position is taken as asked.
    AX::setFrame(small, Rect(10, 10, 200, 200), pid);
    EXPECT_EQ(AX::frame(small), Rect(10, 10, 400, 300));

    // The setup is reused, so the minimum is cleared first. This window refuses exactly 700 by 400
    // and keeps its 500 by 500, but still moves.
    setup.minimumSize = Size{};
    setup.refusedSize = Size{700, 400};
    const AXElement stubborn = window(pid, QStringLiteral("stubborn"), setup);
    AX::setFrame(stubborn, Rect(20, 20, 700, 400), pid);
    EXPECT_EQ(AX::frame(stubborn), Rect(20, 20, 500, 500));

    setup.refusedSize.reset();
    // With a size that cannot be set at all the result is the same: the position changes and the
    // size stays.
    setup.sizeSettable = false;
    const AXElement fixed = window(pid, QStringLiteral("fixed"), setup);
    AX::setFrame(fixed, Rect(30, 30, 100, 100), pid);
    EXPECT_EQ(AX::frame(fixed), Rect(30, 30, 500, 500));
}

TEST_F(AXTest, FocusedWindowIsTheFrontmostApplicationsFocusedWindow) {
    EXPECT_EQ(AX::focusedWindow(), std::nullopt) << "no application in front";
    const auto editor = desktop.launch({});
    const auto terminal = desktop.launch({});
    const AXElement a = window(editor, QStringLiteral("a"));
    const AXElement b = window(editor, QStringLiteral("b"));
    window(terminal, QStringLiteral("t"));
    desktop.activate(editor);
    std::optional<AX::FocusedWindow> focused = AX::focusedWindow();
    ASSERT_TRUE(focused);
    // The window added last has the focus until another of the same application is raised.
    EXPECT_EQ(focused->el, b);
    EXPECT_EQ(focused->pid, editor);

    desktop.raiseWindow(a);
    EXPECT_EQ(AX::focusedWindow()->el, a);

    // The other applications still have windows, but none of them may stand in for the one in
    // front.
    const auto empty = desktop.launch({});
    desktop.activate(empty);
    EXPECT_EQ(AX::focusedWindow(), std::nullopt) << "the application in front has no window";
}
