/*
 * Answers the desktop and application services from one simulated desktop, `d_`, which holds all
 * the state these methods read or change. The display space queries give an empty value when the
 * simulation lacks the function asked for. Requests on a process first look the pid up and return
 * false, changing nothing, when it names no application.
 */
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
    return d_.mainDisplayUuid();
}

std::optional<RunningApplication> SimApplications::frontmost() const {
    const std::optional<std::int32_t> pid = d_.frontmostPid();
    if (!pid) return std::nullopt;
    return d_.application(*pid);
}

bool SimApplications::terminate(std::int32_t pid) {
    // The simulation's own pid is refused as well as an unknown one, so this service cannot end
    // the process that stands for ourselves.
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
    // Nothing is opened; the URL is only recorded, in call order and with repeats kept.
    d_.openedUrls.append(url);
    return true;
}

}  // namespace ordivo::sim
