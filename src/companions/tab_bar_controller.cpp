#include "companions/tab_bar_controller.h"

#include "app/app_state.h"
#include "app/ax.h"
#include "app/panels/floating_panel.h"
#include "app/shell.h"
#include "companions/strip_bar_view.h"
#include "companions/tab_bar_views.h"
#include "companions/terminal_header.h"
#include "engine/terminal.h"
#include "engine/window_manager.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

constexpr double kPollSeconds = 2.0;

// Whether a window of the stack shows: its application runs and is not
// hidden, and the window is not minimised (an unreadable state counts as
// not minimised).
bool anyShowing(const QList<WindowManager::Entry>& stack) {
    const Applications& apps = Platform::current().apps();
    for (const WindowManager::Entry& entry : stack) {
        if (!entry.win) continue;
        const std::optional<RunningApplication> app = apps.byPid(entry.win->pid);
        if (!app || app->terminated || app->hidden) continue;
        if (AX::attribute<bool>(entry.win->el, QStringLiteral("AXMinimized")) == true) continue;
        return true;
    }
    return false;
}

QList<BarTab> tabsOf(const QList<WindowManager::Entry>& stack) {
    QList<BarTab> tabs;
    for (int i = 0; i < stack.size(); ++i) {
        const WindowManager::Entry& entry = stack[i];
        if (!entry.win) continue;
        tabs.append(
            {i, entry.bundle,
             AX::attribute<QString>(entry.win->el, QStringLiteral("AXTitle")).value_or(QString())});
    }
    return tabs;
}

// The folder of each session's active pane, "" where tmux cannot tell.
// Runs off the main thread: it touches only its arguments.
QHash<QString, QString> askFolders(const QStringList& sessions,
                                   const std::optional<QString>& tmux) {
    QHash<QString, QString> table;
    for (const QString& session : sessions) {
        QString folder;
        if (tmux) {
            const Shell::Result result = Shell::run(
                *tmux, {QStringLiteral("display-message"), QStringLiteral("-p"),
                        QStringLiteral("-t"), session, QStringLiteral("#{b:pane_current_path}")});
            if (result.status == 0) folder = result.output.trimmed();
        }
        table.insert(session, folder);
    }
    return table;
}

}  // namespace

void TabBarController::PanelDeleter::operator()(FloatingPanel* panel) const {
    // A bar may go away from inside one of its own clicks.
    panel->orderOut();
    panel->deleteLater();
}

TabBarController::TabBarController(AppState& state)
    : state_(state), self_(std::make_shared<TabBarController*>(this)) {
    Platform& platform = Platform::current();
    std::weak_ptr<TabBarController*> weak = self_;
    scrollMonitor_ = platform.input().addLocalMonitor(
        eventMask({EventType::ScrollWheel}),
        [weak](const InputEvent& event) -> std::optional<InputEvent> {
            const auto self = weak.lock();
            if (!self) return event;
            return (*self)->scrolled(event);
        });
    folderTimer_ = platform.loop().every(kPollSeconds, [weak] {
        if (const auto self = weak.lock()) (*self)->pollFolders();
    });
}

TabBarController::~TabBarController() {
    self_.reset();
    folderTimer_.cancel();
    Platform::current().input().removeMonitor(scrollMonitor_);
    for (auto& [id, panel] : panels_) delete panel.release();
}

QUuid TabBarController::terminalKey(const Slot& slot) {
    return slot.companionOf.value_or(slot.id);
}

Rect TabBarController::barFrame(const Rect& slotFrame, double height) {
    return Rect(slotFrame.minX(), slotFrame.maxY() - height, slotFrame.width(), height);
}

FloatingPanel* TabBarController::panel(const QUuid& slot) const {
    const auto it = panels_.find(slot);
    return it == panels_.end() ? nullptr : it->second.get();
}

QList<QUuid> TabBarController::barSlots() const {
    QList<QUuid> out;
    for (const auto& entry : panels_) out.append(entry.first);
    return out;
}

void TabBarController::refresh() {
    WindowManager& engine = state_.windows();
    QSet<QUuid> seen;
    // The stacks may change while a bar is built; walk a copy.
    const WindowManager::Stacks::Map stacks = engine.stacks.map();
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        const QUuid id = it.key();
        const QList<Tab> tabs = tabsOf(it.value());
        const std::optional<WindowManager::Located> located = engine.locate(id);
        if (!located || !engine.onVisibleSpace(id) || !anyShowing(it.value())) continue;
        const Slot& slot = located->slot;
        const bool single = slot.companion == Companion::terminal || slot.mode == SlotMode::strip;
        if (tabs.size() < 2 && !(tabs.size() == 1 && single)) continue;
        seen.insert(id);
        const double height = BarHeights::of(slot, expanded_.contains(id));
        const Rect frame = barFrame(located->screen.appKitFrame(slot.rect, state_.gap()), height);
        place(id, slot, frame, tabs);
    }
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (seen.contains(it->first)) {
            ++it;
        } else {
            it = panels_.erase(it);
        }
    }
}

void TabBarController::place(const QUuid& id, const Slot& slot, const Rect& frame,
                             const QList<Tab>& tabs) {
    const auto found = panels_.find(id);
    if (found == panels_.end()) {
        const bool terminal = slot.companion == Companion::terminal;
        PanelPtr panel(new FloatingPanel(
            frame, terminal ? QStringLiteral("Terminal") : QStringLiteral("Pestañas"),
            FloatingPanel::normalLevel, FloatingPanel::thisDesktopBehavior));
        panel->setContentView(new FirstMouseHostingView(content(id, slot, tabs, nullptr)));
        panel->orderFrontRegardless();
        panels_.emplace(id, std::move(panel));
        return;
    }
    FloatingPanel& panel = *found->second;
    QWidget* current = panel.contentView() ? panel.contentView()->rootView() : nullptr;
    QWidget* view = content(id, slot, tabs, current);
    if (view != current) panel.setContentView(new FirstMouseHostingView(view));
    if (!(panel.frame() == frame)) panel.setFrame(frame, true);
    if (slot.companion != Companion::terminal && expanded_.contains(id))
        panel.orderFrontRegardless();
}

QWidget* TabBarController::content(const QUuid& id, const Slot& slot, const QList<Tab>& tabs,
                                   QWidget* current) {
    WindowManager* engine = &state_.windows();
    std::weak_ptr<TabBarController*> weak = self_;
    const auto hover = [weak, id](bool inside) {
        if (const auto self = weak.lock()) (*self)->hoverLater(id, inside);
    };
    const bool expanded = expanded_.contains(id);
    if (slot.mode == SlotMode::strip) {
        if (const std::optional<WindowManager::StripInfo> info = engine->stripInfo(id)) {
            StripContent strip;
            for (const WindowManager::StripItem& item : info->items)
                strip.items.append({item.index, item.bundle, item.title, item.width});
            strip.visible = info->visible;
            strip.focused = info->focused;
            strip.expanded = expanded;
            strip.focus = [engine, id](int index) { engine->activate(id, index); };
            strip.step = [engine, id](int by) { engine->stripStep(id, by); };
            strip.cycleWidth = [engine, id] { engine->cycleStripWidth(id); };
            strip.hover = hover;
            if (auto* view = qobject_cast<StripBarView*>(current)) {
                view->setContent(std::move(strip));
                return view;
            }
            return new StripBarView(std::move(strip));
        }
    }
    if (slot.companion != Companion::terminal) {
        TabsContent bar;
        bar.tabs = tabs;
        if (engine->active.contains(id)) bar.active = engine->active.value(id);
        bar.expanded = expanded;
        bar.select = [engine, id](int tab) { engine->activate(id, tab); };
        bar.move = [engine, id](int from, int to) { engine->moveTab(id, from, to); };
        bar.hover = hover;
        if (auto* view = qobject_cast<CompactTabsView*>(current)) {
            view->setContent(std::move(bar));
            return view;
        }
        return new CompactTabsView(std::move(bar));
    }
    TerminalHeaderActions actions;
    actions.key = terminalKey(slot);
    actions.session = Terminal::sessionName(actions.key);
    actions.closeCompanion = [weak](const QUuid& key) {
        if (const auto self = weak.lock()) (*self)->state_.closeCompanion(key);
    };
    const QString folder = folders_.value(actions.session);
    if (auto* view = qobject_cast<TerminalHeader*>(current)) {
        view->setContent(folder, std::move(actions));
        return view;
    }
    return new TerminalHeader(folder, std::move(actions));
}

void TabBarController::pollFolders() {
    QStringList sessions;
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        for (const Slot& slot : layout.slots) {
            if (slot.companion == Companion::terminal)
                sessions.append(Terminal::sessionName(terminalKey(slot)));
        }
    }
    if (sessions.isEmpty()) return;
    const std::optional<QString> tmux = Terminal::tmux();
    std::weak_ptr<TabBarController*> weak = self_;
    Platform& platform = Platform::current();
    platform.executor().run<QHash<QString, QString>>(
        platform.loop(), [sessions, tmux] { return askFolders(sessions, tmux); },
        [weak](QHash<QString, QString> table) {
            const auto self = weak.lock();
            if (!self || table == (*self)->folders_) return;
            (*self)->folders_ = std::move(table);
            (*self)->refresh();
        });
}

void TabBarController::hoverLater(const QUuid& id, bool inside) {
    // Never while the view that reported the hover is still handling it.
    std::weak_ptr<TabBarController*> weak = self_;
    Platform::current().loop().post([weak, id, inside] {
        if (const auto self = weak.lock()) (*self)->setExpanded(id, inside);
    });
}

void TabBarController::setExpanded(const QUuid& id, bool on) {
    if (expanded_.contains(id) == on) return;
    if (on) {
        expanded_.insert(id);
    } else {
        expanded_.remove(id);
    }
    refresh();
}

std::optional<InputEvent> TabBarController::scrolled(const InputEvent& event) {
    std::optional<QUuid> over;
    for (const auto& [id, panel] : panels_) {
        if (panel->isVisible() && panel->frame().contains(event.location)) {
            over = id;
            break;
        }
    }
    if (!over || !state_.windows().stripInfo(*over)) return event;
    const int step =
        scroll_.feed(event.scrollDeltaX, event.scrollDeltaY, event.hasPreciseScrollingDeltas,
                     event.phase, event.momentumPhase);
    if (step != 0) state_.windows().stripStep(*over, step);
    return std::nullopt;
}

}  // namespace ordivo
