#include "engine/dock_lock.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

#include "app/defaults_keys.h"
#include "app/log.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kBottom = QStringLiteral("bottom");

// The Dock's own preference; "bottom" when it is missing or not text.
QString dockOrientation() {
    const QVariant value = Platform::current().systemPreferences().value(
        QStringLiteral("com.apple.dock"), QStringLiteral("orientation"));
    return value.typeId() == QMetaType::QString ? value.toString() : kBottom;
}

// Another monitor starts right under this one: its bottom edge leads on
// instead of stopping the pointer.
bool leadsOntoAnother(const Rect& own, const QList<DockLock::Monitor>& monitors) {
    return std::any_of(monitors.cbegin(), monitors.cend(), [&](const DockLock::Monitor& o) {
        const Rect& b = o.bounds;
        return b != own && std::abs(b.minY() - own.maxY()) < 1 && own.maxX() > b.minX() &&
               b.maxX() > own.minX();
    });
}

}  // namespace

std::optional<QList<DockLock::Edge>> DockLock::blockedEdges(const QList<Monitor>& monitors,
                                                            const QString& dockScreen,
                                                            const QString& orientation) {
    if (orientation != kBottom || dockScreen.isEmpty()) return std::nullopt;
    const bool connected = std::any_of(monitors.cbegin(), monitors.cend(),
                                       [&](const Monitor& m) { return m.key == dockScreen; });
    if (!connected) return std::nullopt;
    QList<Edge> edges;
    for (const Monitor& m : monitors) {
        if (m.key == dockScreen || leadsOntoAnother(m.bounds, monitors)) continue;
        edges.append(Edge{m.bounds.minX(), m.bounds.maxX() - 1, m.bounds.maxY()});
    }
    return edges;
}

std::optional<Point> DockLock::clamp(Point global, const QList<Edge>& blocked) {
    for (const Edge& e : blocked) {
        if (global.x >= e.left && global.x <= e.right && global.y >= e.y - 2 &&
            global.y < e.y + 1) {
            return Point{global.x, e.y - 3};
        }
    }
    return std::nullopt;
}

QList<PointerBarrier> DockLock::barriers(const QList<Edge>& blocked) {
    QList<PointerBarrier> out;
    for (const Edge& e : blocked) out.append(PointerBarrier{e.y - 2, e.left, e.right});
    return out;
}

DockLock::DockLock() = default;
DockLock::~DockLock() = default;

void DockLock::refresh(const QList<Screen>& screens) {
    Platform& platform = Platform::current();
    QList<Monitor> monitors;
    for (const Screen& s : screens) {
        monitors.append({s.key, platform.displays().displayBounds(s.display.number.value_or(0))});
    }
    const std::optional<QList<Edge>> edges =
        blockedEdges(monitors, platform.defaults().get(Keys::dockScreen), dockOrientation());
    blocked_ = edges.value_or(QList<Edge>());
    if (barriers_) {
        // Barriers are set anew for every list; a tap reads the list itself.
        if (applyBarriers()) return;
        // Refused (the session has none for this list): the next refresh
        // tries again from the start.
        barriers_ = false;
        Log::info(QStringLiteral("dock: no se pudo escuchar el mouse"));
        return;
    }
    if (edges) install();
}

void DockLock::install() {
    if (installed() || !Platform::current().ax().isTrusted()) return;
    Input& input = Platform::current().input();
    if (input.canModifyEvents()) {
        EventTapOptions options;
        options.location = EventTapOptions::Location::Session;
        options.mask = eventMask({EventType::MouseMoved, EventType::LeftMouseDragged,
                                  EventType::RightMouseDragged, EventType::OtherMouseDragged});
        // The tap lives no longer than this lock, so it may call back into it.
        tap_ = input.createEventTap(options, [this](const InputEvent& e) { return handle(e); });
        // Our warps never hold back the events that follow them, so there is
        // no suppression interval to clear here.
    }
    if (!tap_ && !(barriers_ = applyBarriers())) {
        Log::info(QStringLiteral("dock: no se pudo escuchar el mouse"));
        return;
    }
    Log::info(QStringLiteral("dock: fijo en un monitor"));
}

bool DockLock::applyBarriers() {
    return Platform::current().input().setPointerBarriers(barriers(blocked_));
}

TapResult DockLock::handle(const InputEvent& event) {
    if (event.type == EventType::TapDisabledByTimeout ||
        event.type == EventType::TapDisabledByUserInput) {
        if (tap_) tap_->setEnabled(true);
        return event;
    }
    const std::optional<Point> to = clamp(event.globalLocation, blocked_);
    if (!to) return event;
    InputEvent moved = event;
    moved.globalLocation = *to;
    Input& input = Platform::current().input();
    input.warpCursor(*to);
    input.associateMouseAndCursor(true);
    return moved;
}

}  // namespace ordivo
