#pragma once

#include <memory>

#include "platform/defaults.h"
#include "platform/executor.h"
#include "platform/main_loop.h"
#include "platform/paths.h"
#include "platform/tools.h"

namespace ordivo {

// The process-wide platform context: every service the system code reaches
// for the desktop it runs on. `main` installs the real one; each test installs
// a fresh simulated one. There is one current context at a time.
class Platform {
  public:
    virtual ~Platform() = default;

    // The installed context. Calling it with none installed is a programming
    // error and aborts.
    static Platform& current();
    static bool installed();

    MainLoop& loop() const { return *loop_; }
    Executor& executor() const { return *executor_; }
    const Paths& paths() const { return *paths_; }
    Tools& tools() const { return *tools_; }
    Defaults& defaults() const { return *defaults_; }

  protected:
    Platform() = default;
    // Implementations fill these in their constructors; Defaults needs the
    // loop and the paths, so it comes last.
    std::unique_ptr<MainLoop> loop_;
    std::unique_ptr<Executor> executor_;
    std::unique_ptr<Paths> paths_;
    std::unique_ptr<Tools> tools_;
    std::unique_ptr<Defaults> defaults_;

    void makeDefaults();

    friend class PlatformScope;
};

// Installs a context for its own lifetime and puts the previous one back.
class PlatformScope {
  public:
    explicit PlatformScope(Platform& platform);
    ~PlatformScope();
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

  private:
    Platform* previous_;
};

// The platform of a real Linux session: Qt's event loop, a thread pool, the
// user's XDG folders and the programs installed here. Needs a QCoreApplication.
class RealPlatform final : public Platform {
  public:
    RealPlatform();
};

}  // namespace ordivo
