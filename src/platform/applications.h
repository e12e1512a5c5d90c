#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/process_info.h"

namespace ordivo {

enum class ActivationPolicy { Regular, Accessory, Prohibited };

// One running application as the system lists it now.
struct RunningApplication {
    std::int32_t pid = 0;
    // The application's stable id (reverse-DNS); empty when it has none.
    QString bundleIdentifier;
    QString localizedName;
    ActivationPolicy activationPolicy = ActivationPolicy::Regular;
    bool hidden = false;
    bool terminated = false;
    bool active = false;
    // Where the application is installed; empty when unknown.
    QString bundleLocation;

    bool isRegular() const { return activationPolicy == ActivationPolicy::Regular; }
};

// Running applications, launching and opening.
//
// Linux mapping: the desktop-entry id stands for the bundle identifier and
// the .desktop file for the bundle location; processes come from /proc and
// the X11 clients' process ids (resource extension, else _NET_WM_PID); activate sends
// _NET_ACTIVE_WINDOW, hide iconifies the process's windows, terminate sends SIGTERM; launching
// execs the entry's Exec line (or `gio launch`); URLs open through QDesktopServices (xdg-open);
// file icons come from the entry's Icon key through QIcon::fromTheme, or the MIME type's icon.
class Applications {
  public:
    using OpenCompletion =
        std::function<void(std::optional<RunningApplication> app, const QString& error)>;

    virtual ~Applications() = default;

    // Every running application, in the system's order.
    virtual QList<RunningApplication> running() const = 0;
    virtual std::optional<RunningApplication> byPid(std::int32_t pid) const = 0;
    virtual std::optional<RunningApplication> frontmost() const = 0;
    // This process.
    virtual RunningApplication currentProcess() const = 0;

    // Requests; true when the request was delivered.
    virtual bool terminate(std::int32_t pid) = 0;
    virtual bool activate(std::int32_t pid) = 0;
    virtual bool hide(std::int32_t pid) = 0;
    virtual bool unhide(std::int32_t pid) = 0;

    // Where the application with this id is installed; none when it is not.
    virtual std::optional<QString> applicationLocation(const QString& bundleIdentifier) const = 0;
    // Opens (launches, or finds running) the application installed at
    // `location`, bringing it to the front only when `activates`. The
    // completion runs on the main loop with the running application, or none
    // and the error's description.
    virtual void openApplication(const QString& location, bool activates,
                                 OpenCompletion completion) = 0;
    // Opens a URL (a web address, a file, a settings pane) with its handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Shows a file selected in the file manager where one offers that,
    // else opens the folder that holds it.
    virtual bool revealFile(const QString& path) = 0;
    // The icon the desktop shows for a file or an application; a null icon
    // when there is none.
    virtual QIcon iconForFile(const QString& path) const = 0;
    // Any process's parent and command line (not only applications'); none
    // when there is no such process. Reads /proc unless the system answers
    // from records of its own.
    virtual std::optional<ProcessInfo> process(std::int32_t pid) const {
        return readProcProcess(pid);
    }
};

}  // namespace ordivo
