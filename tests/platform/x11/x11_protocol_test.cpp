/*
 * Checks the functions that turn X window properties into geometry, process ids, subroles and
 * application identities, on plain values. outerFrame goes from a client rectangle to the visible
 * frame, and moveResizeData goes back from a wanted frame to the message that asks for it, so the
 * tests run one against the other. Both take decoration and shadow extents; the readers tested
 * after them cut or drop oversized values before these reach the arithmetic.
 */
#include "platform/x11/x11_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordivo::x11 {
namespace {

// Openbox's decoration; a client-side decorated window's invisible shadow.
const Extents kOpenbox{1, 1, 22, 5};
// Extents run left, right, top, bottom. This one takes 10 + 10 from the width and 8 + 12 from the
// height, so a 420 by 320 window shows 400 by 300.
const Extents kShadow{10, 10, 8, 12};

TEST(X11Geometry, OuterFrameAddsTheDecorationAndDropsInvisibleShadows) {
    struct Case {
        const char* name;
        QRect client;
        Extents frame;
        Extents gtk;
        QRect outer;
    };
    const Case cases[] = {
        {"undecorated", QRect(100, 50, 400, 300), {}, {}, QRect(100, 50, 400, 300)},
        {"openbox", QRect(101, 72, 398, 273), kOpenbox, {}, QRect(100, 50, 400, 300)},
        {"client-side", QRect(90, 42, 420, 320), {}, kShadow, QRect(100, 50, 400, 300)},
    };
    for (const Case& c : cases) {
        // Decoration grows the client: 398 + 1 + 1 is 400 wide, 273 + 22 + 5 is 300 high, and the
        // top moves from 72 to 50. Shadows shrink it instead: the corner moves in from 90, 42 to
        // 100, 50.
        EXPECT_EQ(outerFrame(c.client, c.frame, c.gtk), c.outer) << c.name;
    }
}

TEST(X11Geometry, MoveResizeMessageNamesTheFrameCornerAndTheClientSize) {
    // The first word holds the gravity in its low byte, one bit each for x, y, width and height
    // from bit 8 up, and the kind of sender from bit 12.
    constexpr std::uint32_t northWest = 1, fromTool = 2u << 12;
    constexpr std::uint32_t xy = (1u << 8) | (1u << 9), wh = (1u << 10) | (1u << 11);
    const QRect outer(100, 50, 400, 300);
    struct Case {
        const char* name;
        Extents frame, gtk;
        bool position, size;
        std::array<std::uint32_t, 5> data;
    };
    // Position and size measure different things: the corner is the decorated frame's, the size
    // the bare client's, so a frame of 400 by 300 asks for 398 by 273. All four numbers are filled
    // in even when their bits are clear; only the first word changes between the first three
    // cases.
    const Case cases[] = {
        {"both", kOpenbox, {}, true, true, {northWest | fromTool | xy | wh, 100, 50, 398, 273}},
        {"position only",
         kOpenbox,
         {},
         true,
         false,
         {northWest | fromTool | xy, 100, 50, 398, 273}},
        {"size only", kOpenbox, {}, false, true, {northWest | fromTool | wh, 100, 50, 398, 273}},
        {"client-side shadows",
         {},
         kShadow,
         true,
         true,
         {northWest | fromTool | xy | wh, 90, 42, 420, 320}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveResizeData(outer, c.frame, c.gtk, c.position, c.size), c.data) << c.name;
        // Placing the client where the message says gives back the frame asked for.
        const auto& d = c.data;
        // The window manager puts the client inside its decoration, so it lands left and top
        // further in: 100 + 1 and 50 + 22.
        const QRect client(int(d[1]) + c.frame.left, int(d[2]) + c.frame.top, int(d[3]), int(d[4]));
        // A window that draws its own shadows has no decoration around it, so the message gives
        // its own corner, shadows included.
        const QRect placed =
            c.gtk == Extents{} ? client : QRect(int(d[1]), int(d[2]), int(d[3]), int(d[4]));
        EXPECT_EQ(outerFrame(placed, c.frame, c.gtk), outer) << c.name;
    }
    // A frame smaller than its decoration still asks for a client of one pixel.
    const auto tiny = moveResizeData(QRect(0, 0, 1, 1), kOpenbox, {}, false, true);
    // Plain subtraction would give 1 - 2 = -1 wide and 1 - 27 = -26 high, which as unsigned words
    // are enormous sizes.
    EXPECT_EQ(tiny[3], 1u);
    EXPECT_EQ(tiny[4], 1u);
}

TEST(X11ClientProperties, ValuesNoScreenHoldsAreKeptToOne) {
    // As a signed int the second value is -1, which a check for the upper limit alone would let
    // through after the conversion.
    constexpr std::uint32_t huge = 0x7FFFFFFFu, all = 0xFFFFFFFFu;
    constexpr int most = kLargestScreenLength;
    const QSize window(400, 300);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
        Extents frame, clientSide;
    };
    const Case cases[] = {
        {"ordinary", {10, 10, 8, 12}, {10, 10, 8, 12}, {10, 10, 8, 12}},
        {"too few words", {10, 10, 8}, {}, {}},
        {"largest int", {huge, huge, huge, huge}, {most, most, most, most}, {}},
        {"all bits", {all, 0, all, 0}, {most, 0, most, 0}, {}},
        // Margins that leave nothing of the window in one direction.
        {"wider than the window", {200, 200, 0, 0}, {200, 200, 0, 0}, {}},
        {"taller than the window", {0, 0, 150, 150}, {0, 0, 150, 150}, {}},
        {"one pixel left", {199, 200, 149, 150}, {199, 200, 149, 150}, {199, 200, 149, 150}},
    };
    for (const Case& c : cases) {
        // Each decoration word is cut to the limit on its own, so a bad one leaves its neighbours
        // alone. Fewer than four words count as no decoration.
        EXPECT_EQ(extentsFrom(c.words), c.frame) << c.name;
        // Shadows are taken whole or not at all, and must leave at least one pixel each way: 199 +
        // 200 of 400 is accepted, 200 + 200 drops all four, even if the other direction would fit.
        EXPECT_EQ(clientSideExtentsFrom(c.words, window), c.clientSide) << c.name;
    }
    // The frame of such a client is its decoration around its window.
    const std::vector<std::uint32_t> hugeWords{huge, huge, huge, huge};
    // The shadows are dropped and the decoration is cut to the limit, so the frame grows by that
    // limit on each side and stays within an int.
    EXPECT_EQ(outerFrame(QRect(101, 72, 398, 273), extentsFrom(hugeWords),
                         clientSideExtentsFrom(hugeWords, QSize(398, 273))),
              QRect(101 - most, 72 - most, 398 + 2 * most, 273 + 2 * most));
    // The same oversized shadows beside an ordinary decoration leave the usual frame untouched.
    EXPECT_EQ(outerFrame(QRect(101, 72, 398, 273), kOpenbox,
                         clientSideExtentsFrom(hugeWords, QSize(398, 273))),
              QRect(100, 50, 400, 300));

    EXPECT_EQ(pidFrom(std::vector<std::uint32_t>{4242}), 4242);
    EXPECT_EQ(pidFrom(std::vector<std::uint32_t>{std::uint32_t(kLargestPid)}), kLargestPid);
    // 0 means that no process is known, so a word above the largest pid must become 0 and not be
    // cut to a pid that may belong to another program.
    for (const std::uint32_t none : {0u, std::uint32_t(kLargestPid) + 1, huge, all}) {
        EXPECT_EQ(pidFrom(std::vector<std::uint32_t>{none}), 0) << none;
    }
    EXPECT_EQ(pidFrom({}), 0);

    // Flags (minimum 1 << 4, maximum 1 << 5), four obsolete words, then the sizes.
    const auto fixed = [](std::uint32_t flags, std::uint32_t minW, std::uint32_t maxW) {
        // Both heights are 300, so the flags and the two widths alone decide the answer.
        return fixedSizeFrom(std::vector<std::uint32_t>{flags, 0, 0, 0, 0, minW, 300, maxW, 300});
    };
    EXPECT_TRUE(fixed(0x30, 400, 400));
    EXPECT_FALSE(fixed(0x30, 400, 500));
    // Only the minimum is marked as present, so the equal maximum beside it does not count.
    EXPECT_FALSE(fixed(0x10, 400, 400));
    // Two different oversized limits are cut to the same value before they are compared, so they
    // count as equal.
    EXPECT_TRUE(fixed(0x30, huge, all));
    // Eight words end before the maximum height, so the hints are ignored although the widths
    // match.
    EXPECT_FALSE(fixedSizeFrom(std::vector<std::uint32_t>{0x30, 0, 0, 0, 0, 400, 300, 400}));
}

// Transience makes a dialog only of a window without a type; one typed Normal has to be modal.
TEST(X11Subrole, FollowsTheWindowTypeTransienceAndModality) {
    struct Case {
        WindowType type;
        bool transient, modal;
        const char* subrole;
    };
    const Case cases[] = {
        {WindowType::None, false, false, "AXStandardWindow"},
        {WindowType::None, true, false, "AXDialog"},
        {WindowType::Normal, false, false, "AXStandardWindow"},
        // A normal window that names its parent is still a standard one.
        {WindowType::Normal, true, false, "AXStandardWindow"},
        {WindowType::Normal, false, true, "AXDialog"},
        {WindowType::Dialog, false, false, "AXDialog"},
        {WindowType::Utility, false, false, "AXFloatingWindow"},
        {WindowType::Toolbar, true, false, "AXFloatingWindow"},
        {WindowType::Splash, false, false, "AXUnknown"},
        {WindowType::Dock, false, false, "AXUnknown"},
        {WindowType::Other, false, false, "AXUnknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(subroleFor(c.type, c.transient, c.modal), QLatin1String(c.subrole))
            << int(c.type) << " transient " << c.transient << " modal " << c.modal;
    }
    EXPECT_TRUE(isNeverListed(WindowType::Desktop));
    EXPECT_TRUE(isNeverListed(WindowType::Menu));
    EXPECT_FALSE(isNeverListed(WindowType::Dialog));
    EXPECT_FALSE(isNeverListed(WindowType::None));
}

// The GTK id is tried first, then StartupWMClass, and only then the file names, against both
// instance and class. With no match the class is returned as it is spelt, then the instance, then
// an empty string.
TEST(X11Identity, PrefersTheMatchingDesktopEntryElseTheClass) {
    // The fields are the entry's id, its StartupWMClass, its display name and the path of its
    // file.
    const QList<DesktopEntryInfo> entries = {
        {QStringLiteral("org.gnome.TextEditor"), QString(), QStringLiteral("Editor"),
         QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop")},
        {QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr"), QStringLiteral("Firefox"),
         QString()},
        {QStringLiteral("xterm"), QString(), QStringLiteral("XTerm"), QString()},
        {QStringLiteral("code"), QStringLiteral("Code"), QStringLiteral("Code"), QString()},
        // Named like another program's instance, but that one has a StartupWMClass match.
        {QStringLiteral("navigator"), QString(), QStringLiteral("Navigator"), QString()},
    };
    struct Case {
        const char* name;
        WindowClassHints hints;
        const char* id;
        const char* entryName;  // empty: no entry matched
    };
    const Case cases[] = {
        {"GTK application id",
         {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("gnome-text-editor"),
          QStringLiteral("Gnome-text-editor")},
         "org.gnome.TextEditor",
         "Editor"},
        {"StartupWMClass before the instance's file name",
         {QString(), QStringLiteral("Navigator"), QStringLiteral("firefox-esr")},
         "firefox-esr",
         "Firefox"},
        {"StartupWMClass, other case",
         {QString(), QStringLiteral("code"), QStringLiteral("code")},
         "code",
         "Code"},
        {"instance names the file",
         {QString(), QStringLiteral("xterm"), QStringLiteral("XTerm")},
         "xterm",
         "XTerm"},
        {"class names the file, any case",
         {QString(), QStringLiteral("x"), QStringLiteral("XTERM")},
         "xterm",
         "XTerm"},
        {"unknown GTK id falls through to the class",
         {QStringLiteral("org.example.Nothing"), QStringLiteral("xlogo"), QStringLiteral("XLogo")},
         "XLogo",
         ""},
        {"no class: the instance", {QString(), QStringLiteral("tool"), QString()}, "tool", ""},
        {"nothing at all", {}, "", ""},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so an empty name shows that nothing matched and no earlier
        // match can linger.
        DesktopEntryInfo entry;
        EXPECT_EQ(applicationIdentity(c.hints, entries, &entry), QLatin1String(c.id)) << c.name;
        EXPECT_EQ(entry.name, QLatin1String(c.entryName)) << c.name;
    }
}

}  // namespace
}  // namespace ordivo::x11
