#include "settings/settings_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_state.h"
#include "settings/settings_view.h"

namespace ordivo::SettingsWindow {

namespace {

class Window final : public QWidget {
  public:
    explicit Window(AppState& state) : QWidget(nullptr, Qt::Window) {
        setWindowTitle(QStringLiteral("Ajustes"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(state, this));
        setFixedSize(SettingsView::contentSize);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

QWidget*& stored() {
    static QWidget* window = nullptr;
    return window;
}

QWidget* makeWindow(AppState& state) {
    auto* window = new Window(state);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - window->rect().center());
    }
    // The cards read the state: the window goes with it.
    QObject::connect(&state, &QObject::destroyed, window, [window] {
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
