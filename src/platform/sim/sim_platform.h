#pragma once

#include <QTemporaryDir>
#include <memory>

#include "platform/platform.h"
#include "platform/sim/desktop.h"
#include "platform/sim/sim_audio_output.h"
#include "platform/sim/sim_desktop_switching.h"
#include "platform/sim/virtual_main_loop.h"

namespace ordivo::sim {

// A complete platform in memory for tests and the scenario runner: a virtual
// clock, inline background work, a home folder of its own (a fresh
// temporary folder unless one is given) and a simulated desktop behind every
// desktop service. Installs itself as the current context for its lifetime.
class SimPlatform final : public Platform {
  public:
    struct Options {
        // The home folder; empty: a fresh temporary one.
        QString home;
        // The user's own XDG folders instead of a home of its own.
        bool userFolders = false;
        // Qt's event loop and a thread pool instead of the virtual clock and
        // inline background work: the simulated desktop as a live session.
        // Needs a running QCoreApplication.
        bool realTime = false;
    };

    explicit SimPlatform(const QString& home = QString());
    explicit SimPlatform(const Options& options);
    ~SimPlatform() override;

    // The virtual clock; only without `realTime` (aborts otherwise).
    VirtualMainLoop& clock() const;
    // The simulated desktop, for tests and scenarios to script.
    Desktop& desktop() const { return *desktop_; }
    QString home() const { return paths().home(); }
    // Whether a compositing manager runs (yes at first), for tests to switch.
    FixedCompositor& compositing() const { return static_cast<FixedCompositor&>(compositor()); }
    // Desktop switching, for tests to drive and read.
    SimDesktopSwitching& switching() const {
        return static_cast<SimDesktopSwitching&>(desktopSwitching());
    }

    // The sound output, for tests to fail and to pull samples from.
    SimAudioOutput& sound() const { return static_cast<SimAudioOutput&>(audio()); }

  private:
    std::unique_ptr<QTemporaryDir> tempHome_;
    VirtualMainLoop* clock_ = nullptr;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<PlatformScope> scope_;
};

}  // namespace ordivo::sim
