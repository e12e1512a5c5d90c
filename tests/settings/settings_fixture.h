#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "app/app_state_fixture.h"
#include "platform/sim/desktop.h"

namespace ordivo::test {

// An AppState on the simulated desktop for the settings cards, with helpers
// to install applications and to press buttons as the user does.
class SettingsTest : public AppStateTest {
  protected:
    void install(const QString& bundle, const QString& location) {
        sim::InstalledApp app;
        app.app.bundleIdentifier = bundle;
        app.app.name = bundle;
        app.app.bundleLocation = location;
        desk.install(app);
    }
    // A press as the user makes it: only on a shown, enabled button.
    static void press(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(shown(button));
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }
    // Whether the widget shows once its window is shown (the cards are
    // tested without a window on screen).
    static bool shown(const QWidget* widget) {
        return widget && widget->isVisibleTo(widget->window());
    }
};

}  // namespace ordivo::test
