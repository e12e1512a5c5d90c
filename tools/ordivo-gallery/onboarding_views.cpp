/*
 * Stages the first-run guide in five states and hands each one back as a still picture. The
 * state's name picks the stored step, the permission flags and, for the first-grid states, the
 * layout of the first monitor. The guide is then shown over a short-lived application state and
 * grabbed into a label. The step stays behind in the shared defaults, so each run writes its own
 * before the view is built.
 */
#include "onboarding_views.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <memory>

#include "app/app_state.h"
#include "menu/onboarding_guide.h"
#include "menu/onboarding_view.h"
#include "platform/platform.h"
#include "platform/sim/sim_platform.h"

namespace ordivo::gallery {

namespace {

// The guide reads live state (the stored step, the trust flag, the monitors),
// so each state is drawn at once, from a state of its own, and kept as a
// picture.
QWidget* guide(const QString& state) {
    // The cast is unchecked: this works only while the current platform is the simulated one.
    auto& sim = static_cast<sim::SimPlatform&>(Platform::current());
    sim.desktop().capturePermission = state != QLatin1String("permisos");
    AppState app;
    app.setAxTrusted(state != QLatin1String("permisos"));
    app.refreshScreens();
    // Both "permisos" names share step 0 and differ in the permission alone; "atajos" matches
    // neither prefix and falls to 2.
    const int step = state.startsWith(QLatin1String("permisos")) ? 0
                     : state.startsWith(QLatin1String("primer")) ? 1
                                                                 : 2;
    Platform::current().defaults().set(Keys::onboardingStep, double(step));
    if (state == QLatin1String("primer-grid") && !app.screens().isEmpty()) {
        app.applyTemplate(GridTemplate::grid2x2, app.screens().first());
    }
    if (state == QLatin1String("primer-grid-cinta") && !app.screens().isEmpty()) {
        app.setScreenMode(app.screens().first(), true);
    }
    OnboardingView view(&app);
    view.show();
    QCoreApplication::processEvents();
    auto* picture = new QLabel;
    // The grab copies pixels, so the label outlives the view and the state, which are destroyed on
    // return, the view first.
    picture->setPixmap(view.grab());
    return picture;
}

}  // namespace

std::vector<View> onboardingViews() {
    return {{QStringLiteral("onboarding"),
             QStringLiteral("First-run guide: permissions, first grid, two shortcuts"),
             {QStringLiteral("permisos"), QStringLiteral("permisos-concedidos"),
              QStringLiteral("primer-grid"), QStringLiteral("primer-grid-cinta"),
              QStringLiteral("atajos")},
             guide}};
}

}  // namespace ordivo::gallery
