// Placing a window's outer frame on a real window manager and reading it
// back through the accessibility service, with the window manager's fence
// and with its fallback: the read right after the write must already show
// the window manager's decision, and the X server must agree with it.
#include <QCoreApplication>
#include <functional>

#include "app/ax.h"
#include "platform/x11/x11_backend.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

// The frame extents the window manager gives a client: left, right, top,
// bottom.
struct Extents {
    double l = 0, r = 0, t = 0, b = 0;
};

Extents extentsOf(const QList<std::uint32_t>& v) {
    if (v.size() != 4) return {};
    return Extents{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
}

// Free size, base 4 × 4 and 6 × 13 cells, as xterm asks.
Rect cellRounded(const Rect& asked, const Extents& e) {
    const double w = asked.width() - e.l - e.r - 4, h = asked.height() - e.t - e.b - 4;
    return Rect(asked.x(), asked.y(), e.l + e.r + 4 + std::floor(w / 6) * 6,
                e.t + e.b + 4 + std::floor(h / 13) * 13);
}

struct PlacementCase {
    const char* name;
    QStringList options;
    Rect asked;
    // The outer frame expected, from the extents given and the frame before.
    std::function<Rect(const Rect& asked, const Extents&, const Rect& before)> expected;
    bool settable = true;
    Extents gtk;
};

Rect asAsked(const Rect& asked, const Extents&, const Rect&) {
    return asked;
}

QList<PlacementCase> cases() {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    return {
        {"free size", {s("--size"), s("300x200")}, Rect(100, 80, 500, 400), asAsked, true, {}},
        // Its process is known from the X server's client ids alone.
        {"no _NET_WM_PID", {s("--no-pid")}, Rect(300, 200, 400, 300), asAsked, true, {}},
        {"size increments",
         {s("--size"), s("400x300"), s("--inc"), s("6x13"), s("--base"), s("4x4")},
         Rect(100, 100, 400, 300),
         [](const Rect& a, const Extents& e, const Rect&) { return cellRounded(a, e); },
         true,
         {}},
        {"minimum size",
         {s("--min"), s("500x400")},
         Rect(60, 50, 300, 200),
         [](const Rect& a, const Extents& e, const Rect&) {
             return Rect(a.x(), a.y(), 500 + e.l + e.r, 400 + e.t + e.b);
         },
         true,
         {}},
        {"client-side frame extents",
         {s("--size"), s("400x300"), s("--gtk-extents"), s("10,10,8,12")},
         Rect(200, 150, 600, 400),
         asAsked,
         true,
         Extents{10, 10, 8, 12}},
        // Margins no screen could hold are no margins at all.
        {"client-side frame extents out of range",
         {s("--size"), s("400x300"), s("--gtk-extents"),
          s("2147483647,2147483647,2147483647,2147483647")},
         Rect(150, 120, 500, 350),
         asAsked,
         true,
         {}},
        {"maximised first", {s("--maximized")}, Rect(50, 60, 700, 500), asAsked, true, {}},
        {"full screen",
         {s("--fullscreen")},
         Rect(100, 100, 400, 300),
         [](const Rect&, const Extents&, const Rect& before) { return before; },
         false,
         {}},
    };
}

// The client window's rectangle for an outer frame.
Rect clientOf(const Rect& outer, const Extents& e, const Extents& gtk) {
    return Rect(outer.x() + e.l - gtk.l, outer.y() + e.t - gtk.t,
                outer.width() - e.l - e.r + gtk.l + gtk.r,
                outer.height() - e.t - e.b + gtk.t + gtk.b);
}

class PlacementTest : public X11Test, public ::testing::WithParamInterface<bool> {};

TEST_P(PlacementTest, OuterFrameReadBackIsTheWindowManagersDecision) {
    ASSERT_NO_FATAL_FAILURE(startPlatform(RealPlatformOptions{.x11Fence = GetParam()}));
    EXPECT_EQ(x11::fenceAnswered(), GetParam());
    for (const PlacementCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TestClient> client = TestClient::start(c.options);
        ASSERT_TRUE(client);
        const AXElement window = windowElement(client->pid(), client->window());
        ASSERT_TRUE(window.isValid());
        QList<std::uint32_t> raw;
        ASSERT_TRUE(waitUntil([&] {
            raw = x.cardinals(client->window(), "_NET_FRAME_EXTENTS");
            return raw.size() == 4;
        }));
        const Extents extents = extentsOf(raw);
        const std::optional<Rect> before = AX::frame(window);
        ASSERT_TRUE(before);

        const AXResult<bool> settable =
            ax().isAttributeSettable(window, QStringLiteral("AXPosition"));
        ASSERT_TRUE(settable.succeeded());
        EXPECT_EQ(*settable.value, c.settable);

        AX::setFrame(window, c.asked, client->pid());
        const Rect expected = c.expected(c.asked, extents, *before);
        EXPECT_EQ(describe(AX::frame(window)), describe(expected));
        EXPECT_EQ(
            describe(x.clientRect(client->window())),
            describe(clientOf(
                expected, extentsOf(x.cardinals(client->window(), "_NET_FRAME_EXTENTS")), c.gtk)));
    }
}

// The outer frame of a client as the X server has it now.
std::optional<Rect> outerFromServer(XConnection& x, std::uint32_t window) {
    const std::optional<Rect> client = x.clientRect(window);
    if (!client) return std::nullopt;
    const Extents e = extentsOf(x.cardinals(window, "_NET_FRAME_EXTENTS"));
    return Rect(client->x() - e.l, client->y() - e.t, client->width() + e.l + e.r,
                client->height() + e.t + e.b);
}

class FrameReadTest : public X11Test {};

// Windows read ahead, moved together in one turn and read back together:
// each read answers its own window, before and after the move.
TEST_F(FrameReadTest, ABatchReadAnswersEachWindowItsOwnFrame) {
    ASSERT_NO_FATAL_FAILURE(startPlatform());
    const QList<Rect> asked = {Rect(40, 60, 420, 300), Rect(500, 90, 360, 260),
                               Rect(120, 420, 520, 280), Rect(700, 400, 300, 330)};
    std::vector<std::unique_ptr<TestClient>> clients;
    AXElementList windows;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        clients.push_back(TestClient::start(
            {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(200 + 20 * i).arg(150)}));
        ASSERT_TRUE(clients.back());
        windows.append(windowElement(clients.back()->pid(), clients.back()->window()));
        ASSERT_TRUE(windows.back().isValid());
        ASSERT_TRUE(waitUntil([&] {
            return x.cardinals(clients.back()->window(), "_NET_FRAME_EXTENTS").size() == 4;
        }));
    }
    ax().readAhead(windows);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(describe(AX::frame(windows[i])),
                  describe(outerFromServer(x, clients[i]->window())));
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        AX::setFrame(windows[i], asked[i], clients[i]->pid());
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(describe(AX::frame(windows[i])), describe(asked[i]));
        EXPECT_EQ(describe(outerFromServer(x, clients[i]->window())), describe(asked[i]));
    }
}

// Another client moves a window whose frame was read: the reads that
// follow show the move once the server has made it.
TEST_F(FrameReadTest, AFrameReadIsNotAnsweredPastAnotherClientsMove) {
    ASSERT_NO_FATAL_FAILURE(startPlatform());
    const std::unique_ptr<TestClient> client =
        TestClient::start({QStringLiteral("--size"), QStringLiteral("300x200")});
    ASSERT_TRUE(client);
    const AXElement window = windowElement(client->pid(), client->window());
    ASSERT_TRUE(window.isValid());
    AX::setFrame(window, Rect(100, 100, 400, 300), client->pid());
    ASSERT_EQ(describe(AX::frame(window)), describe(Rect(100, 100, 400, 300)));
    x.configure(client->window(), Point{520, 330}, Size{260, 180});
    x.sync();
    std::optional<Rect> server;
    ASSERT_TRUE(waitUntil([&] {
        server = outerFromServer(x, client->window());
        return server && server->width() < 400;
    }));
    EXPECT_TRUE(waitUntil([&] {
        return AX::frame(window) == outerFromServer(x, client->window());
    })) << describe(AX::frame(window))
        << " against " << describe(server);
}

INSTANTIATE_TEST_SUITE_P(Fence, PlacementTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "fence" : "fallback");
                         });

}  // namespace
}  // namespace ordivo::x11test
