/*
 * Puts together a platform whose desktop services share one simulated Desktop. The constructor
 * works in order of dependency: folders, main loop and executor, tools, notification centres, the
 * desktop, its services, and last the scope that makes the platform current. The destructor undoes
 * the part that depends on the desktop.
 */
#include "platform/sim/sim_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/qt_main_loop.h"
#include "platform/sim/desktop_internal.h"

namespace ordivo::sim {

SimPlatform::SimPlatform(const QString& home) : SimPlatform(Options{home, false, false}) {}

SimPlatform::SimPlatform(const Options& options) {
    // The user's own folders take precedence: a given home is then ignored.
    if (options.userFolders) {
        paths_ = std::make_unique<Paths>(Paths::fromEnvironment());
    } else {
        QString root = options.home;
        if (root.isEmpty()) {
            // Held as a member because QTemporaryDir deletes its folder when destroyed.
            tempHome_ = std::make_unique<QTemporaryDir>();
            root = tempHome_->path();
        }
        paths_ = std::make_unique<Paths>(Paths::underHome(root));
    }
    if (options.realTime) {
        loop_ = std::make_unique<QtMainLoop>();
        executor_ = std::make_unique<ThreadPoolExecutor>();
    } else {
        auto loop = std::make_unique<VirtualMainLoop>();
        // Taken before ownership moves to loop_. In real time clock_ stays null, which clock()
        // checks.
        clock_ = loop.get();
        loop_ = std::move(loop);
        executor_ = std::make_unique<InlineExecutor>();
    }
    tools_ = std::make_unique<Tools>(Tools::forThisSystem());
    // A terminal window of the host would never appear on the simulated
    // desktop; tests that need one point the entry at a fake.
    tools_->unset(QStringLiteral("ghostty"));
    // Nor may a test change the host's screenshot folder.
    tools_->unset(QStringLiteral("gsettings-write"));
    makeDefaults();
    makeNotificationCenters();

    // The desktop is given references to the loop and the centres, so these must exist by now.
    desktop_ = std::make_unique<Desktop>(
        *loop_, Desktop::Centres{*workspaceCenter_, *applicationCenter_, *distributedCenter_});
    Desktop& d = *desktop_;
    ax_ = std::make_unique<SimAccessibility>(d);
    windowServer_ = std::make_unique<SimWindowServer>(d);
    desktops_ = std::make_unique<SimDesktops>(d);
    displays_ = std::make_unique<SimDisplays>(d);
    apps_ = std::make_unique<SimApplications>(d);
    hotKeys_ = std::make_unique<SimHotKeys>(d);
    input_ = std::make_unique<SimInput>(d);
    pasteboard_ = std::make_unique<SimPasteboard>(d);
    screenCapture_ = std::make_unique<SimScreenCapture>(d, *executor_);
    systemPreferences_ = std::make_unique<SimPreferences>(d);
    loginItem_ = std::make_unique<SimLoginItem>(d);
    compositor_ = std::make_unique<FixedCompositor>();
    desktopSwitching_ = std::make_unique<SimDesktopSwitching>();
    audio_ = std::make_unique<SimAudioOutput>();
    scope_ = std::make_unique<PlatformScope>(*this);
}

VirtualMainLoop& SimPlatform::clock() const {
    // A reference can't express a missing clock, so the misuse ends the program with a message.
    if (!clock_) {
        std::fputs("ordivo: this simulated desktop runs in real time, without a virtual clock\n",
                   stderr);
        std::abort();
    }
    return *clock_;
}

SimPlatform::~SimPlatform() {
    // Uninstall before the services go away; the services refer to the
    // desktop, so they go before it.
    scope_.reset();
    // The services are members of the base class, which are destroyed after desktop_; without
    // these resets they would outlive it.
    ax_.reset();
    windowServer_.reset();
    desktops_.reset();
    displays_.reset();
    apps_.reset();
    hotKeys_.reset();
    input_.reset();
    pasteboard_.reset();
    screenCapture_.reset();
    systemPreferences_.reset();
    loginItem_.reset();
    desktopSwitching_.reset();
    desktop_.reset();
}

}  // namespace ordivo::sim
