#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <map>
#include <memory>

#include "companions/tab_bar_model.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/main_loop.h"

namespace ordivo {

class AppState;
class FloatingPanel;
struct Slot;

// Keeps a small floating bar over the top edge of every shown slot that
// needs one: a tab bar over a slot that stacks several windows, a strip bar
// over a strip, a terminal header over a terminal companion. Expands a bar
// while the pointer rests on it, turns scrolling over a strip bar into strip
// steps, and asks tmux every 2 s for each terminal session's folder.
class TabBarController final {
  public:
    using Tab = BarTab;

    explicit TabBarController(AppState& state);
    ~TabBarController();
    TabBarController(const TabBarController&) = delete;
    TabBarController& operator=(const TabBarController&) = delete;

    // Rebuilds every bar from the engine's stacks: panels are made for new
    // bars, reused (new content, new frame) for the others, and ordered out
    // for slots that no longer need one.
    void refresh();

    // The bar panel of a slot; none when the slot has no bar.
    FloatingPanel* panel(const QUuid& slot) const;
    QList<QUuid> barSlots() const;
    // Per tmux session, the folder of its active pane at the last poll.
    const QHash<QString, QString>& folders() const { return folders_; }
    bool isExpanded(const QUuid& slot) const { return expanded_.contains(slot); }

    // The id a terminal slot's session is named after and closes by: the
    // slot it belongs to, else its own.
    static QUuid terminalKey(const Slot& slot);
    // The bar's frame in screen coordinates: the top band of the slot's
    // rectangle, `height` tall.
    static Rect barFrame(const Rect& slotFrame, double height);

  private:
    struct PanelDeleter {
        void operator()(FloatingPanel* panel) const;
    };
    using PanelPtr = std::unique_ptr<FloatingPanel, PanelDeleter>;

    // Makes or reuses the slot's panel at the frame, with fresh content.
    void place(const QUuid& id, const Slot& slot, const Rect& frame, const QList<Tab>& tabs);
    // The bar's view: `current` given new content when it is of the right
    // kind, else a new view.
    QWidget* content(const QUuid& id, const Slot& slot, const QList<Tab>& tabs, QWidget* current);
    void pollFolders();
    void hoverLater(const QUuid& id, bool inside);
    void setExpanded(const QUuid& id, bool on);
    std::optional<InputEvent> scrolled(const InputEvent& event);

    AppState& state_;
    std::map<QUuid, PanelPtr> panels_;
    QHash<QString, QString> folders_;
    TimerHandle folderTimer_;
    QSet<QUuid> expanded_;
    BarScroll scroll_;
    Input::MonitorToken scrollMonitor_ = 0;
    // Deferred work and background polls hold this weakly.
    std::shared_ptr<TabBarController*> self_;
};

}  // namespace ordivo
