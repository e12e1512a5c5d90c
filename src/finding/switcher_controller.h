#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "app/panels/floating_panel.h"
#include "engine/window_index.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/main_loop.h"

namespace ordivo {

class AppState;

// The switcher's windows, front to back as they stood when it opened, and
// the highlighted one. Shared by the controller and its view.
class SwitcherModel : public QObject {
    Q_OBJECT
  public:
    const QList<WindowIndex::Item>& list() const { return list_; }
    void setList(QList<WindowIndex::Item> list);
    int selected() const { return selected_; }
    // The same index again tells nobody.
    void setSelected(int index);

  Q_SIGNALS:
    void listChanged();
    void selectedChanged();

  private:
    QList<WindowIndex::Item> list_;
    int selected_ = 0;
};

// The Alt+Tab switcher: Alt+Tab and Alt+Shift+Tab open it and move the
// highlight, letting go of Alt brings the highlighted window to the front,
// Alt+Esc closes it without a change. The panel of window cards shows only
// once the switcher has been open a moment, so a quick tap switches to the
// previous window without drawing anything. Main thread.
class SwitcherController : public QObject {
    Q_OBJECT
  public:
    using Model = SwitcherModel;

    // How long the switcher is open before its panel shows.
    static constexpr double showDelay = 0.14;
    // How often the keyboard is read while the switcher is open.
    static constexpr double altCheckInterval = 0.05;
    static constexpr int maxColumns = 6;
    static constexpr int maxVisibleRows = 3;
    static constexpr double cellWidth = 232;
    static constexpr double cellHeight = 186;
    // The panel's padding on both sides together, and its distance from
    // the edges of a visible frame too small for it, on both sides together.
    static constexpr double chrome = 36;
    static constexpr double screenRoom = 40;
    static constexpr int panelLevel = 5;

    explicit SwitcherController(AppState& state);
    ~SwitcherController() override;

    // Alt+Tab (forwards) or Alt+Shift+Tab: opens the switcher or moves the
    // highlight, then commits at once when Alt is no longer held.
    void step(bool backwards);
    // Closes the switcher, bringing the highlighted window to the front on
    // commit; nothing while it is closed.
    void finish(bool commit);
    // Its hot key let go: commits when Alt is no longer held. Alt let go
    // while the key held the keyboard reaches no monitor of ours.
    void keyReleased();

    bool active() const { return active_; }
    const Model& model() const { return model_; }
    FloatingPanel* panel() const { return panel_; }

    // The grid's columns for a number of windows.
    static int columns(int count);
    // The panel's frame for a number of windows on a visible frame, centred on it.
    static Rect panelFrame(int count, const Rect& visibleFrame);

  private:
    void begin();
    void show();
    void modifiersChanged(const InputEvent& event);

    AppState& state_;
    Model model_;
    bool active_ = false;
    QPointer<FloatingPanel> panel_;
    QList<Input::MonitorToken> monitors_;
    TimerHandle showWork_;
    TimerHandle altWatch_;
};

}  // namespace ordivo
