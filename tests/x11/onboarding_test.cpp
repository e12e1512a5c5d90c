// The first-run guide on a real desktop: the window system asks for no
// permissions, so the permission step shows both as granted and lets the
// user on.
#include <QProcess>
#include <QPushButton>

#include "app/app_state.h"
#include "menu/onboarding.h"
#include "menu/onboarding_guide.h"
#include "menu/onboarding_view.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

class OnboardingOnX11Test : public X11Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startPlatform()); }
};

TEST_F(OnboardingOnX11Test, ThePermissionStepShowsBothPermissionsGranted) {
    AppState state;
    state.refreshScreens();
    Onboarding::show(0);
    QWidget* window = Onboarding::window();
    ASSERT_NE(window, nullptr);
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
}

}  // namespace
}  // namespace ordivo::x11test
