#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

QVariant SimDesktops::copyManagedDisplaySpaces(std::int32_t) const {
    if (!d_.hasFunction(Function::ManagedDisplaySpaces)) return {};
    return d_.managedDisplaySpaces();
}

QVariant SimDesktops::copySpacesForWindows(std::int32_t, int,
                                           const QList<std::uint32_t>& windows) const {
    if (!d_.hasFunction(Function::SpacesForWindows)) return {};
    return d_.spacesForWindows(windows);
}

std::optional<QString> SimDesktops::mainDisplayUUID() const {
    const std::optional<std::uint32_t> main = d_.mainDisplay();
    if (!main) return std::nullopt;
    return d_.uuidOfDisplay(*main);
}

QList<WindowInfo> SimWindowServer::windowList(bool onScreenOnly) const {
    QList<WindowInfo> out;
    for (const AXElement& e : d_.zOrder()) {
        const Desktop::Window* w = d_.findWindow(e);
        WindowInfo info;
        info.number = w->number;
        info.ownerPid = w->pid;
        if (const std::optional<RunningApplication> app = d_.application(w->pid)) {
            info.ownerName = app->localizedName;
        }
        // Global and accessibility coordinates share their origin here: the
        // first screen is the main display.
        info.bounds = w->spec.frame;
        info.layer = w->spec.layer;
        info.name = w->spec.title;
        info.onScreen = d_.isOnScreen(e);
        if (onScreenOnly && !info.onScreen) continue;
        out.append(info);
    }
    return out;
}

std::optional<RunningApplication> SimApplications::frontmost() const {
    const std::optional<std::int32_t> pid = d_.frontmostPid();
    if (!pid) return std::nullopt;
    return d_.application(*pid);
}

bool SimApplications::terminate(std::int32_t pid) {
    if (!d_.application(pid) || pid == d_.ownPid()) return false;
    d_.terminate(pid);
    return true;
}

bool SimApplications::activate(std::int32_t pid) {
    if (!d_.application(pid)) return false;
    d_.activate(pid);
    return true;
}

bool SimApplications::hide(std::int32_t pid) {
    if (!d_.application(pid)) return false;
    d_.setHidden(pid, true);
    return true;
}

bool SimApplications::unhide(std::int32_t pid) {
    if (!d_.application(pid)) return false;
    d_.setHidden(pid, false);
    return true;
}

bool SimApplications::openUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    d_.openedUrls.append(url);
    return true;
}

}  // namespace ordivo::sim
