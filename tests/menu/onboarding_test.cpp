// The first-run guide: when it opens by itself, what its buttons do to the
// stored progress and the application, and its first grid against the
// monitors and the workspace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/app_state.h"
#include "app/app_state_fixture.h"
#include "menu/onboarding.h"
#include "menu/onboarding_guide.h"
#include "menu/onboarding_view.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

class OnboardingTest : public ::testing::Test {
  protected:
    sim::SimPlatform platform;
    // Made on demand by makeState(), after the screens have been added. Tests that need a state of
    // their own leave this one empty.
    std::unique_ptr<AppState> state;

    // On the installed platform: the fixture's, or one a test made after it.
    void addScreen(const QString& name, double width, double height) {
        auto& current = static_cast<sim::SimPlatform&>(Platform::current());
        sim::ScreenSetup s;
        s.name = name;
        // The name also serves as the identifier, so the screens of one test need different names.
        s.uuid = name;
        // Screens stand side by side from left to right: after one of 1920 points the next starts
        // at x = 1920.
        const double x = desktopWidth_;
        desktopWidth_ += width;
        s.frame = Rect(x, 0, width, height);
        s.visibleFrame = s.frame;
        current.desktop().addScreen(s);
        current.clock().runPending();
    }
    AppState& makeState(bool trusted) {
        state = std::make_unique<AppState>();
        state->setAxTrusted(trusted);
        state->refreshScreens();
        return *state;
    }
    Defaults& defaults() { return platform.defaults(); }
    // The raw stored value, empty when the key is absent. get() would hide that difference behind
    // a default.
    std::optional<QJsonValue> stored(const char* key) {
        return defaults().value(QString::fromLatin1(key));
    }
    void settle() {
        platform.clock().runPending();
        // The second round handles events that were posted while the first one ran.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The state goes while the platform it was created on is still there.
    void TearDown() override { state.reset(); }

    double desktopWidth_ = 0;
};

}  // namespace

// Each case gets a platform with its own settings, so that no progress carries over. The window
// must open exactly when the guide is not finished, at the stored step or at 0 when none is
// stored.
TEST_F(OnboardingTest, OpensByItselfOnlyWhileNeeded) {
    const struct {
        const char* name;
        bool done;
        std::optional<int> step;
        std::optional<int> opensAt;
    } cases[] = {
        {"first launch", false, std::nullopt, 0},
        {"in progress", false, 1, 1},
        {"in progress, past the last step", false, 3, 3},
        {"finished", true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimPlatform fresh;
        addScreen(QStringLiteral("Monitor"), 1920, 1080);
        if (c.done) fresh.defaults().set(Keys::onboardingDone, true);
        if (c.step) fresh.defaults().set(Keys::onboardingStep, double(*c.step));
        // Not used by name, but it has to exist: the guide's window belongs to it, as the end of
        // the loop shows.
        auto own = std::make_unique<AppState>();
        Onboarding::showIfNeeded();
        QWidget* window = Onboarding::window();
        ASSERT_EQ(window != nullptr && window->isVisible(), c.opensAt.has_value());
        if (c.opensAt) {
            // The stored step is kept as it is even past the last one: 3 stays 3.
            EXPECT_EQ(fresh.defaults().get(Keys::onboardingStep), *c.opensAt);
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Bienvenida a Ordivo"));
        }
        // Opening the guide does not count as finishing it.
        EXPECT_EQ(fresh.defaults().get(Keys::onboardingDone), c.done);
        own.reset();
        EXPECT_EQ(Onboarding::window(), nullptr) << "the window goes with its state";
    }
}

TEST_F(OnboardingTest, ShowingAgainReusesTheOpenWindowWhereItIs) {
    addScreen(QStringLiteral("Monitor"), 1920, 1080);
    makeState(true);
    Onboarding::show(2);
    QWidget* window = Onboarding::window();
    ASSERT_NE(window, nullptr);
    // Moved by hand so that a second placement of the window would be noticed.
    window->move(40, 50);
    const QPoint where = window->pos();
    // Closing only hides the window. The same pointer is expected back, at the same place, with
    // the step set anew.
    window->close();
    Onboarding::show(0);
    EXPECT_EQ(Onboarding::window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), where);
    EXPECT_EQ(defaults().get(Keys::onboardingStep), 0);
}

TEST_F(OnboardingTest, TheFooterWalksTheStepsAndFinishes) {
    addScreen(QStringLiteral("Monitor"), 1920, 1080);
    makeState(false);
    OnboardingGuide guide(state.get());
    int closed = 0;
    guide.onClose = [&] { ++closed; };

    EXPECT_EQ(guide.caption(), QStringLiteral("Paso 1 de 3 · Permisos"));
    EXPECT_FALSE(guide.showsBack());
    EXPECT_EQ(guide.nextLabel(), QStringLiteral("Falta un gestor de ventanas"));
    EXPECT_FALSE(guide.nextEnabled());
    // Called directly, past the disabled button: the guide itself refuses the move, not only its
    // view.
    guide.next();
    EXPECT_EQ(guide.step(), 0) << "no way past the permission without it";

    // The guide reads the flag from the state each time, so it needs no call to notice the change.
    state->setAxTrusted(true);
    EXPECT_EQ(guide.nextLabel(), QStringLiteral("Siguiente"));
    guide.next();
    // Each move is stored at once, so a guide that is interrupted can resume at this step.
    EXPECT_EQ(stored("onboardingStep"), QJsonValue(1));
    EXPECT_EQ(guide.caption(), QStringLiteral("Paso 2 de 3 · Tu primer grid"));
    guide.back();
    EXPECT_EQ(guide.step(), 0);
    // From step 0 two moves lead to step 2, the last, where the finishing buttons replace the next
    // one.
    guide.next();
    guide.next();
    EXPECT_TRUE(guide.showsFinish());
    EXPECT_EQ(guide.capsules().last().width, 28);

    // Does what finishing does, then also enters the windows mode. The stored step is removed, not
    // set to 0.
    guide.tryNow();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(defaults().get(Keys::onboardingDone));
    EXPECT_FALSE(stored("onboardingStep"));
    EXPECT_EQ(state->mode(), AppState::Mode::windows);

    // "Listo" finishes the same way but leaves the mode alone.
    state->setMode(AppState::Mode::off);
    // Puts a step back into a finished guide, so that the check below proves finish() removes it
    // again.
    guide.setStep(2);
    guide.finish();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(stored("onboardingStep"));
    EXPECT_EQ(state->mode(), AppState::Mode::off);

    // A step past the last shows the last one's content.
    guide.setStep(7);
    // The content is held at the last step, while the caption counts from the real one: 7 + 1 = 8.
    EXPECT_EQ(guide.content(), 2);
    EXPECT_EQ(guide.caption(), QStringLiteral("Paso 8 de 3 · Dos atajos"));
}

TEST_F(OnboardingTest, MiniaturesFollowTheTargetMonitorsShape) {
    // The shape follows the monitor only up to 2.4: 5120 / 1440 would be about 3.56 and is capped,
    // while 3440 / 1440, about 2.39, just passes.
    const struct {
        double width, height, aspect;
    } cases[] = {{3440, 1440, 3440.0 / 1440}, {5120, 1440, 2.4}, {1440, 900, 1.6}};
    for (const auto& c : cases) {
        sim::SimPlatform fresh;
        // The new platform has no screens yet, so the row starts again at x = 0.
        desktopWidth_ = 0;
        addScreen(QStringLiteral("M"), c.width, c.height);
        AppState own;
        own.refreshScreens();
        OnboardingGuide guide(&own);
        EXPECT_NEAR(guide.aspect(), c.aspect, 1e-9);
        // The miniatures keep a height of 44 and vary in width: at 2.4 they are 105.6 wide.
        EXPECT_NEAR(guide.miniatureSize().width(), 44 * c.aspect, 1e-9);
    }
    // A guide without a state must still answer: a 1.6 shape, no picker and nothing granted, so
    // there is no way forward.
    OnboardingGuide stateless(nullptr);
    EXPECT_EQ(stateless.aspect(), 1.6);
    EXPECT_FALSE(stateless.showsPicker());
    EXPECT_FALSE(stateless.accessibilityGranted());
    EXPECT_FALSE(stateless.screenRecordingGranted());
    EXPECT_FALSE(stateless.nextEnabled());
    stateless.choose(GridTemplate::grid2x2);  // nothing to apply it to
}

TEST_F(OnboardingTest, ChoosingATemplateAppliesItToThePickedMonitor) {
    addScreen(QStringLiteral("Izquierdo"), 1920, 1080);
    addScreen(QStringLiteral("Derecho"), 2560, 1440);
    makeState(true);
    ASSERT_EQ(state->screens().size(), 2);
    OnboardingGuide guide(state.get());
    EXPECT_TRUE(guide.showsPicker());
    // Until one is picked, the first screen is the target.
    EXPECT_EQ(guide.target()->name, QStringLiteral("Izquierdo"));
    guide.setScreenKey(state->screens()[1].key);
    const Screen right = *guide.target();
    EXPECT_EQ(right.name, QStringLiteral("Derecho"));

    guide.choose(GridTemplate::grid2x2);
    // Exactly one template may be marked, the one just applied.
    for (const GridTemplate t : OnboardingGuide::templates()) {
        EXPECT_EQ(guide.isSelected(t), t == GridTemplate::grid2x2) << t.label().toStdString();
    }
    // The layout is looked up under the layout key of the picked screen, so this also shows that
    // the template went to the right monitor.
    EXPECT_EQ(state->activeWorkspace().layout(right.layoutKey())->template_,
              GridTemplate(GridTemplate::grid2x2).rawValue());
    EXPECT_FALSE(guide.showsStripNote());

    // From here on a template no longer applies to this screen: choosing one leaves its slots
    // alone and does not mark it, and the guide shows a note.
    state->setScreenMode(right, true);
    EXPECT_TRUE(guide.showsStripNote());
    // A copy, so that the comparison below is made with the layout as it was before the choice.
    const ScreenLayout before = *state->activeWorkspace().layout(right.layoutKey());
    guide.choose(GridTemplate::threeColumns);
    EXPECT_EQ(state->activeWorkspace().layout(right.layoutKey())->slots.size(),
              before.slots.size());
    EXPECT_FALSE(guide.isSelected(GridTemplate::threeColumns));
}

// The footer button follows the trust flag by itself, and Return presses it.
TEST_F(OnboardingTest, TheViewsMainButtonComesAliveWithTheTrust) {
    addScreen(QStringLiteral("Monitor"), 1920, 1080);
    makeState(false);
    defaults().set(Keys::onboardingStep, 0.0);
    OnboardingView view(state.get());
    view.show();
    settle();
    ASSERT_TRUE(view.defaultButton());
    EXPECT_EQ(view.defaultButton()->text(), QStringLiteral("Falta un gestor de ventanas"));
    EXPECT_FALSE(view.defaultButton()->isEnabled());
    // Return reaches the main button, but a disabled one ignores it and the step stays at 0.
    QTest::keyClick(&view, Qt::Key_Return);
    settle();
    EXPECT_EQ(defaults().get(Keys::onboardingStep), 0);

    state->setAxTrusted(true);
    // Gives the view a turn to pick up the new trust; nothing here tells it to update.
    settle();
    EXPECT_EQ(view.defaultButton()->text(), QStringLiteral("Siguiente"));
    EXPECT_TRUE(view.defaultButton()->isEnabled());
    QTest::keyClick(&view, Qt::Key_Return);
    settle();
    EXPECT_EQ(defaults().get(Keys::onboardingStep), 1);
}

namespace {

// Start-up as the program runs it, on a simulated desktop that trusts us
// from the first moment, as a window manager does.
class OnboardingAtLaunchTest : public test::AppStateTest {
  protected:
    void settle() {
        platform.clock().runPending();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    OnboardingView* view() {
        QWidget* window = Onboarding::window();
        // Null when the guide has no window, which is how a launch that leaves it closed looks.
        return window ? window->findChild<OnboardingView*>() : nullptr;
    }
    // The footer button with this text that shows now.
    QPushButton* button(const QString& text) {
        // Looks only among the visible buttons, as those of other steps may carry the same text.
        // The guide must have a window when this is called.
        for (QPushButton* b : view()->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->text() == text) return b;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(OnboardingAtLaunchTest, AFirstLaunchShowsTheGuideUntilItsFinished) {
    // Without this key the launch counts as a first one.
    platform.defaults().remove(QStringLiteral("onboardingDone"));
    launchState();
    settle();
    QWidget* window = Onboarding::window();
    ASSERT_NE(window, nullptr) << "trusted at launch, the guide still opens";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(platform.defaults().get(Keys::onboardingStep), 0);
    EXPECT_FALSE(platform.defaults().get(Keys::onboardingDone));
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(button(QStringLiteral("Siguiente")));
        // Looked up anew at each step, so the click goes to the button that shows now.
        QTest::mouseClick(button(QStringLiteral("Siguiente")), Qt::LeftButton);
        settle();
    }
    ASSERT_TRUE(button(QStringLiteral("Listo")));
    QTest::mouseClick(button(QStringLiteral("Listo")), Qt::LeftButton);
    settle();
    // The window is hidden but not destroyed, so the pointer can still be asked.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(platform.defaults().get(Keys::onboardingDone));
    EXPECT_FALSE(platform.defaults().value(QStringLiteral("onboardingStep")));

    // The next launch leaves it closed.
    state.reset();
    launchState();
    settle();
    EXPECT_EQ(Onboarding::window(), nullptr);
}

// Both finishing buttons close the guide, whichever step it was reopened at
// and however it is laid over the edit mode it turns on.
TEST_F(OnboardingAtLaunchTest, TheFinishingButtonsCloseTheGuide) {
    launchState();
    const struct {
        QString text;
        AppState::Mode mode;
    } cases[] = {
        {QStringLiteral("Listo"), AppState::Mode::off},
        {QStringLiteral("Probar Ctrl+Alt+G ahora"), AppState::Mode::windows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case starts from the same mode, so the mode found at the end is the button's doing.
        state->setMode(AppState::Mode::off);
        // Reopens the guide at its last step, the one with both finishing buttons.
        Onboarding::show(2);
        settle();
        QWidget* window = Onboarding::window();
        ASSERT_TRUE(window && window->isVisible());
        QPushButton* finish = button(c.text);
        ASSERT_TRUE(finish);
        QTest::mouseClick(finish, Qt::LeftButton);
        settle();
        EXPECT_FALSE(window->isVisible());
        // Only the second button turns the edit mode on; the first leaves it off.
        EXPECT_EQ(state->mode(), c.mode);
        EXPECT_FALSE(platform.defaults().value(QStringLiteral("onboardingStep")));
    }
}
