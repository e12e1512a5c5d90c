/*
 * Keeps one top-level window around the guide's view and gives out a pointer to it. Showing first
 * writes the step to the user defaults and then makes the window if the slot is empty, so a new
 * view builds itself at that step, while an existing one follows the change signal of the
 * defaults. The slot is emptied when the application state is destroyed.
 */
#include "menu/onboarding.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_state.h"
#include "menu/onboarding_guide.h"
#include "menu/onboarding_view.h"
#include "platform/platform.h"

namespace ordivo::Onboarding {

namespace {

QWidget*& stored() {
    static QWidget* guide = nullptr;
    return guide;
}

QWidget* makeWindow() {
    AppState* state = AppState::hasShared() ? &AppState::shared() : nullptr;
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(QStringLiteral("Bienvenida a Ordivo"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new OnboardingView(state);
    // Finishing closes the window, which only hides it.
    view->guide().onClose = [window] { window->close(); };
    layout->addWidget(view);
    window->setFixedSize(OnboardingView::kSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracting the centres gives the top-left corner: an area of 1920 by 1040 at the origin
        // has its centre at (959, 519), the window's own is (259, 264), so it moves to (700, 255).
        window->move(area.center() - window->rect().center());
    }
    // The view reads the state: the window goes with it.
    if (state) {
        QObject::connect(state, &QObject::destroyed, window, [window] {
            // The slot is cleared before the delete, so `window()` never returns a dangling
            // pointer.
            if (stored() == window) stored() = nullptr;
            delete window;
        });
    }
    return window;
}

}  // namespace

void show(int step) {
    Platform::current().defaults().set(Keys::onboardingStep, double(step));
    QWidget*& window = stored();
    if (!window) window = makeWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

void showIfNeeded() {
    Defaults& defaults = Platform::current().defaults();
    if (defaults.get(Keys::onboardingDone)) return;
    show(static_cast<int>(defaults.get(Keys::onboardingStep)));
}

QWidget* window() {
    return stored();
}

}  // namespace ordivo::Onboarding
