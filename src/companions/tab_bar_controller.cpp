/*
 * Keeps a floating panel over each slot that needs a bar, and fills it with tabs, a strip bar or a
 * terminal header. Changes are gathered in marked_ and scanStacks_ and handled by one posted
 * flush, which updates the slots concerned or, when the layouts changed, calls refresh for all of
 * them. For each slot, update decides whether a bar is due, place makes or moves its panel, and
 * content builds the view or refills the present one. Hovering, scrolling and a timer that asks
 * tmux for folders feed back into the same path. Callbacks hold self_ weakly, so those that run
 * after the controller is gone do nothing.
 */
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
        // An entry without a window cannot show, and the checks below read through win.
        if (!entry.win) continue;
        const std::optional<RunningApplication> app = apps.byPid(entry.win->pid);
        if (!app || app->terminated || app->hidden) continue;
        // An empty optional is not equal to true, so a window whose state cannot be read goes on
        // to count as showing.
        if (AX::attribute<bool>(entry.win->el, QStringLiteral("AXMinimized")) == true) continue;
        return true;
    }
    return false;
}

// Nothing is returned for a slot without an active entry, which flush can then tell apart from a
// slot whose active index is 0.
std::optional<int> activeOf(const WindowManager& engine, const QUuid& slot) {
    const auto it = engine.active.constFind(slot);
    return it == engine.active.cend() ? std::nullopt : std::optional<int>(*it);
}

// Each tab keeps its index in the stack, not its place in the result. With a stack of three whose
// second entry has no window, the tabs carry 0 and 2, and these are the numbers that select later
// hands to the engine. A title that cannot be read becomes an empty string.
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
            // A failed command leaves the folder empty, but the session still gets its entry in
            // the table.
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
    // The panel leaves the screen at once and is destroyed when control is back in the event loop,
    // so the view whose click led here can still return from its handler.
    panel->deleteLater();
}

TabBarController::TabBarController(AppState& state)
    : state_(state), self_(std::make_shared<TabBarController*>(this)) {
    Platform& platform = Platform::current();
    // The callbacks lock this weak pointer before they touch the controller. A raw this would
    // dangle in a call that is already posted when the controller is destroyed.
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
    // A hidden application's windows do not count as showing.
    for (const QString& name :
         {WorkspaceNotification::didHideApplication, WorkspaceNotification::didUnhideApplication}) {
        observers_.append(platform.notifications(NotificationCenterKind::Workspace)
                              .addObserver(name, [weak](const Notification& n) {
                                  const auto self = weak.lock();
                                  if (self && n.application)
                                      (*self)->markProcess(n.application->pid);
                              }));
    }
}

TabBarController::~TabBarController() {
    // Goes first, so that a callback arriving during or after the teardown finds nothing to lock.
    self_.reset();
    folderTimer_.cancel();
    Platform& platform = Platform::current();
    platform.input().removeMonitor(scrollMonitor_);
    for (const NotificationCenter::Token token : observers_)
        platform.notifications(NotificationCenterKind::Workspace).removeObserver(token);
    // release passes by PanelDeleter, so the panels are destroyed here and not at a later turn of
    // the event loop.
    for (auto& [id, panel] : panels_) delete panel.release();
}

// A slot that accompanies another uses that slot's id, so its terminal session is tied to the slot
// it belongs to; a slot on its own uses its own id.
QUuid TabBarController::terminalKey(const Slot& slot) {
    return slot.companionOf.value_or(slot.id);
}

// The frame is in AppKit coordinates, where y grows upwards, so the slot's top edge is maxY. A
// slot from y 100 to 700 with a bar 40 high gets a bar from 660 to 700.
Rect TabBarController::barFrame(const Rect& slotFrame, double height) {
    return Rect(slotFrame.minX(), slotFrame.maxY() - height, slotFrame.width(), height);
}

// Null when the slot has no bar. The panel stays owned by panels_, and the next update may remove
// it.
FloatingPanel* TabBarController::panel(const QUuid& slot) const {
    const auto it = panels_.find(slot);
    return it == panels_.end() ? nullptr : it->second.get();
}

QList<QUuid> TabBarController::barSlots() const {
    QList<QUuid> out;
    for (const auto& entry : panels_) out.append(entry.first);
    return out;
}

// Finds the place of all slots in the active workspace in one pass, so that refresh need not ask
// the engine about them one by one.
QHash<QUuid, TabBarController::Where> TabBarController::places() const {
    QHash<QUuid, Where> table;
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        // The part of the layout's key before the first '@' is matched against the screens' keys;
        // a key without '@' is used whole.
        const QString display = layout.screenKey.section(QLatin1Char('@'), 0, 0);
        const Screen* screen = nullptr;
        bool visible = false;
        for (const Screen& s : state_.screens()) {
            if (!screen && s.key == display) screen = &s;
            // One screen that currently shows this layout is enough to make it visible.
            visible = visible || WindowManager::currentLayoutKey(s) == layout.screenKey;
        }
        for (const Slot& slot : layout.slots) {
            // As the engine looks them up: the first layout holding the slot
            // tells whether it shows, the first one on a monitor where.
            auto it = table.find(slot.id);
            // The first layout fixes visible for good, while located may still be filled by a
            // later one. A slot in layout A, which has no connected screen, and then in layout B,
            // which has one, takes visible from A and its location from B.
            if (it == table.end()) it = table.insert(slot.id, {std::nullopt, visible});
            if (screen && !it->located) it->located = WindowManager::Located{*screen, slot};
        }
    }
    return table;
}

void TabBarController::refresh() {
    WindowManager& engine = state_.windows();
    const QHash<QUuid, Where> table = places();
    // Building a bar may change the stacks; walk the slots as they were.
    const QList<QUuid> ids = engine.stacks.keys();
    // A slot missing from the table gets a default Where with no location, and update then removes
    // its bar.
    for (const QUuid& id : ids) update(id, table.value(id));
    // Slots whose stack is gone but which still have a record or a panel. An id may be listed
    // twice; the second update finds nothing left to remove.
    QList<QUuid> gone;
    for (auto it = built_.cbegin(); it != built_.cend(); ++it) {
        if (!engine.stacks.contains(it.key())) gone.append(it.key());
    }
    for (const auto& entry : panels_) {
        if (!engine.stacks.contains(entry.first)) gone.append(entry.first);
    }
    for (const QUuid& id : gone) update(id);
    // What flush compares against to tell whether the layouts have changed since.
    layouts_ = state_.activeWorkspace().screens;
    // The slots have just been updated, so a flush that is still posted finds no work left over
    // from before.
    marked_.clear();
    scanStacks_ = false;
}

void TabBarController::refreshLater(const QUuid& slot) {
    marked_.insert(slot);
    flushLater();
}

// The engine's change comes without a slot, so flush has to find out by comparison which ones
// differ.
void TabBarController::engineChanged() {
    scanStacks_ = true;
    flushLater();
}

// Many calls within one turn of the loop post a single flush, and their marks add up until it
// runs.
void TabBarController::flushLater() {
    if (flushPosted_) return;
    flushPosted_ = true;
    std::weak_ptr<TabBarController*> weak = self_;
    Platform::current().loop().post([weak] {
        if (const auto self = weak.lock()) (*self)->flush();
    });
}

void TabBarController::flush() {
    // Cleared before the work starts, so that a mark made during the updates posts another flush.
    flushPosted_ = false;
    // A slot that moved, or a layout that changed, may move any bar.
    const QList<ScreenLayout>& layouts = state_.activeWorkspace().screens;
    // Lists that still share their data are equal without a look at their elements, so the full
    // comparison runs only after one of them was written to. Layouts are checked only after
    // engineChanged; a slot marked by refreshLater alone does not lead here.
    if (scanStacks_ && !layouts_.isSharedWith(layouts) && layouts_ != layouts) {
        refresh();
        return;
    }
    // Emptied before the updates run, so marks they add are kept for the next flush.
    QSet<QUuid> slots = std::exchange(marked_, {});
    if (std::exchange(scanStacks_, false)) {
        const WindowManager& engine = state_.windows();
        for (auto it = engine.stacks.cbegin(); it != engine.stacks.cend(); ++it) {
            const auto seen = built_.constFind(it.key());
            // built_ holds a shared copy of each stack, so a write by the engine detaches its own
            // list and the two stop sharing; that shows a change without comparing entries. Strips
            // are taken each time, because their content comes from stripInfo and can change while
            // the stack and the active entry stay the same.
            if (seen == built_.cend() || seen->strip || !seen->stack.isSharedWith(it.value()) ||
                seen->active != activeOf(engine, it.key())) {
                slots.insert(it.key());
            }
        }
        // Slots that have lost their stack are not met in the loop above; update drops their
        // record and bar.
        for (auto it = built_.cbegin(); it != built_.cend(); ++it) {
            if (!engine.stacks.contains(it.key())) slots.insert(it.key());
        }
    }
    for (const QUuid& id : std::as_const(slots)) update(id);
}

void TabBarController::update(const QUuid& id) {
    const WindowManager& engine = state_.windows();
    // Asks the engine about this one slot, where refresh passes what it read from its table.
    update(id, {engine.locate(id), engine.onVisibleSpace(id)});
}

void TabBarController::update(const QUuid& id, const Where& where) {
    WindowManager& engine = state_.windows();
    const auto found = engine.stacks.constFind(id);
    // Without a stack there is nothing to show, so both the record and the panel go.
    if (found == engine.stacks.cend()) {
        built_.remove(id);
        panels_.erase(id);
        return;
    }
    // A copy: building the bar may change the stacks.
    const QList<WindowManager::Entry> stack = found.value();
    const std::optional<WindowManager::Located>& located = where.located;
    // Recorded even if no bar follows, so that flush does not take an unchanged slot without a bar
    // for a new one.
    built_.insert(id,
                  {stack, activeOf(engine, id), located && located->slot.mode == SlotMode::strip});
    const QList<Tab> tabs = tabsOf(stack);
    if (located && where.visible && anyShowing(stack)) {
        const Slot& slot = located->slot;
        // A terminal or a strip gets its bar with a single window, since its controls are of use
        // even then. Other slots need two tabs, as one leaves nothing to switch between.
        const bool single = slot.companion == Companion::terminal || slot.mode == SlotMode::strip;
        if (tabs.size() >= 2 || (tabs.size() == 1 && single)) {
            const double height = BarHeights::of(slot, expanded_.contains(id));
            place(id, slot, barFrame(located->screen.appKitFrame(slot.rect, state_.gap()), height),
                  tabs);
            return;
        }
    }
    // Reached when the slot has no place on a screen, its space is not visible, none of its
    // windows shows, or it has too few tabs.
    panels_.erase(id);
}

void TabBarController::markProcess(std::int32_t pid) {
    const WindowManager& engine = state_.windows();
    for (auto it = engine.stacks.cbegin(); it != engine.stacks.cend(); ++it) {
        for (const WindowManager::Entry& entry : it.value()) {
            if (entry.win && entry.win->pid == pid) {
                // One matching window is enough to mark the slot, so the rest of its stack is
                // skipped.
                marked_.insert(it.key());
                break;
            }
        }
    }
    flushLater();
}

void TabBarController::place(const QUuid& id, const Slot& slot, const Rect& frame,
                             const QList<Tab>& tabs) {
    const auto found = panels_.find(id);
    const bool terminal = slot.companion == Companion::terminal;
    // The tab and strip bars' windows leave their glass room for its shadow.
    const Rect window = terminal ? frame : BarRoom::window(frame);
    if (found == panels_.end()) {
        PanelPtr panel(new FloatingPanel(
            window, terminal ? QStringLiteral("Terminal") : QStringLiteral("Pestañas"),
            FloatingPanel::normalLevel, FloatingPanel::thisDesktopBehavior));
        if (!terminal) {
            panel->setShadowMargins(BarRoom::margins());
            panel->setRoomPassesClicks(true);
        }
        // No current view is passed, so content builds a new one.
        panel->setContentView(new FirstMouseHostingView(content(id, slot, tabs, nullptr)));
        panel->orderFrontRegardless();
        panels_.emplace(id, std::move(panel));
        return;
    }
    FloatingPanel& panel = *found->second;
    QWidget* current = panel.contentView() ? panel.contentView()->rootView() : nullptr;
    QWidget* view = content(id, slot, tabs, current);
    // content hands back the same widget when it could refill it. A new host is needed only when
    // the kind of bar changed, for instance from tabs to a strip.
    if (view != current) panel.setContentView(new FirstMouseHostingView(view));
    // Set again on each update, because the slot may have become a terminal, or stopped being one,
    // since the panel was made.
    panel.setShadowMargins(terminal ? QMargins() : BarRoom::margins());
    panel.setRoomPassesClicks(!terminal);
    if (!(panel.frame() == window)) panel.setFrame(window, true);
    // An expanded bar is raised again so that other windows do not cover its controls.
    if (!terminal && expanded_.contains(id)) panel.orderFrontRegardless();
}

// Returns current, refilled, when it is already the right kind of view, and otherwise a new one
// that the caller must host. Keeping the widget matters for hover and animation, since a new view
// would start both afresh.
QWidget* TabBarController::content(const QUuid& id, const Slot& slot, const QList<Tab>& tabs,
                                   QWidget* current) {
    // The actions below keep this plain pointer, so the engine must outlive the panels' views.
    WindowManager* engine = &state_.windows();
    std::weak_ptr<TabBarController*> weak = self_;
    const auto hover = [weak, id](bool inside) {
        if (const auto self = weak.lock()) (*self)->hoverLater(id, inside);
    };
    const bool expanded = expanded_.contains(id);
    if (slot.mode == SlotMode::strip) {
        // A strip for which the engine has no info falls through to the tabs or the terminal
        // header.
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
            // The cast gives null both for no current view and for a view of another kind, and a
            // new one is built in either case.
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
        // Looked up first, so a slot without an active entry keeps the default of TabsContent.
        if (engine->active.contains(id)) bar.active = engine->active.value(id);
        bar.expanded = expanded;
        bar.select = [engine, id](int tab) { engine->activate(id, tab); };
        bar.move = [engine, id](int from, int to) { engine->moveTab(id, from, to); };
        bar.hover = hover;
        if (auto* view = qobject_cast<CompactTabsView*>(current)) {
            // The actions stay the slot's; an unchanged bar is not laid out
            // and painted again.
            const TabsContent& shown = view->content();
            if (shown.tabs != bar.tabs || shown.active != bar.active ||
                shown.expanded != bar.expanded) {
                view->setContent(std::move(bar));
            }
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
    // Empty until a poll has brought this session's folder; updateTerminals then refills the
    // header.
    const QString folder = folders_.value(actions.session);
    if (auto* view = qobject_cast<TerminalHeader*>(current)) {
        view->setContent(folder, std::move(actions));
        return view;
    }
    return new TerminalHeader(folder, std::move(actions));
}

// Takes in the layouts that are not on screen too, so their folders are known before they show.
QList<Slot> TabBarController::terminalSlots() const {
    QList<Slot> out;
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        for (const Slot& slot : layout.slots) {
            if (slot.companion == Companion::terminal) out.append(slot);
        }
    }
    return out;
}

void TabBarController::updateTerminals() {
    for (const Slot& slot : terminalSlots()) update(slot.id);
}

void TabBarController::pollFolders() {
    QStringList sessions;
    // The session names are gathered here, on the controller's own thread, because the task must
    // not read the state.
    for (const Slot& slot : terminalSlots())
        sessions.append(Terminal::sessionName(terminalKey(slot)));
    if (sessions.isEmpty()) return;
    // Found once for the whole poll. Without tmux the task still answers, with an empty folder for
    // each session.
    const std::optional<QString> tmux = Terminal::tmux();
    std::weak_ptr<TabBarController*> weak = self_;
    Platform& platform = Platform::current();
    platform.executor().run<QHash<QString, QString>>(
        platform.loop(), [sessions, tmux] { return askFolders(sessions, tmux); },
        [weak](QHash<QString, QString> table) {
            const auto self = weak.lock();
            // An unchanged table ends here, so most of the work of updating the bars is spared on
            // a poll that brings no news.
            if (!self || table == (*self)->folders_) return;
            (*self)->folders_ = std::move(table);
            (*self)->updateTerminals();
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
    // Repeated reports of the same state do nothing, so the bar is not rebuilt for them.
    if (expanded_.contains(id) == on) return;
    if (on) {
        expanded_.insert(id);
    } else {
        expanded_.remove(id);
    }
    // The slot goes through the whole path again, which gives the panel its new height and the
    // view its new expanded flag.
    update(id);
}

// Returns the event when it is not meant for a strip bar and nothing when it was used. Only the
// first panel under the pointer counts, and its slot must have strip info, so scrolling over tabs
// or a terminal header passes on.
std::optional<InputEvent> TabBarController::scrolled(const InputEvent& event) {
    std::optional<QUuid> over;
    for (const auto& [id, panel] : panels_) {
        if (panel->isVisible() && panel->contentFrame().contains(event.location)) {
            over = id;
            break;
        }
    }
    if (!over || !state_.windows().stripInfo(*over)) return event;
    const int step =
        scroll_.feed(event.scrollDeltaX, event.scrollDeltaY, event.hasPreciseScrollingDeltas,
                     event.phase, event.momentumPhase);
    // A scroll too small to make a step yet gives 0; it is still used up here, and scroll_ has
    // been fed with it.
    if (step != 0) state_.windows().stripStep(*over, step);
    return std::nullopt;
}

}  // namespace ordivo
