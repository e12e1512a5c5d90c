#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <map>
#include <memory>

#include "app/model/workspace_model.h"
#include "companions/tab_bar_model.h"
#include "engine/window_manager.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"

namespace ordivo {

class AppState;
class FloatingPanel;

// Keeps a small floating bar over the top edge of every shown slot that
// needs one: a tab bar over a slot that stacks several windows, a strip bar
// over a strip, a terminal header over a terminal companion. Expands a bar
// while the pointer rests on it, turns scrolling over a strip bar into strip
// steps, and asks tmux every 2 s for each terminal session's folder.
//
// Bars are rebuilt per slot: changes are marked as they happen and the marked
// slots are rebuilt once, on the next turn of the main loop, so that a change
// to one slot costs one bar however many slots there are.
class TabBarController final {
  public:
    using Tab = BarTab;

    explicit TabBarController(AppState& state);
    ~TabBarController();
    TabBarController(const TabBarController&) = delete;
    TabBarController& operator=(const TabBarController&) = delete;

    // Rebuilds every bar from the engine's stacks: panels are made for new
    // bars, reused (new content, new frame) for the others, and ordered out
    // for slots that no longer need one. For changes that may move every bar
    // (monitors, gap, a workspace switch).
    void refresh();
    // Marks one slot's bar as out of date (a window's title or minimised
    // state changed); it is rebuilt on the next turn.
    void refreshLater(const QUuid& slot);
    // The engine changed something: on the next turn, the bars of the slots
    // whose stack, active tab or strip changed since their last build are
    // rebuilt, and the bars of slots that went away are ordered out; all of
    // them when the active workspace's layouts changed.
    void engineChanged();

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

    // What a slot's bar was last built from, to tell which stacks changed:
    // an unchanged stack still shares its data with the copy kept here.
    struct Built {
        QList<WindowManager::Entry> stack;
        std::optional<int> active;
        bool strip = false;
    };

    // Where a slot stands and whether its monitor shows its layout.
    struct Where {
        std::optional<WindowManager::Located> located;
        bool visible = false;
    };
    // Every slot of the active workspace, found in one walk.
    QHash<QUuid, Where> places() const;

    // Builds, moves or removes one slot's bar from the engine's state.
    void update(const QUuid& id);
    void update(const QUuid& id, const Where& where);
    // Schedules `flush` for the next turn, once however often it is asked.
    void flushLater();
    void flush();
    // Marks the slots that hold a window of the process.
    void markProcess(std::int32_t pid);
    // Makes or reuses the slot's panel at the frame, with fresh content.
    void place(const QUuid& id, const Slot& slot, const Rect& frame, const QList<Tab>& tabs);
    // The bar's view: `current` given new content when it is of the right
    // kind, else a new view.
    QWidget* content(const QUuid& id, const Slot& slot, const QList<Tab>& tabs, QWidget* current);
    QList<Slot> terminalSlots() const;
    void updateTerminals();
    void pollFolders();
    void hoverLater(const QUuid& id, bool inside);
    void setExpanded(const QUuid& id, bool on);
    std::optional<InputEvent> scrolled(const InputEvent& event);

    AppState& state_;
    std::map<QUuid, PanelPtr> panels_;
    QHash<QUuid, Built> built_;
    // The active workspace's layouts at the last full rebuild.
    QList<ScreenLayout> layouts_;
    QSet<QUuid> marked_;
    bool scanStacks_ = false;
    bool flushPosted_ = false;
    QList<NotificationCenter::Token> observers_;
    QHash<QString, QString> folders_;
    TimerHandle folderTimer_;
    QSet<QUuid> expanded_;
    BarScroll scroll_;
    Input::MonitorToken scrollMonitor_ = 0;
    // Deferred work and background polls hold this weakly.
    std::shared_ptr<TabBarController*> self_;
};

}  // namespace ordivo
