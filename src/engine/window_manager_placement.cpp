// Placing windows: the rectangle of a slot, one grid slot, every slot, the
// slots on screen now, the orphans, and the desktop rule.
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "app/spaces.h"
#include "engine/window_manager_internal.h"

namespace ordivo {

using namespace engine;

namespace {

// The 0.6 s guard: a window set this recently is not set again, so that
// triggers arriving together move it once.
constexpr double kForceGuard = 0.6;
constexpr double kTolerance = 4;
// A manager is judged to arrange windows itself once this many windows have
// each refused this many placements in a row and no window holds one it
// took: a window or two that refuse (a fixed size, a full-screen one) beside
// others that obey prove nothing.
constexpr int kRefusedWindows = 2;
constexpr int kRefusalsEach = 2;

// The shortest text that reads back as `v`: plain decimals from 1e-4 up to
// 1e16 (whole numbers keep a ".0"), exponent notation outside that range.
QString number(double v) {
    const double magnitude = std::abs(v);
    // Whole numbers, what the log prints most (frames made integral): no
    // shortest-digits search.
    if (magnitude < 1e15 && v == std::trunc(v) && !(v == 0 && std::signbit(v))) {
        return QString::number(qint64(v)) + QStringLiteral(".0");
    }
    if (!std::isfinite(v) || (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))) {
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (v == 0 && std::signbit(v)) text = QStringLiteral("-0");
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace

bool WindowManager::Win::operator==(const Win& other) const {
    if (id && other.id) return *id == *other.id;
    return el == other.el;
}

WindowManager::WindowManager(AppState& owner) : state(owner) {}

WindowManager::~WindowManager() {
    // What the stacks became this turn still reaches the workspace.
    writeBack();
    // The engine outlives every event in the application; a test that drops
    // it early must not leave handlers or delayed work pointing at it.
    Platform& platform = Platform::current();
    for (const auto& [kind, token] : subscriptions_) {
        platform.notifications(kind).removeObserver(token);
    }
    if (mouseMonitor_ != 0) platform.input().removeMonitor(mouseMonitor_);
    for (TimerHandle& timer : timers_) timer.cancel();
}

TimerHandle WindowManager::later(double seconds, std::function<void()> work) {
    timers_.removeIf([](const TimerHandle& t) { return !t.active(); });
    const std::weak_ptr<int> alive = life_;
    TimerHandle timer = loop().after(seconds, [alive, work = std::move(work)] {
        if (!alive.expired()) work();
    });
    timers_.append(timer);
    return timer;
}

void WindowManager::soon(std::function<void()> work) {
    const std::weak_ptr<int> alive = life_;
    loop().post([alive, work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

const Spaces::Snapshot& WindowManager::snapshot() const {
    if (!snapshot_) {
        snapshot_ = Spaces::snapshot();
        // Desktops may change between turns, never within one.
        const std::weak_ptr<int> alive = life_;
        loop().post([this, alive] {
            if (!alive.expired()) snapshot_.reset();
        });
    }
    return *snapshot_;
}

QString WindowManager::currentLayoutKey(const Screen& screen) {
    return screen.layoutKey();
}

QString WindowManager::describe(const Rect& rect) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

Rect WindowManager::contentFrame(const Screen& screen, const Slot& slot, int tabs) const {
    const Rect frame = Screens::toAX(screen.appKitFrame(slot.rect, state.gap()));
    double bar = 0;
    if (slot.companion == Companion::terminal) {
        bar = 34;
    } else if (tabs > 1 || slot.mode == SlotMode::strip) {
        bar = 16;
    }
    return Rect(frame.x(), frame.y() + bar, frame.width(), frame.height() - bar);
}

const QList<Screen>& WindowManager::Pass::allScreens() {
    if (!screens) screens = Screens::current();
    return *screens;
}

void WindowManager::schedulePass() {
    if (passPosted_) return;
    passPosted_ = true;
    soon([this] { arrange(); });
}

void WindowManager::layout(const QUuid& slot, bool animated) {
    const auto it = dirty_.find(slot);
    if (it == dirty_.end()) {
        dirty_.insert(slot, animated);
    } else {
        *it = *it && animated;
    }
    schedulePass();
}

void WindowManager::arrange() {
    passPosted_ = false;
    claimed_ = false;
    writeBack();
    const QHash<QUuid, bool> dirty = std::exchange(dirty_, {});
    const bool orphans = std::exchange(orphansDirty_, false);
    const QList<Win> fronts = std::exchange(fronts_, {});
    exact_ = std::exchange(exactPending_, false);
    const bool placing = (!dirty.isEmpty() || orphans) && !placingRefused();
    bool scrolled = false;
    if (placing && !dirty.isEmpty()) {
        Pass pass;
        readAhead(dirty);
        // The stacks' own order, as placing slot after slot always had.
        for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
            const auto mark = dirty.constFind(it.key());
            if (mark == dirty.cend()) continue;
            const double offset = stripOffset.value(it.key(), 0);
            placeSlot(it.key(), *mark, pass);
            scrolled = scrolled || stripOffset.value(it.key(), 0) != offset;
        }
        for (const Pass::Asked& a : pass.asked) confirmGridWindow(a.win, a.target, a.before);
    }
    if (placing && orphans) placeOrphans();
    for (const Win& win : fronts) bringToFront(win);
    exact_ = false;
    // The strip bars were told of the change before the strip scrolled.
    if (scrolled) changed();
}

void WindowManager::readAhead(const QHash<QUuid, bool>& dirty) const {
    // Every grid window reads its frame before it is set; a window that took
    // its rectangle already is not read. Strips read as they slide.
    AXElementList windows;
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        const QString display = layout.screenKey.section(QLatin1Char('@'), 0, 0);
        const auto screen = std::find_if(state.screens().cbegin(), state.screens().cend(),
                                         [&display](const Screen& s) { return s.key == display; });
        if (screen == state.screens().cend()) continue;
        for (const Slot& slot : layout.slots) {
            if (slot.mode == SlotMode::strip || !dirty.contains(slot.id)) continue;
            const auto stack = stacks.constFind(slot.id);
            if (stack == stacks.cend()) continue;
            const QList<Win> wins = liveWins(*stack);
            const Rect target = contentFrame(*screen, slot, int(wins.size()));
            for (const Win& win : wins) {
                if (!tookAlready(win, target)) windows.append(win.el);
            }
        }
    }
    // One window is read as cheaply on its own.
    if (windows.size() > 1) ax().readAhead(windows);
}

void WindowManager::placeSlot(const QUuid& slot, bool animated, Pass& pass) {
    const std::optional<Located> located = locate(slot);
    if (!located) return;
    const QList<Win> wins = liveWins(stacks.at(slot));
    if (wins.isEmpty()) return;
    if (located->slot.mode == SlotMode::strip) {
        layoutStrip(located->screen, located->slot, wins, animated, pass.allScreens());
        return;
    }
    const Rect target = contentFrame(located->screen, located->slot, int(wins.size()));
    for (const Win& win : wins) placeGridWindow(win, target, pass);
    if (wins.size() == 1) return;
    // Every tab shares one rectangle: the active one must stand on top.
    const QList<Entry>& stack = stacks.at(slot);
    const auto it = active.constFind(slot);
    if (it != active.cend() && *it >= 0 && *it < stack.size() && stack[*it].win) {
        ax().performAction(stack[*it].win->el, QStringLiteral("AXRaise"));
    }
}

bool WindowManager::tookAlready(const Win& win, const Rect& target) const {
    const auto it = lastTaken.constFind(win.el.hash());
    return it != lastTaken.cend() && *it == target && !watchFailed_.contains(win.el.hash());
}

void WindowManager::forgetAsked(std::size_t key) {
    lastAsked.remove(key);
    lastTaken.remove(key);
    refusals_.remove(key);
}

void WindowManager::placeGridWindow(const Win& win, const Rect& target, Pass& pass) {
    // A window that took this very rectangle and has not been moved since
    // (every move that is not the engine's own forgets it) stays put.
    if (tookAlready(win, target)) return;
    const std::optional<Point> position =
        AX::attribute<Point>(win.el, QStringLiteral("AXPosition"));
    const std::optional<Size> size = AX::attribute<Size>(win.el, QStringLiteral("AXSize"));
    if (!position || !size) return;
    const std::size_t key = win.el.hash();
    if (Rect(*position, *size).roughlyEquals(target, placementTolerance())) {
        lastTaken.insert(key, target);
        return;
    }
    // The guard holds back only a repeat of what was asked: a new target
    // always goes through.
    const auto forced = lastForced.constFind(key);
    if (forced != lastForced.cend() && now() - *forced < kForceGuard &&
        lastAsked.value(key) == target) {
        return;
    }
    lastForced.insert(key, now());
    lastAsked.insert(key, target);
    lastTaken.remove(key);
    AX::setFrame(win.el, target, win.pid);
    pass.asked.append({win, target, Rect(*position, *size)});
}

void WindowManager::confirmGridWindow(const Win& win, const Rect& target, const Rect& before) {
    const std::size_t key = win.el.hash();
    const std::optional<Rect> after = AX::frame(win.el);
    if (after && after->roughlyEquals(target, kTolerance)) lastTaken.insert(key, target);
    if (after) noteReadBack(win, target, before, *after);
    Log::info(QStringLiteral("coloca %1: pedido %2 → quedó %3")
                  .arg(win.bundle, describe(target.integral()),
                       after ? describe(after->integral()) : QStringLiteral("?")));
}

void WindowManager::noteReadBack(const Win& win, const Rect& target, const Rect& before,
                                 const Rect& after) {
    if (arrangingManager_) return;
    // The position decides: a window of fixed size still goes where it is
    // asked, while a tiling manager keeps every window in its tile. A window
    // whose tile happens to start where its slot does proves nothing
    // either way, unless the manager moved it there now.
    if (Rect(after.origin, target.size).roughlyEquals(target, kTolerance)) {
        if (after != before) refusals_.clear();
        return;
    }
    WindowServer& server = Platform::current().windowServer();
    // Without a manager nobody refuses: the request merely went nowhere.
    if (!server.available()) return;
    ++refusals_[win.el.hash()];
    int judged = 0;
    for (int count : std::as_const(refusals_)) judged += count >= kRefusalsEach ? 1 : 0;
    // Any window holding what it was given shows a manager that places.
    if (judged < kRefusedWindows || !lastTaken.isEmpty()) return;
    const QString name = server.managerName();
    arrangingManager_ = name;
    Log::info(QStringLiteral("gestor de ventanas: %1coloca las ventanas por su cuenta; Ordivo no "
                             "puede ordenarlas")
                  .arg(name.isEmpty() ? QString() : name + QLatin1Char(' ')));
    state.setWindowManagerNotice(
        QStringLiteral("%1 coloca las ventanas por su cuenta: Ordivo no puede ordenarlas")
            .arg(name.isEmpty() ? QStringLiteral("El gestor de ventanas") : name));
}

bool WindowManager::placingRefused() {
    if (!arrangingManager_) return false;
    WindowServer& server = Platform::current().windowServer();
    if (server.available() && server.managerName() == *arrangingManager_) return true;
    arrangingManager_.reset();
    refusals_.clear();
    state.setWindowManagerNotice(QString());
    return false;
}

void WindowManager::layoutAll() {
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) layout(it.key(), true);
    layoutOrphans();
}

void WindowManager::layoutAllExactly() {
    exactPending_ = true;
    layoutAll();
}

double WindowManager::placementTolerance() const {
    // Half a point: what rounding to whole pixels leaves.
    return exact_ ? 0.5 : kTolerance;
}

void WindowManager::layoutVisible() {
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        const std::optional<QString> key = layoutKey(it.key());
        if (!key) continue;
        for (const Screen& screen : state.screens()) {
            if (currentLayoutKey(screen) == *key) {
                layout(it.key(), true);
                break;
            }
        }
    }
}

void WindowManager::layoutOrphans() {
    orphansDirty_ = true;
    schedulePass();
}

void WindowManager::placeOrphans() {
    QList<Win> wins;
    for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
        if (!locate(it.key())) wins.append(liveWins(it.value()));
    }
    if (wins.isEmpty() || state.screens().isEmpty()) return;
    const Screen* target = nullptr;
    double largest = -1;
    for (const Screen& screen : state.screens()) {
        const double area = screen.visibleFrame().width() * screen.visibleFrame().height();
        if (area > largest) {
            largest = area;
            target = &screen;
        }
    }
    const int n = int(wins.size());
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    const double b = state.gap() * 0.5;
    const Rect inner = target->visibleFrame().insetBy(b, b);
    for (int i = 0; i < n; ++i) {
        const double cx = double(i % cols) / cols;
        const double cy = double(i / cols) / rows;
        const double cw = 1.0 / cols;
        const double ch = 1.0 / rows;
        const Rect cell(inner.minX() + cx * inner.width(),
                        inner.maxY() - (cy + ch) * inner.height(), cw * inner.width(),
                        ch * inner.height());
        AX::setFrame(wins[i].el, Screens::toAX(cell.insetBy(b, b).integral()), wins[i].pid);
        ax().performAction(wins[i].el, QStringLiteral("AXRaise"));
    }
}

std::optional<QString> WindowManager::layoutKey(const QUuid& slot) const {
    for (const ScreenLayout& layout : state.activeWorkspace().screens) {
        for (const Slot& s : layout.slots) {
            if (s.id == slot) return layout.screenKey;
        }
    }
    return std::nullopt;
}

bool WindowManager::belongs(const Win& win, const QUuid& slot) const {
    const std::optional<QString> key = layoutKey(slot);
    if (!key || !key->contains(QLatin1Char('@'))) return true;
    const std::optional<std::uint32_t> number = ax().windowNumber(win.el);
    if (!number) return onVisibleSpace(slot);
    const std::optional<QString> windowKey = Spaces::layoutKey(*number, snapshot());
    if (!windowKey) return onVisibleSpace(slot);
    if (*windowKey == *key) return true;
    if (!onVisibleSpace(slot)) return false;
    for (const Screen& screen : state.screens()) {
        if (currentLayoutKey(screen) == *windowKey) return true;
    }
    return false;
}

}  // namespace ordivo
