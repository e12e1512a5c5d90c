// What the engine keeps about windows and about itself: delayed work that
// outlives a dropped engine, a failed watch logged once, the records of a
// closed window.
#include "engine_fixture.h"

using namespace ordivo;
using namespace ordivo::test;

namespace {

const QString kA = QStringLiteral("com.example.a");
const QString kB = QStringLiteral("com.example.b");

class Lifetime : public EngineTest {
  protected:
    QUuid full;
    void SetUp() override {
        EngineTest::SetUp();
        addScreen(Rect(0, 0, 1920, 1080));
        makeState();
        const Slot s = slot(Rect(0, 0, 1, 1), {kA, kA},
                            QStringList{QStringLiteral("uno"), QStringLiteral("dos")});
        full = s.id;
        setSlots(0, {s});
    }
};

}  // namespace

TEST_F(Lifetime, ADroppedEngineLeavesNoDelayedWorkBehind) {
    engine().start();
    // Every kind of delayed work: the start and launch sweeps, an
    // application that answers late, a window that is not standard yet, a
    // closed window, a quit application, a drop.
    sim::AppSetup late;
    late.bundleIdentifier = kB;
    late.answersFromAttempt = 3;
    const std::int32_t b = desk.launch(late);
    const std::int32_t a = launch(kA);
    const AXElement uno = addWindow(a, QStringLiteral("uno"));
    sim::WindowSetup dialog;
    dialog.title = QStringLiteral("diálogo");
    dialog.subrole = QStringLiteral("AXDialog");
    desk.addWindow(a, dialog);
    advance(0.5);
    desk.injectMouse(EventType::LeftMouseDown, Point{400, 1040});
    desk.injectMouse(EventType::LeftMouseUp, Point{400, 1040});
    desk.closeWindow(uno);
    desk.terminate(b);
    advance(0);
    state.reset();
    advance(120);
    SUCCEED();
}

TEST_F(Lifetime, AWindowThatCannotBeWatchedIsLoggedOnce) {
    engine().start();
    sim::WindowSetup setup;
    setup.title = QStringLiteral("uno");
    setup.observable = false;
    desk.addWindow(launch(kA), setup);
    // The second place keeps waiting: every sweep offers the window again.
    advance(61);
    EXPECT_EQ(logCount(QStringLiteral("watchWindow uno: falló")), 1);
}

TEST_F(Lifetime, AClosedWindowLeavesNoRecordBehind) {
    engine().start();
    const AXElement uno = addWindow(launch(kA), QStringLiteral("uno"));
    advance(1);
    ASSERT_TRUE(engine().lastForced.contains(uno.hash()));
    desk.closeWindow(uno);
    advance(1);
    EXPECT_FALSE(engine().lastForced.contains(uno.hash()));
    EXPECT_FALSE(engine().originalFrames.contains(uno.hash()));
}
