// A window manager that arranges windows itself: judged from the read-backs
// of repeated placements of several windows, said once, and then left alone;
// windows that refuse one thing or another on a manager that places do not
// raise that alarm.
#include "engine_fixture.h"

using namespace ordivo;
using namespace ordivo::test;

namespace {

const QString kNotice =
    QStringLiteral("coloca las ventanas por su cuenta; Ordivo no puede ordenarlas");

class ManagerRefusal : public EngineTest {
  protected:
    QList<AXElement> windows;

    void SetUp() override {
        EngineTest::SetUp();
        desk.recordWrites(true);
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
    }

    // One slot per window, side by side, each window of its own application.
    void addWindows(const QList<sim::WindowSetup>& setups) {
        QList<Slot> slots;
        for (int i = 0; i < setups.size(); ++i) {
            const QString bundle = QStringLiteral("com.example.app%1").arg(i);
            const double width = 1.0 / double(setups.size());
            slots.append(slot(Rect(i * width, 0, width, 1), {bundle}));
            windows.append(desk.addWindow(launch(bundle), setups[i]));
        }
        setSlots(0, slots);
    }

    // A window that takes its frame, or one whose manager keeps it where it is.
    static sim::WindowSetup window(bool settable) {
        sim::WindowSetup setup;
        setup.title = QStringLiteral("w");
        setup.positionSettable = settable;
        setup.sizeSettable = settable;
        return setup;
    }

    // Starts the engine and lays everything out again `passes` times, each
    // after the guard against repeats has run out.
    void placeRepeatedly(int passes) {
        engine().start();
        for (int i = 1; i < passes; ++i) {
            advance(1);
            engine().layoutAll();
            advance(0);
        }
    }

    int frameWrites() const {
        int n = 0;
        for (const sim::AXCall& call : desk.axCalls) {
            n += call.name == QLatin1String("AXPosition") || call.name == QLatin1String("AXSize");
        }
        return n;
    }
};

}  // namespace

TEST_F(ManagerRefusal, EveryWindowRefusingTwiceIsSaidOnceAndPlacingStops) {
    addWindows({window(false), window(false), window(false)});
    engine().start();
    // Once is not yet a verdict: the manager may still be settling.
    EXPECT_EQ(logCount(kNotice), 0);
    EXPECT_FALSE(engine().managerArranges());
    advance(1);
    engine().layoutAll();
    advance(0);
    ASSERT_TRUE(engine().managerArranges());
    EXPECT_EQ(logCount(QStringLiteral("gestor de ventanas: ") + kNotice), 1);
    EXPECT_EQ(state->windowManagerNotice(),
              QStringLiteral("El gestor de ventanas coloca las ventanas por su cuenta: Ordivo no "
                             "puede ordenarlas"));

    // No more passes that cannot succeed, whatever triggers them.
    desk.axCalls.clear();
    const int placements = logCount(QStringLiteral("coloca com.example"));
    for (int i = 0; i < 3; ++i) {
        advance(1);
        engine().layoutAll();
        desk.moveWindow(windows[0], Rect(50, 50, 700, 500));
        advance(1);
    }
    EXPECT_EQ(frameWrites(), 0);
    EXPECT_EQ(logCount(QStringLiteral("coloca com.example")), placements);
    EXPECT_EQ(logCount(kNotice), 1);
}

// Windows that refuse something on a manager that places the others.
struct CalmCase {
    const char* name;
    QList<bool> positionSettable;
    // The application keeps its window larger than any slot (a fixed size).
    bool fixedSize = false;
};

class ManagerRefusalCalm : public ManagerRefusal, public ::testing::WithParamInterface<CalmCase> {};

TEST_P(ManagerRefusalCalm, RaisesNoAlarm) {
    QList<sim::WindowSetup> setups;
    for (bool settable : GetParam().positionSettable) {
        sim::WindowSetup setup = window(settable);
        if (GetParam().fixedSize) setup.minimumSize = Size{1200, 1070};
        setups.append(setup);
    }
    addWindows(setups);
    placeRepeatedly(4);
    EXPECT_FALSE(engine().managerArranges());
    EXPECT_EQ(logCount(kNotice), 0);
    EXPECT_TRUE(state->windowManagerNotice().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManagerRefusalCalm,
    ::testing::Values(CalmCase{"TwoRefuseOneTakes", {false, true, false}},
                      CalmCase{"ASingleWindowRefusesAlone", {false}},
                      CalmCase{"FixedSizeWindowsGoWhereAsked", {true, true}, true}),
    [](const ::testing::TestParamInfo<CalmCase>& info) { return std::string(info.param.name); });
