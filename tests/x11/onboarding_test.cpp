// The first-run guide on a real desktop: the window system asks for no
// permissions, so the permission step shows both as granted and lets the
// user on, and the guide opens at the first launch all the same.
#include <xcb/xcb.h>

#include <QProcess>
#include <QPushButton>

#include "app/app_state.h"
#include "menu/onboarding.h"
#include "menu/onboarding_guide.h"
#include "menu/onboarding_view.h"
#include "platform/platform.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

class OnboardingOnX11Test : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }

    bool viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            x.raw(), xcb_get_window_attributes(x.raw(), window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return shown;
    }
};

// The real start-up opens the guide at the first launch; its own buttons
// walk it through and close its window.
TEST_F(OnboardingOnX11Test, AFirstLaunchShowsTheGuideUntilItsFinished) {
    AppState state;
    state.start(StartupOptions{});
    ASSERT_TRUE(
        waitUntil([] { return Onboarding::window() && Onboarding::window()->isVisible(); }));
    QWidget* window = Onboarding::window();
    auto* view = window->findChild<OnboardingView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->guide().accessibilityGranted());
    EXPECT_TRUE(view->guide().screenRecordingGranted());
    ASSERT_TRUE(view->defaultButton());
    EXPECT_EQ(view->defaultButton()->text(), QStringLiteral("Siguiente"));
    EXPECT_TRUE(view->defaultButton()->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }));

    // A picture to look at, once the window manager has framed it.
    if (const QByteArray shot = qgetenv("ORDIVO_X11_SHOT"); !shot.isEmpty()) {
        waitUntil([] { return false; }, 1000);
        QProcess::execute(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QString::fromLocal8Bit(shot)});
    }

    for (int step = 1; step <= 2; ++step) {
        view->defaultButton()->click();
        ASSERT_TRUE(
            waitUntil([&] { return view->guide().step() == step && view->defaultButton(); }));
    }
    QPushButton* done = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton* b : view->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->text() == QStringLiteral("Listo")) done = b;
        }
        return done != nullptr;
    }));
    done->click();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return !viewable(std::uint32_t(window->winId())); }))
        << "the window is unmapped";
    EXPECT_TRUE(Platform::current().defaults().get(Keys::onboardingDone));
}

}  // namespace
}  // namespace ordivo::x11test
