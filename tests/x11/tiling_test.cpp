// The engine beside the window manager the wrapper started: a tiling one
// (i3, bspwm) keeps every window in its tile, which the engine must notice,
// say once and stop fighting; a stacking one (openbox) places, and one
// window that keeps a size of its own must not make the engine think
// otherwise.
#include <QFile>
#include <vector>

#include "app/app_state.h"
#include "app/log.h"
#include "engine/window_manager.h"
#include "support/log_lines.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

const QString kNotice =
    QStringLiteral("coloca las ventanas por su cuenta; Ordivo no puede ordenarlas");

bool tiling() {
    const QByteArray wm = qgetenv("ORDIVO_TEST_WM");
    return wm == "i3" || wm == "bspwm";
}

class TilingTest : public X11StateTest {
  protected:
    std::vector<std::unique_ptr<TestClient>> clients;
    QStringList bundles;

    void addClient(const char* klass, QStringList options = {}) {
        options << QStringLiteral("--class") << QString::fromUtf8(klass) << QStringLiteral("--size")
                << QStringLiteral("300x200");
        clients.push_back(TestClient::start(options));
        ASSERT_TRUE(clients.back());
        QString bundle;
        const std::int32_t pid = clients.back()->pid();
        ASSERT_TRUE(waitUntil([&] {
            const auto app = Platform::current().apps().byPid(pid);
            if (app) bundle = app->bundleIdentifier;
            return !bundle.isEmpty();
        }));
        bundles.append(bundle);
    }

    // The engine with one slot per client, side by side, on the screen.
    void startEngine() {
        state = std::make_unique<AppState>();
        state->refreshScreens();
        ASSERT_FALSE(state->screens().isEmpty());
        Workspace ws = state->library().active();
        ScreenLayout layout;
        layout.screenKey = state->screens().first().layoutKey();
        for (int i = 0; i < bundles.size(); ++i) {
            const double width = 1.0 / double(bundles.size());
            Slot s = Slot::fresh(Rect(i * width, 0, width, 1));
            s.apps = {bundles[i]};
            layout.slots.append(s);
        }
        ws.screens.removeIf([&](const ScreenLayout& l) { return l.screenKey == layout.screenKey; });
        ws.screens.append(layout);
        state->save(ws);
        state->windows().start();
    }

    int placements(const QString& bundle) const {
        return test::logCount(QStringLiteral("coloca %1: pedido").arg(bundle));
    }
    std::string log() const { return test::logLines().join(QLatin1Char('\n')).toStdString(); }
};

TEST_F(TilingTest, ATilingManagerIsSaidOnceAndLeftAlone) {
    if (!tiling()) GTEST_SKIP() << "needs a tiling window manager";
    for (const char* klass : {"OrdivoOne", "OrdivoTwo", "OrdivoThree"}) {
        ASSERT_NO_FATAL_FAILURE(addClient(klass));
    }
    ASSERT_NO_FATAL_FAILURE(startEngine());
    // Relayouts come from many places; here they come until the verdict.
    ASSERT_TRUE(waitUntil([&] {
        state->windows().layoutAll();
        return state->windows().managerArranges();
    })) << log();
    EXPECT_EQ(test::logCount(QStringLiteral("gestor de ventanas: ")), 1) << log();
    EXPECT_EQ(test::logCount(kNotice), 1);
    EXPECT_TRUE(state->windowManagerNotice().contains(QStringLiteral("coloca las ventanas")));

    QList<int> before;
    for (const QString& bundle : bundles) before.append(placements(bundle));
    // Well past the guard against repeats, every pass would ask again.
    int passes = 0;
    waitUntil(
        [&] {
            state->windows().layoutAll();
            return ++passes > 150;
        },
        60000);
    for (int i = 0; i < bundles.size(); ++i) EXPECT_EQ(placements(bundles[i]), before[i]);
    EXPECT_EQ(test::logCount(kNotice), 1);
}

TEST_F(TilingTest, AStackingManagerWithAWindowOfItsOwnSizeRaisesNoAlarm) {
    if (tiling()) GTEST_SKIP() << "needs a stacking window manager";
    // Wider than its slot: it goes where it is asked but keeps its width.
    ASSERT_NO_FATAL_FAILURE(
        addClient("OrdivoWide", {QStringLiteral("--min"), QStringLiteral("700x300")}));
    ASSERT_NO_FATAL_FAILURE(addClient("OrdivoOne"));
    ASSERT_NO_FATAL_FAILURE(addClient("OrdivoTwo"));
    ASSERT_NO_FATAL_FAILURE(startEngine());
    // The wide window is asked again each time the guard allows.
    ASSERT_TRUE(waitUntil([&] {
        state->windows().layoutAll();
        return placements(bundles[0]) >= 3;
    })) << log();
    EXPECT_FALSE(state->windows().managerArranges()) << log();
    EXPECT_EQ(test::logCount(kNotice), 0);
    EXPECT_TRUE(state->windowManagerNotice().isEmpty());
}

}  // namespace
}  // namespace ordivo::x11test
