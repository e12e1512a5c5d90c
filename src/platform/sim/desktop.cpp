/*
 * Keeps the monitors and desktops of the simulated session in memory and answers queries about
 * them. Setters change the state under the recursive mutex; monitor changes then post to the
 * application centre, a desktop switch to the workspace centre. Desktops live in sets keyed by
 * display, or without a key in shared mode. The mode picks which sets are visible, so changing it
 * hides the others but keeps them. The private helpers setFor, setShowing and desktopAt walk the
 * lists without locking, so their callers must hold the lock.
 */
#include "platform/sim/desktop.h"

#include <algorithm>

#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

Desktop::Desktop(MainLoop& loop, Centres centres)
    : loop_(loop), centres_(centres), self_(std::make_shared<Desktop*>(this)) {
    // This process is one of the running applications, as on any desktop.
    auto own = std::make_unique<App>();
    own->setup.pid = ownPid_;
    own->setup.bundleIdentifier = QStringLiteral("com.quentar.ordivo");
    own->setup.name = QStringLiteral("Ordivo");
    own->setup.policy = ActivationPolicy::Accessory;
    // Goes straight into the map, not through launch(), so no launch notification is posted for
    // this process.
    apps_.emplace(ownPid_, std::move(own));
}

Desktop::~Desktop() {
    *self_ = nullptr;
}

NotificationCenter& Desktop::centre(NotificationCenterKind kind) const {
    switch (kind) {
        case NotificationCenterKind::Workspace:
            return centres_.workspace;
        case NotificationCenterKind::Application:
            return centres_.application;
        case NotificationCenterKind::Distributed:
            // Leaves the switch so that the return below also ends the function for a value
            // outside the enumeration.
            break;
    }
    return centres_.distributed;
}

// --- Trust

void Desktop::setTrusted(bool trusted) {
    const Lock lock(mutex_);
    trusted_ = trusted;
}

bool Desktop::trusted() const {
    const Lock lock(mutex_);
    return trusted_;
}

// --- Monitors

void Desktop::screensChanged() {
    centres_.application.post(ApplicationNotification::didChangeScreenParameters);
}

std::uint32_t Desktop::addScreen(const ScreenSetup& setup) {
    const Lock lock(mutex_);
    DisplayInfo d;
    if (!setup.numberless) {
        // A given number also moves the counter past itself, so later automatic numbers stay clear
        // of it: after an explicit 5 the next free one is 6, and an explicit 2 then leaves it at
        // 6.
        d.number = setup.number.value_or(nextDisplay_);
        nextDisplay_ = std::max(nextDisplay_, *d.number + 1);
    }
    d.frame = setup.frame;
    // With y pointing up, a smaller height at the same y cuts the strip off the top: a frame 900
    // high at y 0 leaves 0 to 875.
    d.visibleFrame = setup.visibleFrame.value_or(
        Rect(setup.frame.x(), setup.frame.y(), setup.frame.width(), setup.frame.height() - 25));
    d.localizedName = setup.name;
    d.uuid = setup.uuid;
    d.scale = setup.scale;
    screens_.append(d);
    screensChanged();
    return d.number.value_or(0);
}

void Desktop::removeScreen(std::uint32_t number) {
    const Lock lock(mutex_);
    // A screen without a number never equals `number`, so it stays; only clearScreens() removes
    // it. The notification goes out even when nothing matched.
    screens_.removeIf([number](const DisplayInfo& d) { return d.number == number; });
    screensChanged();
}

void Desktop::setScreenFrames(std::uint32_t number, const Rect& frame,
                              std::optional<Rect> visible) {
    const Lock lock(mutex_);
    for (DisplayInfo& d : screens_) {
        if (d.number != number) continue;
        d.frame = frame;
        d.visibleFrame =
            visible.value_or(Rect(frame.x(), frame.y(), frame.width(), frame.height() - 25));
    }
    screensChanged();
}

void Desktop::setMainDisplay(std::uint32_t number) {
    const Lock lock(mutex_);
    mainDisplay_ = number;
    screensChanged();
}

void Desktop::clearScreens() {
    const Lock lock(mutex_);
    screens_.clear();
    screensChanged();
}

void Desktop::wake() {
    centres_.workspace.post(WorkspaceNotification::screensDidWake);
    centres_.workspace.post(WorkspaceNotification::didWake);
}

QList<DisplayInfo> Desktop::screens() const {
    const Lock lock(mutex_);
    return screens_;
}

std::optional<QString> Desktop::mainDisplayUuid() const {
    // Held across both nested calls, so the screens cannot change between finding the main display
    // and reading its uuid.
    const Lock lock(mutex_);
    const std::optional<std::uint32_t> main = mainDisplay();
    if (!main) return std::nullopt;
    return uuidOfDisplay(*main);
}

std::optional<std::uint32_t> Desktop::mainDisplay() const {
    const Lock lock(mutex_);
    // A number set explicitly wins without being looked up in the screens; otherwise the first
    // screen that has a number counts as main.
    if (mainDisplay_) return mainDisplay_;
    for (const DisplayInfo& d : screens_) {
        if (d.number) return d.number;
    }
    return std::nullopt;
}

std::optional<QString> Desktop::uuidOfDisplay(std::uint32_t number) const {
    const Lock lock(mutex_);
    for (const DisplayInfo& d : screens_) {
        // The uuid may itself be none, so the caller cannot tell an unknown display from one
        // without a uuid.
        if (d.number == number) return d.uuid;
    }
    return std::nullopt;
}

double Desktop::firstScreenHeight() const {
    const Lock lock(mutex_);
    return screens_.isEmpty() ? 0 : screens_.first().frame.height();
}

Point Desktop::toGlobal(Point screen) const {
    // The flip is its own inverse, which is why fromGlobal uses the same formula: with a first
    // screen 900 high, y 100 becomes 800 and 800 becomes 100. Without screens the height is 0 and
    // y just changes sign.
    return Point{screen.x, firstScreenHeight() - screen.y};
}

Point Desktop::fromGlobal(Point global) const {
    return Point{global.x, firstScreenHeight() - global.y};
}

Rect Desktop::displayBounds(std::uint32_t number) const {
    const Lock lock(mutex_);
    // The main display here is the first screen, whose top-left corner is the
    // global origin.
    for (const DisplayInfo& d : screens_) {
        if (d.number != number) continue;
        const Rect& f = d.frame;
        // The top edge, maxY, becomes the new y. With a first screen 900 high, a 600-high screen
        // stacked on it at y 900 has maxY 1500 and lands at -600, above the origin.
        return Rect(f.x(), firstScreenHeight() - f.maxY(), f.width(), f.height());
    }
    return Rect();
}

// --- Desktops

void Desktop::setSharedDesktops(bool shared) {
    const Lock lock(mutex_);
    shared_ = shared;
}

bool Desktop::sharedDesktops() const {
    const Lock lock(mutex_);
    return shared_;
}

// Finds the set for the key or makes an empty one. The sets are held by unique_ptr, so the
// returned pointer survives later growth of the vector.
Desktop::SpaceSet* Desktop::setFor(std::uint32_t display) {
    const std::optional<std::uint32_t> key =
        shared_ ? std::nullopt : std::optional<std::uint32_t>(display);
    for (auto& set : spaceSets_) {
        if (set->display == key) return set.get();
    }
    auto set = std::make_unique<SpaceSet>();
    set->display = key;
    spaceSets_.push_back(std::move(set));
    return spaceSets_.back().get();
}

std::int64_t Desktop::addDesktop(std::uint32_t display, const DesktopSetup& setup) {
    const Lock lock(mutex_);
    DesktopSetup d = setup;
    // Ids 0, 7, 0 given in turn become 1, 7 and 8, because the counter always moves past the
    // highest id seen.
    if (d.id == 0) d.id = nextSpace_;
    nextSpace_ = std::max(nextSpace_, d.id + 1);
    SpaceSet* set = setFor(display);
    set->desktops.push_back(d);
    // A current id of 0 means that the set shows nothing yet.
    if (set->current == 0) set->current = d.id;
    return d.id;
}

// Returns the set that contains the desktop, whether or not it is the current one, and looks only
// at sets of the present mode.
const Desktop::SpaceSet* Desktop::setShowing(std::int64_t desktop) const {
    for (const auto& set : spaceSets_) {
        const bool inShared = shared_ && !set->display;
        const bool inDisplay = !shared_ && set->display;
        if (!inShared && !inDisplay) continue;
        for (const DesktopSetup& d : set->desktops) {
            if (d.id == desktop) return set.get();
        }
    }
    return nullptr;
}

void Desktop::switchToDesktop(std::int64_t id) {
    const Lock lock(mutex_);
    auto* set = const_cast<SpaceSet*>(setShowing(id));
    // An unknown id, or a desktop already shown, changes nothing and posts nothing.
    if (!set || set->current == id) return;
    set->current = id;
    centres_.workspace.post(WorkspaceNotification::activeSpaceDidChange);
}

std::optional<std::int64_t> Desktop::currentDesktop(std::uint32_t display) const {
    const Lock lock(mutex_);
    for (const auto& set : spaceSets_) {
        const bool match = shared_ ? !set->display : set->display == display;
        if (match && set->current != 0) return set->current;
    }
    return std::nullopt;
}

void Desktop::setPrivateFunctions(bool mainConnection, bool managed, bool spaces) {
    const Lock lock(mutex_);
    fnMain_ = mainConnection;
    fnManaged_ = managed;
    fnSpaces_ = spaces;
}

void Desktop::setRawDisplaySpaces(const QVariant& answer) {
    const Lock lock(mutex_);
    rawSpaces_ = answer;
}

bool Desktop::hasFunction(Desktops::Function f) const {
    const Lock lock(mutex_);
    switch (f) {
        case Desktops::Function::MainConnection:
            return fnMain_;
        case Desktops::Function::ManagedDisplaySpaces:
            return fnManaged_;
        case Desktops::Function::SpacesForWindows:
            break;
    }
    return fnSpaces_;
}

QVariantMap Desktop::spaceEntry(const DesktopSetup& s) const {
    QVariantMap m;
    // The casts fix the type stored in the variant: std::int64_t is `long` on some platforms,
    // which QVariant keeps apart from qlonglong.
    m.insert(QStringLiteral("type"), qlonglong(s.type));
    m.insert(s.idAsId64 ? QStringLiteral("id64") : QStringLiteral("ManagedSpaceID"),
             qlonglong(s.id));
    m.insert(QStringLiteral("uuid"), s.uuid);
    return m;
}

QVariant Desktop::managedDisplaySpaces() const {
    const Lock lock(mutex_);
    if (rawSpaces_.isValid()) return rawSpaces_;
    QVariantList out;
    auto entry = [this](const SpaceSet& set, const QString& identifier) {
        QVariantList list;
        // Stays an empty map when the set has no current desktop.
        QVariantMap current;
        for (const DesktopSetup& d : set.desktops) {
            list.append(spaceEntry(d));
            if (d.id == set.current) current = spaceEntry(d);
        }
        QVariantMap m;
        m.insert(QStringLiteral("Display Identifier"), identifier);
        m.insert(QStringLiteral("Spaces"), list);
        m.insert(QStringLiteral("Current Space"), current);
        return m;
    };
    for (const auto& set : spaceSets_) {
        if (shared_ && !set->display) out.append(entry(*set, QStringLiteral("Main")));
    }
    if (shared_) return out;
    // Walking the screens first gives the answer their order and leaves out sets whose display is
    // gone.
    for (const DisplayInfo& d : screens_) {
        for (const auto& set : spaceSets_) {
            // The first test is needed because two empty optionals compare equal: without it a
            // shared set would match a screen that has no number.
            if (set->display && set->display == d.number && !set->desktops.empty()) {
                out.append(entry(*set, d.uuid.value_or(QString())));
            }
        }
    }
    return out;
}

QVariant Desktop::spacesForWindows(const QList<std::uint32_t>& numbers) const {
    const Lock lock(mutex_);
    QVariantList out;
    for (std::uint32_t n : numbers) {
        const auto it = byNumber_.find(n);
        if (it == byNumber_.end()) continue;
        for (const Window* w : it->second) {
            // The answer does not line up with `numbers`: unknown windows and those on no desktop
            // add nothing, windows sharing a number add one entry each, and repeats stay. Two
            // windows on desktop 3 give 3, 3.
            if (w->desktop != 0) out.append(qlonglong(w->desktop));
        }
    }
    return out;
}

std::int64_t Desktop::desktopAt(const Rect& axFrame) const {
    // Accessibility frames have y down and screen frames y up, so the centre is flipped first: a
    // window at 100, 100 sized 800 by 600 has its centre at 500, 400, which becomes 500, 500 under
    // a first screen 900 high.
    const Point centre{axFrame.midX(), firstScreenHeight() - axFrame.midY()};
    for (const DisplayInfo& d : screens_) {
        if (d.frame.contains(centre) && d.number) return currentDesktop(*d.number).value_or(0);
    }
    // A centre outside every numbered screen falls back to the first screen's desktop; 0 stands
    // for no desktop.
    if (!screens_.isEmpty() && screens_.first().number) {
        return currentDesktop(*screens_.first().number).value_or(0);
    }
    return 0;
}

}  // namespace ordivo::sim
