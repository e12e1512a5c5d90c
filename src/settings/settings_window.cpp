/*
 * Keeps one settings window behind a static pointer. The first show builds it, sizes it to the
 * main screen and centres it; later calls bring the same one forward. Closing leaves the object
 * alive, and the destruction of the application state deletes it and clears the pointer, so a
 * later show starts afresh.
 */
#include "settings/settings_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "app/app_state.h"
#include "platform/displays.h"
#include "platform/platform.h"
#include "settings/settings_view.h"

namespace ordivo::SettingsWindow {

// Room above the window for the frame the window manager puts around it.
constexpr int kFrameRoom = 48;

int fittedHeight() {
    Platform& platform = Platform::current();
    const QList<DisplayInfo> screens = platform.displays().screens();
    const std::optional<std::uint32_t> main = platform.displays().mainDisplay();
    std::optional<Rect> visible;
    for (const DisplayInfo& screen : screens) {
        // The first screen stands in until the main one turns up, so there is still a height to
        // use when no main display is reported.
        if (!visible || (main && screen.number == *main)) visible = screen.visibleFrame;
    }
    const int full = SettingsView::contentSize.height();
    if (!visible) return full;
    // Never so short that the column shows nothing; it scrolls either way.
    constexpr int kShortest = 320;
    // A visible height of 900 leaves 852 and is capped at 760; 700 gives 652; 340 would leave 292
    // and is raised to 320.
    return std::clamp(int(visible->size.height) - kFrameRoom, kShortest, full);
}

namespace {

class Window final : public QWidget {
  public:
    explicit Window(AppState& state) : QWidget(nullptr, Qt::Window) {
        setWindowTitle(QStringLiteral("Ajustes"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(state, this));
        setFixedSize(SettingsView::contentSize.width(), fittedHeight());
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only a bare Escape closes; with a modifier held the key goes on to the default handling.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

// Returns a reference to the pointer itself, so show can fill it and the destroyed handler can
// clear it through the same call.
QWidget*& stored() {
    static QWidget* window = nullptr;
    return window;
}

QWidget* makeWindow(AppState& state) {
    auto* window = new Window(state);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The constructor has already fixed the size, so the centre of rect() is final here.
        window->move(area.center() - window->rect().center());
    }
    // The cards read the state: the window goes with it.
    QObject::connect(&state, &QObject::destroyed, window, [window] {
        // The pointer is cleared before the delete, so stored() does not keep the address of a
        // dead window.
        if (stored() == window) stored() = nullptr;
        delete window;
    });
    return window;
}

}  // namespace

void show(AppState& state) {
    QWidget*& window = stored();
    if (!window) window = makeWindow(state);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* window() {
    return stored();
}

}  // namespace ordivo::SettingsWindow
